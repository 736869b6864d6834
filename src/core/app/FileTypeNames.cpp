// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/app/FileTypeNames.h"

#include <QFile>
#include <QHash>
#include <QMimeType>
#include <QMutex>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

/// By language, the descriptions of one type as its file in the database gives them.
QHash<QString, QString> readDescriptions(const QString &typeName)
{
    QHash<QString, QString> descriptions;
    const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("mime/%1.xml").arg(typeName));
    QFile file(path);
    // No file, or one that cannot be opened, gives an empty table, and fileTypeName falls back to
    // the type's own description.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return descriptions;
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("mime-type")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("comment")) {
                // A comment without xml:lang is stored under the empty key.
                const QString language = xml.attributes().value(QStringLiteral("xml:lang")).toString();
                descriptions.insert(language, xml.readElementText());
            } else {
                // Skips the element with its children, so that a comment nested deeper is not
                // taken for the type's own.
                xml.skipCurrentElement();
            }
        }
    }
    return descriptions;
}

} // namespace

QString fileTypeName(const QMimeType &type, const QString &language)
{
    // Read once a type; the file dialog asks from its worker thread.
    static QMutex mutex;
    static QHash<QString, QHash<QString, QString>> known;
    QHash<QString, QString> descriptions;
    {
        // Held while the file is read, so a second thread waits instead of reading it again. The
        // table is copied out, and the lookup below runs without the lock.
        const QMutexLocker lock(&mutex);
        auto it = known.constFind(type.name());
        // An empty result is remembered as well, so a type without a file is not searched for
        // again.
        if (it == known.cend())
            it = known.insert(type.name(), readDescriptions(type.name()));
        descriptions = *it;
    }
    const QString whole = QString(language).replace(QLatin1Char('-'), QLatin1Char('_'));
    // "tr-TR" becomes "tr_TR" and is tried first, then "tr".
    for (const QString &key : {whole, whole.section(QLatin1Char('_'), 0, 0)}) {
        const QString name = descriptions.value(key);
        // An empty language must not match the untranslated comment under the empty key.
        if (!key.isEmpty() && !name.isEmpty())
            return name;
    }
    return type.comment().isEmpty() ? type.name() : type.comment();
}
