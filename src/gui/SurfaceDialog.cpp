// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/SurfaceDialog.h"

#include "core/KolmoError.h"
#include "gui/Help.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Writes the fewest digits that read back as the same double, so 0.25 shows as "0.25". The decimal
// sign is a point whatever the locale, and readLength takes the text back unchanged.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A length as typed: a decimal point or, as Turkish writes it, a comma.
double readLength(const QString &text, const QString &what)
{
    bool ok = false;
    // Works on a copy, so the error message can quote the text as typed. "2,5" becomes "2.5" and
    // gives 2.5. A comma is never a group separator: "1,000" reads as 1, and "1.234,5" turns into
    // "1.234.5" and is refused, as is an empty field.
    const double value = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        throw KolmoError(QStringLiteral("%1 bir sayı olmalı: '%2'").arg(what, text));
    return value;
}

} // namespace

// Copies `settings` into the widgets and keeps no reference to them; settings() later builds a new
// set from what the widgets then hold. The widgets are children of the dialog and are deleted with
// it.
SurfaceDialog::SurfaceDialog(const SurfaceSettings &settings, const QString &report, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SurfaceDialog"));
    setWindowTitle(QStringLiteral("Yüzey"));
    addHelpKey(this, HelpSurface);

    m_enabled = new QCheckBox(QStringLiteral("Yüzeyi ve eş yükselti eğrilerini çiz"), this);
    m_enabled->setObjectName(QStringLiteral("surfaceEnabled"));
    m_enabled->setChecked(settings.enabled);
    m_interval = new QComboBox(this);
    m_interval->setObjectName(QStringLiteral("contourInterval"));
    m_interval->setEditable(true);
    // What is typed stays as typed: no completion from the offered values
    // ("0" is not "0.25"), and Enter adds nothing to the list.
    m_interval->setCompleter(nullptr);
    m_interval->setInsertPolicy(QComboBox::NoInsert);
    for (const double interval : SurfaceSettings::offeredIntervals())
        m_interval->addItem(numberText(interval));
    // Comes after the items are added, because the first item added to an empty combo box becomes
    // the current one and would replace this text. As the box is editable, an interval that is not
    // among the offered ones shows too.
    m_interval->setCurrentText(numberText(settings.contours.interval));
    m_indexEvery = new QSpinBox(this);
    m_indexEvery->setObjectName(QStringLiteral("indexEvery"));
    // The range has to be set before the value: a spin box clips its value to the range in force,
    // which starts as 0 to 99.
    m_indexEvery->setRange(1, ContourOptions::MaxIndexEvery);
    m_indexEvery->setValue(settings.contours.indexEvery);
    m_maxEdge = new QLineEdit(numberText(settings.maxEdge), this);
    m_maxEdge->setObjectName(QStringLiteral("maxEdge"));
    m_keepZero = new QCheckBox(QStringLiteral("Kotu 0 olan noktaları da yüzeye al"), this);
    m_keepZero->setObjectName(QStringLiteral("keepZeroElevations"));
    m_keepZero->setToolTip(QStringLiteral("Kapalıyken, diğer bütün kotlar 0'ın aynı yanında ve ondan en az 1 m "
                                          "uzaksa kotu tam 0 olan noktalar ölçülmemiş sayılır ve yüzeye alınmaz."));
    m_keepZero->setChecked(settings.keepZeroElevations);

    auto *form = new QFormLayout;
    form->addRow(QString(), m_enabled);
    form->addRow(QStringLiteral("Eğri aralığı (m):"), m_interval);
    form->addRow(QStringLiteral("Her kaçıncı eğri ana eğri:"), m_indexEvery);
    form->addRow(QStringLiteral("En uzun üçgen kenarı (m, 0 = kendiliğinden):"), m_maxEdge);
    form->addRow(QString(), m_keepZero);

    auto *buttons = new QDialogButtonBox(this);
    // The captions are given here instead of using standard buttons, whose texts would depend on
    // the Qt translation installed.
    buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok"));
    buttons->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    if (!report.isEmpty()) {
        auto *info = new QLabel(report, this);
        info->setObjectName(QStringLiteral("surfaceReport"));
        info->setWordWrap(true);
        layout->addWidget(info);
    }
    layout->addWidget(buttons);
}

// Reads the widgets into a fresh SurfaceSettings. Both lengths are parsed even when the surface is
// switched off, so text that is no number throws KolmoError in either case; the interval is read
// first and is the one reported when both are wrong. check() runs last, on the complete set.
SurfaceSettings SurfaceDialog::settings() const
{
    SurfaceSettings s;
    s.enabled = m_enabled->isChecked();
    s.contours.interval = readLength(m_interval->currentText(), QStringLiteral("Eğri aralığı"));
    s.contours.indexEvery = m_indexEvery->value();
    s.maxEdge = readLength(m_maxEdge->text(), QStringLiteral("En uzun kenar"));
    s.keepZeroElevations = m_keepZero->isChecked();
    s.check();
    return s;
}

// Builds the text line by line: the totals first, then one line for each group of points left out,
// with empty groups skipped. `pointNumber` turns a record index into the number shown to the user.
QString surfaceReport(const SurfaceModel &model, const std::function<QString(qsizetype)> &pointNumber)
{
    const Surface &s = model.surface;
    QString text = QStringLiteral("%1 nokta, %2 üçgen (%3 üçgen uzun kenarlı olduğu için dışarıda), %4 eğri. "
                                  "En uzun kenar %5 m.")
                       .arg(s.vertexCount())
                       .arg(qsizetype(s.triangles.size()))
                       .arg(s.allTriangles - qsizetype(s.triangles.size()))
                       .arg(qsizetype(model.contours.size()))
                       .arg(QString::number(s.maxEdge, 'f', 2));
    if (!s.duplicates.empty()) {
        QStringList numbers;
        // Lists ten points at most. With 12 duplicates the line names ten and ends in "…", while
        // the count in front still says 12; with exactly ten there is no "…".
        for (size_t k = 0; k < s.duplicates.size() && k < 10; ++k)
            numbers << pointNumber(s.duplicates[k].record);
        if (s.duplicates.size() > 10)
            numbers << QStringLiteral("…");
        // The joined numbers are filled in last, so a "%1" or "%2" inside a point's number is not
        // taken for a place to fill. The finished line is then appended, out of reach of later
        // arg() calls.
        text += QStringLiteral("\nAynı konumda başka nokta olduğu için %1 nokta alınmadı (ilkinin kotu geçerli): %2")
                    .arg(qsizetype(s.duplicates.size()))
                    .arg(numbers.join(QStringLiteral(", ")));
    }
    // The same limit of ten for groups given as plain record indices; the duplicates are
    // structures and need their own loop above.
    const auto listOf = [&](const std::vector<qsizetype> &records) {
        QStringList numbers;
        for (size_t k = 0; k < records.size() && k < 10; ++k)
            numbers << pointNumber(records[k]);
        if (records.size() > 10)
            numbers << QStringLiteral("…");
        return numbers.join(QStringLiteral(", "));
    };
    if (!s.noElevation.empty())
        text += QStringLiteral("\nKotu olmadığı (0) için %1 nokta alınmadı: %2")
                    .arg(qsizetype(s.noElevation.size()))
                    .arg(listOf(s.noElevation));
    if (!s.suspicious.empty()) {
        // Takes out just the record indices so that listOf can serve this group too. All of them
        // are copied, not only the ten shown, because the count in the line comes from this list.
        std::vector<qsizetype> records;
        for (const SuspiciousPoint &p : s.suspicious)
            records.push_back(p.record);
        text += QStringLiteral("\nKotu komşularından çok ayrı (şüpheli) olduğu için %1 nokta alınmadı: %2")
                    .arg(qsizetype(records.size()))
                    .arg(listOf(records));
    }
    return text;
}
