// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/QtTranslation.h"

#include "gui/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

namespace {

/// The texts a user reads on a save dialog: its labels and buttons.
QStringList saveDialogTexts()
{
    QFileDialog dialog;
    // The lookups below need Qt's own child widgets; a platform dialog has no QLabel or button box
    // to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    // These are object names inside Qt's dialog. A label that is not found is skipped, and the
    // mnemonic mark is dropped, so "&Cancel" and "Cancel" compare equal.
    for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
        if (auto *label = dialog.findChild<QLabel *>(QLatin1String(name)))
            texts << label->text().remove(QLatin1Char('&'));
    for (QAbstractButton *button : dialog.findChild<QDialogButtonBox *>()->buttons())
        texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

// Reads the same dialog before and after the Turkish texts are installed and compares the two
// lists by position, so one text left in English is enough to fail.
TEST(QtTranslationTest, TurkishFileDialogAndNumbersUntouched)
{
    const QStringList english = saveDialogTexts();
    ASSERT_TRUE(english.contains(QStringLiteral("Look in:")));
    ASSERT_TRUE(english.contains(QStringLiteral("Cancel")));

    ASSERT_TRUE(installQtTranslation(QLocale(QLocale::Turkish, QLocale::Turkey)));
    const QStringList turkish = saveDialogTexts();
    installQtTranslation(QLocale(QLocale::English));  // back to Qt's own texts for the other tests

    // The loop uses the same index in both lists, so their sizes have to agree before it starts.
    ASSERT_EQ(turkish.size(), english.size());
    for (qsizetype i = 0; i < turkish.size(); ++i) {
        SCOPED_TRACE(english[i].toStdString());
        EXPECT_NE(turkish[i], english[i]) << turkish[i].toStdString();
    }
    EXPECT_TRUE(turkish.contains(QStringLiteral("İptal"))) << turkish.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(turkish.contains(QStringLiteral("Kaydet"))) << turkish.join(QLatin1Char('|')).toStdString();

    // The translation leaves the C library's numbers alone.
    char text[32];
    // snprintf takes its decimal point from the C locale; under Turkish number rules 1.5 would
    // come out as "1,5".
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

// Opens the real file dialog through chooseFile() once for each locale and asks its icon provider
// for the words of the type column, one for a file and one for a folder.
TEST(QtTranslationTest, TheFileDialogsTypeColumnSpeaksTheDialogsLanguage)
{
    // The descriptions of shared-mime-info's translations (text/csv.xml,
    // inode/directory.xml), as a Turkish desktop shows them.
    QTemporaryDir dir;
    QFile csv(dir.filePath(QStringLiteral("a.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("1,2,3,4\r\n");
    csv.close();
    const struct
    {
        // The locale is what gets installed; file and folder are the descriptions expected for
        // a.csv and for the temporary folder.
        const char *name;
        QLocale locale;
        QString file, folder;
    } cases[] = {
        {"Turkish", QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("CSV belgesi"), QStringLiteral("dizin")},
        {"no translation", QLocale(QLocale::Zulu), QStringLiteral("CSV document"), QStringLiteral("folder")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without a translation the dialog speaks the system's language.
        if (c.locale.language() != QLocale::Turkish && QLocale::system().language() != QLocale::English
            && QLocale::system().language() != QLocale::C)
            continue;
        installQtTranslation(c.locale);
        QString file, folder;
        // chooseFile() does not return while its dialog is open, so the check is queued
        // beforehand. It runs from the dialog's own event loop, when the dialog is the active
        // modal widget, and reject() then lets chooseFile() return.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(dialog->iconProvider());
            // Qt's file system model fills the type column from this same call, so the result is
            // the text a user would see.
            file = dialog->iconProvider()->type(QFileInfo(csv.fileName()));
            folder = dialog->iconProvider()->type(QFileInfo(dir.path()));
            dialog->reject();
        });
        FileRequest request;
        request.title = QStringLiteral("Ham Data Dosyası");
        request.filter = QStringLiteral("Ham Data|*.csv");
        request.directory = dir.path();
        chooseFile(nullptr, request);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(folder, c.folder);
    }
    // The installed translation belongs to the whole application and would otherwise stay on for
    // the tests that follow.
    installQtTranslation(QLocale(QLocale::English));
}

TEST(QtTranslationTest, UnknownLanguageLoadsNothing)
{
    EXPECT_FALSE(installQtTranslation(QLocale(QLocale::Zulu)));
    // The first text is that of lookInLabel, the first name searched for. In English it shows that
    // a locale without a translation leaves Qt's own texts in use.
    EXPECT_EQ(saveDialogTexts().first(), QStringLiteral("Look in:"));
}

} // namespace
