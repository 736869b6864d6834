// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

/// The about box: borderless, always on top, a picture and "Tamam", and
/// beneath them the version, the licence and where the source is.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent = nullptr);

    /// The notice beneath the button: "Kolmo <version>", the licence
    /// (GPL-3.0-or-later, without warranty) and the source's address.
    static QString noticeText();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFrame *m_panel;
    QPushButton *m_okButton;
    QLabel *m_picture;
    QLabel *m_notice;
    static constexpr int NoticeMargin = 6;
    bool m_placed = false;
};

