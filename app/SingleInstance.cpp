// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>

namespace tsr2::app {

namespace {
// One message per connection: "OPEN <path>\n" or "SHOW\n", UTF-8; the answer is
// "OK <process id> <session in words>\n".
constexpr qint64 kMaxMessage = 64 * 1024;

// The first platform of $QT_QPA_PLATFORM ("xcb", "offscreen"), or "".
QString PlatformName()
{
    const QString list = qEnvironmentVariable("QT_QPA_PLATFORM");
    return list.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
}

// What tells this session's windows from another's: the Wayland or X display (":0.0"
// and ":0" are one display), or a platform that needs no display server.
QString SessionIdentity()
{
    const QString platform = PlatformName();
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) && !platform.startsWith(QLatin1String("wayland")))
        return QStringLiteral("platform ") + platform;
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString x11 = qEnvironmentVariable("DISPLAY");
    if (!wayland.isEmpty() && (x11.isEmpty() || !platform.startsWith(QLatin1String("xcb"))))
        return QStringLiteral("wayland ") + wayland;
    if (!x11.isEmpty()) {
        // host:display.screen; the screen does not make another session.
        const int colon = x11.lastIndexOf(QLatin1Char(':'));
        const int dot = x11.indexOf(QLatin1Char('.'), colon < 0 ? 0 : colon);
        return QStringLiteral("x11 ") + (colon >= 0 && dot > colon ? x11.left(dot) : x11);
    }
    return {};
}
}  // namespace

SingleInstance::SingleInstance(QString key, QObject* parent) : QObject(parent), key_(std::move(key)) {}

SingleInstance::~SingleInstance()
{
    if (server_) server_->close();
}

QString SingleInstance::DefaultKey()
{
    // Lets a test (or a desktop session of its own) use a channel of its own.
    const QString env = qEnvironmentVariable("TSR2_INSTANCE_KEY");
    if (!env.isEmpty()) return env;
    // The session in a short name that is safe in a file name: its readable part, and a
    // hash of the whole so that two long or unusual names do not meet.
    const QString session = SessionIdentity();
    QString readable;
    for (QChar c : session.section(QLatin1Char(' '), 1).right(24))
        readable += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    const QByteArray hash = QCryptographicHash::hash(session.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    const QString name = QStringLiteral("tsr2-%1-%2-%3")
                             .arg(static_cast<qulonglong>(::getuid()))
                             .arg(readable.isEmpty() ? QStringLiteral("none") : readable, QString::fromLatin1(hash));
    // In the user's own runtime folder when there is one (private to the user, emptied at
    // log-out); a socket path must stay short, so a very long folder is not used.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo folder(runtime);
    if (!runtime.isEmpty() && folder.isAbsolute() && folder.isDir() && folder.ownerId() == ::getuid() && runtime.size() < 60)
        return QDir(runtime).filePath(name);
    return name;
}

QString SingleInstance::SessionDescription()
{
    const QString session = SessionIdentity();
    const QString what = session.section(QLatin1Char(' '), 0, 0), which = session.section(QLatin1Char(' '), 1);
    if (what == QLatin1String("x11")) return QStringLiteral("display ") + which;
    if (what == QLatin1String("wayland")) return QStringLiteral("Wayland display ") + which;
    if (what == QLatin1String("platform")) return QStringLiteral("the ") + which + QStringLiteral(" platform");
    return {};
}

bool SingleInstance::Listen()
{
    {
        QLocalSocket probe;
        probe.connectToServer(key_);
        if (probe.waitForConnected(500)) {
            probe.disconnectFromServer();
            return false;
        }
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(key_)) {
        // Nobody answered, so the socket file is a leftover of a run that did not end cleanly.
        QLocalServer::removeServer(key_);
        if (!server_->listen(key_)) return true;  // run on without hand-over rather than not at all
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* sock = server_->nextPendingConnection()) {
        QPointer<QLocalSocket> s(sock);
        connect(sock, &QLocalSocket::disconnected, sock, &QObject::deleteLater);
        auto handle = [this, s]() {
            if (!s) return;
            if (s->bytesAvailable() > kMaxMessage) {
                s->abort();
                return;
            }
            if (!s->canReadLine()) return;
            const QString line = QString::fromUtf8(s->readLine(kMaxMessage)).trimmed();
            s->write("OK " + QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                     SessionDescription().toUtf8().replace('\n', ' ') + '\n');
            s->flush();
            // Acted on from the event loop: opening may show modal boxes, not inside a socket handler.
            if (line.startsWith(QLatin1String("OPEN "))) {
                const QString path = line.mid(5);
                QMetaObject::invokeMethod(this, [this, path]() {
                    if (!path.isEmpty()) emit fileReceived(path);
                    emit activateRequested();
                }, Qt::QueuedConnection);
            } else if (line == QLatin1String("SHOW")) {
                QMetaObject::invokeMethod(this, [this]() { emit activateRequested(); }, Qt::QueuedConnection);
            }
        };
        connect(sock, &QLocalSocket::readyRead, this, handle);
        handle();
    }
}

bool SingleInstance::SendToRunning(const QString& key, const QString& file, int timeoutMs, QString* runningWindow)
{
    QLocalSocket sock;
    sock.connectToServer(key);
    if (!sock.waitForConnected(timeoutMs)) return false;
    QByteArray msg;
    if (file.isEmpty()) {
        msg = "SHOW\n";
    } else {
        QString path = QFileInfo(file).absoluteFilePath();
        path.replace(QLatin1Char('\n'), QLatin1Char(' '));
        msg = "OPEN " + path.toUtf8() + "\n";
    }
    sock.write(msg);
    if (!sock.waitForBytesWritten(timeoutMs)) return false;
    // Wait for the acknowledgement so the message is not lost when we exit at once.
    while (!sock.canReadLine())
        if (!sock.waitForReadyRead(timeoutMs)) return false;
    const QString answer = QString::fromUtf8(sock.readLine(1024)).trimmed();
    if (!answer.startsWith(QLatin1String("OK"))) return false;
    if (runningWindow) {
        const QString pid = answer.section(QLatin1Char(' '), 1, 1), session = answer.section(QLatin1Char(' '), 2);
        *runningWindow = pid.isEmpty() ? QStringLiteral("the running window")
                                       : QStringLiteral("process ") + pid + (session.isEmpty() ? QString() : QStringLiteral(" on ") + session);
    }
    sock.disconnectFromServer();
    return true;
}

}  // namespace tsr2::app
