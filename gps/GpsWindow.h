// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The "GPS" window: the receiver's data (time, position, speed, course, receiver
// status), the satellite sky view, and the receiver's settings with the port
// autodetect. Not modal, stays on top. Also the warning shown before it first opens.
#pragma once

#include "gps/GpsReceiver.h"

#include <QDialog>
#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace tsr2 {

class GpsDetector;

// Satellites drawn where they stand in the sky: the horizon as the outer circle, the
// zenith in the middle, north up; a filled dot for a satellite in use, its colour
// from red (weak) to green (strong signal).
class SkyView : public QWidget {
public:
    explicit SkyView(QWidget* parent = nullptr) : QWidget(parent) { setMinimumSize(200, 200); }
    void SetSatellites(const QList<GpsSatellite>& satellites)
    {
        satellites_ = satellites;
        update();
    }
    const QList<GpsSatellite>& Satellites() const { return satellites_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<GpsSatellite> satellites_;
};

// The warning's three ways out.
struct GpsWarningAnswer {
    bool agreed = false;
    bool doNotShowAgain = false;
};
GpsWarningAnswer AskGpsWarning(QWidget* parent);

class GpsWindow : public QDialog {
    Q_OBJECT
public:
    explicit GpsWindow(QWidget* parent = nullptr);
    ~GpsWindow() override;

    GpsReceiver& Receiver() { return receiver_; }
    // Settings from the store into the lists (a value outside its set keeps the list as it was).
    void LoadSettings();
    void SaveSettings() const;
    GpsSettings CurrentSettings() const;

    void StartGps();
    void StopGps();
    // Relabels the speed for the user's speed unit (knots, otherwise km/h).
    void SetSpeedInKnots(bool knots);
    void StartAutodetect();  // the button: starts, or cancels a detection under way

    QString StatusText() const;
    QString FieldText(const QString& name) const;  // "Latitude", "Speed", ... (tests)
    SkyView* Sky() const { return sky_; }
    GpsDetector* Detector() const { return detector_; }

signals:
    void positionReceived(double lat, double lon);
    void gpsStarted();
    void gpsStopped();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void SetStatus(const QString& text);
    void ShowFix(const GpsFix& fix);
    void SourceChanged();

    GpsReceiver receiver_;
    GpsDetector* detector_ = nullptr;
    bool knots_ = true;
    QTabWidget* tabs_ = nullptr;
    QLabel* status1_ = nullptr;
    QLabel* status2_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QLineEdit *dateTime_ = nullptr, *lat_ = nullptr, *lon_ = nullptr, *speed_ = nullptr, *course_ = nullptr;
    QLineEdit *signal_ = nullptr, *snr_ = nullptr, *frequency_ = nullptr, *dataRate_ = nullptr;
    SkyView* sky_ = nullptr;
    QComboBox *source_ = nullptr, *port_ = nullptr, *speedList_ = nullptr, *dataBits_ = nullptr, *stopBits_ = nullptr,
              *parity_ = nullptr;
    QLineEdit* host_ = nullptr;
    QSpinBox* netPort_ = nullptr;
    QPushButton *start_ = nullptr, *stop_ = nullptr, *autodetect_ = nullptr;
    int fixes_ = 0;
    qint64 firstFixMs_ = 0;
};

}  // namespace tsr2
