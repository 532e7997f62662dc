// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "passage/PolarImport.h"

#include "fileio/Encoding.h"
#include "fileio/FileIO.h"
#include "passage/VesselProfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>

namespace tsr2 {

namespace {

// Largest polar file that is read, 4 MiB, passed to ReadWholeFile as its limit.
constexpr std::size_t MaxPolarFileSize = 4u << 20;
constexpr double MaxPolarSpeed = 100;  // knots; anything faster is a damaged file
constexpr double Pi = 3.14159265358979323846;

// Double quotes are trimmed as well as blanks, so a quoted cell such as "6.5" in quotes reads as a
// number; quotes inside the text are kept.
std::string Trim(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '"')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '"')) --b;
    return std::string(s.substr(a, b - a));
}

// `text` is taken by value, so the comma replacement does not change the caller's cell. Every
// character must be used ("6kn" fails), a leading "+" is skipped, and "inf" or "nan" are refused;
// with decimalComma "6,5" reads as 6.5.
std::optional<double> Number(std::string text, bool decimalComma)
{
    if (decimalComma) std::replace(text.begin(), text.end(), ',', '.');
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    if (*first == '+') ++first;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string Text(double v)
{
    char buf[32];
    // %g keeps messages short: 7.5 prints "7.5", 200 prints "200".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

enum class Separator { Tab, Semicolon, Comma, Blank };

std::vector<std::string> SplitCells(const std::string& line, Separator sep)
{
    std::vector<std::string> cells;
    // Blank separation splits on runs of spaces and tabs and never gives an empty cell.
    if (sep == Separator::Blank) {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i >= line.size()) break;
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
            cells.push_back(line.substr(i, j - i));
            i = j;
        }
        return cells;
    }
    // With a separator character every field is a cell, empty ones included, so "52;;6" gives
    // "52", "" and "6" and a wind speed can be left out; only empty cells at the end are dropped.
    const char c = sep == Separator::Tab ? '\t' : sep == Separator::Semicolon ? ';' : ',';
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(c, start);
        cells.push_back(Trim(std::string_view(line).substr(start, at == std::string::npos ? std::string::npos
                                                                                         : at - start)));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    return cells;
}

// Lower-case letters of a row label, for matching "Beat Angle", "beat_vmg", "GybeAngle"...
std::string Letters(const std::string& s)
{
    std::string out;
    for (unsigned char c : s)
        if (std::isalpha(c)) out += static_cast<char>(std::tolower(c));
    return out;
}

enum class LabelRow { None, BeatAngle, BeatVmg, RunAngle, RunVmg };

LabelRow LabelOf(const std::string& cell)
{
    // Only the letters count, so "Beat_VMG" becomes "beatvmg". Beat is tested before run and angle
    // before VMG, so a label holding both words is read as the angle row.
    const std::string l = Letters(cell);
    const bool beat = l.find("beat") != std::string::npos || l.find("upwind") != std::string::npos;
    const bool run = l.find("run") != std::string::npos || l.find("gybe") != std::string::npos ||
                     l.find("jibe") != std::string::npos || l.find("downwind") != std::string::npos;
    const bool angle = l.find("angle") != std::string::npos || l.find("twa") != std::string::npos;
    const bool vmg = l.find("vmg") != std::string::npos;
    if (beat && angle) return LabelRow::BeatAngle;
    if (beat && vmg) return LabelRow::BeatVmg;
    if (run && angle) return LabelRow::RunAngle;
    if (run && vmg) return LabelRow::RunVmg;
    return LabelRow::None;
}

// A kept line with its number in the file, so errors point at the line the user sees.
struct Line {
    int number;
    std::vector<std::string> cells;
};

// Linear interpolation of y over sorted x at `at`; the ends are held. `outside` tells
// whether `at` lay beyond the measured range (ends excluded).
double Interpolate(const std::vector<double>& x, const std::vector<double>& y, double at, bool& outside)
{
    // `x` must hold at least one value and rise; at = 65 over x {40, 90}, y {5, 7} gives t = 0.5
    // and 6.
    outside = false;
    if (at < x.front()) {
        outside = true;
        return y.front();
    }
    if (at > x.back()) {
        outside = true;
        return y.back();
    }
    const auto it = std::lower_bound(x.begin(), x.end(), at);
    const std::size_t k = static_cast<std::size_t>(it - x.begin());
    // k is 0 only when `at` equals the first x, since smaller values returned above.
    if (x[k] == at || k == 0) return y[k];
    const double t = (at - x[k - 1]) / (x[k] - x[k - 1]);
    return y[k - 1] + (y[k] - y[k - 1]) * t;
}

// The best speed made good toward (upwind) or away from (downwind) the wind over the
// measured angles of one wind speed, the speed interpolated linearly between them.
// Negative when no measured angle lies on that side of 90 degrees.
double BestVmg(const std::vector<double>& angles, const std::vector<double>& speeds, bool upwind)
{
    if (angles.empty()) return -1;
    // The search range is clipped to the chosen side of 90 degrees; a list that starts at or
    // beyond 90 has no upwind range, one that ends at or before 90 no downwind range.
    const double from = upwind ? angles.front() : std::max(angles.front(), 90.0);
    const double to = upwind ? std::min(angles.back(), 90.0) : angles.back();
    if (from > to || (upwind ? from >= 90 : to <= 90)) return -1;
    double best = 0;
    for (std::size_t k = 0; k < angles.size(); ++k) {
        // For k = 0 the segment is the first angle alone, so a list of one angle is still weighed.
        const double a0 = k == 0 ? angles[0] : angles[k - 1], a1 = angles[k];
        const double s0 = k == 0 ? speeds[0] : speeds[k - 1], s1 = speeds[k];
        const double lo = std::max(a0, from), hi = std::min(a1, to);
        if (lo > hi) continue;
        auto vmg = [&](double a) {
            // Equal angles would divide by zero; the later speed is used instead.
            const double speed = a1 > a0 ? s0 + (s1 - s0) * (a - a0) / (a1 - a0) : s1;
            return speed * std::abs(std::cos(a * Pi / 180.0));
        };
        // A linear speed times the cosine on one side of the beam has one peak (the log
        // of each is concave): a golden-section search finds it.
        double x0 = lo, x1 = hi;
        constexpr double g = 0.6180339887498949;
        // At most 60 steps, each keeping 0.618 of the interval, ending early once it is narrower
        // than 1e-9 degrees.
        for (int i = 0; i < 60 && x1 - x0 > 1e-9; ++i) {
            const double m0 = x1 - g * (x1 - x0), m1 = x0 + g * (x1 - x0);
            if (vmg(m0) < vmg(m1)) x0 = m0;
            else x1 = m1;
        }
        // Both ends of the segment are weighed too, since the peak of a clipped segment can lie at
        // its edge.
        best = std::max({best, vmg(lo), vmg(hi), vmg((x0 + x1) / 2)});
    }
    return best;
}

// The shape over the wind of the program's generated sail tables (Light, the shipped
// default): factor of column `col` at `wind` knots, between the forces' mean winds.
double GeneratedSailShape(int col, double wind)
{
    // Built once, on the first call, from the default profile's table.
    static const BoatSpeedTable shape = [] {
        VesselProfile p;
        SetDefaultVesselProfile(p);
        return p.SpeedTable;
    }();
    // Row f + 1 holds force f. Between the mean winds of forces f-1 and f the factor is
    // interpolated between rows f and f+1: 7 knots lies between 5.5 and 9, so f = 3 and the weight
    // is (7 - 5.5) / 3.5.
    if (wind <= BeaufortMeanSpeed(0)) return shape[1][static_cast<std::size_t>(col)];
    for (int f = 1; f <= 12; ++f) {
        const double lo = BeaufortMeanSpeed(f - 1), hi = BeaufortMeanSpeed(f);
        if (wind <= hi) {
            const double a = shape[static_cast<std::size_t>(f)][static_cast<std::size_t>(col)];
            const double b = shape[static_cast<std::size_t>(f + 1)][static_cast<std::size_t>(col)];
            return a + (b - a) * (wind - lo) / (hi - lo);
        }
    }
    // Above the force-12 mean wind the force-12 row is held.
    return shape[13][static_cast<std::size_t>(col)];
}

}  // namespace

bool ParsePolar(std::string_view text, PolarDiagram& polar, std::string& error)
{
    // A UTF-8 byte order mark in front is skipped.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Lines without comments and blanks.
    std::vector<std::pair<int, std::string>> raw;
    {
        std::size_t start = 0;
        int number = 0;
        // `start <= size` lets the text after the last newline, empty included, be read. Every
        // line is numbered, skipped ones too, so numbers match the file.
        while (start <= text.size()) {
            const std::size_t at = text.find('\n', start);
            std::string line(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string t = Trim(line);
            // A trimmed line that starts with "#" or "!" is a comment; the kept text is the
            // untrimmed line, for splitting.
            if (!t.empty() && t[0] != '#' && t[0] != '!') raw.emplace_back(number, line);
            if (at == std::string_view::npos) break;
            start = at + 1;
        }
    }
    if (raw.empty()) {
        error = "it holds no polar table";
        return false;
    }
    // A NUL byte anywhere marks a file that is not text.
    if (std::any_of(raw.begin(), raw.end(), [](const auto& l) { return l.second.find('\0') != std::string::npos; })) {
        error = "it is not a text file";
        return false;
    }
    const std::string& head = raw.front().second;
    // The separator comes from the first kept line alone, in the order tab, semicolon, comma,
    // blank.
    const Separator sep = head.find('\t') != std::string::npos   ? Separator::Tab
                          : head.find(';') != std::string::npos  ? Separator::Semicolon
                          : head.find(',') != std::string::npos  ? Separator::Comma
                                                                 : Separator::Blank;
    // A decimal comma is accepted unless comma is the separator: "6,5;7,2" reads as 6.5 and 7.2.
    const bool decimalComma = sep != Separator::Comma;

    std::vector<Line> lines;
    for (const auto& [n, l] : raw) {
        std::vector<std::string> cells = SplitCells(l, sep);
        // Blank-separated labels of several words ("Beat VMG", "TWA TWS") are one cell.
        if (sep == Separator::Blank)
            while (cells.size() >= 2 && !Number(cells[0], decimalComma) && !Number(cells[1], decimalComma)) {
                cells[0] += " " + cells[1];
                cells.erase(cells.begin() + 1);
            }
        lines.push_back({n, std::move(cells)});
    }
    const Line& header = lines.front();

    // Data rows: a number or a known label first.
    std::size_t widest = 0;
    // The widest row is taken over the data lines only, the header left out.
    for (std::size_t i = 1; i < lines.size(); ++i) widest = std::max(widest, lines[i].cells.size());
    if (lines.size() < 2 || widest < 2) {
        error = "it has no rows of boat speeds under the wind speeds";
        return false;
    }

    // The header: wind speeds, with or without a corner cell in front.
    std::size_t firstSpeed = 0;
    // The first header cell counts as a wind speed only when it is a number and the header is
    // narrower than the widest row: "6 8 10" over rows of four cells has no corner, while a
    // numeric first cell in a header as wide as the rows is taken as the corner.
    if (header.cells.empty() || !Number(header.cells[0], decimalComma) || header.cells.size() >= widest)
        firstSpeed = 1;
    std::vector<double> tws;
    for (std::size_t c = firstSpeed; c < header.cells.size(); ++c) {
        const auto v = Number(header.cells[c], decimalComma);
        if (!v) {
            error = "line " + std::to_string(header.number) + ": the wind speed \"" + header.cells[c] +
                    "\" is not a number";
            return false;
        }
        if (*v < 0 || *v > 200) {
            error = "line " + std::to_string(header.number) + ": the wind speed " + Text(*v) +
                    " knots is outside 0 to 200";
            return false;
        }
        // Wind speeds must rise strictly; a repeated speed is refused.
        if (!tws.empty() && *v <= tws.back()) {
            error = "line " + std::to_string(header.number) + ": the wind speeds must rise from left to right";
            return false;
        }
        tws.push_back(*v);
    }
    if (tws.empty()) {
        error = "line " + std::to_string(header.number) + ": the first row holds no wind speeds";
        return false;
    }

    std::vector<std::vector<PolarPoint>> columns(tws.size());
    std::vector<double> usedAngles;
    // One list per LabelRow value, indexed by its number; the None entry is never filled.
    std::vector<std::optional<double>> labelled[5];
    for (auto& l : labelled) l.assign(tws.size(), std::nullopt);

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const std::string where = "line " + std::to_string(line.number);
        if (line.cells.empty()) continue;
        // A row holds its angle or label and at most one value per wind speed; shorter rows leave
        // the right-hand speeds unmeasured.
        if (line.cells.size() > tws.size() + 1) {
            error = where + ": it has more values than there are wind speeds";
            return false;
        }
        const auto angle = Number(line.cells[0], decimalComma);
        const LabelRow label = angle ? LabelRow::None : LabelOf(line.cells[0]);
        if (!angle && label == LabelRow::None) {
            error = where + ": \"" + line.cells[0] + "\" is neither a wind angle nor a beat or run row";
            return false;
        }
        if (angle && (*angle < 0 || *angle > 180)) {
            error = where + ": the wind angle " + Text(*angle) + " is outside 0 to 180 degrees";
            return false;
        }
        if (angle) {
            if (std::find(usedAngles.begin(), usedAngles.end(), *angle) != usedAngles.end()) {
                error = where + ": the wind angle " + Text(*angle) + " appears twice";
                return false;
            }
            usedAngles.push_back(*angle);
        }
        for (std::size_t c = 1; c < line.cells.size(); ++c) {
            if (line.cells[c].empty()) continue;
            const auto v = Number(line.cells[c], decimalComma);
            if (!v) {
                error = where + ": \"" + line.cells[c] + "\" is not a number";
                return false;
            }
            if (*v < 0) {
                error = where + ": the value " + Text(*v) + " is negative";
                return false;
            }
            if (angle) {
                if (*v > MaxPolarSpeed) {
                    error = where + ": the boat speed " + Text(*v) + " knots is beyond belief";
                    return false;
                }
                // A speed of 0 is taken as no measurement and adds no point; cell c belongs to
                // wind speed tws[c - 1].
                if (*v > 0) columns[c - 1].push_back({*angle, *v});
            } else {
                // A later row with the same label overwrites the earlier value for that wind
                // speed.
                labelled[static_cast<int>(label)][c - 1] = *v;
            }
        }
    }

    // A grid turned round (wind speeds down the first column, angles across the first
    // row) reads as winds of up to 180 knots and angles no wider than a beat: it would
    // give a table of a tenth of the boat's speeds.
    if (!usedAngles.empty() && tws.back() >= 90 &&
        *std::max_element(usedAngles.begin(), usedAngles.end()) <= 60) {
        error = "line " + std::to_string(header.number) + ": the first row runs to " + Text(tws.back()) +
                " and the first column only to " + Text(*std::max_element(usedAngles.begin(), usedAngles.end())) +
                ", so the grid looks turned round; the wind speeds in knots go across the first row and the wind "
                "angles in degrees down the first column";
        return false;
    }

    // Beat and run rows: one more point per wind speed where angle and VMG are both given.
    std::vector<double> beatVmg(tws.size(), 0), runVmg(tws.size(), 0);
    auto addOptimum = [&](LabelRow angleRow, LabelRow vmgRow, bool upwind, bool& used) -> bool {
        for (std::size_t c = 0; c < tws.size(); ++c) {
            const auto& a = labelled[static_cast<int>(angleRow)][c];
            const auto& v = labelled[static_cast<int>(vmgRow)][c];
            // A missing or zero angle or VMG leaves that wind speed without an added point.
            if (!a || !v || *a == 0 || *v == 0) continue;
            const bool fits = upwind ? (*a > 0 && *a < 90) : (*a > 90 && *a <= 180);
            if (!fits) {
                error = std::string(upwind ? "the beat angle " : "the run angle ") + Text(*a) + " at " + Text(tws[c]) +
                        " knots of wind is outside " + (upwind ? "0 to 90" : "90 to 180") + " degrees";
                return false;
            }
            // The boat speed is the VMG over the cosine of the angle: VMG 4.0 at 45 degrees gives
            // 5.66 knots, at 180 degrees the VMG itself. The ranges above keep 90 degrees, where
            // the cosine is 0, out.
            const double speed = *v / std::abs(std::cos(*a * Pi / 180.0));
            if (speed > MaxPolarSpeed) {
                error = "the VMG " + Text(*v) + " at " + Text(tws[c]) + " knots of wind gives a boat speed beyond belief";
                return false;
            }
            // A measured point at the same angle wins.
            auto& col = columns[c];
            if (std::none_of(col.begin(), col.end(), [&](const PolarPoint& p) { return p.angle == *a; }))
                col.push_back({*a, speed});
            (upwind ? beatVmg : runVmg)[c] = *v;
            used = true;
        }
        return true;
    };
    PolarDiagram out;
    // The lambda has set `error` when it fails; `polar` is only assigned at the end, so it keeps
    // its old content on any failure.
    if (!addOptimum(LabelRow::BeatAngle, LabelRow::BeatVmg, true, out.hasBeatRows)) return false;
    if (!addOptimum(LabelRow::RunAngle, LabelRow::RunVmg, false, out.hasRunRows)) return false;

    // Wind speeds without a single measured point are dropped.
    for (std::size_t c = 0; c < tws.size(); ++c) {
        if (columns[c].empty()) continue;
        // Interpolate and BestVmg both need the angles in rising order.
        std::sort(columns[c].begin(), columns[c].end(),
                  [](const PolarPoint& a, const PolarPoint& b) { return a.angle < b.angle; });
        out.windSpeeds.push_back(tws[c]);
        out.columns.push_back(std::move(columns[c]));
        out.beatVmg.push_back(beatVmg[c]);
        out.runVmg.push_back(runVmg[c]);
    }
    if (out.windSpeeds.empty()) {
        error = "it holds no boat speed above 0";
        return false;
    }
    polar = std::move(out);
    return true;
}

double BeaufortMeanSpeed(int force)
{
    // Mean wind in knots of each Beaufort force 0 to 12; forces outside are clamped to that range.
    static constexpr double mean[13] = {0.5, 2.5, 5.5, 9, 14, 19.5, 25, 31, 37.5, 44.5, 52, 59.5, 63};
    return mean[std::clamp(force, 0, 12)];
}

void PolarToSpeedTable(const PolarDiagram& polar, BoatSpeedTable& table, SpeedTableMarks& marks)
{
    // Table columns 1 to 4 stand for these wind angles; index 0 is unused.
    static constexpr double columnAngle[5] = {0, 45, 90, 135, 180};
    marks = {};
    // The whole table is cleared, so row 0, column 0 and column 5 stay 0.
    for (auto& row : table) row.fill(0);
    const std::size_t n = polar.windSpeeds.size();
    for (int col = 1; col <= 4; ++col) {
        // Speed at this angle for every wind speed of the polar.
        std::vector<double> atAngle(n);
        std::vector<bool> angleOutside(n);
        for (std::size_t w = 0; w < n; ++w) {
            std::vector<double> a, s;
            for (const PolarPoint& p : polar.columns[w]) {
                a.push_back(p.angle);
                s.push_back(p.speed);
            }
            bool outside = false;
            atAngle[w] = Interpolate(a, s, columnAngle[col], outside);
            angleOutside[w] = outside;
            // The columns the simulation sails at another angle than the boat would.
            const double runVmg = w < polar.runVmg.size() ? polar.runVmg[w] : 0;
            if (col == 4) {
                // Column 4 takes the given run VMG, else the best downwind VMG of the measured
                // points; as it comes from measured points it is not marked as extrapolated.
                const double best = runVmg > 0 ? runVmg : BestVmg(a, s, false);
                if (best >= 0) {
                    atAngle[w] = best;
                    angleOutside[w] = false;
                }
            } else if (col == 1 && !polar.hasBeatRows) {
                const double best = BestVmg(a, s, true);
                if (best >= 0) {
                    // Without beat rows, column 1 is the boat speed at 45 degrees that would make
                    // the best upwind VMG: VMG 4.0 over cos 45 gives 5.66 knots. With beat rows
                    // the beat point already lies in the column.
                    atAngle[w] = best / std::cos(Pi / 4);
                    angleOutside[w] = false;
                }
            }
        }
        for (int force = 0; force <= 12; ++force) {
            const double wind = BeaufortMeanSpeed(force);
            const auto& x = polar.windSpeeds;
            double speed = 0;
            bool extrapolated = false;
            if (wind < x.front()) {
                // Below the lightest measured wind: down in proportion to the wind.
                speed = x.front() > 0 ? atAngle.front() * wind / x.front() : atAngle.front();
                extrapolated = true;
            } else if (wind > x.back()) {
                // Above the strongest wind: down as the generated tables go, never up.
                const double there = GeneratedSailShape(col, x.back()), here = GeneratedSailShape(col, wind);
                // The edge speed is scaled by the generated shape at this wind over that at the
                // strongest measured wind, the ratio capped at 1.
                speed = there > 0 ? atAngle.back() * std::min(1.0, here / there) : 0;
                extrapolated = true;
            } else {
                const std::size_t k = static_cast<std::size_t>(std::lower_bound(x.begin(), x.end(), wind) - x.begin());
                // An exact wind speed, or the lightest one, takes its own value and its own mark.
                if (x[k] == wind || k == 0) {
                    speed = atAngle[k];
                    extrapolated = angleOutside[k];
                } else {
                    const double t = (wind - x[k - 1]) / (x[k] - x[k - 1]);
                    speed = atAngle[k - 1] + (atAngle[k] - atAngle[k - 1]) * t;
                    extrapolated = angleOutside[k - 1] || angleOutside[k];
                }
            }
            // Outside the measured winds the value is always marked and never exceeds that of the
            // nearest measured wind.
            if (wind < x.front() || wind > x.back()) {
                const std::size_t edge = wind < x.front() ? 0 : n - 1;
                extrapolated = true;
                speed = std::min(speed, atAngle[edge]);
            }
            // Force f goes to row f + 1, as BoatSpeedTable is laid out.
            table[static_cast<std::size_t>(force + 1)][static_cast<std::size_t>(col)] = static_cast<float>(speed);
            marks[static_cast<std::size_t>(force + 1)][static_cast<std::size_t>(col)] = extrapolated;
        }
    }
}

bool ImportPolarFile(const std::string& path, const std::string& name, VesselProfile& profile,
                     SpeedTableMarks& marks, std::string& error)
{
    std::string data, why;
    if (!ReadWholeFile(path, MaxPolarFileSize, data, why)) {
        // The exact text from ReadWholeFile picks the "does not exist" message; every other reason
        // is quoted.
        error = why == "the file does not exist" ? "The polar file \"" + path + "\" does not exist."
                                                 : "The polar file \"" + path + "\" can not be read: " + why + ".";
        return false;
    }
    PolarDiagram polar;
    if (!ParsePolar(data, polar, why)) {
        error = "The polar file \"" + path + "\" can not be read: " + why + ".";
        return false;
    }
    // The profile starts from the defaults as a sail vessel; `profile` is only replaced once the
    // table passes CheckSpeedTable, though `marks` are written before that check.
    VesselProfile p;
    SetDefaultVesselProfile(p);
    p.VesselType = VT_Sail;
    PolarToSpeedTable(polar, p.SpeedTable, marks);
    const std::string polarName = std::filesystem::path(path).stem().string();
    // With name "Seabird" and file "mypolar.txt" the vessel is "Seabird (mypolar)"; the result is
    // stored in Windows-1252.
    p.VesselName = Utf8ToCp1252(name.empty() ? polarName : name + " (" + polarName + ")");
    const std::string bad = CheckSpeedTable(p);
    if (!bad.empty()) {
        error = "The polar file \"" + path + "\" can not be used: " + bad;
        return false;
    }
    profile = std::move(p);
    return true;
}

std::string CheckSpeedTable(const VesselProfile& profile)
{
    // Power vessels use five columns, sail vessels four; rows 1 to 13 are forces 0 to 12, so force
    // r - 1 is reported.
    const int columns = profile.VesselType == VT_Power ? 5 : 4;
    bool any = false;
    for (int r = 1; r <= 13; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const float v = profile.SpeedTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (!std::isfinite(v) || v < 0)
                return "The speed at force " + std::to_string(r - 1) + ", " + SpeedColumnName(profile.VesselType, c) +
                       " is not a speed of 0 knots or more.";
            any = any || v > 0;
        }
    }
    // A table whose checked speeds are all 0 is refused; "" means the table is usable.
    if (!any) return "The speed table holds no speed above 0 knots.";
    return {};
}

}  // namespace tsr2
