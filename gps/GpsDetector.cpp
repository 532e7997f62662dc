// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gps/GpsDetector.h"

#include <QSerialPortInfo>

namespace tsr2 {

const QList<int>& GpsSpeedList()
{
    static const QList<int> speeds = {75,    110,   134,   150,   300,    600,    1200,   1800,   2400,   4800,  7200,
                                      9600,  14400, 19200, 38400, 57600,  115200, 128000, 230400, 256000, 460800, 921600};
    return speeds;
}

GpsDetector::GpsDetector(QObject* parent) : QObject(parent), speeds_(GpsSpeedList())
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &GpsDetector::Poll);
}

GpsDetector::~GpsDetector() { port_.close(); }

void GpsDetector::Start()
{
    if (running_) return;
    if (!portsGiven_) {
        ports_.clear();
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) ports_ << info.systemLocation();
        ports_.sort();
    }
    running_ = true;
    portIndex_ = 0;
    speedIndex_ = -1;
    Next();
}

void GpsDetector::Cancel()
{
    if (running_) End(false, true);
}

void GpsDetector::End(bool found, bool cancelled)
{
    timer_.stop();
    const QString device = found ? ports_.value(portIndex_) : QString();
    const int speed = found ? speeds_.value(speedIndex_) : 0;
    port_.close();
    running_ = false;
    emit finished(found, device, speed, cancelled);
}

// The next port and speed that can be opened and set.
void GpsDetector::Next()
{
    port_.close();
    for (;;) {
        if (!running_) return;
        if (++speedIndex_ >= speeds_.size()) {
            speedIndex_ = 0;
            ++portIndex_;
        }
        if (portIndex_ >= ports_.size()) {
            End(false, false);
            return;
        }
        const QString device = ports_[portIndex_];
        const int speed = speeds_[speedIndex_];
        emit attempt(device, speed);
        if (!running_) return;  // cancelled from the slot
        port_.setPortName(device);
        port_.setReadBufferSize(4096);
        if (!port_.open(QIODevice::ReadOnly)) {  // not there, busy or not ours: skip the port
            speedIndex_ = speeds_.size();
            continue;
        }
        if (!port_.setBaudRate(speed)) {
            port_.close();
            continue;
        }
        port_.clear(QSerialPort::Input);
        polls_ = hits_ = 0;
        timer_.start(pollMs_);
        return;
    }
}

void GpsDetector::Poll()
{
    if (!running_) return;
    const QByteArray text = port_.readAll();
    static const char* const kinds[] = {"RMC", "GSV", "GSA", "GGA", "GLL"};
    for (const char* k : kinds)
        if (text.contains(k)) {
            ++hits_;
            break;
        }
    if (hits_ >= 2) {
        End(true, false);
        return;
    }
    if (++polls_ >= 5) {
        Next();
        return;
    }
    timer_.start(pollMs_);
}

}  // namespace tsr2
