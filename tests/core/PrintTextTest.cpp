// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/PrintText.h"

#include "GuiApplication.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QStringDecoder>

#include <functional>

#include <gtest/gtest.h>

// Holds two text routines for printing to a reference result: decodeForPrint must give the string
// a Windows-1254 decoder gives, and GlyphRunWriter must leave the same PDF bytes as drawTextAt
// with the decoded text. For the second check pdfDrawnWith runs a drawing callback on a fresh
// document and strips the creation date, so two runs compare as plain byte arrays. Both runs must
// therefore place the same texts at the same positions in the same order.
TEST(DecodeForPrint, GivesWhatAWindows1254DecoderGivesForEveryByte)
{
    // Running the bytes in both orders swaps the neighbours of each one, so a result that depended
    // on the byte before it would show.
    QByteArray everyByte, backwards;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte.append(char(byte));
        backwards.prepend(char(byte));
    }
    struct Case
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"digits and a sign", QByteArray("  -1023.450")},
        {"Turkish letters", QByteArray("K\xD6\xDE" "E \xDD\xD0\xFD\xFE\xF0")},
        {"every byte, the undefined ones included", everyByte},
        {"every byte backwards", backwards},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new decoder for each case carries no state over from the last one. It is invalid where
        // Qt has no such codec, and then there is nothing to compare with.
        QStringDecoder decoder("windows-1254");
        ASSERT_TRUE(decoder.isValid());
        const QString expected = decoder.decode(c.bytes);
        EXPECT_EQ(decodeForPrint(c.bytes), expected);
    }
    // One expected value that does not rest on the decoder. The literal is split because E is a
    // hex digit and would otherwise join the \xDE escape.
    EXPECT_EQ(decodeForPrint(QByteArray("K\xD6\xDE" "E")), QStringLiteral("KÖŞE"));
}

namespace {

/// A one-page PDF at 300 dpi drawn by `draw` in `font`, its creation time
/// blanked: the only part of two such documents that may differ.
QByteArray pdfDrawnWith(const QFont &font, const std::function<void(QPainter &)> &draw)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter is declared after the writer, so it is destroyed first and ends the
        // document. The buffer holds the whole PDF only after this block.
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        QPainter painter(&writer);
        painter.setFont(font);
        painter.setPen(Qt::black);
        draw(painter);
    }
    QByteArray pdf = buffer.data();
    const qsizetype date = pdf.indexOf("/CreationDate (");
    if (date >= 0)
        pdf.remove(date, pdf.indexOf(')', date) + 1 - date);
    return pdf;
}

} // namespace

TEST(GlyphRunWriter, WritesEachTextAsShapingDrawsItByteForByte)
{
    // A QFont needs a QGuiApplication, so this has to come before the font table.
    ensureGuiApplication();
    QByteArray printable;
    for (char c = 0x20; c < 0x7F; ++c)
        printable.append(c);
    const struct
    {
        const char *name;
        QByteArray text;
    } texts[] = {
        {"a point number", "      1001"},
        {"an easting", "  456789.123"},
        {"a negative elevation", "  -1023.450"},
        {"only spaces", "          "},
        {"every printable character", printable},
        {"letters that kern in a proportional font", "AVAWAT To. LT Yo ff fi"},
        {"Turkish letters (shaped as usual)", "K\xD6\xDE" "E \xDD\xD0\xFD\xFE\xF0"},
        {"ASCII then a Turkish letter", "  12.5 \xDD"},
        {"a control character", "12\t34"},
        {"a byte the code page leaves undefined", "A\x8E" "B"},
        {"empty", ""},
    };
    const struct
    {
        const char *name;
        QFont font;
        bool tableExpected;  // the rows' monospaced font must take the fast path
    } fonts[] = {
        {"the summary's row font", QFont(QStringLiteral("Courier New"), 10), true},
        {"a proportional font", QFont(QStringLiteral("Times New Roman"), 12), false},
    };
    for (const auto &f : fonts) {
        SCOPED_TRACE(f.name);
        bool complete = false;
        const QByteArray withTable = pdfDrawnWith(f.font, [&](QPainter &painter) {
            // Built inside the callback, because pdfDrawnWith has set the painter's font by then.
            GlyphRunWriter writer(painter);
            complete = writer.usesTable();
            int y = 100;
            for (const auto &t : texts) {
                writer.write(painter, 153, y += 83, std::string_view(t.text.constData(), size_t(t.text.size())));
                writer.flush(painter);
            }
        });
        // For the proportional font either path will do; only the equal bytes below count.
        if (f.tableExpected) {
            EXPECT_TRUE(complete);
        }
        const QByteArray shaped = pdfDrawnWith(f.font, [&](QPainter &painter) {
            // Start and step must match the first run: the first text lands at y = 183 in both,
            // and another offset would change the bytes.
            int y = 100;
            for (const auto &t : texts)
                drawTextAt(painter, 153, y += 83, decodeForPrint(t.text));
        });
        EXPECT_EQ(withTable, shaped);
    }
}
