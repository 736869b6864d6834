// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "cli/BatchConvert.h"
#include "../TestFiles.h"

#include "core/app/Version.h"
#include "core/drawing/DxfStream.h"
#include "core/records/RecordFormats.h"
#include "core/records/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

namespace {

// Runs the batch converter inside the test process and checks its exit code, the text it prints
// and the files it leaves behind. Arguments go through convert(), which calls runBatch and hands
// back a Result. The expected content comes from stored sample files, from the core functions
// called directly, or from bytes written in the test. Code 0 stands for success, 1 for a
// conversion or file that failed, and 2 for wrong usage. Outputs go to a temporary folder per
// test, and listing that folder shows both missing outputs and leftovers.
QString fixture(const char *name) { return QStringLiteral(TEST_DATA_DIR "/conversion/") + QString::fromUtf8(name); }

struct Result
{
    // Starts at a value that no test expects, so a code that was never set cannot pass for
    // success.
    int code = -1;
    QString out;
    QString err;
};

Result convert(const QStringList &args)
{
    Result r;
    // The streams write straight into the strings of r, so r must outlive them.
    QTextStream out(&r.out), err(&r.err);
    r.code = runBatch(args, out, err);
    // QTextStream buffers its text. Without the flushes the strings could still be empty or cut
    // short when r is returned.
    out.flush();
    err.flush();
    return r;
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder of
// its own, which QTemporaryDir removes with the object.
class BatchConvert : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // folder that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QStringList files() const
    {
        // Hidden files are included so that a temporary file left under a dotted name shows up in
        // the comparison. Sorting by name lets tests compare with a fixed list, which must be in
        // name order too. Subfolders are not listed.
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(BatchConvert, RawToNcnAndDxf)
{
    const Result r = convert({QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"),
                              path("out.ncn"), QStringLiteral("--dxf"), path("out.dxf")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // A successful run prints nothing on the error stream, not even a summary.
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(readAll(path("out.ncn")), readAll(fixture("sample.ncn")));
    EXPECT_EQ(readAll(path("out.dxf")), readAll(fixture("sample.dxf")));
    EXPECT_EQ(files(), QStringList({QStringLiteral("out.dxf"), QStringLiteral("out.ncn")}));
}

TEST_F(BatchConvert, NcnToCsv)
{
    const Result r = convert({QStringLiteral("csv"), fixture("sample.ncn"), QStringLiteral("-o"), path("out.csv")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(path("out.csv")), readAll(fixture("sample.csv")));
}

// The batch run gives the bytes of the core steps taken one by one: each line
// through cutRawLine / toNcnLine and the DXF buffer, the list saved whole.
// (The conversion window itself is compared with the batch run in its own tests.)
TEST_F(BatchConvert, SameBytesAsTheCoreStepsOneByOne)
{
    // The fixed seed gives the same input on each run, so a failure can be repeated.
    std::mt19937 random(3);
    QByteArray raw;
    for (int i = 0; i < 25000; ++i) {
        // The cast to int comes before the subtraction because the generator's values are
        // unsigned: 250 must give -750, not wrap round to a huge number. The decimals are appended
        // as text, so that value becomes -750.0625. Lines whose i is a multiple of 7 get no code
        // field, which covers both line shapes.
        raw += "P\t" + QByteArray::number(i) + ',' + QByteArray::number(random() % 1000000) + '.'
               + QByteArray::number(random() % 10000) + ',' + QByteArray::number(random() % 5000000) + ".5,"
               + QByteArray::number(int(random() % 2000) - 1000) + ".0625" + (i % 7 ? ",K" : "") + "\r\n";
        // Adds 25 all-zero lines, which are no points, ending in a bare LF among the CRLF lines.
        // They check that both routes skip the same lines.
        if (i % 1000 == 0)
            raw += "0 0 0 0\n";
    }
    writeFile(path("big.MES"), raw);
    ASSERT_EQ(convert({QStringLiteral("ncn"), path("big.MES"), QStringLiteral("-o"), path("big.ncn"),
                       QStringLiteral("--dxf"), path("big.dxf")}).code, 0);
    // Reads the NCN file written by the run above, so that run has to succeed first.
    ASSERT_EQ(convert({QStringLiteral("csv"), path("big.ncn"), QStringLiteral("-o"), path("big.csv")}).code, 0);

    QByteArrayList records;
    DxfBuffer dxf;
    for (const QByteArray &line : readLines(path("big.MES"))) {
        // An empty result means that the line holds no point. It must add nothing to either the
        // records or the drawing, or the two would no longer match.
        if (const std::optional<PointFields> point = cutRawLine(line)) {
            records.append(toNcnLine(*point));
            dxf.appendPoint(*point);
        }
    }
    // Has to be saved before the CSV step, which reads its lines back from this file just as the
    // batch run reads big.ncn.
    saveLines(path("window.ncn"), records);
    saveAtomically(path("window.dxf"), [&dxf](QIODevice &out) { dxf.writeFile(out); });
    QByteArrayList csv;
    for (const QByteArray &line : readLines(path("window.ncn")))
        csv.append(toCsvLine(line));
    saveLines(path("window.csv"), csv);

    // The input has 25025 lines, and the 25 all-zero ones are dropped. This also keeps the byte
    // comparisons below from passing on empty files.
    EXPECT_EQ(records.size(), 25000);
    EXPECT_EQ(readAll(path("big.ncn")), readAll(path("window.ncn")));
    EXPECT_EQ(readAll(path("big.dxf")), readAll(path("window.dxf")));
    EXPECT_EQ(readAll(path("big.csv")), readAll(path("window.csv")));
}

TEST_F(BatchConvert, ConversionErrorWritesNothing)
{
    const Result r = convert({QStringLiteral("ncn"), fixture("header.MES"), QStringLiteral("-o"),
                              path("out.ncn"), QStringLiteral("--dxf"), path("out.dxf")});
    EXPECT_EQ(r.code, 1);
    // The message names the input file and the line, counted from 1, then the word that could not
    // be read.
    EXPECT_EQ(r.err, fixture("header.MES") + QStringLiteral(":3: 'Y' is not a valid floating point value\n"));
    EXPECT_EQ(files(), QStringList());

    // With --force over existing outputs: both stay as they were.
    writeFile(path("out.ncn"), "old ncn");
    // The old contents differ from anything a conversion would write, so a file replaced or
    // emptied before the error was found would be noticed.
    writeFile(path("out.dxf"), "old dxf");
    EXPECT_EQ(convert({QStringLiteral("ncn"), fixture("header.MES"), QStringLiteral("-o"), path("out.ncn"),
                       QStringLiteral("--dxf"), path("out.dxf"), QStringLiteral("--force")}).code, 1);
    EXPECT_EQ(readAll(path("out.ncn")), "old ncn");
    EXPECT_EQ(readAll(path("out.dxf")), "old dxf");
    EXPECT_EQ(files(), QStringList({QStringLiteral("out.dxf"), QStringLiteral("out.ncn")}));
}

TEST_F(BatchConvert, ErrorWordIsShownFromTheAnsiCodePage)
{
    writeFile(path("in.MES"), "1 2 3 4\n\n1 \xDE\xDD\xF0 3 4\n");
    const Result r = convert({QStringLiteral("ncn"), path("in.MES"), QStringLiteral("-o"), path("out.ncn")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, path("in.MES") + QStringLiteral(":3: 'Şİğ' is not a valid floating point value\n"));
}

TEST_F(BatchConvert, MissingInput)
{
    const Result r = convert({QStringLiteral("ncn"), path("none.MES"), QStringLiteral("-o"), path("out.ncn"),
                              QStringLiteral("--dxf"), path("out.dxf")});
    EXPECT_EQ(r.code, 1);
    // The path appears twice: once as the prefix that error lines carry, and once inside the
    // message about opening the file.
    EXPECT_EQ(r.err, path("none.MES") + QStringLiteral(": Cannot open file \"") + path("none.MES")
                         + QStringLiteral("\". No such file or directory\n"));
    EXPECT_EQ(files(), QStringList());
}

TEST_F(BatchConvert, ExistingOutputNeedsForce)
{
    writeFile(path("out.ncn"), "keep");
    const QStringList args = {QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"),
                              path("out.ncn"), QStringLiteral("--dxf"), path("out.dxf")};
    const Result r = convert(args);
    EXPECT_EQ(r.code, 1);
    // An existing output is a failure of the run, code 1, and not a usage error, code 2.
    EXPECT_EQ(r.err, path("out.ncn") + QStringLiteral(": the file exists; use --force to replace it\n"));
    EXPECT_EQ(readAll(path("out.ncn")), "keep");
    EXPECT_EQ(files(), QStringList{QStringLiteral("out.ncn")});   // no DXF either

    // --force replaces both, keeping the permissions of the replaced file.
    ASSERT_EQ(chmod(QFile::encodeName(path("out.ncn")).constData(), 0666), 0);
    EXPECT_EQ(convert(args + QStringList{QStringLiteral("--force")}).code, 0);
    EXPECT_EQ(readAll(path("out.ncn")), readAll(fixture("sample.ncn")));
    EXPECT_EQ(readAll(path("out.dxf")), readAll(fixture("sample.dxf")));
    // Under a common umask of 022 a newly created file would get 0644, so finding 0666 shows that
    // the mode was carried over from the old file. The mask 0777 drops the file type bits that
    // st_mode also holds.
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(path("out.ncn")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);   // not narrowed by the umask
    EXPECT_EQ(files(), QStringList({QStringLiteral("out.dxf"), QStringLiteral("out.ncn")}));
}

TEST_F(BatchConvert, OutputThatCannotBeCreated)
{
    // A regular file used as a folder makes any path below it impossible to create, whatever the
    // user's permissions are.
    writeFile(path("plain"), "x");
    // The DXF cannot be created: the NCN is not written either.
    Result r = convert({QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), path("out.ncn"),
                        QStringLiteral("--dxf"), path("plain/out.dxf")});
    EXPECT_EQ(r.code, 1);
    // Only the start is compared, because the reason at the end is the system's own text.
    EXPECT_TRUE(r.err.startsWith(path("plain/out.dxf") + QStringLiteral(": Cannot create file \"")
                                 + path("plain/out.dxf") + QStringLiteral("\". ")))
        << r.err.toStdString();
    // The NCN path was writable by itself, so its absence shows that one failed output holds back
    // the other.
    EXPECT_EQ(files(), QStringList{QStringLiteral("plain")});

    // A folder in the output's place is refused even with --force.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.ncn")));
    r = convert({QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), path("folder.ncn"),
                 QStringLiteral("--force")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot create file"))) << r.err.toStdString();

    // So is a device: it is not renamed over.
    r = convert({QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                 QStringLiteral("--force")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.endsWith(QStringLiteral("Cannot create file \"/dev/null\". Not a regular file\n")))
        << r.err.toStdString();
    // Had a finished file been renamed over the device, a regular file would stand here.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile());
}

TEST_F(BatchConvert, EmptyInput)
{
    writeFile(path("empty.MES"), "");
    EXPECT_EQ(convert({QStringLiteral("ncn"), path("empty.MES"), QStringLiteral("-o"), path("out.ncn"),
                       QStringLiteral("--dxf"), path("out.dxf")}).code, 0);
    // readAll gives "<missing>" for a file that cannot be read, so an empty result proves that the
    // NCN was created with no bytes.
    EXPECT_EQ(readAll(path("out.ncn")), "");
    // Without points the drawing is still a complete file: an ENTITIES section with nothing in it,
    // then the end mark.
    EXPECT_EQ(readAll(path("out.dxf")), "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

// Arbitrary bytes are refused with the conversion error, or read as CSV.
TEST_F(BatchConvert, BinaryInput)
{
    std::mt19937 random(11);
    QByteArray bytes(200000, '\0');
    // About two bytes in three come from the 16 characters of numbers, separators and line ends,
    // so the data falls into lines and fields. The rest are 1 to 255, since the remainder 0 to 254
    // is raised by one, so no zero byte occurs.
    for (char &c : bytes)
        c = char(random() % 3 ? "0123456789 .\t,\r\n"[random() % 16] : random() % 255 + 1);
    writeFile(path("binary.MES"), bytes);
    const Result raw = convert({QStringLiteral("ncn"), path("binary.MES"), QStringLiteral("-o"), path("out.ncn")});
    // This seed's bytes hold a word that is no number on the first line.
    EXPECT_EQ(raw.code, 1);
    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(raw.err.toStdString(),
              (path("binary.MES") + QStringLiteral(":1: 'ñ' is not a valid floating point value\n")).toStdString());
    EXPECT_FALSE(QFile::exists(path("out.ncn")));
    const Result csv = convert({QStringLiteral("csv"), path("binary.MES"), QStringLiteral("-o"), path("out.csv")});
    EXPECT_EQ(csv.code, 0);
    // The CSV conversion refuses no line: each input line gives exactly one output line ending in
    // CRLF, whatever bytes it held.
    EXPECT_EQ(readAll(path("out.csv")).count("\r\n"), splitLines(bytes).size());
}

TEST_F(BatchConvert, UsageErrors)
{
    const QString in = fixture("sample.MES");
    const QString out = path("out.ncn");
    struct Case
    {
        const char *name;
        QStringList args;
        const char *message;
    };
    // Message texts are only the start of what is printed. For an option written with "=", the
    // message names just the part before the sign when the option is known, but the whole word
    // when it is not. The row using the input as output also passes --force, so the refusal cannot
    // come from the file already existing.
    const Case cases[] = {
        {"no command", {}, "no command given"},
        {"unknown command", {QStringLiteral("dxf"), in, QStringLiteral("-o"), out}, "unknown command 'dxf'"},
        {"missing input", {QStringLiteral("ncn"), QStringLiteral("-o"), out}, "missing input file"},
        {"missing -o", {QStringLiteral("ncn"), in}, "missing output file (-o)"},
        {"option without its value", {QStringLiteral("ncn"), in, QStringLiteral("-o")}, "option '-o' needs a file name"},
        {"--dxf without its value", {QStringLiteral("ncn"), in, QStringLiteral("-o"), out, QStringLiteral("--dxf")},
         "option '--dxf' needs a file name"},
        {"unknown option", {QStringLiteral("ncn"), in, QStringLiteral("-o"), out, QStringLiteral("--fast")},
         "unknown option '--fast'"},
        {"unknown option with one dash", {QStringLiteral("ncn"), in, QStringLiteral("-o"), out, QStringLiteral("-fast=1")},
         "unknown option '-fast=1'"},
        {"empty value after =", {QStringLiteral("ncn"), in, QStringLiteral("-o"), out, QStringLiteral("--dxf=")},
         "option '--dxf' needs a file name"},
        {"empty value", {QStringLiteral("ncn"), in, QStringLiteral("-o"), QString()}, "option '-o' needs a file name"},
        {"switch with a value", {QStringLiteral("ncn"), in, QStringLiteral("-o"), out, QStringLiteral("--force=yes")},
         "option '--force' takes no value"},
        {"--dxf with csv", {QStringLiteral("csv"), in, QStringLiteral("-o"), out, QStringLiteral("--dxf"), path("x.dxf")},
         "--dxf goes only with the ncn command"},
        {"two inputs", {QStringLiteral("ncn"), in, in, QStringLiteral("-o"), out}, "more than one input file"},
        {"-o twice", {QStringLiteral("ncn"), in, QStringLiteral("-o"), out, QStringLiteral("-o"), out},
         "option '-o' given twice"},
        {"output is the input", {QStringLiteral("ncn"), in, QStringLiteral("-o"), in, QStringLiteral("--force")},
         "an output file may not be the input file"},
        {"both outputs one file", {QStringLiteral("ncn"), in, QStringLiteral("-o"), out, QStringLiteral("--dxf"), out},
         "the NCN and DXF outputs must be two different files"},
    };
    for (const Case &c : cases) {
        // Names the failing row, since all rows share the checks below.
        SCOPED_TRACE(c.name);
        const Result r = convert(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("kolmo-convert: ") + QString::fromUtf8(c.message)))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage:")));
        // The usage text that follows an error goes to the error stream, so output piped elsewhere
        // stays empty.
        EXPECT_EQ(r.out, QString());
    }
    EXPECT_EQ(files(), QStringList());
    EXPECT_EQ(readAll(in), readAll(fixture("sample.MES")));
}

TEST_F(BatchConvert, Help)
{
    for (const char *option : {"-h", "--help"}) {
        // The command has neither input nor output, which alone would be a usage error; asking for
        // help takes precedence and prints to the normal output.
        const Result r = convert({QStringLiteral("ncn"), QString::fromUtf8(option)});
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage:")));
        EXPECT_EQ(r.err, QString());
    }
}

TEST_F(BatchConvert, Version)
{
    const Result r = convert({QStringLiteral("--version")});
    EXPECT_EQ(r.code, 0);
    // KOLMO_VERSION must be a string literal, because it is joined to its neighbours when
    // compiled.
    EXPECT_EQ(r.out, QStringLiteral("kolmo-convert " KOLMO_VERSION "\n"));
    EXPECT_EQ(r.err, QString());
}

// "--dxf=FILE" and options after "--" as file names.
TEST_F(BatchConvert, ValueAfterEqualsAndEndOfOptions)
{
    EXPECT_EQ(convert({QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), path("out.ncn"),
                       QStringLiteral("--dxf=") + path("out.dxf")}).code, 0);
    EXPECT_EQ(readAll(path("out.dxf")), readAll(fixture("sample.dxf")));
    writeFile(path("-in.MES"), readAll(fixture("sample.MES")));
    // The bare name "-in.MES" is needed here, as an absolute path starts with a slash and would
    // never look like an option.
    const QString dashed = QDir(m_dir.path()).relativeFilePath(path("-in.MES"));
    const QString current = QDir::currentPath();
    // The bare name is found only from this folder. The current folder belongs to the whole
    // process, so it is put back right after the run, before other paths are used.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    // Everything after "--" is taken as a file name, so -o and its value must come before it.
    // Without the mark, the dashed name would be read as an option.
    const Result r = convert({QStringLiteral("ncn"), QStringLiteral("-o"), path("dashed.ncn"), QStringLiteral("--"), dashed});
    QDir::setCurrent(current);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(path("dashed.ncn")), readAll(fixture("sample.ncn")));
}

// The DXF's point-number text is the number without blanks or control
// characters; the coordinates stand as read. Bytes written by hand.
TEST_F(BatchConvert, DxfPointNumberIsTrimmed)
{
    // The number field is a blank, 7, a control character and another blank, and only 7 may
    // remain.
    writeFile(path("in.MES"), "X\t 7\x01 ,100.5,200.25,3.5,K\r\n");
    const Result r = convert({QStringLiteral("ncn"), path("in.MES"), QStringLiteral("-o"), path("out.ncn"),
                              QStringLiteral("--dxf"), path("out.dxf")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The elevation 3.5 appears only in the POINT, under group 30, and the code K is not written
    // at all.
    EXPECT_EQ(readAll(path("out.dxf")), QByteArray("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
                                                   "  0\r\nTEXT\r\n  8\r\nNOKTANO\r\n 10\r\n100.5\r\n 20\r\n200.25\r\n"
                                                   " 40\r\n    0.0500\r\n  1\r\n7\r\n 50\r\n  0.00\r\n"
                                                   "  0\r\nPOINT\r\n  8\r\nNOKTA\r\n 10\r\n100.5\r\n 20\r\n200.25\r\n"
                                                   " 30\r\n3.5\r\n"
                                                   "  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));
}
