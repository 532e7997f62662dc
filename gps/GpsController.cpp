// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gps/GpsController.h"

#include "map/MapSymbols.h"
#include "map/MapView.h"
#include "settings/Settings.h"

namespace tsr2 {

// The controller is a child of the window parent and is deleted with it; the default warning is
// shown over that parent, and the 10000 ms timer drives MarkerTick.
GpsController::GpsController(MapView* map, QWidget* windowParent) : QObject(windowParent), map_(map), parent_(windowParent)
{
    askWarning = [this] { return AskGpsWarning(parent_); };
    timer_.setInterval(10000);
    connect(&timer_, &QTimer::timeout, this, &GpsController::MarkerTick);
}

GpsController::~GpsController()
{
    Shutdown();
    // map_ is a guarded pointer, so the layer is removed only while the map still exists.
    if (map_ && layer_) map_->removeLayer(layer_);
}

bool GpsController::EnsureWindow()
{
    if (window_) return true;
    // A stored NoGPSWarning of true skips the warning; declining returns false without creating
    // the window, so the warning is shown again next time.
    if (!ReadBool("NoGPSWarning", false)) {
        const GpsWarningAnswer a = askWarning();
        if (!a.agreed) return false;
        if (a.doNotShowAgain) WriteBool("NoGPSWarning", true);
    }
    // window_ is a guarded pointer, so a destroyed window is created anew, while the layer below
    // is created only once.
    window_ = new GpsWindow(parent_);
    connect(window_, &GpsWindow::gpsStarted, this, [this] { timer_.start(); });
    connect(window_, &GpsWindow::gpsStopped, this, [this] {
        timer_.stop();
        if (layer_) layer_->setVisible(false);
    });
    // The marker: a layer of its own, hidden until a position has come.
    if (map_ && !layer_) {
        layer_ = map_->addLayer(QStringLiteral("GPS"));
        MapPresenter p;
        p.shape = MapPresenter::Shape::FontSymbol;
        p.symbolFont = SymbolFontFamily();
        p.symbol = WingdingsToUnicode(']');
        p.symbolColour = Qt::red;
        p.size = 18;
        // Point 0 of this layer is the marker that MarkerTick moves.
        const int number = layer_->addPresenter(p);
        MapPointObject marker;
        marker.presenter = number;
        marker.title = QString();
        layer_->addPoint(marker);
        layer_->setEnabled(false);
        layer_->setVisible(false);
    }
    return true;
}

void GpsController::ShowWindow()
{
    window_->SetSpeedInKnots(speedInKnots());
    window_->show();
    window_->raise();
}

bool GpsController::OpenInterface()
{
    if (!EnsureWindow()) return false;
    ShowWindow();
    return true;
}

void GpsController::SetLocationShown(bool shown)
{
    if (!shown) {
        timer_.stop();
        if (layer_) layer_->setVisible(false);
        return;
    }
    if (!EnsureWindow()) {
        emit locationButtonReleased();
        return;
    }
    // When there is no fix yet, the window is shown so the GPS can be started, and its gpsStarted
    // signal starts the timer at that point.
    if (!window_->Receiver().HasPosition()) {
        ShowWindow();
        return;
    }
    // The marker is placed at once rather than after the first 10 seconds.
    MarkerTick();
    timer_.start();
}

void GpsController::MarkerTick()
{
    if (!layer_) return;
    if (window_ && window_->Receiver().HasPosition()) {
        const GpsFix f = window_->Receiver().LastFix();
        layer_->setPointPosition(0, f.lat, f.lon);
        layer_->setVisible(true);
    } else {
        layer_->setVisible(false);
    }
}

void GpsController::Shutdown()
{
    timer_.stop();
    if (window_) window_->Receiver().Stop();
}

}  // namespace tsr2
