// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/drawing/CadDrawing.h"
#include "core/surface/SurfaceDxf.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

/// Asks for the file and the options of the drawing for CAD.
class CadExportDialog : public QDialog
{
    Q_OBJECT

public:
    /// `folder` is where the file chooser opens and where a name typed without
    /// a folder goes (the converted file's folder; the home folder when empty);
    /// `fileName` the proposed file; `surface` the surface's part as remembered.
    CadExportDialog(const CadDrawingOptions &options, const QString &folder, const QString &fileName,
                    QWidget *parent = nullptr, const SurfaceCadChoices &surface = {});

    /// The options as typed; throws KolmoError (Turkish, naming the entry) on
    /// a length that is not a number ("1,5" and "1.5" are 1.5) or out of range.
    CadDrawingOptions options() const;
    /// The surface's part of the drawing: contours (interval 0 when off), triangles, longest edge.
    /// Throws KolmoError as options() does, and for contours ticked at an interval of 0.
    SurfaceCadOptions surfaceOptions() const;
    /// The surface's entries as typed, to be remembered; throws KolmoError as options() does.
    SurfaceCadChoices surfaceChoices() const;
    /// The chosen file as an absolute path: a relative name lies in the
    /// folder given, ".dxf" is added to a name given without a suffix.
    QString fileName() const;
    /// Asked on Kaydet with fileName() when that file exists; the dialog
    /// stays open, its entries kept, when it returns false.
    void setOverwriteCheck(std::function<bool(const QString &path)> check) { m_overwriteCheck = std::move(check); }

    /// Kaydet: reads the entries (an error box names a wrong one and the
    /// dialog stays open), asks before an existing file is replaced, then closes.
    void accept() override;

private:
    void browse();
    /// The length typed into `entry`, read and checked as options() does.
    double length(const QLineEdit *entry) const;

    QString m_folder;
    std::function<bool(const QString &)> m_overwriteCheck;
    QLineEdit *m_file = nullptr;
    QLineEdit *m_textHeight = nullptr;
    QSpinBox *m_decimals = nullptr;
    QLineEdit *m_offset = nullptr;
    QLineEdit *m_gap = nullptr;
    QCheckBox *m_layerPerCode = nullptr;
    QCheckBox *m_pointBlocks = nullptr;
    QCheckBox *m_contours = nullptr;
    QLineEdit *m_interval = nullptr;
    QSpinBox *m_indexEvery = nullptr;
    QCheckBox *m_triangles = nullptr;
    QLineEdit *m_maxEdge = nullptr;
    QPushButton *m_save = nullptr;
};
