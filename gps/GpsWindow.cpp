// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gps/GpsWindow.h"

#include "ui/HelpController.h"

#include "settings/SettingRanges.h"
#include "settings/Settings.h"
#include "gps/GpsDetector.h"
#include "navigation/CoordText.h"
#include "navigation/Units.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace tsr2 {

namespace {

const int kSpeeds[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200, 128000};
const char* const kParities[] = {"None", "Odd", "Even", "Mark", "Space"};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A legacy port number 1..25 ("Com 1") stands for the n-th standard serial port.
QString DeviceFromSetting(const std::string& stored)
{
    bool number = false;
    const int n = QString::fromStdString(stored).toInt(&number);
    if (number) return n >= 1 && n <= 25 ? QStringLiteral("/dev/ttyS%1").arg(n - 1) : QString();
    return QString::fromStdString(stored);
}

}  // namespace

void SkyView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const double r = std::min(width(), height()) / 2.0 - 18;
    const QPointF c(width() / 2.0, height() / 2.0);
    p.setPen(QPen(Qt::gray, 1));
    for (int el : {0, 30, 60}) p.drawEllipse(c, r * (90 - el) / 90.0, r * (90 - el) / 90.0);
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    p.setPen(Qt::black);
    const QFontMetrics fm(font());
    p.drawText(QRectF(c.x() - 10, c.y() - r - 17, 20, 16), Qt::AlignCenter, QStringLiteral("N"));
    p.drawText(QRectF(c.x() + r + 2, c.y() - 8, 16, 16), Qt::AlignCenter, QStringLiteral("E"));
    p.drawText(QRectF(c.x() - 10, c.y() + r + 1, 20, 16), Qt::AlignCenter, QStringLiteral("S"));
    p.drawText(QRectF(c.x() - r - 18, c.y() - 8, 16, 16), Qt::AlignCenter, QStringLiteral("W"));
    if (satellites_.isEmpty()) {
        p.drawText(rect(), Qt::AlignCenter, tr("No satellites"));
        return;
    }
    for (const GpsSatellite& s : satellites_) {
        const double dist = r * (90 - std::clamp(s.elevation, 0.0, 90.0)) / 90.0;
        const double a = s.azimuth * 3.14159265358979323846 / 180.0;
        const QPointF at(c.x() + dist * std::sin(a), c.y() - dist * std::cos(a));
        const double strength = std::clamp(s.snr / 50.0, 0.0, 1.0);
        const QColor colour = QColor::fromHsvF(0.33 * strength, 0.9, 0.85);
        p.setPen(QPen(colour.darker(130), 2));
        p.setBrush(s.inUse ? QBrush(colour) : Qt::NoBrush);
        p.drawEllipse(at, 9, 9);
        p.setPen(Qt::black);
        p.drawText(QRectF(at.x() - 12, at.y() - 8, 24, 16), Qt::AlignCenter, QString::number(s.id));
    }
}

GpsWarningAnswer AskGpsWarning(QWidget* parent)
{
    QDialog d(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no close button
    d.setWindowTitle(QObject::tr("GPS Warning"));
    auto* layout = new QVBoxLayout(&d);
    auto* text = new QLabel(QStringLiteral(
        "The GPS interface in Tessaroute 2 (TSR2) should NOT be used for navigation.  TSR2 is not charting software, nor "
        "should it be used as such.  Kelpforge will not be held responsible for any damages caused directly or "
        "indirectly as a result of using this feature."), &d);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* box = new QCheckBox(QStringLiteral("Do not show this warning again"), &d);
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    auto* agree = new QPushButton(QStringLiteral("I Agree"), &d);
    auto* disagree = new QPushButton(QStringLiteral("I Disagree"), &d);
    buttons->addStretch();
    buttons->addWidget(agree);
    buttons->addWidget(disagree);
    layout->addLayout(buttons);
    QObject::connect(agree, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(disagree, &QPushButton::clicked, &d, &QDialog::reject);
    GpsWarningAnswer a;
    a.agreed = d.exec() == QDialog::Accepted;
    a.doNotShowAgain = box->isChecked();
    return a;
}

GpsWindow::GpsWindow(QWidget* parent) : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("GPS"));
    setObjectName(QStringLiteral("GPS"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);

    // GPS Data.
    auto* data = new QWidget(this);
    auto* dl = new QVBoxLayout(data);
    auto* rmc = new QGroupBox(QStringLiteral("GPS Data (RMC)"), data);
    auto* rf = new QFormLayout(rmc);
    auto field = [this](QFormLayout* f, const QString& label, const QString& name) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setObjectName(name);
        f->addRow(label, e);
        return e;
    };
    dateTime_ = field(rf, QStringLiteral("Date+Time:"), QStringLiteral("DateTime"));
    lat_ = field(rf, QStringLiteral("Latitude:"), QStringLiteral("Latitude"));
    lon_ = field(rf, QStringLiteral("Longitude:"), QStringLiteral("Longitude"));
    speed_ = field(rf, QStringLiteral("Speed:"), QStringLiteral("Speed"));
    speedLabel_ = qobject_cast<QLabel*>(rf->labelForField(speed_));
    course_ = field(rf, QStringLiteral("Course:"), QStringLiteral("Course"));
    dl->addWidget(rmc);
    auto* status = new QGroupBox(QStringLiteral("Receiver Status"), data);
    auto* sf = new QFormLayout(status);
    signal_ = field(sf, QStringLiteral("Signal:"), QStringLiteral("Signal"));
    signal_->setToolTip(tr("Satellites used in the fix"));
    snr_ = field(sf, QStringLiteral("SNR:"), QStringLiteral("SNR"));
    snr_->setToolTip(tr("Mean signal-to-noise ratio of the satellites in use, dB-Hz"));
    frequency_ = field(sf, QStringLiteral("Frequency:"), QStringLiteral("Frequency"));
    frequency_->setToolTip(tr("Positions per second"));
    dataRate_ = field(sf, QStringLiteral("Data Rate:"), QStringLiteral("DataRate"));
    dataRate_->setToolTip(tr("Good sentences per second"));
    dl->addWidget(status);
    auto* st1 = new QHBoxLayout;
    status1_ = new QLabel(data);
    st1->addWidget(new QLabel(QStringLiteral("GPS Status:"), data));
    st1->addWidget(status1_, 1);
    dl->addLayout(st1);
    tabs_->addTab(data, QStringLiteral("GPS Data"));

    // Satellite Data.
    sky_ = new SkyView(this);
    tabs_->addTab(sky_, QStringLiteral("Satellite Data"));

    // Receiver settings: the serial port and the other sources.
    auto* settings = new QWidget(this);
    auto* sl = new QVBoxLayout(settings);
    auto* form = new QFormLayout;
    source_ = new QComboBox(settings);
    source_->addItems({tr("Serial port (NMEA 0183)"), tr("gpsd"), tr("NMEA over TCP"), tr("NMEA over UDP")});
    form->addRow(tr("Receiver:"), source_);
    port_ = new QComboBox(settings);
    port_->setEditable(true);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        port_->addItem(info.systemLocation() + (info.description().isEmpty() ? QString() : QStringLiteral("  (") + info.description() + QLatin1Char(')')),
                       info.systemLocation());
    form->addRow(QStringLiteral("Serial Port:"), port_);
    speedList_ = new QComboBox(settings);
    for (int s : kSpeeds) speedList_->addItem(QStringLiteral("%1 Baud").arg(s), s);
    speedList_->setCurrentIndex(speedList_->findData(4800));
    form->addRow(QStringLiteral("Port Speed:"), speedList_);
    dataBits_ = new QComboBox(settings);
    for (int b = 5; b <= 8; ++b) dataBits_->addItem(QStringLiteral("%1 Data Bits").arg(b), b);
    dataBits_->setCurrentIndex(3);
    form->addRow(QStringLiteral("Data Bits:"), dataBits_);
    stopBits_ = new QComboBox(settings);
    stopBits_->addItem(QStringLiteral("1 Stop Bit"), 1);
    stopBits_->addItem(QStringLiteral("2 Stop Bits"), 2);
    form->addRow(QStringLiteral("Stop Bits:"), stopBits_);
    parity_ = new QComboBox(settings);
    for (int i = 0; i < 5; ++i) parity_->addItem(QString::fromLatin1(kParities[i]), i + 1);
    form->addRow(QStringLiteral("Parity:"), parity_);
    host_ = new QLineEdit(QStringLiteral("localhost"), settings);
    form->addRow(tr("Host:"), host_);
    netPort_ = new QSpinBox(settings);
    const SettingRange* ports = FindSettingRange("GPSPort");
    netPort_->setRange(ports->min, ports->max);
    netPort_->setValue(2947);
    form->addRow(tr("Network port:"), netPort_);
    sl->addLayout(form);
    autodetect_ = new QPushButton(QStringLiteral("&Autodetect Port"), settings);
    sl->addWidget(autodetect_, 0, Qt::AlignLeft);
    auto* st2 = new QHBoxLayout;
    status2_ = new QLabel(settings);
    st2->addWidget(new QLabel(QStringLiteral("GPS Status:"), settings));
    st2->addWidget(status2_, 1);
    sl->addLayout(st2);
    sl->addStretch();
    tabs_->addTab(settings, QStringLiteral("Receiver Settings"));

    auto* buttons = new QHBoxLayout;
    start_ = new QPushButton(QStringLiteral("&Start GPS"), this);
    stop_ = new QPushButton(QStringLiteral("Sto&p GPS"), this);
    buttons->addWidget(start_);
    buttons->addWidget(stop_);
    buttons->addStretch();
    layout->addLayout(buttons);

    detector_ = new GpsDetector(this);
    connect(start_, &QPushButton::clicked, this, &GpsWindow::StartGps);
    connect(stop_, &QPushButton::clicked, this, &GpsWindow::StopGps);
    connect(autodetect_, &QPushButton::clicked, this, &GpsWindow::StartAutodetect);
    connect(source_, &QComboBox::currentIndexChanged, this, &GpsWindow::SourceChanged);
    connect(detector_, &GpsDetector::attempt, this, [this](const QString& device, int speed) {
        SetStatus(QStringLiteral("Detecting Port: %1 BaudRate: %2").arg(device).arg(speed));
    });
    connect(detector_, &GpsDetector::finished, this, [this](bool found, const QString& device, int speed, bool cancelled) {
        autodetect_->setText(QStringLiteral("&Autodetect Port"));
        SetStatus(QString());
        if (cancelled) return;
        if (found) {
            int i = port_->findData(device);
            if (i < 0) {
                port_->addItem(device, device);
                i = port_->count() - 1;
            }
            port_->setCurrentIndex(i);
            const int s = speedList_->findData(speed);
            if (s >= 0) speedList_->setCurrentIndex(s);
            else {
                speedList_->addItem(QStringLiteral("%1 Baud").arg(speed), speed);
                speedList_->setCurrentIndex(speedList_->count() - 1);
            }
            SetStatus(QString());
            status1_->setText(QStringLiteral("Detected: %1 BaudRate = %2").arg(device).arg(speed));
            status2_->setText(status1_->text());
        } else {
            status1_->setText(QStringLiteral("No GPS detected."));
            status2_->setText(status1_->text());
        }
    });

    connect(&receiver_, &GpsReceiver::connected, this, [this] { SetStatus(QStringLiteral("Connected")); });
    connect(&receiver_, &GpsReceiver::disconnected, this, [this] { SetStatus(QStringLiteral("Disconnected")); });
    connect(&receiver_, &GpsReceiver::idle, this, [this] { SetStatus(QStringLiteral("Idle")); });
    connect(&receiver_, &GpsReceiver::timedOut, this, [this] { SetStatus(QStringLiteral("GPS Time-out")); });
    connect(&receiver_, &GpsReceiver::positionReceived, this, [this](const GpsFix& f) { ShowFix(f); });
    connect(&receiver_, &GpsReceiver::satellitesReceived, this, [this](const QList<GpsSatellite>& s) {
        sky_->SetSatellites(s);
    });
    LoadSettings();
    SourceChanged();
    resize(420, 460);
    tsr2::app::InstallContextHelp(this, tsr2::app::helpcontext::GpsWindow);
}

GpsWindow::~GpsWindow() { receiver_.Stop(); }

void GpsWindow::SourceChanged()
{
    const int s = source_->currentIndex();
    for (QWidget* w : {static_cast<QWidget*>(port_), static_cast<QWidget*>(speedList_), static_cast<QWidget*>(dataBits_),
                       static_cast<QWidget*>(stopBits_), static_cast<QWidget*>(parity_), static_cast<QWidget*>(autodetect_)})
        w->setEnabled(s == 0);
    host_->setEnabled(s == 1 || s == 2);
    netPort_->setEnabled(s != 0);
}

void GpsWindow::LoadSettings()
{
    const QString device = DeviceFromSetting(ReadString("GPSComPort", ""));
    if (!device.isEmpty()) {
        int i = port_->findData(device);
        if (i < 0) {
            port_->addItem(device, device);
            i = port_->count() - 1;
        }
        port_->setCurrentIndex(i);
    }
    auto pick = [](QComboBox* box, int value) {
        const int i = box->findData(value);
        if (i >= 0) box->setCurrentIndex(i);  // a value outside the set keeps the list as it was
    };
    pick(speedList_, ReadInteger("GPSComSpeed", 4800));
    pick(dataBits_, ReadInteger("GPSDataBits", 8));
    pick(stopBits_, ReadInteger("GPSStopBits", 1));
    pick(parity_, ReadInteger("GPSParity", 1));
    const int source = ReadInteger("GPSSource", 0);
    if (source >= 0 && source <= 3) source_->setCurrentIndex(source);
    host_->setText(Q(ReadString("GPSHost", "localhost")));
    const int port = ReadInteger("GPSPort", 2947);
    if (port >= 1 && port <= 65535) netPort_->setValue(port);
}

void GpsWindow::SaveSettings() const
{
    // In one write of the settings file (it also runs when the program ends, which
    // should not wait for the disk eight times over).
    const GpsSettings s = CurrentSettings();
    WriteSettings({{"GPSComPort", s.device.toStdString()},
                   {"GPSComSpeed", s.baud},
                   {"GPSDataBits", s.dataBits},
                   {"GPSStopBits", s.stopBits},
                   {"GPSParity", s.parity},
                   {"GPSSource", source_->currentIndex()},
                   {"GPSHost", s.host.toStdString()},
                   {"GPSPort", netPort_->value()}});
}

GpsSettings GpsWindow::CurrentSettings() const
{
    GpsSettings s;
    s.source = static_cast<GpsSettings::Source>(std::clamp(source_->currentIndex(), 0, 3));
    s.device = port_->currentData().toString();
    if (s.device.isEmpty() || port_->currentText() != port_->itemText(port_->currentIndex()))
        s.device = port_->currentText().section(QStringLiteral("  ("), 0, 0).trimmed();
    s.baud = speedList_->currentData().toInt();
    s.dataBits = dataBits_->currentData().toInt();
    s.stopBits = stopBits_->currentData().toInt();
    s.parity = parity_->currentData().toInt();
    s.host = host_->text().trimmed().isEmpty() ? QStringLiteral("localhost") : host_->text().trimmed();
    s.port = netPort_->value();
    return s;
}

void GpsWindow::StartGps()
{
    if (detector_->Running()) detector_->Cancel();
    if (!receiver_.Start(CurrentSettings())) {
        SetStatus(receiver_.LastError());
        return;
    }
    fixes_ = 0;
    SetStatus(tr("Waiting for the receiver..."));
    emit gpsStarted();
}

void GpsWindow::StopGps()
{
    receiver_.Stop();
    SetStatus(QString());
    emit gpsStopped();
}

void GpsWindow::SetSpeedInKnots(bool knots)
{
    knots_ = knots;
    if (speedLabel_) speedLabel_->setText(knots ? QStringLiteral("Speed(kts):") : QStringLiteral("Speed(km/h):"));
}

void GpsWindow::StartAutodetect()
{
    if (detector_->Running()) {
        detector_->Cancel();
        autodetect_->setText(QStringLiteral("&Autodetect Port"));
        return;
    }
    receiver_.Stop();
    autodetect_->setText(QStringLiteral("Cancel Autodetect"));
    detector_->Start();
}

void GpsWindow::SetStatus(const QString& text)
{
    status1_->setText(text);
    status2_->setText(text);
}

QString GpsWindow::StatusText() const { return status1_->text(); }

QString GpsWindow::FieldText(const QString& name) const
{
    const auto* e = findChild<QLineEdit*>(name);
    return e ? e->text() : QString();
}

void GpsWindow::ShowFix(const GpsFix& f)
{
    const QLocale loc;
    dateTime_->setText(f.utc.isValid() ? loc.toString(f.utc.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                                             loc.toString(f.utc.time(), QLocale::LongFormat).remove(QStringLiteral(" UTC")) +
                                             QStringLiteral(" UTC")
                                       : QString());
    lat_->setText(Q(FormatMapAngle(DegreesToMapUnits(f.lat), "N")));
    lon_->setText(Q(FormatMapAngle(DegreesToMapUnits(f.lon), "E")));
    const double speed = knots_ ? f.speedKnots : KnotsToKilometresPerHour(static_cast<float>(f.speedKnots));
    speed_->setText(std::isfinite(speed) ? QString::asprintf("%.2f", speed) : QString());
    course_->setText(std::isfinite(f.course) ? QString::asprintf("%.2f", f.course) : QString());
    const GpsReceiverStatus st = receiver_.Status();
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    if (fixes_++ == 0) firstFixMs_ = clock.elapsed();
    const double seconds = (clock.elapsed() - firstFixMs_) / 1000.0;
    signal_->setText(QString::asprintf("%.2f", static_cast<double>(st.satellitesInUse)));
    snr_->setText(QString::asprintf("%.2f", st.meanSnr));
    frequency_->setText(QString::asprintf("%.2f", seconds > 0 ? (fixes_ - 1) / seconds : 0.0));
    dataRate_->setText(QString::asprintf("%.2f", st.sentencesPerSecond));
    if (StatusText() != QLatin1String("Connected") && !StatusText().startsWith(QLatin1String("Detect")))
        SetStatus(QStringLiteral("Connected"));
    emit positionReceived(f.lat, f.lon);
}

void GpsWindow::closeEvent(QCloseEvent* e)
{
    SaveSettings();
    QDialog::closeEvent(e);
}

}  // namespace tsr2
