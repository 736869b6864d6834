// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "../TestFiles.h"
#include "core/printing/PrintSettings.h"
#include "gui/Dialogs.h"
#include "core/app/OpenConversion.h"
#include "gui/ConversionWindow.h"
#include "core/records/RecordListModel.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A record of millions of characters is shown cut, but kept and saved whole.

namespace {

// Puts a record with a code of five million characters through the conversion window: the list and
// the delete question show it cut, while the records in memory and the saved file keep it whole. A
// second test sends a message of a million characters to the error box. Messages and the file
// choice are answered by functions set for the test, and the error box by a timer.
constexpr int CodeLength = 5'000'000;

TEST(LongRecordTest, ShownCutInListAndQuestionSavedWhole)
{
    QTemporaryDir dir;
    const QByteArray code(CodeLength, 'K');
    const QString raw = dir.filePath(QStringLiteral("long.MES"));
    writeFile(raw, "1,100.5,200.25,5,KOSE\r\n2,10,20,30," + code + "\r\n");

    std::vector<MessageRequest> questions;
    setMessagePresenter([&](const MessageRequest &request) {
        questions.push_back(request);
        // The first question is the deletion and is cancelled, so the record is still there to be
        // saved; later ones are accepted.
        return int(questions.size() == 1 ? mrCancel : mrOk);
    });
    const QString saved = dir.filePath(QStringLiteral("long.ncn"));
    setFileChooser([&](const FileRequest &) { return saved; });

    OpenConversion conversion;
    conversion.file = raw;
    conversion.direction = OpenConversion::Direction::RawToNcn;
    PrintSettings printSettings;
    ConversionWindow window(conversion, printSettings);
    window.show();
    auto *list = window.findChild<QListView *>(QStringLiteral("recordList"));
    ASSERT_EQ(list->model()->rowCount(), 2);
    const QString shown = list->model()->index(1, 0).data().toString();
    // One more than the limit, for the added ellipsis.
    EXPECT_EQ(shown.size(), ListedRecordLength + 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_TRUE(list->model()->index(0, 0).data().toString().endsWith(QStringLiteral("\"KOSE\" \"\" \"\"")));
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    // Drawn with the list scrolled to its far right end, so that the long item is really painted.
    EXPECT_FALSE(window.grab().isNull());

    // Sil: the question quotes the record cut; İptal keeps it, Tamam removes it.
    list->setCurrentIndex(list->model()->index(1, 0));
    window.findChild<QAction *>(QStringLiteral("deleteAction"))->trigger();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_LT(questions[0].text.size(), 200);
    EXPECT_TRUE(questions[0].text.contains(QChar(0x2026) + QLatin1Char('\r') + QStringLiteral(" nolu kayıt silinecek!")));
    ASSERT_EQ(list->model()->rowCount(), 2);

    // The record stays whole in memory and in the saved file.
    EXPECT_TRUE(window.records().at(1).endsWith('"' + code + "\" \"\" \"\""));
    window.findChild<QAction *>(QStringLiteral("saveAction"))->trigger();
    const QByteArray file = readAll(saved);
    EXPECT_EQ(file, window.records().at(0) + "\r\n" + window.records().at(1) + "\r\n");
    EXPECT_GT(file.size(), CodeLength);

    window.close();
    // Both functions refer to locals of this test, so they are taken out before those go.
    setMessagePresenter({});
    setFileChooser({});
}

TEST(LongRecordTest, MessageOfAMillionCharactersIsShownCut)
{
    const QString message = QStringLiteral("'") + QString(1'000'000, QLatin1Char('9')) + QStringLiteral("x' is not a valid floating point value");
    QString shown;
    QTimer poll;
    // showErrorBox() does not return while its box is open; the timer fires in the box's event
    // loop, reads the text and accepts.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    poll.start(1);
    showErrorBox(message);
    // 1000 characters of the message and the ellipsis.
    EXPECT_EQ(shown.size(), 1001);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("'999")));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
}

} // namespace
