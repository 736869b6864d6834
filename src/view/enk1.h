#pragma once

#include <QDialog>

class TXYZForm : public QDialog
{
    Q_OBJECT

public:
    explicit TXYZForm(QWidget *parent = nullptr);
};

extern TXYZForm *XYZForm;
