#include "passage/PolarImport.h"

#include "passage/Encoding.h"
#include "passage/FileIO.h"
#include "passage/VesselProfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>

namespace tsr2 {

namespace {

constexpr std::size_t MaxPolarFileSize = 4u << 20;
constexpr double MaxPolarSpeed = 100;  // knots; anything faster is a damaged file
constexpr double Pi = 3.14159265358979323846;

std::string Trim(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '"')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '"')) --b;
    return std::string(s.substr(a, b - a));
}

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
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

enum class Separator { Tab, Semicolon, Comma, Blank };

std::vector<std::string> SplitCells(const std::string& line, Separator sep)
{
    std::vector<std::string> cells;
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

struct Line {
    int number;
    std::vector<std::string> cells;
};

// Linear interpolation of y over sorted x at `at`; the ends are held. `outside` tells
// whether `at` lay beyond the measured range (ends excluded).
double Interpolate(const std::vector<double>& x, const std::vector<double>& y, double at, bool& outside)
{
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
    if (x[k] == at || k == 0) return y[k];
    const double t = (at - x[k - 1]) / (x[k] - x[k - 1]);
    return y[k - 1] + (y[k] - y[k - 1]) * t;
}

}  // namespace

bool ParsePolar(std::string_view text, PolarDiagram& polar, std::string& error)
{
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Lines without comments and blanks.
    std::vector<std::pair<int, std::string>> raw;
    {
        std::size_t start = 0;
        int number = 0;
        while (start <= text.size()) {
            const std::size_t at = text.find('\n', start);
            std::string line(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string t = Trim(line);
            if (!t.empty() && t[0] != '#' && t[0] != '!') raw.emplace_back(number, line);
            if (at == std::string_view::npos) break;
            start = at + 1;
        }
    }
    if (raw.empty()) {
        error = "it holds no polar table";
        return false;
    }
    if (std::any_of(raw.begin(), raw.end(), [](const auto& l) { return l.second.find('\0') != std::string::npos; })) {
        error = "it is not a text file";
        return false;
    }
    const std::string& head = raw.front().second;
    const Separator sep = head.find('\t') != std::string::npos   ? Separator::Tab
                          : head.find(';') != std::string::npos  ? Separator::Semicolon
                          : head.find(',') != std::string::npos  ? Separator::Comma
                                                                 : Separator::Blank;
    const bool decimalComma = sep != Separator::Comma;

    std::vector<Line> lines;
    for (const auto& [n, l] : raw) lines.push_back({n, SplitCells(l, sep)});
    const Line& header = lines.front();

    // Data rows: a number or a known label first.
    std::size_t widest = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) widest = std::max(widest, lines[i].cells.size());
    if (lines.size() < 2 || widest < 2) {
        error = "it has no rows of boat speeds under the wind speeds";
        return false;
    }

    // The header: wind speeds, with or without a corner cell in front.
    std::size_t firstSpeed = 0;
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
    std::vector<std::optional<double>> labelled[5];
    for (auto& l : labelled) l.assign(tws.size(), std::nullopt);

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const std::string where = "line " + std::to_string(line.number);
        if (line.cells.empty()) continue;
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
                if (*v > 0) columns[c - 1].push_back({*angle, *v});
            } else {
                labelled[static_cast<int>(label)][c - 1] = *v;
            }
        }
    }

    // Beat and run rows: one more point per wind speed where angle and VMG are both given.
    auto addOptimum = [&](LabelRow angleRow, LabelRow vmgRow, bool upwind, bool& used) -> bool {
        for (std::size_t c = 0; c < tws.size(); ++c) {
            const auto& a = labelled[static_cast<int>(angleRow)][c];
            const auto& v = labelled[static_cast<int>(vmgRow)][c];
            if (!a || !v || *a == 0 || *v == 0) continue;
            const bool fits = upwind ? (*a > 0 && *a < 90) : (*a > 90 && *a <= 180);
            if (!fits) {
                error = std::string(upwind ? "the beat angle " : "the run angle ") + Text(*a) + " at " + Text(tws[c]) +
                        " knots of wind is outside " + (upwind ? "0 to 90" : "90 to 180") + " degrees";
                return false;
            }
            const double speed = *v / std::abs(std::cos(*a * Pi / 180.0));
            if (speed > MaxPolarSpeed) {
                error = "the VMG " + Text(*v) + " at " + Text(tws[c]) + " knots of wind gives a boat speed beyond belief";
                return false;
            }
            // A measured point at the same angle wins.
            auto& col = columns[c];
            if (std::none_of(col.begin(), col.end(), [&](const PolarPoint& p) { return p.angle == *a; }))
                col.push_back({*a, speed});
            used = true;
        }
        return true;
    };
    PolarDiagram out;
    if (!addOptimum(LabelRow::BeatAngle, LabelRow::BeatVmg, true, out.hasBeatRows)) return false;
    if (!addOptimum(LabelRow::RunAngle, LabelRow::RunVmg, false, out.hasRunRows)) return false;

    // Wind speeds without a single measured point are dropped.
    for (std::size_t c = 0; c < tws.size(); ++c) {
        if (columns[c].empty()) continue;
        std::sort(columns[c].begin(), columns[c].end(),
                  [](const PolarPoint& a, const PolarPoint& b) { return a.angle < b.angle; });
        out.windSpeeds.push_back(tws[c]);
        out.columns.push_back(std::move(columns[c]));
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
    static constexpr double mean[13] = {0.5, 2.5, 5.5, 9, 14, 19.5, 25, 31, 37.5, 44.5, 52, 59.5, 63};
    return mean[std::clamp(force, 0, 12)];
}

void PolarToSpeedTable(const PolarDiagram& polar, BoatSpeedTable& table, SpeedTableMarks& marks)
{
    static constexpr double columnAngle[5] = {0, 45, 90, 135, 180};
    marks = {};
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
                speed = atAngle.back();
                extrapolated = true;
            } else {
                const std::size_t k = static_cast<std::size_t>(std::lower_bound(x.begin(), x.end(), wind) - x.begin());
                if (x[k] == wind || k == 0) {
                    speed = atAngle[k];
                    extrapolated = angleOutside[k];
                } else {
                    const double t = (wind - x[k - 1]) / (x[k] - x[k - 1]);
                    speed = atAngle[k - 1] + (atAngle[k] - atAngle[k - 1]) * t;
                    extrapolated = angleOutside[k - 1] || angleOutside[k];
                }
            }
            if (wind < x.front() || wind > x.back()) {
                const std::size_t edge = wind < x.front() ? 0 : n - 1;
                extrapolated = true;
                speed = std::min(speed, atAngle[edge]);
            }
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
        error = why == "the file does not exist" ? "The polar file \"" + path + "\" does not exist."
                                                 : "The polar file \"" + path + "\" can not be read: " + why + ".";
        return false;
    }
    PolarDiagram polar;
    if (!ParsePolar(data, polar, why)) {
        error = "The polar file \"" + path + "\" can not be read: " + why + ".";
        return false;
    }
    VesselProfile p;
    SetDefaultVesselProfile(p);
    p.VesselType = VT_Sail;
    PolarToSpeedTable(polar, p.SpeedTable, marks);
    const std::string polarName = std::filesystem::path(path).stem().string();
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
    if (!any) return "The speed table holds no speed above 0 knots.";
    return {};
}

}  // namespace tsr2
