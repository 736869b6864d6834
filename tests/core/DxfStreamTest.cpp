// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/KolmoError.h"
#include "core/drawing/DxfStream.h"
#include "core/records/RecordFormats.h"
#include "core/records/RecordStore.h"
#include "core/records/TextFile.h"
#include "../TestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

PointFields point(const QByteArray &raw)
{
    const std::optional<PointFields> p = cutRawLine(raw);
    EXPECT_TRUE(p.has_value()) << raw.constData();
    return p.value_or(PointFields());
}

QByteArray written(const DxfBuffer &buffer)
{
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    buffer.writeFile(device);
    return device.data();
}

// A device that takes only so many bytes.
class ShortDevice : public QIODevice
{
public:
    explicit ShortDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override
    {
        if (len > m_room)
            return -1;
        m_room -= len;
        return len;
    }

private:
    qint64 m_room;
};

} // namespace

// The one-point file, shared with the conversion window's test: 32 lines,
// each ending in CR LF.
TEST(DxfStream, OnePointMakesThirtyTwoLines)
{
    DxfBuffer buffer;
    buffer.appendPoint(point("A1\t101,456789.1234,4512345.6789,1023.45,KOSE"));
    EXPECT_EQ(buffer.pointCount(), 1);
    EXPECT_EQ(buffer.lineCount(), 28);

    const QByteArray expectedFile = readAll(QStringLiteral(TEST_DATA_DIR "/conversion/one-point.dxf"));
    EXPECT_EQ(expectedFile.count("\r\n"), 32);
    EXPECT_EQ(written(buffer), expectedFile);

    QByteArrayList expected = expectedFile.split('\n');
    expected.removeLast();  // after the last line end
    for (QByteArray &line : expected)
        line.chop(1);  // the CR
    EXPECT_EQ(buffer.lines(), expected.mid(0, 28));
    EXPECT_EQ(dxfPointEntities(point("A1\t101,456789.1234,4512345.6789,1023.45,KOSE")), expected.mid(4, 24));
}

TEST(DxfStream, EmptyBufferIsHeaderAndTrailer)
{
    DxfBuffer buffer;
    buffer.appendPoint(point("1 2 3 4"));
    buffer.reset();
    EXPECT_EQ(written(buffer), "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
    EXPECT_EQ(buffer.lines(), dxfHeader());
}

TEST(DxfStream, TextsGoInAsRead)
{
    struct Case
    {
        const char *name;
        QByteArray raw;
        QByteArray number, east, north, elev;
    };
    const Case cases[] = {
        {"sign and exponent copied", "7 +456789.5 4.567895E5 -0.0005", "7", "+456789.5", "4.567895E5", "-0.0005"},
        {"leading zeros, no integer digit", "7 0012.50 3 .5", "7", "0012.50", "3", ".5"},
        {"point number trimmed of control characters", "\x01P7\x02 1 2 3", "P7", "1", "2", "3"},
        {"ANSI bytes", "\xDE\xDD 1 2 3", "\xDE\xDD", "1", "2", "3"},
        {"missing elevation reads 0", "5 10 20", "5", "10", "20", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DxfBuffer buffer;
        buffer.appendPoint(point(c.raw));
        const QByteArrayList lines = buffer.lines();
        ASSERT_EQ(lines.size(), 28);
        EXPECT_EQ(lines.at(9), c.east);
        EXPECT_EQ(lines.at(11), c.north);
        EXPECT_EQ(lines.at(15), c.number);
        EXPECT_EQ(lines.at(23), c.east);
        EXPECT_EQ(lines.at(25), c.north);
        EXPECT_EQ(lines.at(27), c.elev);
    }
}

// With the conversion's records beside it, the buffer keeps of each text only
// its place in the point's record when the record holds the same bytes; the
// file is the same either way, texts found or not, near or far in the record.
TEST(DxfStream, TextsTakenFromTheRecordsWriteTheSameFile)
{
    const QByteArray longNumber(300, 'N');
    const QByteArrayList raws = {
        "A1\t101,456789.1234,4512345.6789,1023.45,KOSE",   // east, north not as the record writes them
        "7 456789.500 4512345.679 1023.450 YOL",           // every text in the record
        "7 +456789.5 4.567895E5 -0.0005",                   // no code; signs and exponent
        "\x01P7\x02 1 2 3 \"q\"",                           // trimmed number, quoted code
        "\xDE\xDD 1 2 3 \xC7",                               // ANSI bytes
        "5 10 20",                                          // missing elevation reads 0
        longNumber + " 1.000 2.000 3.000 " + longNumber,    // places past one byte of the stream
    };
    auto records = std::make_shared<RecordStore>();
    DxfBuffer taking, plain;
    taking.reset(records);
    for (const QByteArray &raw : raws) {
        const PointFields p = point(raw);
        records->append(viewOf(toNcnLine(p)));
        taking.appendPoint(p);
        plain.appendPoint(p);
    }
    // A point appended before its record keeps its own texts.
    taking.appendPoint(point("9 1 2 3 LAST"));
    plain.appendPoint(point("9 1 2 3 LAST"));

    EXPECT_EQ(written(taking), written(plain));
    const QByteArrayList lines = taking.lines();
    ASSERT_EQ(lines.size(), 4 + 24 * (raws.size() + 1));
    for (qsizetype i = 0; i < raws.size(); ++i)
        EXPECT_EQ(lines.mid(4 + 24 * i, 24), dxfPointEntities(point(raws[i]))) << i;
    EXPECT_EQ(lines.mid(4 + 24 * raws.size()), dxfPointEntities(point("9 1 2 3 LAST")));
}

// The written file is the buffer's lines and the trailer, each with CR LF,
// in conversion order, however many points there are.
TEST(DxfStream, WrittenFileIsTheLines)
{
    DxfBuffer buffer;
    for (int i = 0; i < 12000; ++i)
        buffer.appendPoint(point(QByteArray::number(i) + " " + QByteArray::number(1000 + i) + ".25 2 3"));
    QByteArray expected;
    for (const QByteArray &line : buffer.lines() + dxfTrailer())
        expected += line + "\r\n";
    EXPECT_EQ(written(buffer), expected);
    EXPECT_EQ(buffer.lineCount(), 4 + 12000 * 24);
}

TEST(DxfStream, WriteFailureIsReported)
{
    DxfBuffer buffer;
    for (int i = 0; i < 100000; ++i)
        buffer.appendPoint(point("1 2 3 4"));
    ShortDevice device(1000);
    try {
        buffer.writeFile(device);
        FAIL() << "no error";
    } catch (const KolmoError &e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
}

TEST(DxfStream, SavedAtomically)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.dxf"));
    DxfBuffer buffer;
    buffer.appendPoint(point("1 2 3 4"));
    saveAtomically(path, [&buffer](QIODevice &out) { buffer.writeFile(out); });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written(buffer));
}
