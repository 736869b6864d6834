// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/QtTranslation.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

namespace {

/// The texts a user reads on a save dialog: its labels and buttons.
QStringList saveDialogTexts()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
        if (auto *label = dialog.findChild<QLabel *>(QLatin1String(name)))
            texts << label->text().remove(QLatin1Char('&'));
    for (QAbstractButton *button : dialog.findChild<QDialogButtonBox *>()->buttons())
        texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

TEST(QtTranslationTest, TurkishFileDialogAndNumbersUntouched)
{
    const QStringList english = saveDialogTexts();
    ASSERT_TRUE(english.contains(QStringLiteral("Look in:")));
    ASSERT_TRUE(english.contains(QStringLiteral("Cancel")));

    ASSERT_TRUE(installQtTranslation(QLocale(QLocale::Turkish, QLocale::Turkey)));
    const QStringList turkish = saveDialogTexts();
    installQtTranslation(QLocale(QLocale::English));  // back to Qt's own texts for the other tests

    ASSERT_EQ(turkish.size(), english.size());
    for (qsizetype i = 0; i < turkish.size(); ++i) {
        SCOPED_TRACE(english[i].toStdString());
        EXPECT_NE(turkish[i], english[i]) << turkish[i].toStdString();
    }
    EXPECT_TRUE(turkish.contains(QStringLiteral("İptal"))) << turkish.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(turkish.contains(QStringLiteral("Kaydet"))) << turkish.join(QLatin1Char('|')).toStdString();

    // The translation leaves the C library's numbers alone.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST(QtTranslationTest, UnknownLanguageLoadsNothing)
{
    EXPECT_FALSE(installQtTranslation(QLocale(QLocale::Zulu)));
    EXPECT_EQ(saveDialogTexts().first(), QStringLiteral("Look in:"));
}

} // namespace
