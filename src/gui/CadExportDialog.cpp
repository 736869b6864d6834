// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/CadExportDialog.h"

#include "gui/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QDoubleSpinBox *lengthBox(const char *name, double low, double value, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(2);
    box->setRange(low, CadDrawingOptions::MaxLength);
    box->setSingleStep(0.05);
    box->setSuffix(QStringLiteral(" m"));
    box->setValue(value);
    return box;
}

} // namespace

CadExportDialog::CadExportDialog(const CadDrawingOptions &options, const QString &folder, const QString &fileName,
                                 QWidget *parent)
    : QDialog(parent), m_folder(folder)
{
    setObjectName(QStringLiteral("CadExportDialog"));
    setWindowTitle(QStringLiteral("CAD Çizimi (DXF)"));

    m_file = new QLineEdit(fileName, this);
    m_file->setObjectName(QStringLiteral("fileName"));
    m_file->setMinimumWidth(280);
    auto *browse = new QPushButton(QStringLiteral("Gözat…"), this);
    browse->setObjectName(QStringLiteral("browse"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);

    m_textHeight = lengthBox("textHeight", CadDrawingOptions::MinTextHeight, options.textHeight, this);
    m_decimals = new QSpinBox(this);
    m_decimals->setObjectName(QStringLiteral("elevationDecimals"));
    m_decimals->setRange(0, CadDrawingOptions::MaxDecimals);
    m_decimals->setValue(options.elevationDecimals);
    m_offset = lengthBox("labelOffset", 0, options.labelOffset, this);
    m_gap = lengthBox("lineGap", 0, options.lineGap, this);
    m_layerPerCode = new QCheckBox(QStringLiteral("Her kod kendi katmanlarında"), this);
    m_layerPerCode->setObjectName(QStringLiteral("layerPerCode"));
    m_layerPerCode->setChecked(options.layerPerCode);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Dosya:"), fileRow);
    form->addRow(QStringLiteral("Yazı yüksekliği:"), m_textHeight);
    form->addRow(QStringLiteral("Kot ondalığı:"), m_decimals);
    form->addRow(QStringLiteral("Yazıların noktaya uzaklığı:"), m_offset);
    form->addRow(QStringLiteral("Yazı satırları arası:"), m_gap);
    form->addRow(QString(), m_layerPerCode);

    auto *buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(QStringLiteral("Kaydet"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("save"));
    buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    const auto update = [this] { m_save->setEnabled(!m_file->text().trimmed().isEmpty()); };
    update();
    connect(m_file, &QLineEdit::textChanged, this, update);
    connect(browse, &QPushButton::clicked, this, &CadExportDialog::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CadDrawingOptions CadExportDialog::options() const
{
    CadDrawingOptions options;
    options.textHeight = m_textHeight->value();
    options.elevationDecimals = m_decimals->value();
    options.labelOffset = m_offset->value();
    options.lineGap = m_gap->value();
    options.layerPerCode = m_layerPerCode->isChecked();
    return options;
}

QString CadExportDialog::fileName() const
{
    const QString name = m_file->text().trimmed();
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QStringLiteral(".dxf");
}

void CadExportDialog::browse()
{
    FileRequest request;
    request.kind = FileRequest::Save;
    request.title = QStringLiteral("Kaydedilecek CAD Çizimi");
    request.filter = QStringLiteral("DXF Çizimi|*.dxf");
    request.defaultSuffix = QStringLiteral("dxf");
    request.directory = m_folder;
    request.fileName = m_file->text().trimmed();
    const QString path = chooseFile(this, request);
    if (!path.isEmpty())
        m_file->setText(path);
}
