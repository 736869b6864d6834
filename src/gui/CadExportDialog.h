#pragma once

#include "core/records/CadDrawing.h"
#include "core/surface/SurfaceDxf.h"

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
    /// The surface's part of the drawing: contours (interval 0 when off), triangles, longest edge.
    SurfaceCadOptions surfaceOptions() const;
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
    QCheckBox *m_contours = nullptr;
    QDoubleSpinBox *m_interval = nullptr;
    QSpinBox *m_indexEvery = nullptr;
    QCheckBox *m_triangles = nullptr;
    QDoubleSpinBox *m_maxEdge = nullptr;
    QPushButton *m_save = nullptr;
};
