// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/CadExportDialog.h"

#include "core/app/NumberEntry.h"
#include "gui/Dialogs.h"
#include "gui/Help.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A length in metres as typed text: a spin box would read "1,5" by its
// locale (as 15 where "," groups thousands), so the text is read on Kaydet.
// The label names the entry in its error message.
QLineEdit *lengthEntry(const char *name, const QString &label, double value, QWidget *parent)
{
    auto *entry = new QLineEdit(typedNumberText(value), parent);
    entry->setObjectName(QLatin1String(name));
    // The name is read back twice: for row captions in the constructor and by length() for its
    // error message.
    entry->setAccessibleName(label);
    return entry;
}

// Puts the unit beside an entry. The label takes the entry's parent, and the row itself is owned
// by the form it is added to.
QHBoxLayout *withUnit(QLineEdit *entry)
{
    auto *row = new QHBoxLayout;
    row->addWidget(entry, 1);
    row->addWidget(new QLabel(QStringLiteral("m"), entry->parentWidget()));
    return row;
}

} // namespace

// Fills the widgets from the given options and keeps no copy of them: the getters read the widgets
// again at each call. The folder is kept because fileName() and browse() need it.
CadExportDialog::CadExportDialog(const CadDrawingOptions &options, const QString &folder, const QString &fileName,
                                 QWidget *parent, const SurfaceCadChoices &surface)
    : QDialog(parent), m_folder(folder)
{
    setObjectName(QStringLiteral("CadExportDialog"));
    setWindowTitle(QStringLiteral("CAD Çizimi (DXF)"));
    addHelpKey(this, HelpCadDrawing);

    m_file = new QLineEdit(fileName, this);
    m_file->setObjectName(QStringLiteral("fileName"));
    m_file->setMinimumWidth(280);
    auto *browse = new QPushButton(QStringLiteral("Gözat…"), this);
    browse->setObjectName(QStringLiteral("browse"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);

    m_textHeight = lengthEntry("textHeight", QStringLiteral("Yazı yüksekliği"), options.textHeight, this);
    m_decimals = new QSpinBox(this);
    m_decimals->setObjectName(QStringLiteral("elevationDecimals"));
    // The range is set before the value, because a spin box forces a value into the range it has
    // at that moment; an option outside the limits is shown as the nearest one.
    m_decimals->setRange(0, CadDrawingOptions::MaxDecimals);
    m_decimals->setValue(options.elevationDecimals);
    m_offset = lengthEntry("labelOffset", QStringLiteral("Yazıların noktaya uzaklığı"), options.labelOffset, this);
    m_gap = lengthEntry("lineGap", QStringLiteral("Yazı satırları arası"), options.lineGap, this);
    m_layerPerCode = new QCheckBox(QStringLiteral("Her kod kendi katmanlarında"), this);
    m_layerPerCode->setObjectName(QStringLiteral("layerPerCode"));
    m_layerPerCode->setChecked(options.layerPerCode);
    m_pointBlocks = new QCheckBox(QStringLiteral("Noktalar öznitelikli blok olarak (no, kot, kod)"), this);
    m_pointBlocks->setObjectName(QStringLiteral("pointBlocks"));
    m_pointBlocks->setChecked(options.pointBlocks);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Dosya:"), fileRow);
    form->addRow(m_textHeight->accessibleName() + QLatin1Char(':'), withUnit(m_textHeight));
    form->addRow(QStringLiteral("Kot ondalığı:"), m_decimals);
    form->addRow(m_offset->accessibleName() + QLatin1Char(':'), withUnit(m_offset));
    form->addRow(m_gap->accessibleName() + QLatin1Char(':'), withUnit(m_gap));
    form->addRow(QString(), m_layerPerCode);
    form->addRow(QString(), m_pointBlocks);

    // The surface: contours at their level and the triangles, from the listed records.
    m_contours = new QCheckBox(QStringLiteral("Eş yükselti eğrileri (EGRI, EGRI_ANA)"), this);
    m_contours->setObjectName(QStringLiteral("contours"));
    m_contours->setChecked(surface.contours);
    m_interval = lengthEntry("contourInterval", QStringLiteral("Eğri aralığı"), surface.interval, this);
    m_indexEvery = new QSpinBox(this);
    m_indexEvery->setObjectName(QStringLiteral("indexEvery"));
    // Starts at 1, so a given value of 0 is shown as 1, which makes each contour an index contour.
    m_indexEvery->setRange(1, ContourOptions::MaxIndexEvery);
    m_indexEvery->setValue(surface.indexEvery);
    m_triangles = new QCheckBox(QStringLiteral("Üçgenler, 3DFACE (UCGEN)"), this);
    m_triangles->setObjectName(QStringLiteral("triangles"));
    m_triangles->setChecked(surface.triangles);
    m_maxEdge = lengthEntry("maxEdge", QStringLiteral("En uzun üçgen kenarı"), surface.maxEdge, this);
    m_maxEdge->setToolTip(QStringLiteral("0: kendiliğinden (komşu noktalar arası ortanca uzaklığın 10 katı)"));
    form->addRow(QString(), m_contours);
    form->addRow(QStringLiteral("Eğri aralığı:"), withUnit(m_interval));
    form->addRow(QStringLiteral("Her kaçıncı eğri ana eğri:"), m_indexEvery);
    form->addRow(QString(), m_triangles);
    form->addRow(QStringLiteral("En uzun üçgen kenarı (0 = kendiliğinden):"), withUnit(m_maxEdge));

    auto *buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(QStringLiteral("Kaydet"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("save"));
    buttons->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Kaydet is available only while the name holds more than blanks. The first call is made by
    // hand, since the name was set before textChanged was connected.
    const auto update = [this] { m_save->setEnabled(!m_file->text().trimmed().isEmpty()); };
    update();
    connect(m_file, &QLineEdit::textChanged, this, update);
    connect(browse, &QPushButton::clicked, this, &CadExportDialog::browse);
    // accept is virtual, so this runs the dialog's own accept() with its checks, not the base
    // version directly.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Parses the length entries anew at each call, so it can fail on unreadable text just as length()
// does; accept() has put the same entries through that reading before it closes the dialog.
CadDrawingOptions CadExportDialog::options() const
{
    CadDrawingOptions options;
    options.textHeight = length(m_textHeight);
    options.elevationDecimals = m_decimals->value();
    options.labelOffset = length(m_offset);
    options.lineGap = length(m_gap);
    options.layerPerCode = m_layerPerCode->isChecked();
    options.pointBlocks = m_pointBlocks->isChecked();
    return options;
}

SurfaceCadOptions CadExportDialog::surfaceOptions() const
{
    // The surface takes its text height from the same entry as the point labels, so one field
    // governs both.
    return surfaceChoices().options(length(m_textHeight));
}

// Reads the interval and the longest edge even when their boxes are not ticked, so both must hold
// a readable number in any case.
SurfaceCadChoices CadExportDialog::surfaceChoices() const
{
    SurfaceCadChoices choices;
    choices.contours = m_contours->isChecked();
    choices.interval = length(m_interval);
    choices.indexEvery = m_indexEvery->value();
    choices.triangles = m_triangles->isChecked();
    choices.maxEdge = length(m_maxEdge);
    return choices;
}

// Gives the full path to write, or an empty string for a blank name. "plan" becomes "plan.dxf" in
// the dialog's folder, or in the home folder when none was given; "plan.v2" already has a suffix
// and keeps it. An absolute path, such as one typed in full, does not have the folder put before
// it.
QString CadExportDialog::fileName() const
{
    QString name = m_file->text().trimmed();
    if (name.isEmpty())
        return name;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".dxf");
    const QDir folder(m_folder.isEmpty() ? QDir::homePath() : m_folder);
    return QDir::cleanPath(folder.absoluteFilePath(name));
}

// Checks in three stages: each length alone, then the surface settings together, and last the
// overwrite question, so that the user is asked about the file only when the rest is in order. Any
// failure returns without calling the base accept(), which leaves the dialog open with its entries
// as typed.
void CadExportDialog::accept()
{
    // The first wrong entry is named in the error box and takes the focus.
    for (QLineEdit *entry : {m_textHeight, m_offset, m_gap, m_interval, m_maxEdge}) {
        // The value is dropped here; the call is made only to find out whether the text can be
        // read within its limits.
        if (!runStep([this, entry] { length(entry); }, this)) {
            entry->setFocus();
            entry->selectAll();
            return;
        }
    }
    // Contours ticked at an interval of 0 are refused, as in the "Yüzey" window.
    if (!runStep([this] { surfaceOptions(); }, this)) {
        // Every length has passed on its own by now, so a failure of the combined settings is put
        // down to the interval.
        m_interval->setFocus();
        m_interval->selectAll();
        return;
    }
    const QString path = fileName();
    // The check is optional; without one, an existing file raises no question. A refusal keeps the
    // dialog open so that another name can be given.
    if (m_overwriteCheck && QFileInfo::exists(path) && !m_overwriteCheck(path))
        return;
    QDialog::accept();
}

// Only the text height has a minimum above zero. The others accept 0, which the longest edge needs
// for its automatic setting; an interval of 0 therefore passes here and is left to the combined
// check in accept().
double CadExportDialog::length(const QLineEdit *entry) const
{
    const double low = entry == m_textHeight ? CadDrawingOptions::MinTextHeight : 0.0;
    return readTypedNumber(entry->accessibleName(), entry->text(), low, CadDrawingOptions::MaxLength);
}

void CadExportDialog::browse()
{
    FileRequest request;
    request.kind = FileRequest::Save;
    request.title = QStringLiteral("Kaydedilecek CAD Çizimi");
    request.filter = QStringLiteral("DXF Çizimi|*.dxf");
    request.defaultSuffix = QStringLiteral("dxf");
    request.directory = m_folder;
    // The field's text goes in as typed, without the suffix and folder that fileName() would add.
    request.fileName = m_file->text().trimmed();
    const QString path = chooseFile(this, request);
    // An empty path leaves the typed name alone. Setting a chosen one fires textChanged, which
    // also brings the Kaydet button up to date.
    if (!path.isEmpty())
        m_file->setText(path);
}
