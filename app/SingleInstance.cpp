#include "app/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>

namespace tsr2::app {

namespace {
// One message per connection: "OPEN <path>\n" or "SHOW\n", UTF-8.
constexpr qint64 kMaxMessage = 64 * 1024;
}  // namespace

SingleInstance::SingleInstance(QString key, QObject* parent) : QObject(parent), key_(std::move(key)) {}

SingleInstance::~SingleInstance()
{
    if (server_) server_->close();
}

QString SingleInstance::DefaultKey()
{
    // Lets a test (or a second desktop session) use a channel of its own.
    const QString env = qEnvironmentVariable("TSR2_INSTANCE_KEY");
    if (!env.isEmpty()) return env;
    return QStringLiteral("tsr2-%1").arg(static_cast<qulonglong>(::getuid()));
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
            s->write("OK\n");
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

bool SingleInstance::SendToRunning(const QString& key, const QString& file, int timeoutMs)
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
    if (!sock.waitForReadyRead(timeoutMs)) return false;
    sock.disconnectFromServer();
    return true;
}

}  // namespace tsr2::app
