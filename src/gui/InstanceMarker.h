// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

/// The sign that a main window of the program exists: a local socket that the
/// main window listens on for its lifetime. Another start finds it by trying
/// to connect. A socket file left by an instance that was killed answers no
/// connection, so it is taken for no instance and replaced.
class InstanceMarker : public QObject
{
    Q_OBJECT

public:
    /// "Kolmo" in the user's runtime directory, or $KOLMO_INSTANCE_MARKER.
    static QString defaultPath();
    /// Whether a live instance listens on `path`.
    static bool isRunning(const QString &path = defaultPath());

    /// Starts listening on `path`; a stale socket file there is removed first.
    explicit InstanceMarker(const QString &path = defaultPath(), QObject *parent = nullptr);
    ~InstanceMarker() override;

    /// False when another live instance already held the name.
    bool isListening() const;

private:
    QLocalServer *m_server;
};
