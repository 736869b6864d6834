#include "core/printing/PrintText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringDecoder>

#include <array>

namespace {

/// Windows-1254 is one character a byte and keeps no state between bytes, so
/// each byte decoded once on its own stands for it in any text. Opening a
/// decoder costs far more than decoding a field, and a printout decodes
/// millions of them.
const std::array<char16_t, 256> &windows1254Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        QStringDecoder decoder("windows-1254");
        for (int byte = 0; byte < 256; ++byte) {
            const char c = char(byte);
            // Only without ICU: Latin-1, so the digits and Latin letters still print.
            const QString one = decoder.isValid() ? decoder.decode(QByteArrayView(&c, 1)) : QString(QChar(byte));
            t[size_t(byte)] = one.size() == 1 ? one.at(0).unicode() : char16_t(QChar::ReplacementCharacter);
        }
        return t;
    }();
    return table;
}

} // namespace

QString decodeForPrint(const QByteArray &bytes)
{
    const std::array<char16_t, 256> &table = windows1254Table();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char c : bytes)
        *out++ = table[uchar(c)];
    return text;
}

void drawTextAt(QPainter &painter, int x, int y, const QString &text)
{
    drawTextAt(painter, x, y, text, painter.fontMetrics().ascent());
}

void drawTextAt(QPainter &painter, int x, int y, const QString &text, int ascent)
{
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(QPoint(x, y + ascent), text);
}
