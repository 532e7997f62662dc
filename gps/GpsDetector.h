// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the port and speed of an NMEA receiver: every serial port the system lists,
// at every speed of the list from the slowest up, until two polls of the port have
// brought text with an RMC, GSV, GSA, GGA or GLL sentence. It runs on the event loop
// (a timer drives each poll), so the window stays responsive, and can be cancelled.
#pragma once

#include <QObject>
#include <QSerialPort>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace tsr2 {

// The receiver's speed list, ascending.
const QList<int>& GpsSpeedList();

class GpsDetector : public QObject {
    Q_OBJECT
public:
    explicit GpsDetector(QObject* parent = nullptr);
    ~GpsDetector() override;

    // The ports to try (default: the devices QSerialPortInfo lists) and the wait
    // between polls (the polling delay).
    void SetPorts(const QStringList& devices) { ports_ = devices; portsGiven_ = true; }
    void SetSpeeds(const QList<int>& speeds) { speeds_ = speeds; }
    void SetPollInterval(int ms) { pollMs_ = ms; }

    void Start();
    void Cancel();
    bool Running() const { return running_; }

signals:
    // Before each attempt; the window shows "Detecting Port: <port> BaudRate: <speed>".
    void attempt(const QString& device, int speed);
    // The detection ended: `found` false when nothing answered or it was cancelled.
    void finished(bool found, const QString& device, int speed, bool cancelled);

private:
    void Next();
    void Poll();
    void End(bool found, bool cancelled);

    QStringList ports_;
    bool portsGiven_ = false;
    QList<int> speeds_;
    int pollMs_ = 250;
    int portIndex_ = 0, speedIndex_ = -1;
    int polls_ = 0, hits_ = 0;
    bool running_ = false;
    QSerialPort port_;
    QTimer timer_;
};

}  // namespace tsr2
