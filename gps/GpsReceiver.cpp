// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gps/GpsReceiver.h"

#include "gps/NmeaFixAssembler.h"
#include "gps/NmeaLineFilter.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNmeaSatelliteInfoSource>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <gps.h>

#include <cerrno>
#include <cmath>
#include <deque>
#include <limits>

namespace tsr2 {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kKnotsPerMetreSecond = 3600.0 / 1852.0;
// A receiver cycle whose last sentences have not come after this pause is reported with
// what it has (a receiver sends a cycle's sentences together, once a second or faster).
constexpr int kCycleFlushMs = 1200;

// A gpsd report's values within their ranges; NaN where a value is missing or damaged.
double GpsdSpeedKnots(double metresPerSecond)
{
    const double knots = metresPerSecond * kKnotsPerMetreSecond;
    return std::isfinite(knots) && knots >= 0 && knots <= NmeaFixAssembler::kMaxSpeedKnots ? knots : kNaN;
}
double GpsdCourse(double degrees)
{
    if (!std::isfinite(degrees) || degrees < 0 || degrees > 360) return kNaN;
    return degrees == 360 ? 0 : degrees;
}

// A satellite as the sky view can draw it: a position in the sky within range, and a
// signal of 0..99 dB-Hz (0 when not tracked or damaged). False for one to leave out.
bool SaneSatellite(GpsSatellite& g)
{
    if (g.id <= 0 || !std::isfinite(g.elevation) || !std::isfinite(g.azimuth) || std::fabs(g.elevation) > 90 ||
        g.azimuth < 0 || g.azimuth > 360)
        return false;
    if (!std::isfinite(g.snr) || g.snr < 0 || g.snr > 99) g.snr = 0;
    return true;
}

// A sequential device that hands the NMEA sources the sentences the filter let through.
class SentencePipe : public QIODevice {
public:
    explicit SentencePipe(QObject* parent) : QIODevice(parent) { open(QIODevice::ReadOnly); }
    void Push(std::string_view sentence)
    {
        buffer_.append(sentence.data(), static_cast<qsizetype>(sentence.size()));
        buffer_.append("\r\n");
        emit readyRead();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return buffer_.size() + QIODevice::bytesAvailable(); }
    bool canReadLine() const override { return buffer_.contains('\n') || QIODevice::canReadLine(); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, buffer_.size());
        std::memcpy(data, buffer_.constData(), static_cast<std::size_t>(n));
        buffer_.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray buffer_;
};

}  // namespace

bool ParseGpsSource(const QString& text, GpsSettings& s, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QStringList parts = text.split(QLatin1Char(':'));
    const QString kind = parts.value(0).toLower();
    bool ok = true;
    if (kind == QLatin1String("serial")) {
        // serial:/dev/ttyUSB0@4800
        const QString rest = text.mid(7);
        const int at = rest.lastIndexOf(QLatin1Char('@'));
        s.source = GpsSettings::Source::Serial;
        s.device = at < 0 ? rest : rest.left(at);
        if (s.device.isEmpty()) return fail(QStringLiteral("serial: needs a device, e.g. serial:/dev/ttyUSB0@4800"));
        if (at >= 0) {
            s.baud = rest.mid(at + 1).toInt(&ok);
            if (!ok || s.baud < 50 || s.baud > 4000000) return fail(QStringLiteral("serial: the speed must be a baud rate"));
        }
        return true;
    }
    if (kind == QLatin1String("gpsd")) {
        s.source = GpsSettings::Source::Gpsd;
        s.host = parts.size() > 1 && !parts[1].isEmpty() ? parts[1] : QStringLiteral("localhost");
        s.port = 2947;
        if (parts.size() > 2) s.port = parts[2].toInt(&ok);
        if (!ok || s.port < 1 || s.port > 65535 || parts.size() > 3) return fail(QStringLiteral("gpsd[:HOST[:PORT]]: bad port"));
        return true;
    }
    if (kind == QLatin1String("tcp")) {
        if (parts.size() != 3 || parts[1].isEmpty()) return fail(QStringLiteral("tcp:HOST:PORT"));
        s.source = GpsSettings::Source::Tcp;
        s.host = parts[1];
        s.port = parts[2].toInt(&ok);
        if (!ok || s.port < 1 || s.port > 65535) return fail(QStringLiteral("tcp:HOST:PORT: bad port"));
        return true;
    }
    if (kind == QLatin1String("udp")) {
        if (parts.size() != 2) return fail(QStringLiteral("udp:PORT"));
        s.source = GpsSettings::Source::Udp;
        s.port = parts[1].toInt(&ok);
        if (!ok || s.port < 1 || s.port > 65535) return fail(QStringLiteral("udp:PORT: bad port"));
        return true;
    }
    return fail(QStringLiteral("unknown source \"%1\": use serial:DEVICE@BAUD, gpsd[:HOST[:PORT]], tcp:HOST:PORT or udp:PORT")
                    .arg(text));
}

struct GpsReceiver::Impl {
    GpsReceiver* q;
    NmeaLineFilter filter;
    NmeaFixAssembler fixes;
    SentencePipe* satellitePipe = nullptr;
    QNmeaSatelliteInfoSource* satellites = nullptr;
    QIODevice* device = nullptr;  // serial port or socket
    gps_data_t gpsd{};
    bool gpsdOpen = false;
    QSocketNotifier* gpsdNotifier = nullptr;
    QTimer idleTimer, timeoutTimer, flushTimer;
    bool isIdle = false, running = false, connectedOnce = false;
    QList<GpsSatellite> inView;
    QList<int> inUse;
    std::deque<qint64> recent;  // arrival times of good sentences (ms)
    QElapsedTimer clock;

    explicit Impl(GpsReceiver* owner)
        : q(owner), filter([this](std::string_view s) { Sentence(s); }), fixes([this](const NmeaFix& f) { Position(f); })
    {
        clock.start();
        idleTimer.setSingleShot(true);
        timeoutTimer.setSingleShot(true);
        flushTimer.setSingleShot(true);
        QObject::connect(&flushTimer, &QTimer::timeout, q, [this] { fixes.Flush(); });
        QObject::connect(&idleTimer, &QTimer::timeout, q, [this] {
            if (!running || isIdle) return;
            isIdle = true;
            emit q->idle();
        });
        QObject::connect(&timeoutTimer, &QTimer::timeout, q, [this] {
            if (!running) return;
            q->hasPosition_ = false;
            emit q->timedOut();
        });
    }

    void Sentence(std::string_view s)
    {
        recent.push_back(clock.elapsed());
        while (recent.size() > 200 || (!recent.empty() && recent.front() < clock.elapsed() - 5000)) recent.pop_front();
        satellitePipe->Push(s);
        fixes.Sentence(s);
    }

    void Data(const char* bytes, std::size_t n)
    {
        if (n == 0) return;
        if (!connectedOnce) {
            connectedOnce = true;
            emit q->connected();
        }
        isIdle = false;
        idleTimer.start(q->settings_.idleMs);
        filter.Feed(bytes, n);
        if (fixes.Pending()) flushTimer.start(kCycleFlushMs);
        else flushTimer.stop();
    }

    void Position(const NmeaFix& f)
    {
        GpsFix fix;
        if (f.hasDate)
            fix.utc = QDateTime(QDate(f.year, f.month, f.day), QTime(0, 0), Qt::UTC).addMSecs(f.msOfDay);
        fix.lat = f.lat;
        fix.lon = f.lon;
        fix.speedKnots = f.speedKnots;
        fix.course = f.course;
        Deliver(fix);
    }

    void Deliver(const GpsFix& fix)
    {
        q->lastFix_ = fix;
        q->hasPosition_ = true;
        timeoutTimer.start(q->settings_.timeoutMs);
        emit q->positionReceived(fix);
    }

    void SatellitesInView(const QList<QGeoSatelliteInfo>& list)
    {
        inView.clear();
        for (const auto& s : list) {
            GpsSatellite g;
            g.id = s.satelliteIdentifier();
            g.elevation = s.hasAttribute(QGeoSatelliteInfo::Elevation) ? s.attribute(QGeoSatelliteInfo::Elevation) : 0;
            g.azimuth = s.hasAttribute(QGeoSatelliteInfo::Azimuth) ? s.attribute(QGeoSatelliteInfo::Azimuth) : 0;
            g.snr = s.signalStrength();
            g.inUse = inUse.contains(g.id);
            if (SaneSatellite(g)) inView.push_back(g);
        }
        emit q->satellitesReceived(inView);
    }

    void SatellitesInUse(const QList<QGeoSatelliteInfo>& list)
    {
        inUse.clear();
        for (const auto& s : list) inUse.push_back(s.satelliteIdentifier());
        for (auto& g : inView) g.inUse = inUse.contains(g.id);
    }

    void Lost()
    {
        if (!running) return;
        q->hasPosition_ = false;
        Close();
        emit q->disconnected();
    }

    void MakeDecoders()
    {
        fixes.Reset();
        satellitePipe = new SentencePipe(q);
        satellites = new QNmeaSatelliteInfoSource(QNmeaSatelliteInfoSource::UpdateMode::RealTimeMode, q);
        satellites->setDevice(satellitePipe);
        QObject::connect(satellites, &QGeoSatelliteInfoSource::satellitesInViewUpdated, q,
                         [this](const QList<QGeoSatelliteInfo>& l) { SatellitesInView(l); });
        QObject::connect(satellites, &QGeoSatelliteInfoSource::satellitesInUseUpdated, q,
                         [this](const QList<QGeoSatelliteInfo>& l) { SatellitesInUse(l); });
        satellites->startUpdates();
    }

    void Close()
    {
        running = false;
        idleTimer.stop();
        timeoutTimer.stop();
        flushTimer.stop();
        if (device) {
            device->disconnect(q);
            device->close();
            device->deleteLater();
            device = nullptr;
        }
        if (gpsdNotifier) {
            gpsdNotifier->setEnabled(false);
            gpsdNotifier->deleteLater();
            gpsdNotifier = nullptr;
        }
        if (gpsdOpen) {
            gps_stream(&gpsd, WATCH_DISABLE, nullptr);
            gps_close(&gpsd);
            gpsdOpen = false;
        }
        for (QObject* o : {static_cast<QObject*>(satellites), static_cast<QObject*>(satellitePipe)})
            if (o) o->deleteLater();
        satellites = nullptr;
        satellitePipe = nullptr;
        filter.Reset();
        fixes.Reset();
    }

    void GpsdReadable()
    {
        while (gpsdOpen && gps_waiting(&gpsd, 0)) {
            if (gps_read(&gpsd, nullptr, 0) < 0) {
                Lost();
                return;
            }
            if (!connectedOnce) {
                connectedOnce = true;
                emit q->connected();
            }
            isIdle = false;
            idleTimer.start(q->settings_.idleMs);
            recent.push_back(clock.elapsed());
            while (recent.size() > 200 || (!recent.empty() && recent.front() < clock.elapsed() - 5000)) recent.pop_front();
            if (gpsd.set & SATELLITE_SET) {
                inView.clear();
                inUse.clear();
                for (int i = 0; i < gpsd.satellites_visible && i < MAXCHANNELS; ++i) {
                    const satellite_t& s = gpsd.skyview[i];
                    GpsSatellite g;
                    g.id = s.PRN;
                    g.elevation = std::isfinite(s.elevation) ? s.elevation : 0;
                    g.azimuth = std::isfinite(s.azimuth) ? s.azimuth : 0;
                    g.snr = s.ss;
                    g.inUse = s.used;
                    if (!SaneSatellite(g)) continue;
                    if (g.inUse) inUse.push_back(g.id);
                    inView.push_back(g);
                }
                emit q->satellitesReceived(inView);
            }
            // A position only from a report that says it has a fix, with every value in its
            // range: gpsd passes on what a receiver sends, damaged values included.
            const gps_fix_t& g = gpsd.fix;
            const bool measured = !(gpsd.set & STATUS_SET) ||
                                  (g.status != STATUS_DR && g.status != STATUS_TIME && g.status != STATUS_SIM);
            if ((gpsd.set & LATLON_SET) && (g.mode == MODE_2D || g.mode == MODE_3D) && measured &&
                std::isfinite(g.latitude) && std::isfinite(g.longitude) && std::fabs(g.latitude) <= 90 &&
                std::fabs(g.longitude) <= 180) {
                GpsFix fix;
                constexpr time_t kGpsEpoch = 315964800;  // 1980-01-06, when GPS time began
                if ((gpsd.set & TIME_SET) && g.time.tv_sec >= kGpsEpoch && g.time.tv_nsec >= 0 && g.time.tv_nsec < 1000000000)
                    fix.utc = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(g.time.tv_sec) * 1000 + g.time.tv_nsec / 1000000,
                                                             Qt::UTC);
                fix.lat = g.latitude;
                fix.lon = g.longitude;
                fix.speedKnots = (gpsd.set & SPEED_SET) ? GpsdSpeedKnots(g.speed) : kNaN;
                fix.course = (gpsd.set & TRACK_SET) ? GpsdCourse(g.track) : kNaN;
                Deliver(fix);
            }
        }
    }
};

GpsReceiver::GpsReceiver(QObject* parent) : QObject(parent), d_(std::make_unique<Impl>(this))
{
    qRegisterMetaType<tsr2::GpsFix>();
    qRegisterMetaType<tsr2::GpsSatellite>();
}

GpsReceiver::~GpsReceiver()
{
    d_->Close();
}

bool GpsReceiver::Running() const { return d_->running; }

GpsReceiverStatus GpsReceiver::Status() const
{
    GpsReceiverStatus s;
    s.good = d_->filter.Good();
    s.damaged = d_->filter.Damaged();
    double snr = 0;
    for (const auto& g : d_->inView)
        if (g.inUse) {
            ++s.satellitesInUse;
            snr += g.snr;
        }
    s.meanSnr = s.satellitesInUse ? snr / s.satellitesInUse : 0;
    const qint64 now = d_->clock.elapsed();
    int n = 0;
    for (qint64 t : d_->recent)
        if (t >= now - 5000) ++n;
    s.sentencesPerSecond = n / 5.0;
    return s;
}

bool GpsReceiver::Start(const GpsSettings& settings)
{
    Stop();
    settings_ = settings;
    error_.clear();
    hasPosition_ = false;
    d_->connectedOnce = false;
    d_->isIdle = false;
    d_->inView.clear();
    d_->inUse.clear();
    d_->MakeDecoders();

    using S = GpsSettings::Source;
    switch (settings.source) {
    case S::Serial: {
        auto* port = new QSerialPort(settings.device, this);
        port->setReadBufferSize(4096);
        if (!port->open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("Cannot open %1: %2").arg(settings.device, port->errorString());
            delete port;
            d_->Close();
            return false;
        }
        const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::NoParity, QSerialPort::OddParity,
                                                QSerialPort::EvenParity, QSerialPort::MarkParity, QSerialPort::SpaceParity};
        if (!port->setBaudRate(settings.baud) ||
            !port->setDataBits(static_cast<QSerialPort::DataBits>(std::clamp(settings.dataBits, 5, 8))) ||
            !port->setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) ||
            !port->setParity(parities[std::clamp(settings.parity, 1, 5)])) {
            error_ = QStringLiteral("Cannot configure %1: %2").arg(settings.device, port->errorString());
            delete port;
            d_->Close();
            return false;
        }
        d_->device = port;
        connect(port, &QSerialPort::readyRead, this, [this, port] {
            const QByteArray b = port->readAll();
            d_->Data(b.constData(), static_cast<std::size_t>(b.size()));
        });
        connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError e) {
            // An unplugged USB receiver shows as a resource error. A line whose other end
            // went away (a hung-up terminal, a pseudo-terminal's feeder) reads as the end
            // of the data, a read error that the port would report again at once for ever:
            // both are the receiver gone.
            if (e == QSerialPort::ReadError) {
                error_ = QStringLiteral("%1 was closed at the other end").arg(settings_.device);
                d_->Lost();
            } else if (e == QSerialPort::ResourceError || e == QSerialPort::PermissionError ||
                       e == QSerialPort::DeviceNotFoundError) {
                error_ = QStringLiteral("%1: %2").arg(settings_.device, port->errorString());
                d_->Lost();
            }
        });
        break;
    }
    case S::Tcp: {
        auto* socket = new QTcpSocket(this);
        d_->device = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray b = socket->readAll();
            d_->Data(b.constData(), static_cast<std::size_t>(b.size()));
        });
        connect(socket, &QTcpSocket::disconnected, this, [this] { d_->Lost(); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
            error_ = socket->errorString();
            d_->Lost();
        });
        socket->connectToHost(settings.host, static_cast<quint16>(settings.port), QIODevice::ReadOnly);
        break;
    }
    case S::Udp: {
        auto* socket = new QUdpSocket(this);
        if (!socket->bind(QHostAddress::Any, static_cast<quint16>(settings.port),
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            error_ = QStringLiteral("Cannot listen on UDP port %1: %2").arg(settings.port).arg(socket->errorString());
            delete socket;
            d_->Close();
            return false;
        }
        d_->device = socket;
        connect(socket, &QUdpSocket::readyRead, this, [this, socket] {
            while (socket->hasPendingDatagrams()) {
                QByteArray b(static_cast<qsizetype>(std::max<qint64>(0, socket->pendingDatagramSize())), '\0');
                const qint64 n = socket->readDatagram(b.data(), b.size());
                if (n <= 0) continue;
                d_->Data(b.constData(), static_cast<std::size_t>(n));
                d_->filter.Feed("\n", 1);  // a datagram holds whole lines
            }
        });
        break;
    }
    case S::Gpsd: {
        const QByteArray host = settings.host.toUtf8(), port = QByteArray::number(settings.port);
        if (gps_open(host.constData(), port.constData(), &d_->gpsd) != 0) {
            error_ = QStringLiteral("Cannot reach gpsd at %1:%2: %3")
                         .arg(settings.host)
                         .arg(settings.port)
                         .arg(QString::fromLocal8Bit(gps_errstr(errno)));
            d_->Close();
            return false;
        }
        d_->gpsdOpen = true;
        gps_stream(&d_->gpsd, WATCH_ENABLE | WATCH_JSON, nullptr);
        d_->gpsdNotifier = new QSocketNotifier(static_cast<qintptr>(d_->gpsd.gps_fd), QSocketNotifier::Read, this);
        connect(d_->gpsdNotifier, &QSocketNotifier::activated, this, [this] { d_->GpsdReadable(); });
        break;
    }
    }
    d_->running = true;
    d_->idleTimer.start(settings_.idleMs);
    d_->timeoutTimer.start(settings_.timeoutMs);
    return true;
}

void GpsReceiver::Stop()
{
    if (!d_->running && !d_->device && !d_->gpsdOpen && !d_->satellites) return;
    d_->Close();
    hasPosition_ = false;
}

void GpsReceiver::FeedBytes(const QByteArray& bytes)
{
    if (!d_->satellites) {
        d_->MakeDecoders();
        d_->running = true;
    }
    d_->Data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace tsr2
