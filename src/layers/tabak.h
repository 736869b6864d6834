#pragma once

#include <QDialog>

class Tlayerfrm : public QDialog
{
    Q_OBJECT

public:
    explicit Tlayerfrm(QWidget *parent = nullptr);
};

extern Tlayerfrm *layerfrm;
