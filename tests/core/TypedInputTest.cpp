// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// What the windows make of what the user types or chose: numbers typed with
// a decimal comma or point, the file each save dialog proposes, and the
// message for a line that cannot be converted.

#include "core/KolmoError.h"
#include "core/app/OpenConversion.h"
#include "core/app/SaveProposal.h"
#include "core/app/NumberEntry.h"
#include "core/records/TextFile.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

/// The value read, or the error's message.
struct Reading
{
    std::optional<double> value;
    QString message;
};

Reading readTyped(const QString &text, double low = -1e9, double high = 1e9)
{
    try {
        return {readTypedNumber(QStringLiteral("Yazı yüksekliği"), text, low, high), {}};
    } catch (const KolmoError &e) {
        return {std::nullopt, e.message()};
    }
}

const QString NotANumber = QStringLiteral(" sayı olarak okunamadı. Ondalık işareti olarak tek bir virgül ya da nokta "
                                          "yazın, binlik ayırıcı yazmayın (örneğin 1,5).");

} // namespace

TEST(TypedNumber, CommaOrPointIsTheDecimalMarkAndAnythingAmbiguousIsRefused)
{
    struct Case
    {
        const char *text;
        std::optional<double> value;   // nothing: refused as not a number
    };
    const Case cases[] = {
        {"1,5", 1.5},
        {"1.5", 1.5},
        {" -0,25 ", -0.25},
        {",5", 0.5},
        {"2", 2.0},
        {"1,5e1", 15.0},
        {"1,000", 1.0},         // a lone comma is always the decimal mark, never thousands
        {"1.000,5", std::nullopt},
        {"1,000.5", std::nullopt},
        {"1.000.000", std::nullopt},
        {"1,5,", std::nullopt},
        {"abc", std::nullopt},
        {"1 5", std::nullopt},
        {"1,5 m", std::nullopt},
        {"１,５", std::nullopt},   // full-width digits
        {"1e999", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const Reading r = readTyped(text);
        if (c.value) {
            ASSERT_TRUE(r.value.has_value()) << r.message.toStdString();
            EXPECT_EQ(*r.value, *c.value);
        } else {
            EXPECT_FALSE(r.value.has_value());
            EXPECT_EQ(r.message, QStringLiteral("Yazı yüksekliği: \"%1\"").arg(text.trimmed()) + NotANumber);
        }
    }
    EXPECT_EQ(readTyped(QStringLiteral("  ")).message, QStringLiteral("Yazı yüksekliği: bir sayı yazın."));
}

TEST(TypedNumber, RangeIsCheckedAndNamed)
{
    EXPECT_EQ(readTyped(QStringLiteral("0,01"), 0.01, 1000).value, 0.01);
    EXPECT_EQ(readTyped(QStringLiteral("1000"), 0.01, 1000).value, 1000.0);
    for (const char *text : {"0,009", "1000,5", "-1"})
        EXPECT_EQ(readTyped(QString::fromLatin1(text), 0.01, 1000).message,
                  QStringLiteral("Yazı yüksekliği: 0.01 ile 1000 arasında bir sayı yazın."))
            << text;
}

TEST(TypedNumber, ALengthIsShownBackWithAllItsDigits)
{
    // Shown in an entry and read back unchanged: every digit the user typed,
    // up to 15 significant ones (texts worked out by hand).
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {1234.5678, "1234.5678"},
        {0.123456789, "0.123456789"},
        {999999.999, "999999.999"},
        {12345678.9012345, "12345678.9012345"},
        {0.1 + 0.2, "0.3"},   // 0.30000000000000004: the 17th digit is noise, not typed
        {1000, "1000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(typedNumberText(c.value), QLatin1String(c.text)) << c.text;
        EXPECT_EQ(readTyped(typedNumberText(c.value)).value, std::stod(c.text)) << c.text;
    }
}

TEST(TypedNumber, ReadsTheSameUnderATurkishDefaultLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_EQ(readTyped(QStringLiteral("1,5")).value, 1.5);
    EXPECT_EQ(readTyped(QStringLiteral("1.5")).value, 1.5);
    EXPECT_FALSE(readTyped(QStringLiteral("1.000,5")).value.has_value());
    EXPECT_EQ(typedNumberText(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(typedNumberText(1000), QStringLiteral("1000"));
    QLocale::setDefault(before);
}

TEST(SaveProposal, EachKindBesideTheConvertedFileWithItsOwnEnding)
{
    struct Case
    {
        const char *converted;
        SavedKind kind;
        const char *proposal;
    };
    const Case cases[] = {
        {"/data/ARAZI.MES", SavedKind::NcnRecords, "/data/ARAZI.ncn"},
        {"/data/sample.csv", SavedKind::NcnRecords, "/data/sample.ncn"},
        {"/data/sample.ncn", SavedKind::CsvRecords, "/data/sample_koordinat.csv"},
        {"/data/sample.csv", SavedKind::Dxf, "/data/sample.dxf"},
        {"/data/sample.csv", SavedKind::CadDrawing, "/data/sample_cad.dxf"},
        {"/data/a.b.c.csv", SavedKind::Dxf, "/data/a.b.c.dxf"},
        {"/data/noext", SavedKind::Dxf, "/data/noext.dxf"},
        {"/data/raw.ncn", SavedKind::NcnRecords, ""},   // never the converted file itself
        {"", SavedKind::Dxf, ""},
        {"yok", SavedKind::Dxf, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.converted);
        EXPECT_EQ(proposedSaveFile(QString::fromLatin1(c.converted), c.kind), QString::fromLatin1(c.proposal));
    }
}

TEST(BadLineMessage, NamesTheFileAndLineAndQuotesTheLineKeepingTheReason)
{
    const QString reason = QStringLiteral("'Y' is not a valid floating point value");
    EXPECT_EQ(badLineMessage(QStringLiteral("/data/ARAZI.MES"), 4812, "A1\tNo,Y,X,Z,K\xDE", reason),
              QStringLiteral("\"/data/ARAZI.MES\" dosyasının 4812. satırı dönüştürülemedi:\n"
                             "\"A1 No,Y,X,Z,KŞ\"\n'Y' is not a valid floating point value"));

    // A long line is quoted up to its 80th character, then "…".
    const std::string longLine = "7\t" + std::string(200, 'x');
    const QString message = badLineMessage(QStringLiteral("/d/L.MES"), 1, longLine, reason);
    EXPECT_EQ(message, QStringLiteral("\"/d/L.MES\" dosyasının 1. satırı dönüştürülemedi:\n\"7 ")
                           + QString(78, QLatin1Char('x')) + QChar(0x2026) + QStringLiteral("\"\n") + reason);
}
