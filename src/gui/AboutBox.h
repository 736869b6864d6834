// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

/// The about box: borderless, always on top, a picture and "Tamam".
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFrame *m_panel;
    QPushButton *m_okButton;
    QLabel *m_picture;
    bool m_placed = false;
};

