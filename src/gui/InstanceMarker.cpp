// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/InstanceMarker.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace {

/// How long a start waits for a running instance to answer.
constexpr int ConnectTimeoutMs = 1000;

/// A folder that only the user can write: a folder itself (not a link),
/// the user's own, closed to everybody else.
bool isPrivateFolder(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

/// Whether a socket of the user's own stands at `path`.
bool isOwnSocket(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode)
           && st.st_uid == ::geteuid();
}

} // namespace

QString InstanceMarker::defaultPath()
{
    const QString overridden = qEnvironmentVariable("KOLMO_INSTANCE_MARKER");
    if (!overridden.isEmpty())
        return overridden;
    // Where nobody else can put a socket or take the name: the user's runtime
    // folder, else a folder of the user's own in the temporary folder, made
    // here and checked (another user may have made it first).
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!isPrivateFolder(folder)) {
        folder = QDir::tempPath() + QStringLiteral("/kolmo-%1").arg(::geteuid());
        (void)::mkdir(QFile::encodeName(folder).constData(), 0700);
        if (!isPrivateFolder(folder))
            return {};   // no marker: the start is not refused, and nothing is removed
    }
    return folder + QStringLiteral("/Kolmo");
}

bool InstanceMarker::isRunning(const QString &path)
{
    // Only a socket of the user's own can stand for the user's instance.
    if (!isOwnSocket(path))
        return false;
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
    // Anything else in its place — a file, a folder, another user's socket —
    // is never removed: then there is no marker.
    if (!isOwnSocket(path) || isRunning(path))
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
