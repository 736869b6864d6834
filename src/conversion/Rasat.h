#pragma once

#include <QDialog>

class TFormRasat : public QDialog
{
    Q_OBJECT

public:
    explicit TFormRasat(QWidget *parent = nullptr);
};

extern TFormRasat *FormRasat;
