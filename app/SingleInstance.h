// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One running window per user and desktop session: the first start listens on a local
// socket, a later start in the same session hands its passage file to it and ends. A
// start on another display (or another user's session) has a channel of its own and
// opens its own window.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tsr2::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the socket; the default is per user and session (DefaultKey).
    explicit SingleInstance(QString key = DefaultKey(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // $TSR2_INSTANCE_KEY when set; otherwise a socket for this user and this session's
    // display, in the user's runtime folder ($XDG_RUNTIME_DIR) when there is one.
    static QString DefaultKey();
    // The session a window of this process shows on, in words: "display :0",
    // "Wayland display wayland-0", "the offscreen platform" ("" when none is known).
    static QString SessionDescription();

    // Becomes the running instance when no other one answers. A socket left
    // behind by a crashed run is removed. False when another instance runs.
    bool Listen();

    // Asks the running instance to open `file` (may be empty: only bring the
    // window forward). Relative paths are made absolute against our own folder
    // first, since the running instance has another current folder.
    // Returns false when no running instance took the message; when one did,
    // `runningWindow` says which ("process 1234 on display :0").
    static bool SendToRunning(const QString& key, const QString& file, int timeoutMs = 3000,
                              QString* runningWindow = nullptr);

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
