#pragma once

#include <QByteArrayList>
#include <QDialog>

class TXYZForm : public QDialog
{
    Q_OBJECT

public:
    explicit TXYZForm(QWidget *parent = nullptr);

    /// The records to draw, one NcnLine each (the hidden list box).
    QByteArrayList lb1;
};

extern TXYZForm *XYZForm;
