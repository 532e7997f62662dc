// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS receiver: one interface over three kinds of source, as boats carry them:
//  - an NMEA 0183 receiver on a serial port (QSerialPort),
//  - the gpsd daemon (libgps),
//  - NMEA 0183 over the network from a multiplexer or chart plotter (TCP or UDP).
// Only sentences whose checksum is right are decoded (NmeaLineFilter); positions are
// assembled one per receiver cycle (NmeaFixAssembler), satellites decoded by Qt
// Positioning's NMEA satellite source. gpsd's reports are range-checked the same way.
// Events arrive on the thread that owns the receiver (the user-interface thread in the
// window); a serial line or socket whose other end goes away is "disconnected".
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace tsr2 {

struct GpsSettings {
    enum class Source { Serial, Gpsd, Tcp, Udp };
    Source source = Source::Serial;
    QString device = QStringLiteral("/dev/ttyUSB0");  // serial device
    int baud = 4800;
    int dataBits = 8;     // 5..8
    int stopBits = 1;     // 1 or 2
    int parity = 1;       // 1 none, 2 odd, 3 even, 4 mark, 5 space
    QString host = QStringLiteral("localhost");  // gpsd or TCP
    int port = 2947;      // gpsd, TCP or UDP port
    int idleMs = 2000;    // no data for this long: "Idle"
    int timeoutMs = 10000;  // no position for this long: "GPS Time-out"
};

// "serial:/dev/ttyUSB0@4800", "gpsd", "gpsd:HOST", "gpsd:HOST:PORT", "tcp:HOST:PORT",
// "udp:PORT". False (and `error` set) for anything else.
bool ParseGpsSource(const QString& text, GpsSettings& settings, QString* error);

struct GpsFix {
    QDateTime utc;          // invalid when the receiver gave no date (or gpsd no time)
    double lat = 0, lon = 0;
    double speedKnots = 0;  // NaN when not given
    double course = 0;      // degrees true, NaN when not given
};

struct GpsSatellite {
    int id = 0;
    double elevation = 0, azimuth = 0;  // degrees
    double snr = 0;                     // dB-Hz, 0 when not tracked
    bool inUse = false;
};

// What the window shows under "Receiver Status".
struct GpsReceiverStatus {
    int satellitesInUse = 0;
    double meanSnr = 0;            // over the satellites in use
    double sentencesPerSecond = 0; // good sentences over the last few seconds
    std::size_t good = 0, damaged = 0;
};

class GpsReceiver : public QObject {
    Q_OBJECT
public:
    explicit GpsReceiver(QObject* parent = nullptr);
    ~GpsReceiver() override;

    // Opens the source and starts reading; false with LastError() when it cannot be opened.
    bool Start(const GpsSettings& settings);
    void Stop();
    bool Running() const;
    const GpsSettings& Settings() const { return settings_; }
    QString LastError() const { return error_; }
    GpsReceiverStatus Status() const;
    bool HasPosition() const { return hasPosition_; }
    GpsFix LastFix() const { return lastFix_; }

    // For a source that is not a device of its own (tests, a replay): raw bytes as
    // they would come from the receiver.
    void FeedBytes(const QByteArray& bytes);

signals:
    void connected();
    void disconnected();
    void idle();
    void timedOut();
    void positionReceived(const tsr2::GpsFix& fix);
    void satellitesReceived(const QList<tsr2::GpsSatellite>& satellites);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    GpsSettings settings_;
    QString error_;
    bool hasPosition_ = false;
    GpsFix lastFix_;
    friend struct Impl;
};

}  // namespace tsr2

Q_DECLARE_METATYPE(tsr2::GpsFix)
Q_DECLARE_METATYPE(tsr2::GpsSatellite)
