// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

/// The sign that a main window of the program exists: a local socket that the
/// main window listens on for its lifetime. Another start finds it by trying
/// to connect. A socket file left by an instance that was killed answers no
/// connection, so it is taken for no instance and replaced; only a socket of
/// the user's own is ever removed or taken for an instance.
class InstanceMarker : public QObject
{
    Q_OBJECT

public:
    /// $KOLMO_INSTANCE_MARKER, else "Kolmo" in $XDG_RUNTIME_DIR when that is
    /// a folder only the user can write, else in the folder "kolmo-UID" of
    /// the temporary folder (made 0700; checked to be the user's own and
    /// closed to others). Empty when neither is: then there is no marker.
    static QString defaultPath();
    /// Whether a live instance listens on `path`.
    static bool isRunning(const QString &path = defaultPath());

    /// Starts listening on `path`; a stale socket of the user's own there is
    /// removed first. Anything else there stays, and the marker does not listen.
    explicit InstanceMarker(const QString &path = defaultPath(), QObject *parent = nullptr);
    ~InstanceMarker() override;

    /// False when another live instance already held the name.
    bool isListening() const;

private:
    QLocalServer *m_server;
};
