// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/PassageSimulator.h"

#include "climate/CycloneClimatology.h"
#include "climate/PointOfSail.h"

#include "navigation/CoordText.h"
#include "navigation/Geodesy.h"
#include "navigation/Segmentation.h"
#include "navigation/Units.h"
#include "passage/ValueRanges.h"
#include "passage/VesselProfile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace tsr2 {

static_assert(std::is_trivially_copyable_v<SimulationPoint>, "the splitting steps move points as plain bytes");

namespace {

constexpr long double kDegToRad = kPi / 180.0L;
constexpr std::int16_t kNoData = kPilotChartNoData;

// Angle between two directions, folded into 0..180.
long double FoldedAngle(long double a, long double b)
{
    long double w = std::fabs(a - b);
    if (w > 180) w = 360 - w;
    return w;
}

// The month of a clock value; a value no calendar holds (from a damaged file) keeps `month`.
int MonthOf(SerialDateTime t, int month)
{
    if (!std::isfinite(t) || std::fabs(t) > 3.0e6) return month;
    int y, m, d;
    DecodeDate(t, y, m, d);
    return m;
}

// A point for the rhumb formulas, from what grid splitting left in the record when it
// belongs to this latitude.
void SetRhumbPoint(geo::RhumbPoint& r, const SimulationPoint& p, double lat, double lon)
{
    if (!std::isnan(lat) && std::bit_cast<std::uint64_t>(p.StretchedFor) == std::bit_cast<std::uint64_t>(lat))
        r.SetKnown(lat, lon, p.TanHalf, p.Stretched);
    else
        r.Set(lat, lon);
}

int ValidMonth(int month) { return month >= 1 && month <= 12 ? month : 1; }

// Mean length of each month in days: the share of a month a segment takes.
constexpr double kMonthDays[12] = {31, 28.25, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

class FolderSource final : public CellSource {
public:
    explicit FolderSource(const std::string& folder) : reader_(folder) {}
    const PilotChartCell& Read(int resolution, int month, double lon, double lat) override
    {
        return reader_.Read(resolution, month, lon, lat);
    }
    std::unique_ptr<CellSource> Clone() const override { return std::make_unique<FolderSource>(reader_.Folder()); }

private:
    PilotChartReader reader_;
};

// The program's reader, whose folder the shell sets at start-up. Looked up at every
// read: the simulator may exist before the folder is set, and setting it again
// replaces the reader.
class GlobalSource final : public CellSource {
public:
    const PilotChartCell& Read(int resolution, int month, double lon, double lat) override
    {
        return GlobalPilotChartReader().Read(resolution, month, lon, lat);
    }
    std::unique_ptr<CellSource> Clone() const override
    {
        try {
            return std::make_unique<FolderSource>(GlobalPilotChartReader().Folder());
        } catch (const std::exception&) {
            return nullptr;  // no folder yet: the caller stays on one thread
        }
    }
};

}  // namespace

std::unique_ptr<CellSource> ReaderCellSource::Clone() const { return std::make_unique<FolderSource>(reader_.Folder()); }

std::unique_ptr<CellSource> MakePilotChartSource(const std::string& folder)
{
    return std::make_unique<FolderSource>(folder);
}

// ---------------------------------------------------------------------------------

void VectorMeanSum::Add(float direction, float weight)
{
    const float rad = static_cast<float>(direction * kDegToRad);
    SumSin += weight * std::sin(rad);
    SumCos += weight * std::cos(rad);
    SumWeight += weight;
    ++Count;
}

VectorMean VectorMeanSum::Result() const
{
    VectorMean r;
    if (Count == 0) return r;
    float deg = static_cast<float>(std::atan2(SumSin, SumCos) / kDegToRad);
    if (deg < 0) deg += 360;
    r.Direction = deg;
    r.Weight = SumWeight / static_cast<float>(Count);
    return r;
}

VectorMean VectorMeanDirection(std::span<const DirectionWeight> pairs)
{
    VectorMeanSum s;
    for (const auto& p : pairs) s.Add(p.Direction, p.Weight);
    return s.Result();
}

// ---------------------------------------------------------------------------------

std::string CoincidentWaypointsMessage(int earlier)
{
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "Waypoints %d and %d are at the exact same location.  Please either delete or move one of them.",
                  earlier, earlier + 1);
    return buf;
}

std::string NoPilotChartDataMessage(double lat, double lon)
{
    // The midpoint of a segment past the antimeridian lies beyond 180; name it as a sailor would.
    if (lon > 180) lon -= 360;
    if (lon < -180) lon += 360;
    return "No valid Pilot Chart data for point " + FormatMapAngle(DegreesToMapUnits(lat), "N") + "  " +
           FormatMapAngle(DegreesToMapUnits(lon), "E") + "\n\r" +
           "Please move this portion of the passage further away from land prior to rerunning the report";
}

// ---------------------------------------------------------------------------------

PassageSimulator::PassageSimulator(CellSource& cells)
    : cells_(&cells), windMemo_(new RoseMemo[kRoseMemoSize]), currentMemo_(new RoseMemo[kRoseMemoSize])
{
}

// WindDirection and WindSpeedForDirection (or the current's) depend on the rose's speeds
// and frequencies and the mode only, so a remembered result for equal contents is the
// result itself.
void PassageSimulator::RoseFor(bool wind, const PilotChartCell& cell, int mode, int& direction, double& speed)
{
    const std::int16_t* sp = wind ? cell.WindSpeed : cell.CurrentSpeed;
    const std::int16_t* fr = wind ? cell.WindFrequency : cell.CurrentFrequency;
    std::uint64_t w[4];
    std::memcpy(w, sp, 16);
    std::memcpy(w + 2, fr, 16);
    const std::uint64_t h = (w[0] * 0x9E3779B97F4A7C15ull) ^ (w[1] * 0xC2B2AE3D27D4EB4Full) ^
                            (w[2] * 0x165667B19E3779F9ull) ^ (w[3] * 0xD6E8FEB86659FD93ull) ^
                            static_cast<std::uint64_t>(mode);
    RoseMemo& m = (wind ? windMemo_ : currentMemo_)[(h ^ (h >> 29)) % kRoseMemoSize];
    if (m.mode == mode && std::memcmp(m.speed, sp, 16) == 0 && std::memcmp(m.freq, fr, 16) == 0) {
        direction = m.direction;
        speed = m.speedForDirection;
        return;
    }
    direction = wind ? WindDirection(cell, mode) : CurrentDirection(cell, mode);
    speed = wind ? WindSpeedForDirection(cell, direction) : CurrentSpeedForDirection(cell, direction);
    std::memcpy(m.speed, sp, 16);
    std::memcpy(m.freq, fr, 16);
    m.mode = mode;
    m.direction = direction;
    m.speedForDirection = speed;
}

void PassageSimulator::SetDeparture(SerialDateTime departure)
{
    if (std::isfinite(departure) && std::fabs(departure) <= 3.0e6) {
        DecodeDate(departure, year_, departMonth_, day_);
    } else {
        year_ = day_ = 0;
        departMonth_ = ValidMonth(settings_.Month);
    }
    month_ = departMonth_;
    clock_ = departure;
}

std::span<const NoonPosition> PassageSimulator::NoonPositions(std::size_t point) const
{
    if (point >= points_.size()) return {};
    const SimulationPoint& p = points_[point];
    if (p.NoonCount == 0 || std::size_t{p.NoonFirst} + p.NoonCount > noons_.size()) return {};
    return std::span<const NoonPosition>(noons_).subspan(p.NoonFirst, p.NoonCount);
}

std::string PassageSimulator::SimulatePassage(const PassageData& passage, const SimulationSettings& settings)
{
    struct SimulatingMark {
        bool& mark;
        explicit SimulatingMark(bool& m) : mark(m) { mark = true; }
        ~SimulatingMark() { mark = false; }
    } simulating(Simulating);
    // Cleared only by a run that reaches the end without an error.
    LastSimulationFailed = true;
    cycloneRisk_ = std::numeric_limits<double>::quiet_NaN();

    settings_ = settings;
    const std::size_t n = passage.Waypoints.size();
    if (n < 2) return TooFewWaypointsMessage;
    // A damaged file can hold any number: one past a full turn would make a segment of
    // astronomical length.
    for (std::size_t i = 0; i < n; ++i) {
        const PassagePoint& w = passage.Waypoints[i];
        if (!ranges::Latitude.Contains(w.Lat) || !ranges::Longitude.Contains(w.Lon))
            return "Waypoint " + std::to_string(i + 1) + " has a position outside the globe.  Please correct it.";
    }
    for (std::size_t i = 1; i < n; ++i) {
        const PassagePoint& a = passage.Waypoints[i - 1];
        const PassagePoint& b = passage.Waypoints[i];
        if (a.Lat == b.Lat && a.Lon == b.Lon) return CoincidentWaypointsMessage(static_cast<int>(i));
    }

    // Keep our own copy of the notes: the points view it, and the passage may change
    // before the results are read.
    notes_.resize(n);
    for (std::size_t i = 0; i < n; ++i) notes_[i].assign(passage.Waypoints[i].Notes);

    points_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const PassagePoint& w = passage.Waypoints[i];
        SimulationPoint& p = points_[i];
        p = SimulationPoint{};
        p.Lat = w.Lat;
        p.Lon = w.Lon;
        p.Kind = PK_Passage;
        p.Notes = notes_[i];
        p.DateType = w.DateType;
        p.Delay = w.Time;
        p.DepartureDateTime = w.Date;
    }
    cursor_ = 0;
    const PassagePoint& first = passage.Waypoints.front();
    if (first.DateType == DT_Departure)
        SetDeparture(first.Date);
    else
        month_ = ValidMonth(settings.Month);
    clock_ = first.Date;

    SplitRoute(settings.GCResolution);
    std::string error = RunSegments(settings.DataResolution, passage.Profile);
    ComputeNoonPositions();
    SimulationCurrent = true;
    LastSimulationFailed = !error.empty();
    return error;
}

void PassageSimulator::LoadRoute(std::span<const RoutePoint> route, std::int16_t firstDateType,
                                 SerialDateTime firstDateTime, double firstDelay)
{
    points_.resize(route.size());
    for (std::size_t i = 0; i < route.size(); ++i) {
        SimulationPoint& p = points_[i];
        p = SimulationPoint{};
        p.Lat = route[i].Lat;
        p.Lon = route[i].Lon;
    }
    cursor_ = 0;
    if (!points_.empty()) {
        SimulationPoint& f = points_.front();
        f.DateType = firstDateType;
        f.DepartureDateTime = firstDateTime;
        f.Delay = firstDelay;
    }
    if (firstDateType == DT_Departure)
        SetDeparture(firstDateTime);
    else
        month_ = ValidMonth(settings_.Month);
}

void PassageSimulator::SplitRoute() { SplitRoute(settings_.GCResolution); }

void PassageSimulator::SplitRoute(int gcResolution)
{
    cursor_ = 0;
    SplitGreatCircleSteps(points_, gcResolution, cursor_);
    cursor_ = 0;
    SplitAtGridLines(points_, cursor_);
}

// Reads the cells of one midpoint: wind_ gets the cell for the wind (the data
// resolution, or 5 degrees where that has no wind), scalars_ the cell for the scalar
// values (where only the mean wind speed decides the fallback), one_ the 1-degree cell
// for the current. Returns false when there are no data. Each distinct cell is read
// once: the reader's own cell is overwritten by every lookup, so the ones needed later
// are kept as copies.
bool PassageSimulator::ReadCells(int resolution, double lon, double lat)
{
    const PilotChartCell& c = cells_->Read(resolution, month_, lon, lat);
    const bool hasMean = c.MeanWindSpeed != kNoData;
    if (resolution == 1) one_ = c;
    if (hasMean) scalars_ = c;
    if (hasMean && !WindRoseAbsent(c)) {
        wind_ = c;
        FillMissingScalars(resolution, lon, lat);
        return true;
    }
    if (settings_.DoNotUse5DegreeData) {
        if (!hasMean) return false;
        wind_ = c;  // a mean wind but no rose: no wind direction, no wind speed
        return true;
    }
    if (resolution != 5) {
        const PilotChartCell& f = cells_->Read(5, month_, lon, lat);
        if (f.MeanWindSpeed == kNoData) return false;
        wind_ = f;
        if (!hasMean) scalars_ = f;
        FillMissingScalars(resolution, lon, lat);
        return true;
    }
    if (!hasMean) return false;
    wind_ = c;
    return true;
}

// Many coastal 1-degree cells have a mean wind but no sea or air temperature or
// pressure (32767). Such a value is no measurement: take it from the 5-degree cell
// where that has it, as the wind falls back to it, rather than sail through 327.67 F.
void PassageSimulator::FillMissingScalars(int resolution, double lon, double lat)
{
    PilotChartCell& s = scalars_;
    const bool missing = s.Pressure == kNoData || s.WaveHeight == kNoData || s.SeaTemperature == kNoData ||
                         s.AirTemperature == kNoData;
    if (!missing || resolution != 1 || settings_.DoNotUse5DegreeData) return;
    const PilotChartCell& f = cells_->Read(5, month_, lon, lat);
    if (s.Pressure == kNoData) s.Pressure = f.Pressure;
    if (s.WaveHeight == kNoData) s.WaveHeight = f.WaveHeight;
    if (s.SeaTemperature == kNoData) s.SeaTemperature = f.SeaTemperature;
    if (s.AirTemperature == kNoData) s.AirTemperature = f.AirTemperature;
}

std::string PassageSimulator::RunSegments(int resolution, const VesselProfile& profile, SegmentValues values)
{
    const bool greatCircle = values == SegmentValues::All;
    NoonPositionsFound = false;
    cycloneRisk_ = std::numeric_limits<double>::quiet_NaN();
    const std::size_t count = points_.size();
    if (count < 2) return {};
    const bool dateMode = points_.front().DateType == DT_Departure;
    const bool useCurrents = settings_.UseCurrents;
    const int windMode = settings_.AvgWindFlag ? 1 : 0;
    const int currMode = settings_.AvgCurrFlag ? 1 : 0;
    const bool sail = profile.VesselType != VT_Power;
    geo::RhumbPoint from, to;
    // A vessel that barely moves (a damaged profile) would take ages, one noon
    // position per day of them.
    constexpr double kMaxSailingDays = 36525;
    double sailingDays = 0;
    // When the run stops: nothing beyond this point has been sailed, so leave no stale
    // results there.
    auto clearFrom = [&](std::size_t first) {
        for (std::size_t j = first; j < count; ++j) {
            SimulationPoint& p = points_[j];
            p.GCDistance = p.RhumbDistance = p.RhumbCourse = 0;
            p.DistanceTravelled = p.BeatingExtra = 0;
            p.SegmentTime = 0;
            p.Reached = p.Left = p.Arrival = clock_;
            p.BoatSpeed = p.WindSpeed = p.WindDirection = p.RelativeWindAngle = 0;
            p.SeaTemperature = p.AirTemperature = p.WaveHeight = p.Pressure = 0;
            p.CurrentDrift = p.CurrentSet = p.RelativeCurrentAngle = 0;
            p.Calms = p.Gales = p.MotoringTime = 0;
            p.CycloneExposure = 0;
            p.NoScalarData = 0;
        }
    };
    // The chance of meeting no tropical cyclone, segment by segment.
    const CycloneClimatology* cyclones = cyclones_;
    double noCyclone = 1;

    for (std::size_t i = 0; i + 1 < count; ++i) {
        SimulationPoint& cur = points_[i];
        const SimulationPoint& next = points_[i + 1];

        // 1. Midpoint; across the antimeridian the plain mean lies on the wrong side.
        const long double midLat = (cur.Lat + next.Lat) / 2;
        long double midLon = (cur.Lon + next.Lon) / 2;
        if (std::fabs(cur.Lon - next.Lon) > 180) {
            midLon += 180;
            if (midLon > 180) midLon -= 360;
        }
        const double mlat = static_cast<double>(midLat), mlon = static_cast<double>(midLon);

        // 2. Cells; without data at either resolution the run stops here.
        if (!ReadCells(resolution, mlon, mlat)) {
            clearFrom(i);
            return NoPilotChartDataMessage(mlat, mlon);
        }

        // 3. Wind.
        int windDir;
        double windRoseSpeed;
        RoseFor(true, wind_, windMode, windDir, windRoseSpeed);
        const float windSpeed = static_cast<float>(windRoseSpeed);

        // 4. Current: only from the 1-degree grid.
        float set = 0, drift = 0;
        if (useCurrents && resolution == 1 && !CurrentRoseAbsent(one_)) {
            int dir;
            double currentSpeed;
            RoseFor(false, one_, currMode, dir, currentSpeed);
            set = static_cast<float>(dir);
            drift = static_cast<float>(currentSpeed);
        }

        // 5. Course and distances.
        double course = 0, distance = 0, gcCourse = 0, gcDistance = 0;
        const double lat1 = static_cast<double>(cur.Lat), lon1 = static_cast<double>(cur.Lon);
        const double lat2 = static_cast<double>(next.Lat), lon2 = static_cast<double>(next.Lon);
        // Each point's stretched latitude is worked out once, for both its segments.
        if (i == 0) SetRhumbPoint(from, cur, lat1, lon1);
        SetRhumbPoint(to, next, lat2, lon2);
        geo::RhumbCourseDistance(from, to, course, distance);
        from = to;
        if (greatCircle) GreatCircleCourseDistance(lat1, lon1, lat2, lon2, gcCourse, gcDistance);
        long double D = distance;
        const long double C = course;
        cur.RhumbDistance = distance;
        cur.RhumbCourse = course;
        cur.GCDistance = gcDistance;

        // 6. Relative wind angle.
        const long double W = FoldedAngle(windDir, C);

        // 7. Current component, and the longer way of a sail boat beating to windward.
        long double Rc = 0, k = 0, extra = 0;
        if (useCurrents) {
            Rc = FoldedAngle(set, C);
            k = geo::Cos(Rc * kDegToRad) * drift;
        }
        // Decided on the angle as stored, so that everyone who counts beating time agrees.
        if (sail && IsBeating(static_cast<float>(W))) {
            extra = std::fabs(1 / geo::Cos((45 - W) * kDegToRad)) * D - D;
            D += extra;
        }

        // 8. Speed through the water plus the current along the course.
        const int force = BeaufortForce(windSpeed);
        float V = static_cast<float>(BoatSpeed(force, static_cast<double>(W), profile));
        if (useCurrents) V = static_cast<float>(V + k);

        // 9. Minimum speed: below it the vessel motors.
        bool motored = !sail;
        if (profile.MinimumSpeed > V) {
            V = profile.MinimumSpeed;
            motored = true;
        }
        if (V <= 0) V = 0.1f;

        // 10. Time.
        const double t = static_cast<double>(D / V / 24);
        sailingDays += t;
        if (!(sailingDays <= kMaxSailingDays)) {
            clearFrom(i);
            return "The passage would take more than 100 years to sail.  Please check the speeds in the vessel "
                   "profile.";
        }

        // Tropical cyclones: the cell's chance for the month, for the share of it spent here.
        float exposure = 0;
        if (cyclones) {
            const double chance = cyclones->ChanceAt(month_, PilotChartIndex1(mlon, mlat));
            if (chance > 0) {
                exposure = static_cast<float>(std::min(1.0, chance * t / kMonthDays[ValidMonth(month_) - 1]));
                noCyclone *= 1.0 - exposure;
            }
        }

        // 11. Scalars.
        const PilotChartCell& s = scalars_;
        const float calms = s.WindCalms < 0 ? 0.0f : static_cast<float>(s.WindCalms);
        const float gales = s.GalePercent > 100 ? 0.0f : static_cast<float>(s.GalePercent);

        // 12. Clock. Only the passage's own points carry delays and dates.
        cur.Reached = clock_;
        if (cur.Kind == PK_Passage) {
            if (cur.DateType == DT_DelayTime) {
                clock_ += cur.Delay;
            } else if (dateMode && cur.DateType == DT_Departure) {
                if (cur.DepartureDateTime > clock_) clock_ = cur.DepartureDateTime;
            } else if (dateMode && cur.DateType == DT_ActualNoon) {
                clock_ = cur.DepartureDateTime;
            }
        }
        cur.Left = clock_;
        clock_ += t;
        cur.Arrival = clock_;
        if (dateMode) month_ = MonthOf(clock_, month_);

        // 13. Results.
        cur.DistanceTravelled = static_cast<float>(D);
        cur.BeatingExtra = static_cast<float>(extra);
        cur.SegmentTime = t;
        cur.BoatSpeed = V;
        cur.WindSpeed = windSpeed;
        cur.WindDirection = static_cast<float>(windDir);
        cur.RelativeWindAngle = static_cast<float>(W);
        // A scalar without data in either grid is stored as 0 and marked as such.
        std::uint8_t noData = 0;
        auto scalar = [&noData](std::int16_t v, float scale, std::uint8_t bit) {
            if (v != kNoData) return v / scale;
            noData |= bit;
            return 0.0f;
        };
        cur.SeaTemperature = scalar(s.SeaTemperature, 100.0f, SD_SeaTemperature);
        cur.AirTemperature = scalar(s.AirTemperature, 100.0f, SD_AirTemperature);
        cur.WaveHeight = scalar(s.WaveHeight, 100.0f, SD_WaveHeight);
        cur.Pressure = scalar(s.Pressure, 10.0f, SD_Pressure);
        cur.NoScalarData = noData;
        cur.CurrentDrift = drift;
        cur.CurrentSet = set;
        cur.RelativeCurrentAngle = static_cast<float>(Rc);
        cur.Calms = calms;
        cur.Gales = gales;
        cur.MotoringTime = motored ? static_cast<float>(t) : 0.0f;
        cur.CycloneExposure = exposure;
    }
    if (cyclones) cycloneRisk_ = 1.0 - noCyclone;
    // The last point is reached when the last segment arrives; noon positions of the
    // last segment are bounded by it.
    SimulationPoint& last = points_.back();
    last.Reached = last.Left = last.Arrival = clock_;
    return {};
}

void PassageSimulator::ComputeNoonPositions()
{
    noons_.clear();
    NoonPositionsFound = false;
    const std::size_t count = points_.size();
    std::size_t s = 0;
    for (std::size_t i = count; i-- > 0;) {
        if (points_[i].DateType == DT_ActualNoon) {
            s = i;
            break;
        }
    }
    for (auto& p : points_) p.NoonFirst = p.NoonCount = 0;

    for (std::size_t i = s; i + 1 < count; ++i) {
        SimulationPoint& cur = points_[i];
        const SimulationPoint& next = points_[i + 1];
        cur.NoonFirst = static_cast<std::uint32_t>(noons_.size());
        double lat = static_cast<float>(cur.Lat);
        double lon = static_cast<float>(cur.Lon);
        const double nlat = static_cast<double>(next.Lat), nlon = static_cast<double>(next.Lon);
        double T = cur.Left;
        // The vessel makes good the rhumb distance in the segment's time: beating sails
        // farther than that, so the boat speed would carry a noon past the point ahead.
        const double madeGood = cur.SegmentTime > 0
                                    ? static_cast<double>(cur.RhumbDistance) / (cur.SegmentTime * 24)
                                    : static_cast<double>(cur.BoatSpeed);
        while (next.Reached > T) {
            const double whole = std::trunc(T);
            const double frac = T - whole;
            double N;
            if (frac < 0.5)
                N = whole + 0.5;
            else if (frac > 0.5)
                N = whole + 1.5;
            else
                N = T + 1;
            // (N > T also stops a clock so large that a day no longer counts.)
            if (!(N < cur.Arrival) || !(N > T)) break;
            double course = 0, dist = 0;
            RhumbCourseDistance(lat, lon, nlat, nlon, course, dist);
            const double run = std::min((N - T) * 24 * madeGood, dist);
            double lat2 = 0, lon2 = 0;
            MidLatitudeDeadReckoning(lat, lon, course, run, lat2, lon2);
            lat = static_cast<float>(lat2);
            lon = static_cast<float>(lon2);
            T = N;
            noons_.push_back({static_cast<float>(lat), static_cast<float>(lon), N});
        }
        cur.NoonCount = static_cast<std::uint32_t>(noons_.size() - cur.NoonFirst);
    }
    NoonPositionsFound = !noons_.empty();
    if (OnNoonPositionsComputed) OnNoonPositionsComputed();
}

// ---------------------------------------------------------------------------------

PassageSimulator& ProgramSimulator()
{
    static GlobalSource source;
    static PassageSimulator simulator(source);
    return simulator;
}

}  // namespace tsr2
