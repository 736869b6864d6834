// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/records/CadDrawing.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

/// Asks for the file and the options of the drawing for CAD.
class CadExportDialog : public QDialog
{
    Q_OBJECT

public:
    /// `folder` is where the file chooser opens; `fileName` the proposed file.
    CadExportDialog(const CadDrawingOptions &options, const QString &folder, const QString &fileName,
                    QWidget *parent = nullptr);

    CadDrawingOptions options() const;
    /// The chosen file, with ".dxf" added to a name given without a suffix.
    QString fileName() const;

private:
    void browse();

    QString m_folder;
    QLineEdit *m_file = nullptr;
    QDoubleSpinBox *m_textHeight = nullptr;
    QSpinBox *m_decimals = nullptr;
    QDoubleSpinBox *m_offset = nullptr;
    QDoubleSpinBox *m_gap = nullptr;
    QCheckBox *m_layerPerCode = nullptr;
    QPushButton *m_save = nullptr;
};
