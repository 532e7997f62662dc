// One running window per user: the first start listens on a local socket, a
// second start hands its passage file to it and ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tsr2::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the socket; the default is per user ("tsr2-<uid>", or $TSR2_INSTANCE_KEY).
    explicit SingleInstance(QString key = DefaultKey(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString DefaultKey();

    // Becomes the running instance when no other one answers. A socket left
    // behind by a crashed run is removed. False when another instance runs.
    bool Listen();

    // Asks the running instance to open `file` (may be empty: only bring the
    // window forward). Relative paths are made absolute against our own folder
    // first, since the running instance has another current folder.
    // Returns false when no running instance took the message.
    static bool SendToRunning(const QString& key, const QString& file, int timeoutMs = 3000);

signals:
    // A second start asked to open this file (absolute path).
    void fileReceived(const QString& path);
    // A second start asked for the window to come forward.
    void activateRequested();

private:
    void OnNewConnection();

    QString key_;
    QLocalServer* server_ = nullptr;
};

}  // namespace tsr2::app
