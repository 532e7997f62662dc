// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/ReportBuilders.h"

#include "climate/CycloneClimatology.h"
#include "climate/InstantReport.h"
#include "climate/PointOfSail.h"
#include "navigation/CoordText.h"
#include "navigation/Geodesy.h"
#include "navigation/Units.h"
#include "fileio/Encoding.h"
#include "reports/LegFigures.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace tsr2 {

namespace {

// Each report kind is paired with its menu label and its command name. The four lookups at the end
// of the file scan this table in order and return the first match, so every label and every
// command name must be unique for the reverse lookups to find the intended kind.
struct KindNames {
    ReportKind kind;
    const char* menu;
    const char* command;
};
// A kind left out of this table makes ReportMenuName and ReportCommandName return an empty string,
// and the reverse lookups return nullopt for it.
constexpr KindNames kKinds[] = {
    {ReportKind::PassageSummary, "Passage Summary", "passage-summary"},
    {ReportKind::GreatCircleRoute, "Great Circle Route", "great-circle"},
    {ReportKind::WeatherConditions, "Weather Conditions", "weather"},
    {ReportKind::VesselPerformance, "Vessel Performance", "vessel-performance"},
    {ReportKind::VesselSpeedProfile, "Vessel Speed Profile", "vessel-profile"},
    {ReportKind::MapView, "Screen Shot", "map"},
};

// Indexed by month - 1 in MonthName, so January is element 0.
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

// printf-style formatting into a fixed 512-byte buffer. vsnprintf cuts off anything past 511
// characters and still ends the text with a null, so the result is at most 511 characters. Callers
// here format short numeric pieces and join longer text with std::string concatenation instead.
std::string Format(const char* format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

// Directions in three digits; 359.6 is 000, not 360.
std::string Direction(double degrees)
{
    // The value is rounded before it is wrapped, so 359.6 becomes 360 and then fmod gives 0. A
    // negative input such as -10 leaves fmod at -10, and the next line lifts it to 350.
    double d = std::fmod(std::round(degrees), 360.0);
    if (d < 0) d += 360;
    return FormatZeroPadded(0, d);
}

// The long double coordinate is narrowed to double before formatting with the "N" prefix.
std::string Latitude(long double lat) { return FormatDegreesPrefixed("N", static_cast<double>(lat)); }
// Longitudes go through NormalLongitude before formatting, so the printed value is the normalised
// one rather than the raw stored value.
std::string Longitude(long double lon) { return FormatDegreesPrefixed("E", NormalLongitude(static_cast<double>(lon))); }

// The compass warning is printed at the end of every leg page in the three leg-based reports.
const char* const kWarningCompass =
    "Angles measured from TRUE North must be corrected for compass error and drift in order to obtain \"course to "
    "steer\".  Compass error includes variation (obtained from a chart or from within Tessaroute 2 and added if "
    "easterly, subtracted if westerly), deviation (obtained from the vessels compass deviation card), as well as "
    "local attractions.";
// Only the Weather Conditions and Vessel Performance reports add this second warning, through
// Warnings(true).
const char* const kWarningWeather =
    "It should be kept in mind that ships tend to avoid areas of inclement weather.  The frequency of gales and "
    "high waves is generally greater that that which is actually reported due to climatological observations being "
    "biased toward favorable weather conditions.";
// Printed in place of the current-angle table whenever CurrentData() is false.
const char* const kNoCurrentData =
    "N/A - Current effects were turned off for this passage and/or Pilot Chart data resolution was set to 5-degrees "
    "(no current data exists at 5-degree resolution).";

// Row labels for the four current-angle bins, indexed 0..3 by the Vessel Performance bin table.
// The Passage Summary writes the same ranges inline as column headers.
const char* const kCurrentBinNames[4] = {"Apparent current 0\u00B0 to 45\u00B0", "Apparent current 45\u00B0 to 90\u00B0",
                                         "Apparent current 90\u00B0 to 135\u00B0",
                                         "Apparent current 135\u00B0 to 180\u00B0"};

// One builder: the document, the inputs and the text forms in the user's units.
class Builder {
public:
    // Keeps references only. The inputs and the document must outlive the builder, and u_ points
    // into in.Settings.Units.
    Builder(const ReportInputs& in, ReportDocument& doc) : in_(in), doc_(doc), u_(in.Settings.Units) {}

    // Weather Conditions and Vessel Performance share LegReport, which is told which of the two to
    // build by its flag.
    void Build(ReportKind kind)
    {
        switch (kind) {
        case ReportKind::PassageSummary: PassageSummary(); break;
        case ReportKind::WeatherConditions: LegReport(false); break;
        case ReportKind::VesselPerformance: LegReport(true); break;
        case ReportKind::GreatCircleRoute: GreatCircleRoute(); break;
        case ReportKind::VesselSpeedProfile: VesselSpeedProfile(); break;
        case ReportKind::MapView: MapView(); break;
        }
    }

private:
    // Holds no ownership; the caller keeps these alive until BuildReport returns.
    const ReportInputs& in_;
    ReportDocument& doc_;
    const UnitSettings& u_;
    // Height of every gap added by Spacer(). Each report that uses gaps sets it first: 8 for the
    // summary and 6 for the leg, great-circle and profile reports. MapView never adds a gap.
    double spacer_ = 6;

    // The caller's ShortDate is used when one is set; otherwise the date falls back to IsoDate.
    std::string Date(SerialDateTime t) const { return in_.ShortDate ? in_.ShortDate(t) : IsoDate(t); }
    // Same fallback pattern as Date, with DateTimeText as the default.
    std::string DateTime(SerialDateTime t) const { return in_.ShortDateTime ? in_.ShortDateTime(t) : DateTimeText(t); }
    // True only when the first point is dated by a departure date. An empty point list gives
    // false.
    bool DateMode() const { return !in_.Points.empty() && in_.Points.front().DateType == DT_Departure; }
    // When the vessel is at a point: a date and time with a departure date, else the
    // days since the passage began ("day 3.2").
    std::string When(SerialDateTime t) const
    {
        // In day mode the departure serial is subtracted from t. For example, t = departure + 3.24
        // is printed as "day 3.2".
        return DateMode() ? DateTime(t) : Format("day %.1f", t - in_.Points.front().DepartureDateTime);
    }
    // Dereferences Passage without a check. BuildReport only reaches Build with a null passage for
    // MapView, and MapView never calls P().
    const PassageData& P() const { return *in_.Passage; }
    bool Sail() const { return P().Profile.VesselType == VT_Sail; }
    // Currents are only reported when they are switched on and the data resolution is 1, which
    // matches the reason given in kNoCurrentData.
    bool CurrentData() const { return in_.Settings.UseCurrents && in_.Settings.DataResolution == 1; }
    double Fuel() const { return P().Profile.FuelRate; }

    // --- text forms ---
    std::string Speed(double knots) const
    {
        // The metric conversions take a float. The knots branch formats the original double
        // directly.
        const float k = static_cast<float>(knots);
        if (u_.SpeedUnits == 1) return Format("%.1f m/s", KnotsToMetresPerSecond(k));
        if (u_.SpeedUnits == 2) return Format("%.1f km/h", KnotsToKilometresPerHour(k));
        return Format("%.1f Knots", knots);
    }
    // Shown for a bin with no time, instead of a mean speed.
    std::string ZeroSpeed() const { return u_.SpeedUnits == 1 ? "0 m/s" : u_.SpeedUnits == 2 ? "0 km/h" : "0 Knots"; }
    // A mean speed is only taken for a bin with positive time; any other bin shows the zero text
    // in the user's unit.
    std::string BinSpeed(const AngleBin& b) const { return b.Time > 0 ? Speed(b.MeanSpeed()) : ZeroSpeed(); }
    // Uses two decimals, where Speed uses one, so the setting is printed at its stored precision.
    std::string MinimumSpeed() const
    {
        const float k = P().Profile.MinimumSpeed;
        if (u_.SpeedUnits == 1) return Format("%.2f m/s", KnotsToMetresPerSecond(k));
        if (u_.SpeedUnits == 2) return Format("%.2f km/h", KnotsToKilometresPerHour(k));
        return Format("%.2f Knots", k);
    }
    // Converts nautical miles to kilometres only when DistanceUnits is 1; otherwise the value is
    // returned unchanged as nautical miles.
    double Km(double nm) const { return u_.DistanceUnits == 1 ? NauticalMilesToKilometres(static_cast<float>(nm)) : nm; }
    // "%.1f NM;" / "%.1f KM;" (summary), "%.1f NM;" / "%.1f km;" (legs).
    std::string Distance(double nm, bool summary) const
    {
        // The trailing ';' closes the table row that this cell ends. In the strings passed to
        // AddTable, '|' separates cells and ';' ends a row.
        return Format(u_.DistanceUnits == 1 ? (summary ? "%.1f KM;" : "%.1f km;") : "%.1f NM;", Km(nm));
    }
    std::string DistanceCourse(double nm, double course) const
    {
        // The course is printed with one decimal rather than through Direction. For example,
        // 120.34 NM at 45 degrees gives "120.3 NM @ 45.0°;".
        return Format(u_.DistanceUnits == 1 ? "%.1f km @ %.1f\u00B0;" : "%.1f NM @ %.1f\u00B0;", Km(nm), course);
    }
    std::string Wave(const LegFigures& g) const
    {
        // Heights are held in feet and converted to metres only when WaveHeightUnits is 1.
        if (!g.HasWaveHeight) return "N/A;";
        return u_.WaveHeightUnits == 1 ? Format("%.1f Meters;", FeetToMetres(static_cast<float>(g.WaveHeight)))
                                       : Format("%.1f Feet;", g.WaveHeight);
    }
    // Temperatures are held in Fahrenheit. has = false prints "N/A;" whatever the value is.
    std::string Temperature(double f, bool has) const
    {
        if (!has) return "N/A;";
        const double shown = u_.TemperatureUnits == 1 ? FahrenheitToCelsius(static_cast<float>(f)) : f;
        return Format("%.1f %s;", shown, TemperatureUnitText(u_));
    }
    std::string Pressure(const LegFigures& g) const
    {
        // Only the unit label changes between hPa and Mb; the number itself is printed unchanged.
        if (!g.HasPressure) return "N/A;";
        return Format(u_.PressureUnits == 1 ? "%.1f hPa;" : "%.1f Mb;", g.Pressure);
    }

    // --- common steps ---
    void Start(const char* header, const char* title, bool underline, bool pagedFooter = true)
    {
        // Begin starts the document afresh, so Start must be the first call of every report. The
        // page, header and footer settings that follow are applied to the newly begun document.
        doc_.Begin(title);
        doc_.Page = in_.Page;
        doc_.HeaderFont = "arial";
        doc_.HeaderPoints = 18;
        doc_.HeaderBold = true;
        doc_.HeaderUnderline = underline;
        doc_.SetHeader(header);
        // With pagedFooter set, a page-number field follows the date. MapView passes false, so
        // only the date shows.
        doc_.SetFooter(pagedFooter ? Date(in_.Today) + "||Page %d" : Date(in_.Today));
    }
    void Heading(std::string text)
    {
        // The style is set back to BodyStyle afterwards, so plain paragraphs that follow do not
        // inherit the heading style.
        doc_.SetStyle(HeadingStyle);
        doc_.Paragraph(std::move(text));
        doc_.SetStyle(BodyStyle);
    }
    void Body(std::string text)
    {
        doc_.SetStyle(BodyStyle);
        doc_.Paragraph(std::move(text));
    }
    void Note(std::string text, double points)
    {
        // Uses a one-off style of the given point size, then restores BodyStyle for the text that
        // follows.
        doc_.SetStyle({points, false, true});
        doc_.Paragraph(std::move(text));
        doc_.SetStyle(BodyStyle);
    }
    void Spacer()
    {
        // BodyStyle is set before the gap, so a gap following a heading or warning is added under
        // body style.
        doc_.SetStyle(BodyStyle);
        doc_.Spacer(spacer_);
    }

    std::string MonthLine() const
    {
        const char* m = MonthName(in_.Settings.Month);
        // A month outside 1..12 yields an empty line, and callers then print nothing for it.
        return *m ? std::string("Pilot Chart Data Used: ") + m : std::string();
    }
    std::string SettingsLine() const
    {
        const ReportSettings& s = in_.Settings;
        // Each flag chooses between "Average All" and "Highest Occurence". The spelling is part of
        // the printed text.
        return std::string("Currents: ") + (s.UseCurrents ? "ON" : "OFF") +
               "    Current Values Used: " + (s.AvgCurrFlag ? "Average All" : "Highest Occurence") +
               "    Wind Values Used: " + (s.AvgWindFlag ? "Average All" : "Highest Occurence");
    }
    void FileLines()
    {
        Body("Passage Filename: " + P().FileName);
        Body("Passage Creation Date: " + Date(P().Created));
    }
    void ProfileLines()
    {
        Body("Vessel Profile Used: " + P().Profile.FileName);
        Body("Minimum Speed Set: " + MinimumSpeed());
    }
    // The leg reports' header block; `datesShown` remembers a date printed by an earlier leg.
    void LegHeaderBlock(const LegFigures& g, bool& datesShown)
    {
        // In this header block, the first point of the leg decides between the departure-date line
        // and the month line.
        FileLines();
        const SimulationPoint& first = in_.Points[g.First];
        // Once any leg has printed the departure-date line, datesShown stays true for the rest of
        // the report. For example, if leg 1 starts with a departure date and leg 2 does not, leg 2
        // still prints the line, using its own first point's Left time.
        if (first.DateType == DT_Departure || datesShown) {
            datesShown = true;
            Body("Pilot Chart Data Used based on Departure Date from Waypoint = " + Date(first.Left));
        } else if (const std::string m = MonthLine(); !m.empty()) {
            Body(m);
        }
        ProfileLines();
        Body(SettingsLine());
    }
    void StartEndTable(const LegFigures& g)
    {
        // Two rows, Start and End, taken from the leg's first and end point indices.
        const SimulationPoint& a = in_.Points[g.First];
        const SimulationPoint& b = in_.Points[g.End];
        doc_.AddTable("<1500|^2500|^2500;", "|Latitude|Longitude",
                      "Start|" + Latitude(a.Lat) + "|" + Longitude(a.Lon) + ";End|" + Latitude(b.Lat) + "|" +
                          Longitude(b.Lon) + ";");
    }
    std::string GreatCircleRow(const LegFigures& g) const
    {
        return "Calculated Great Circle Distance:|" + DistanceCourse(g.GreatCircleDistance, g.GreatCircleCourse);
    }
    std::string RhumbRow(const LegFigures& g) const
    {
        return "Calculated Rhumbline Distance:|" + DistanceCourse(g.RhumbDistance, g.RhumbCourse);
    }
    std::string TravelledRow(const LegFigures& g) const
    {
        return "Actual Distance Traveled due to Beating:|" + Distance(g.DistanceTravelled, false);
    }
    std::string CurrentRows(const LegFigures& g) const
    {
        // Without current data, both rows read N/A no matter what the leg holds.
        if (!CurrentData()) return "Average Current Drift:|N/A;Average Current Set from TRUE North:|N/A";
        // With current data but no current on this leg, the drift is written as zero in the user's
        // speed unit.
        std::string drift = g.HasCurrent ? Speed(g.CurrentDrift) + ";"
                                         : (u_.SpeedUnits == 1   ? std::string("0.0 m/s;")
                                            : u_.SpeedUnits == 2 ? std::string("0.0 km/h;")
                                                                 : std::string("0.0 Knots;"));
        // A leg without current shows a set of "000".
        return "Average Current Drift:|" + drift + "Average Current Set from TRUE North:|" +
               Direction(g.HasCurrent ? g.CurrentSet : 0) + " Degrees;";
    }
    std::string RecordNotes(int record) const
    {
        // Out-of-range records, including negative ones, give an empty string. Notes are converted
        // from CP1252 to UTF-8.
        if (record < 0 || record >= static_cast<int>(P().Waypoints.size())) return {};
        return Cp1252ToUtf8(P().Waypoints[static_cast<std::size_t>(record)].Notes);
    }
    // Leg n runs from record n - 1 to record n (zero-based). For example, leg 2 prints records 1
    // and 2 under the labels "Waypoint 2" and "Waypoint 3".
    void WaypointNotes(int leg)
    {
        Spacer();
        Heading("Waypoint Notes:");
        Body(Format("Waypoint %d :", leg) + RecordNotes(leg - 1));
        Spacer();
        Body(Format("Waypoint %d :", leg + 1) + RecordNotes(leg));
    }
    // both = false prints only the compass warning. GreatCircleRoute writes its compass-only block
    // inline instead of calling this.
    void Warnings(bool both)
    {
        Spacer();
        Heading("Warnings:");
        doc_.SetStyle(WarningStyle);
        doc_.Paragraph(kWarningCompass);
        if (both) doc_.Paragraph(kWarningWeather);
        doc_.SetStyle(BodyStyle);
    }

    // --- the reports ---
    void PassageSummary()
    {
        // The summary uses wider gaps than the other reports.
        spacer_ = 8;
        Start("|Passage Summary Report", "Passage Summary Report", true);
        // Copies only the span view; the points themselves are not copied.
        const auto pts = in_.Points;
        FileLines();
        // Unlike LegHeaderBlock, only the very first point is checked here.
        if (!pts.empty() && pts.front().DateType == DT_Departure)
            Body("Pilot Chart Data Used based on Departure Date = " + Date(pts.front().Left));
        else if (const std::string m = MonthLine(); !m.empty())
            Body(m);
        ProfileLines();
        Body("Fuel Consumption Set: " + Format("%.2f Units/Hour", P().Profile.FuelRate));
        Body(SettingsLine());
        // An empty paragraph used as a blank line before the waypoint table.
        Body("");

        // Each waypoint with when the vessel gets there (and leaves again after a stop).
        Heading("Waypoints:");
        // Rows are numbered from their own count rather than from the point index, because points
        // that are not PK_Passage are skipped.
        std::vector<std::vector<std::string>> rows;
        // Sums Left - Reached over every passage point except the last, including the departure
        // point.
        double stopped = 0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const SimulationPoint& p = pts[i];
            if (p.Kind != PK_Passage) continue;
            std::string when;
            if (i == 0) {
                when = "departs " + When(p.Left);
            } else {
                when = When(p.Reached);
                // 1.0/1440 of a day is one minute. A stop is shown only when it is longer than a
                // minute and the point is not the last one. For example, reached at 10.0 and left
                // at 10.5 adds ", leaves ..." to the row and 0.5 to stopped.
                if (i + 1 < pts.size() && p.Left - p.Reached > 1.0 / 1440) when += ", leaves " + When(p.Left);
            }
            if (i + 1 < pts.size()) stopped += p.Left - p.Reached;
            rows.push_back({Format("%d", static_cast<int>(rows.size()) + 1), Latitude(p.Lat), Longitude(p.Lon), when});
        }
        doc_.AddTable("<1600|^2000|^2000|^3400;", "Waypoint #|Latitude|Longitude|Arrival", std::move(rows));

        // Two times: from departure to arrival with the stops (the instant report's
        // elapsed time), and under way only (what the average speeds are over).
        const LegFigures all = PassageFigures(pts, Fuel());
        // Taken from the instant-report totals, with currents applied as set, so this figure
        // includes stops. all.ElapsedTime below counts time under way only.
        const double elapsed = ComputeInstantReportTotals(pts, Fuel(), in_.Settings.UseCurrents).ElapsedTime;
        // Uses the second-to-last point's Arrival. With fewer than two points the arrival cell is
        // left empty.
        const std::string arrival = pts.size() > 1 ? When(pts[pts.size() - 2].Arrival) : std::string();
        Spacer();
        Heading("General Information:");
        // Every value cell here ends its own row through the ';' that Distance or the Format
        // string appends.
        doc_.AddTable("<4500|^2500;", "General Information|Data",
                      "Calculated Great Circle Distance:|" + Distance(all.GreatCircleDistance, true) +
                          "Calculated Rhumbline Distance:|" + Distance(all.RhumbDistance, true) +
                          "Actual Distance Traveled due to Beating:|" + Distance(all.DistanceTravelled, true) +
                          "Elapsed Time to Complete Passage:|" + Format("%.1f Days;", elapsed) +
                          "Time Under Way (stops left out):|" + Format("%.1f Days;", all.ElapsedTime) +
                          "Time at Stops (delays and waits):|" + Format("%.1f Days;", stopped) +
                          "Arrival:|" + arrival + ";" +
                          "Fuel Consumption:|" + Format("%.1f Units;", all.Fuel) + "Average Boat Speed:|" +
                          Speed(all.AverageBoatSpeed) + ";Boat Speed Made Good:|" + Speed(all.SpeedMadeGood) + ";");
        // Printed at 8 points directly under the table.
        Note("The elapsed time runs from departure to arrival, stops included, as in the instant report; the average "
             "speeds are over the time under way.",
             8);

        // One row per leg 1 .. Count - 1.
        std::vector<LegFigures> legs = CutLegs(pts, Fuel());
        // Sets the leg count to Count - 1: extra legs are dropped, and missing ones are filled
        // with default figures. For example, Count = 5 gives 4 rows, and Count of 0 or 1 gives
        // none.
        legs.resize(static_cast<std::size_t>(std::max(0, P().Count - 1)));
        // Builds one row per leg, with each of the four bins written as the rounded percentage and
        // the bin's mean speed. An example row is "1|25% at 6.2 Knots|...". The flag picks the
        // wind bins or the current bins.
        auto binRows = [&](bool wind) {
            std::string rows;
            for (std::size_t i = 0; i < legs.size(); ++i) {
                const AngleBins& bins = wind ? legs[i].WindBins : legs[i].CurrentBins;
                rows += Format("%d", static_cast<int>(i) + 1);
                for (int b = 0; b < 4; ++b) {
                    rows += '|';
                    rows += Format("%.0f", BinPercent(bins, b));
                    rows += "% at ";
                    rows += BinSpeed(bins[static_cast<std::size_t>(b)]);
                }
                rows += ";";
            }
            return rows;
        };
        Spacer();
        // Sail vessels get the wind-angle table. Power vessels get the current-angle table, or the
        // N/A text when there is no current data.
        if (Sail()) {
            Heading("Apparent Wind Angle Information:");
            Note("Numbers indicate percent of leg sailed at that column's relative wind angle.  Relative wind angle "
                 "given is the direction from which the wind comes.",
                 10);
            // Column headers follow the PointOfSail enumerators from Beating to Running, in the
            // same order as bins 0..3.
            doc_.AddTable("<1000|^2000|^2000|^2000|^2000;",
                          std::string("Leg #|") + PointOfSailTitle(PointOfSail::Beating) + "|" +
                              PointOfSailTitle(PointOfSail::CloseReaching) + "|" +
                              PointOfSailTitle(PointOfSail::BroadReaching) + "|" +
                              PointOfSailTitle(PointOfSail::Running),
                          binRows(true));
        } else {
            Heading("Apparent Current Angle Information:");
            if (CurrentData()) {
                Note("Numbers indicate percent of leg sailed at that column's current angle (relative to the ship's "
                     "heading) along with the average current speed.  Relative current angle given is the direction "
                     "in which the current flows away from the ship.",
                     10);
                doc_.AddTable("<1000|^2000|^2000|^2000|^2000;",
                              "Leg #|Apparent Current 0\u00B0 to 45\u00B0|Apparent Current 45\u00B0 to 90\u00B0|Apparent "
                              "Current 90\u00B0 to 135\u00B0|Apparent Current 135\u00B0 to 180\u00B0",
                              binRows(false));
            } else {
                Body(kNoCurrentData);
            }
        }
        Spacer();
        Body("See other leg by leg reports for more detailed information");
    }

    // The leg's cyclone risk (a centre within the climatology's radius while under way),
    // when the simulation read the climatology.
    std::string CycloneRow(const LegFigures& g) const
    {
        // With no climatology, an empty string is returned, so the whole row is left out of the
        // table rather than shown as N/A.
        if (!in_.Cyclones) return {};
        // Risks below 0.05% but above zero would round to "0.0", so they print "< 0.1" instead.
        // For example, a risk of 0.0003 is 0.03%, which prints "< 0.1;".
        const double pct = 100.0 * g.CycloneRisk;
        return std::string("Percent Chance of a Tropical Cyclone:|") +
               (pct > 0 && pct < 0.05 ? std::string("< 0.1;") : Format("%.1f;", pct));
    }

    void LegReport(bool performance)
    {
        spacer_ = 6;
        if (performance)
            Start("|Vessel Performance Report", "Vessel Performance Report", false);
        else
            Start("|Weather Conditions Report", "Weather Conditions Report", false);
        // Shared across all legs so that LegHeaderBlock can carry a date line forward from one leg
        // to the next.
        bool datesShown = false;
        // Legs are cut with the default leg ends, unlike the waypoint-only cut in
        // GreatCircleRoute.
        for (const LegFigures& g : CutLegs(in_.Points, Fuel())) {
            // Each leg after the first starts on a new page.
            if (g.Number > 1) doc_.NewPage();
            Heading(Format("Leg %d", g.Number));
            LegHeaderBlock(g, datesShown);
            Spacer();
            StartEndTable(g);
            Spacer();
            Heading("General Information:");
            // These row pieces are shared by both reports. The weather table orders them as
            // elapsed, fuel, speeds, while the performance table orders them as elapsed, speeds,
            // fuel, wind, current.
            const std::string elapsed = "Elapsed Time to Complete Leg:|" + Format("%.1f Days;", g.ElapsedTime);
            const std::string fuel = "Fuel Consumption:|" + Format("%.1f Units;", g.Fuel);
            const std::string speeds = "Average Boat Speed:|" + Speed(g.AverageBoatSpeed) + ";Boat Speed Made Good:|" +
                                       Speed(g.SpeedMadeGood) + ";";
            const std::string windSpeed = "Average Wind Speed:|" + Speed(g.WindSpeed) + ";";
            const std::string windDirection =
                "Average Wind Direction from TRUE North:|" + Direction(g.WindDirection) + " Degrees;";
            if (!performance) {
                doc_.AddTable("<4500|^2500;", "General Information|Data",
                              GreatCircleRow(g) + RhumbRow(g) + TravelledRow(g) + elapsed + fuel + speeds);
                Spacer();
                Heading("Ocean Conditions:");
                doc_.AddTable("<4500|^2500;", "Ocean Information|Data",
                              "Average Wave Height:|" + Wave(g) + "Average Sea Temperature:|" +
                                  Temperature(g.SeaTemperature, g.HasSeaTemperature) + CurrentRows(g));
                Spacer();
                Heading("Atmospheric Conditions:");
                doc_.AddTable("<4500|^2500;", "Atmospheric Information|Data",
                              "Average Atmospheric Pressure:|" + Pressure(g) + "Average Air Temperature:|" +
                                  Temperature(g.AirTemperature, g.HasAirTemperature));
                Spacer();
                Heading("Wind and Storm Conditions:");
                Note("Wind angle provided is the direction from which the wind comes.", 6);
                doc_.AddTable("<4500|^2500;", "Wind and Storm Information|Data",
                              windSpeed + windDirection + "Average Percent Chance of Calms:|" +
                                  Format("%.1f;", g.Calms) + "Average Percent Chance of Gales:|" +
                                  Format("%.1f;", g.Gales) + CycloneRow(g));
            } else {
                doc_.AddTable("<4500|^2500;", "General Information|Data",
                              GreatCircleRow(g) + RhumbRow(g) + TravelledRow(g) + elapsed + speeds + fuel + windSpeed +
                                  windDirection + CurrentRows(g));
                Spacer();
                // nameOf is a generic parameter, so the same lambda accepts both the point-of-sail
                // titles and the current bin names. It writes one row for each of the four bins.
                auto binTable = [&](const AngleBins& bins, auto nameOf, const char* speedTitle) {
                    std::string rows;
                    for (int b = 0; b < 4; ++b)
                        rows += std::string(nameOf(b)) + "|" + Format("%.0f", BinPercent(bins, b)) + "|" +
                                BinSpeed(bins[static_cast<std::size_t>(b)]) + ";";
                    doc_.AddTable("<4500|^2500|^2500;", std::string("Point of Sail|Percent of Time|") + speedTitle, rows);
                };
                if (Sail()) {
                    Heading("Apparent Wind Angle Information:");
                    Note("Relative wind angle given is the direction from which the wind comes.", 10);
                    // The bin index is cast straight to PointOfSail, so bins 0..3 take the titles
                    // of enumerators 0..3.
                    binTable(g.WindBins, [](int b) { return PointOfSailTitle(static_cast<PointOfSail>(b)); }, "Mean Wind Speed");
                } else {
                    Heading("Apparent Current Angle Information:");
                    if (CurrentData()) {
                        Note("Current angle given is relative to the ship's heading and given in the direction in which "
                             "the current flows away from the ship.",
                             10);
                        binTable(g.CurrentBins, [](int b) { return kCurrentBinNames[b]; }, "Mean Current Speed");
                    } else {
                        Body(kNoCurrentData);
                    }
                }
            }
            // Every leg page ends with its two waypoint notes and both warnings.
            WaypointNotes(g.Number);
            Warnings(true);
        }
    }

    void GreatCircleRoute()
    {
        spacer_ = 6;
        Start("|Great Circle Route Report", "Great Circle Route Report", false);
        const auto pts = in_.Points;
        // Legs are cut at waypoints only, so one leg spans every great-circle point between two
        // waypoints.
        for (const LegFigures& g : CutLegs(pts, Fuel(), LegEnds::WaypointsOnly)) {
            if (g.Number > 1) doc_.NewPage();
            Heading(Format("Leg %d", g.Number));
            FileLines();
            ProfileLines();
            Body(SettingsLine());
            Spacer();
            StartEndTable(g);

            // Steps are the leg's first point plus every later point up to End inclusive that is a
            // great-circle point, or a passage point dated before DT_ActualNoon. Each consecutive
            // pair of steps becomes one table row.
            std::vector<std::size_t> steps{g.First};
            for (std::size_t i = g.First + 1; i <= g.End; ++i) {
                const SimulationPoint& p = pts[i];
                if (p.Kind == PK_GreatCircle || (p.Kind == PK_Passage && p.DateType < DT_ActualNoon))
                    steps.push_back(i);
            }
            std::string rows;
            for (std::size_t k = 1; k < steps.size(); ++k) {
                const SimulationPoint& a = pts[steps[k - 1]];
                const SimulationPoint& b = pts[steps[k]];
                double course = 0, distance = 0;
                // Course and distance from a to b are written into the two output arguments.
                GreatCircleCourseDistance(static_cast<double>(a.Lat), static_cast<double>(a.Lon),
                                          static_cast<double>(b.Lat), static_cast<double>(b.Lon), course, distance);
                // The distance is in the user's unit, here written as "KM" or "NM", and the course
                // goes through Direction, so it is rounded to a whole degree.
                rows += Format(u_.DistanceUnits == 1 ? "%.1f KM" : "%.1f NM", Km(distance)) + "|" + Direction(course) +
                        "\u00B0|" + Latitude(b.Lat) + "|" + Longitude(b.Lon) + ";";
            }
            Spacer();
            Heading("Great Circle Route Information:");
            doc_.AddTable("^2500|^2500|^2500|^2500;",
                          "Approximate Distance to Travel|Course from TRUE North to Sail|Ending Latitude|Ending Longitude",
                          rows);
            Spacer();
            Heading("Waypoint Notes:");
            // Notes here come from the leg's end points in the point list, not from the passage's
            // waypoint records as in WaypointNotes.
            Body(Format("Waypoint %d :", g.Number) + Cp1252ToUtf8(pts[g.First].Notes));
            Spacer();
            Body(Format("Waypoint %d :", g.Number + 1) + Cp1252ToUtf8(pts[g.End].Notes));
            Spacer();
            // Only the compass warning is printed, without the weather paragraph.
            Heading("Warnings:");
            doc_.SetStyle(WarningStyle);
            doc_.Paragraph(kWarningCompass);
            doc_.SetStyle(BodyStyle);
        }
    }

    void VesselSpeedProfile()
    {
        spacer_ = 6;
        Start("|Vessel Speed Profile", "Vessel Speed Profile", false);
        const VesselProfile& v = P().Profile;
        // A profile with no file name prints "N/A" instead of an empty name.
        Body(v.FileName.empty() ? std::string("Vessel Profile: N/A") : "Vessel Profile: " + v.FileName);
        Spacer();
        std::vector<std::vector<std::string>> rows;
        // The vessel name is stored in CP1252 and converted to UTF-8 for the table.
        rows.push_back({"Vessel Name: ", Cp1252ToUtf8(v.VesselName)});
        if (v.VesselType == VT_Sail) {
            static const char* const kDisplacement[] = {"Heavy", "Light", "Multi Hull", "Racer"};
            rows.push_back({"Vessel Type: ", "Sail"});
            // A displacement type outside 0..3 leaves the row out entirely.
            if (v.DisplacementType >= 0 && v.DisplacementType <= 3)
                rows.push_back({"Displacement Type: ", kDisplacement[v.DisplacementType]});
            // Printed in knots whatever the user's speed unit is, as are the cruising speed and
            // the speed table.
            rows.push_back({"Minimum Speed: ", Format("%.1f Knots", v.MinimumSpeed)});
        } else {
            rows.push_back({"Vessel Type: ", "Power"});
            // The waterline length follows the wave-height unit setting to choose between metres
            // and feet.
            rows.push_back({"Waterline Length: ", u_.WaveHeightUnits == 1
                                                      ? Format("%.2f Meters", FeetToMetres(v.WaterlineLength))
                                                      : Format("%.2f Feet", v.WaterlineLength)});
            rows.push_back({"Displacement: ", Format("%.0f", v.Displacement)});
            rows.push_back({"Cruising Speed: ", Format("%.1f Knots", v.CruisingSpeed)});
        }
        rows.push_back({"Fuel Consumption: ", Format("%.1f Units/Hour", v.FuelRate)});
        doc_.AddTable("<4500|^4000;", "Vessel Profile Information|Data", std::move(rows));
        Spacer();
        const bool sail = v.VesselType == VT_Sail;
        // Sail tables show 4 wind-angle columns (45 to 180 degrees). Power tables show 5, adding 0
        // degrees.
        const int columns = sail ? 4 : 5;
        std::string body;
        // One row per Beaufort force from 0 to 12.
        for (int force = 0; force <= 12; ++force) {
            body += Format("%d", force);
            for (int c = 1; c <= columns; ++c)
                body += Format("|%.1f Knots", v.SpeedTable[static_cast<std::size_t>(force + 1)][static_cast<std::size_t>(c)]);
            body += ";";
        }
        if (sail)
            doc_.AddTable("<1500|^2000|^2000|^2000|^2000;",
                          "Beaufort Force|45\u00B0 Apparent Wind|90\u00B0 Apparent Wind|135\u00B0 Apparent Wind|180\u00B0 "
                          "Apparent Wind",
                          body);
        else
            doc_.AddTable("<1000|^1500|^1500|^1500|^1500|^1500;",
                          "Beaufort Force|0\u00B0 Apparent Wind|45\u00B0 Apparent Wind|90\u00B0 Apparent Wind|135\u00B0 "
                          "Apparent Wind|180\u00B0 Apparent Wind",
                          body);
    }

    void MapView()
    {
        // No paged footer is used, and no passage data is read, so this report also builds when
        // Passage is null.
        Start("|Passage Map View", "Passage Map View", false, false);
        // Sets an 8-point style before the picture and its bottom caption are drawn.
        doc_.SetStyle({8, false, false});
        doc_.DrawPicture(in_.MapPicture);
        doc_.BottomCaption("Map produced from Tessaroute 2");
    }
};

}  // namespace

// Linear scan of kKinds; an unknown kind gives "".
const char* ReportMenuName(ReportKind kind)
{
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.menu;
    return "";
}

// Matching is exact and case-sensitive against the menu labels.
std::optional<ReportKind> ReportKindFromMenuName(std::string_view name)
{
    for (const auto& k : kKinds)
        if (name == k.menu) return k.kind;
    return std::nullopt;
}

// Same scan as ReportMenuName, returning the command name instead.
const char* ReportCommandName(ReportKind kind)
{
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.command;
    return "";
}

// Matching is exact against the command names, such as "great-circle".
std::optional<ReportKind> ReportKindFromCommandName(std::string_view name)
{
    for (const auto& k : kKinds)
        if (name == k.command) return k.kind;
    return std::nullopt;
}

// Only the map view and the vessel speed profile report without a simulated point list.
bool ReportNeedsSimulation(ReportKind kind)
{
    return kind != ReportKind::MapView && kind != ReportKind::VesselSpeedProfile;
}

// Any month outside 1..12, including 0, gives an empty string.
const char* MonthName(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : ""; }

std::string IsoDate(SerialDateTime value)
{
    // DecodeDate fills year, month and day, which are then zero-padded to 4, 2 and 2 digits.
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return Format("%04d-%02d-%02d", y, m, d);
}

void BuildReport(ReportKind kind, const ReportInputs& in, ReportDocument& doc)
{
    // Without a passage, every kind except MapView produces a document that is only begun, titled
    // with its menu name, and then finished with no content. This includes the vessel speed
    // profile, which reads the passage's profile.
    if (kind != ReportKind::MapView && !in.Passage) {
        doc.Begin(ReportMenuName(kind));
    } else {
        Builder(in, doc).Build(kind);
    }
    // Finish is reached on both paths, so an empty report is also closed.
    doc.Finish();  // a streamed report hands over its last part
}

}  // namespace tsr2
