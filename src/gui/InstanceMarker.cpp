// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/InstanceMarker.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

/// How long a start waits for a running instance to answer.
constexpr int ConnectTimeoutMs = 1000;

} // namespace

QString InstanceMarker::defaultPath()
{
    const QString overridden = qEnvironmentVariable("KOLMO_INSTANCE_MARKER");
    if (!overridden.isEmpty())
        return overridden;
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/Kolmo");
}

bool InstanceMarker::isRunning(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    const bool connected = socket.waitForConnected(ConnectTimeoutMs);
    socket.abort();
    return connected;
}

InstanceMarker::InstanceMarker(const QString &path, QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this))
{
    // The running instance only needs to be found; it closes every
    // connection right away.
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
    });
    if (m_server->listen(path))
        return;
    // The name is taken: by a live instance that started at the same moment
    // (leave it alone), or by the socket file of one that died (replace it).
    if (isRunning(path))
        return;
    QLocalServer::removeServer(path);
    m_server->listen(path);
}

InstanceMarker::~InstanceMarker()
{
    m_server->close();
}

bool InstanceMarker::isListening() const
{
    return m_server->isListening();
}
