// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/WeatherOverlayCommands.h"

#include "map/MapView.h"
#include "map/ThematicLegend.h"
#include "ui/UiPrompts.h"
#include "settings/Settings.h"
#include "climate/PassageSimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProgressBar>

namespace tsr2::app {

WeatherOverlayCommands::WeatherOverlayCommands(tsr2::MapView* map, UiPrompts& prompts, QWidget* owner,
                                               std::function<int()> month, const QString& programFolder,
                                               QObject* parent)
    : QObject(parent), map_(map), prompts_(prompts), owner_(owner), month_(std::move(month))
{
    QString folder = programFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    programFolder_ = folder;
    thematic_ = std::make_unique<tsr2::ThematicMap>(map, folder, (folder + QStringLiteral("Pilot Chart Data/")).toStdString());
    cyclones = []() { return tsr2::ProgramSimulator().Cyclones(); };
    overlays_.options = [this]() { return tsr2::WeatherOverlayOptions::FromSettings(month_ ? month_() : 1); };
    legend_ = new ThematicLegend(prompts_, owner);
    legend_->readPlacement();
    legend_->reclassify = [this]() {
        thematic_->setColours(legend_->colours());
        thematic_->classify();
        legend_->setLines(thematic_->legend());
    };
    wait_ = new OverlayWaitWindow(owner);
}

WeatherOverlayCommands::~WeatherOverlayCommands()
{
    delete wait_;
    delete legend_;
}

ThematicLegend* WeatherOverlayCommands::legend() const { return legend_; }
OverlayWaitWindow* WeatherOverlayCommands::waitWindow() const { return wait_; }

void WeatherOverlayCommands::Build()
{
    if (!map_) return;
    const int month = month_ ? month_() : 1;
    waitShown_ = false;
    QElapsedTimer clock;
    clock.start();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    wait_->progressBar()->setValue(0);
    // The progress window only appears when the build is slow enough to be seen.
    auto progress = [this, &clock](int percent) {
        if (!waitShown_ && clock.elapsed() >= waitDelayMs) {
            waitShown_ = true;
            wait_->showOver(owner_);
        }
        if (waitShown_) {
            wait_->progressBar()->setValue(percent);
            wait_->repaint();
        }
    };
    thematic_->setUnits(tsr2::Settings.Units);
    thematic_->setCycloneClimatology(cyclones ? cyclones() : nullptr);
    thematic_->setColours(legend_->colours());
    try {
        thematic_->build(code_, month, progress);
        legend_->setLines(thematic_->legend());
        legend_->show();
    } catch (const std::exception& e) {
        wait_->hide();
        QGuiApplication::restoreOverrideCursor();
        prompts_.Error(e.what());
        Remove();
        return;
    }
    wait_->hide();
    QGuiApplication::restoreOverrideCursor();
}

void WeatherOverlayCommands::Remove()
{
    thematic_->remove();
    legend_->hide();
    if (on_) {
        on_ = false;
        emit overlayChanged(false);
    }
}

bool WeatherOverlayCommands::toggleOverlay()
{
    if (on_) {
        Remove();
        return false;
    }
    on_ = true;
    emit overlayChanged(true);
    Build();
    return on_;
}

void WeatherOverlayCommands::chooseParameter(int code)
{
    if (!tsr2::FindThematicParameter(code)) return;
    code_ = code;
    if (!on_) {
        on_ = true;
        emit overlayChanged(true);
    }
    Build();
}

void WeatherOverlayCommands::monthChanged()
{
    if (on_) Build();
}

void WeatherOverlayCommands::setWindShown(bool on)
{
    overlays_.windShown = on;
    if (map_) map_->update();
}

void WeatherOverlayCommands::setCurrentShown(bool on)
{
    overlays_.currentShown = on;
    if (map_) map_->update();
}

bool WeatherOverlayCommands::setCyclonesShown(bool on)
{
    if (on && !tracks_) {
        try {
            tracks_ = std::make_unique<tsr2::CycloneTracks>(tsr2::CycloneTracks::Load(
                (programFolder_ + QStringLiteral("Tropical Cyclones/tracks.bin")).toStdString()));
        } catch (const std::exception& e) {
            prompts_.Error(e.what());
            on = false;
        }
        cyclones_.setTracks(tracks_.get());
    }
    cyclonesShown_ = on;
    if (map_) map_->update();
    return on;
}

void WeatherOverlayCommands::drawOverlays(QPainter& p, tsr2::MapView& map)
{
    overlays_.draw(p, map);
    if (cyclonesShown_) {
        cyclones_.setMonth(month_ ? month_() : 1);
        cyclones_.draw(p, map);
    }
}

}  // namespace tsr2::app
