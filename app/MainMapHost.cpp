// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainMapHost.h"

#include "ui/UiPrompts.h"
#include "settings/Settings.h"
#include "climate/InstantReport.h"
#include "climate/PassageSimulator.h"
#include "locations/LocationCommands.h"
#include "passage/Passage.h"
#include "reports/InstantReportWindow.h"

#include <exception>

namespace tsr2::app {

MainMapHost::MainMapHost(tsr2::PassageWorkspace& ws, InstantReportWindow& ir, UiPrompts& prompts)
    : ws_(ws), ir_(ir), prompts_(prompts)
{
}

bool MainMapHost::resultsCurrent() const
{
    // The flag lives in the program-wide simulator, not in this host, so the map and the instant
    // report window read one shared answer.
    return tsr2::ProgramSimulator().SimulationCurrent;
}

bool MainMapHost::simulating() const
{
    return tsr2::ProgramSimulator().Simulating;
}

bool MainMapHost::noonPositionsFound() const
{
    return tsr2::ProgramSimulator().NoonPositionsFound;
}

// Runs the program simulator over the active passage with simulation settings for the month
// callback's value, or for month 1 when no callback is set. With no active passage it returns a
// default outcome without simulating. The string SimulatePassage returns becomes the outcome's
// error text as it stands.
tsr2::MapHost::SimulationOutcome MainMapHost::simulateActive()
{
    SimulationOutcome out;
    const tsr2::PassageData* p = ws_.Active();
    if (!p) return out;
    try {
        out.error = QString::fromStdString(
            tsr2::ProgramSimulator().SimulatePassage(*p, ProgramSimulationSettings(month ? month() : 1)));
    } catch (const std::exception& e) {
        // A thrown exception is turned into error text like any other failure, so the map gets an
        // outcome either way and nothing propagates into its paint path.
        out.error = QString::fromLocal8Bit(e.what());
        // The data files will not mend themselves before the next paint.
        tsr2::ProgramSimulator().SimulationCurrent = true;
    }
    return out;
}

bool MainMapHost::lastSimulationFailed() const
{
    return InstantReportWindow::LastSimulationFailed();
}

// Copies every simulator point, in order, into the map's own track type, widening latitude,
// longitude and both distances to double; the result has exactly as many points as the simulator
// holds, and is empty when it holds none.
std::vector<tsr2::TrackPoint> MainMapHost::trackPoints() const
{
    std::vector<tsr2::TrackPoint> out;
    const auto& pts = tsr2::ProgramSimulator().Points();
    out.reserve(pts.size());
    for (const tsr2::SimulationPoint& s : pts) {
        tsr2::TrackPoint t;
        t.lat = double(s.Lat);
        t.lon = double(s.Lon);
        t.gcDistance = double(s.GCDistance);
        t.rhumbDistance = double(s.RhumbDistance);
        t.distanceTravelled = s.DistanceTravelled;
        t.segmentTime = s.SegmentTime;
        t.motoringTime = s.MotoringTime;
        t.boatSpeed = s.BoatSpeed;
        t.windDirection = s.WindDirection;
        t.windSpeed = s.WindSpeed;
        t.currentSet = s.CurrentSet;
        t.currentDrift = s.CurrentDrift;
        t.waveHeight = s.WaveHeight;
        t.seaTemperature = s.SeaTemperature;
        t.calms = s.Calms;
        t.gales = s.Gales;
        out.push_back(t);
    }
    return out;
}

// One mark per noon position, in the simulator's order, carrying only position and date-time.
std::vector<tsr2::NoonMark> MainMapHost::noonPositions() const
{
    std::vector<tsr2::NoonMark> out;
    for (const tsr2::NoonPosition& n : tsr2::ProgramSimulator().AllNoonPositions())
        out.push_back({n.Lat, n.Lon, n.DateTime});
    return out;
}

bool MainMapHost::instantReportVisible() const
{
    return ir_.isVisible();
}

// Builds the track's colouring scale from the instant report window's legend choice and its two
// end colours. Only cumulative items get a report total. The distance factor is 1.852 when the
// distance units setting is 1 and 1.0 for any other value.
tsr2::TrackScale MainMapHost::trackScale() const
{
    tsr2::TrackScale s;
    s.item = ir_.LegendParameter();
    if (tsr2::IsCumulativeTrackItem(s.item)) {
        // The instant report's figure, summed from the same points the track is drawn
        // from: the window's text may still show an earlier run (or "N/A").
        const tsr2::PassageData* p = ws_.Active();
        const bool useCurrents = tsr2::Settings.UseCurrents;
        const tsr2::InstantReportTotals totals = tsr2::ComputeInstantReportTotals(
            tsr2::ProgramSimulator().Points(), p ? p->Profile.FuelRate : 0, useCurrents);
        s.reportTotal = tsr2::FormatInstantReportItem(s.item, totals, tsr2::Settings.Units, useCurrents).Number;
    }
    s.distanceFactor = tsr2::Settings.Units.DistanceUnits == 1 ? 1.852 : 1.0;
    s.begin = ir_.MinColor();
    s.end = ir_.MaxColor();
    s.temperatureUnits = tsr2::Settings.Units.TemperatureUnits;
    return s;
}

std::vector<QRect> MainMapHost::windowsOverMap() const
{
    // Only the instant report's outer frame is reported, and nothing at all while it is hidden.
    if (!ir_.isVisible()) return {};
    return {ir_.frameGeometry()};
}

void MainMapHost::refreshInstantReport()
{
    ir_.RefreshInstantReport();
}

void MainMapHost::information(const QString& text)
{
    prompts_.Info(text);
}

void MainMapHost::warning(const QString& text)
{
    prompts_.Warn(text);
}

void MainMapHost::error(const QString& text)
{
    prompts_.Err(text);
}

bool MainMapHost::locationsBrowserVisible() const
{
    // The three location methods return false or empty lists until the owner sets the locations
    // pointer.
    return locations && locations->browserVisible();
}

std::vector<bool> MainMapHost::wantedLocationClasses() const
{
    return locations ? locations->wantedClasses() : std::vector<bool>{};
}

std::vector<tsr2::LocationMark> MainMapHost::readLocations()
{
    return locations ? locations->readMarks() : std::vector<tsr2::LocationMark>{};
}

void MainMapHost::drawOverlays(QPainter& p, tsr2::MapView& map)
{
    // Nothing is drawn until the owner assigns the overlays callback.
    if (overlays) overlays(p, map);
}

}  // namespace tsr2::app
