#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

/// The about box: borderless, always on top, a picture and "Tamam".
class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAbout(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFrame *Panel1;
    QPushButton *BitBtn2;
    QLabel *Image1;
    bool m_placed = false;
};

extern TFormAbout *FormAbout;
