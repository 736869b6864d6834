// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/surface/SurfaceSettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

/// "Yüzey": switches the surface on and off and sets the contour interval
/// (offered values or any positive one typed), the index contours and the
/// longest triangle edge (0 for automatic). Shows what the last build found.
class SurfaceDialog : public QDialog
{
    Q_OBJECT

public:
    /// `report` describes the surface built last (empty: none).
    SurfaceDialog(const SurfaceSettings &settings, const QString &report, QWidget *parent = nullptr);

    /// The settings as entered; throws KolmoError (Turkish text) for a value
    /// that is not a number or out of range.
    SurfaceSettings settings() const;

private:
    QCheckBox *m_enabled = nullptr;
    QComboBox *m_interval = nullptr;
    QSpinBox *m_indexEvery = nullptr;
    QLineEdit *m_maxEdge = nullptr;
    QCheckBox *m_keepZero = nullptr;
};

/// One line on a built surface for the dialog: vertices, triangles, the
/// edge limit, and the point numbers of the records left out (at most ten).
QString surfaceReport(const SurfaceModel &model, const std::function<QString(qsizetype)> &pointNumber);
