// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// Renders the program's SVG pictures into the PNG and JPEG files that the
// resource file embeds. Usage:
//   render-svg [--crisp] [--jpeg] [--background COLOR] [--size N] IN.svg OUT
// The picture keeps the size the SVG declares, or is drawn N × N pixels
// (the program's icon for the desktop's icon theme). --crisp turns antialiasing off
// and keeps each pixel drawn or transparent (cursors, north arrow); --jpeg writes a JPEG on a white
// or given background.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool crisp = false;
    bool jpeg = false;
    QColor background = Qt::transparent;
    QSize size;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--crisp"))
            crisp = true;
        else if (option == QLatin1String("--jpeg"))
            jpeg = true;
        else if (option == QLatin1String("--background") && !args.isEmpty())
            background = QColor(args.takeFirst());
        else if (option == QLatin1String("--size") && !args.isEmpty()) {
            const int side = args.takeFirst().toInt();
            size = QSize(side, side);
        }
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: render-svg [--crisp] [--jpeg] [--background COLOR] [--size N] IN.svg OUT\n");
        return 2;
    }
    QSvgRenderer svg(args[0]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    if (jpeg && background.alpha() == 0)
        background = Qt::white;
    if (size.isEmpty())
        size = svg.defaultSize();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, !crisp);
    painter.setRenderHint(QPainter::TextAntialiasing, !crisp);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !crisp);
    svg.render(&painter);
    painter.end();
    if (crisp) {
        // The SVG renderer smooths edges on its own; cursors and the north
        // arrow want every pixel either drawn or transparent.
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qAlpha(line[x]) >= 128 ? (line[x] | 0xFF000000u) : 0u;
        }
    }
    if (jpeg)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (!image.save(args[1], jpeg ? "JPEG" : "PNG", jpeg ? 90 : -1)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
