// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/AboutBox.h"

#include "gui/Help.h"
#include "gui/Resources.h"
#include "core/app/Version.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>


AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    registerResources();
    setObjectName(QStringLiteral("aboutBox"));
    addHelpKey(this, HelpContents);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    // Button-face background, like the button on it.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("panel"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setLineWidth(1);

    m_okButton = new QPushButton(scalableIcon(QStringLiteral("icons/ok-tick")), QStringLiteral("Tamam"), m_panel);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(120, 56, 75, 25);
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    m_picture = new QLabel(m_panel);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setGeometry(0, 0, 305, 49);
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture->setPixmap(QPixmap(QStringLiteral(":/images/about.png")));
    m_okButton->raise();
    m_okButton->setFocus();
    // The version, without changing the box's picture.
    setToolTip(QStringLiteral("Kolmo " KOLMO_VERSION));

    // Below the picture and the button, the legal notices an interactive
    // program shows: its version, its licence with the missing warranty, and
    // where its source is. The text can be selected and copied.
    m_notice = new QLabel(noticeText(), m_panel);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setWordWrap(true);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const int noticeWidth = 303 - 2 * NoticeMargin;
    const int noticeHeight = m_notice->heightForWidth(noticeWidth);
    m_notice->setGeometry(NoticeMargin, 85, noticeWidth, noticeHeight);
    const int height = 85 + noticeHeight + NoticeMargin;
    setFixedSize(303, height);
    m_panel->setGeometry(0, 0, 303, height);
}

QString AboutBox::noticeText()
{
    return QStringLiteral("Kolmo " KOLMO_VERSION "\n"
                          "Özgür yazılımdır: GNU Genel Kamu Lisansı sürüm 3 ya da sonrası "
                          "(GPL-3.0-or-later) altında dağıtılır. HİÇBİR GARANTİSİ YOKTUR.\n"
                          "Kaynak kodu: " KOLMO_SOURCE_URL);
}

void AboutBox::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *screen = this->screen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
    m_okButton->setFocus();
}

void AboutBox::keyPressEvent(QKeyEvent *event)
{
    // Without a caption there is no close box either: only "Tamam" closes
    // the box, so Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
