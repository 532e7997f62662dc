// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the 24 pilot chart files (01MM.pch on the 1-degree grid, 05MM.pch on the
// 5-degree grid) from the public climatology sources in data/climatology.
//
//   tsr2_build_pilotcharts SOURCE_DIR OUTPUT_DIR [--jobs N] [--atlas DIR] [--notes DATA.txt]
//                          [--measured-only] [--no-derived-currents]
//
// --atlas names the folder of the two atlases that fill the holes (Debian's
// ferret-datasets); --notes the text that DATA.txt starts with; --measured-only
// leaves the holes of the scalars empty and --no-derived-currents the cells that read
// "no current" (the tests compare these builds with the shipped one).
//
// Every output file is written to a temporary name in OUTPUT_DIR and renamed into
// place, so a failed run never leaves a half-written file behind. The recipe is
// described in data/climatology/DATA.txt; the source layouts in FORMAT.md there.
#include "PilotChartSources.h"
#include "WindDrivenCurrent.h"

#include <netcdf.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace tsr2::pilotcharts;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr std::int16_t kNoData = 32767;
constexpr std::int16_t kNoRose = -9999;
constexpr std::uint8_t kNoPercent = 255;

// ---------------------------------------------------------------- source files

// A 2-degree field for 12 months in one layout: rows from 90 S (centre -89 + 2i),
// columns from 0 E (centre 2j + 1). NaN is missing.
struct Grid2 {
    std::vector<double> v = std::vector<double>(12 * 90 * 180, kNaN);
    double& at(int m, int i, int j) { return v[(m * 90 + i) * 180 + j]; }
    double get(int m, int i, int j) const { return v[(m * 90 + i) * 180 + j]; }

    // Value for the 1-degree cell with row R (from 90 S) and east column E:
    // bilinear between the 2-degree centres, missing corners dropped, missing
    // when less than half the weight is left.
    double Sample(int m, int R, int E) const
    {
        const double fy = (R - 0.5) / 2.0, fx = (E - 0.5) / 2.0;
        const int i0 = static_cast<int>(std::floor(fy)), j0 = static_cast<int>(std::floor(fx));
        const double wy = fy - i0, wx = fx - j0;
        double sum = 0.0, wsum = 0.0;
        for (int di = 0; di < 2; ++di) {
            const int i = i0 + di;
            if (i < 0 || i >= 90) continue;
            for (int dj = 0; dj < 2; ++dj) {
                const int j = ((j0 + dj) % 180 + 180) % 180;
                const double x = get(m, i, j);
                if (std::isnan(x)) continue;
                const double w = (di ? wy : 1.0 - wy) * (dj ? wx : 1.0 - wx);
                sum += w * x;
                wsum += w;
            }
        }
        return wsum >= 0.5 - 1e-9 ? sum / wsum : kNaN;
    }

    // A coarser estimate where Sample has none: the mean of the valid centres of
    // the 4 x 4 block around the cell (within about 4 degrees).
    double SampleWide(int m, int R, int E) const
    {
        const int i0 = static_cast<int>(std::floor((R - 0.5) / 2.0)), j0 = static_cast<int>(std::floor((E - 0.5) / 2.0));
        double sum = 0.0;
        int n = 0;
        for (int i = i0 - 1; i <= i0 + 2; ++i) {
            if (i < 0 || i >= 90) continue;
            for (int jj = j0 - 1; jj <= j0 + 2; ++jj) {
                const double x = get(m, i, ((jj % 180) + 180) % 180);
                if (!std::isnan(x)) {
                    sum += x;
                    ++n;
                }
            }
        }
        return n ? sum / n : kNaN;
    }
};

Grid2 LoadSeaLevelPressure(const fs::path& path)
{
    const auto b = ReadGzip(path, 12 * 90 * 180 * 2);
    Grid2 g;
    for (int m = 0; m < 12; ++m)
        for (int r = 0; r < 90; ++r)
            for (int c = 0; c < 180; ++c) {
                const auto raw = static_cast<std::int16_t>(U16(b, 2 * ((m * 90 + r) * 180 + c)));
                if (raw == kNoData) continue;
                const double mb = 1000.0 + raw / 100.0;
                // Outliers where sampling was sparse.
                if (mb < 960.0 || mb > 1050.0) continue;
                g.at(m, 89 - r, c) = mb;
            }
    return g;
}

struct Coads {
    Grid2 airTemperature;   // C
    Grid2 vapourPressure;   // hPa, from specific humidity and pressure
    Grid2 seaTemperature;   // C
};

Coads LoadCoads(const fs::path& path)
{
    int nc = -1;
    if (int st = nc_open(path.c_str(), NC_NOWRITE, &nc); st != NC_NOERR)
        throw BuildError("cannot read " + path.string() + ": " + nc_strerror(st));
    struct Closer {
        int id;
        ~Closer() { nc_close(id); }
    } closer{nc};

    auto readVar = [&](const char* name) {
        int id = -1, ndims = 0, dims[NC_MAX_VAR_DIMS];
        if (nc_inq_varid(nc, name, &id) != NC_NOERR || nc_inq_varndims(nc, id, &ndims) != NC_NOERR || ndims != 3 ||
            nc_inq_vardimid(nc, id, dims) != NC_NOERR)
            throw BuildError(path.string() + ": variable " + name + " missing or not 3-dimensional");
        const std::size_t want[3] = {12, 90, 180};
        for (int d = 0; d < 3; ++d) {
            std::size_t len = 0;
            if (nc_inq_dimlen(nc, dims[d], &len) != NC_NOERR || len != want[d])
                throw BuildError(path.string() + ": variable " + std::string(name) + " is not 12 x 90 x 180");
        }
        std::vector<float> v(12 * 90 * 180);
        if (nc_get_var_float(nc, id, v.data()) != NC_NOERR) throw BuildError(path.string() + ": cannot read " + name);
        return v;
    };
    auto readAxis = [&](const char* name, std::size_t n) {
        int id = -1;
        std::vector<double> v(n);
        if (nc_inq_varid(nc, name, &id) != NC_NOERR || nc_get_var_double(nc, id, v.data()) != NC_NOERR)
            throw BuildError(path.string() + ": axis " + name + " missing");
        return v;
    };
    // The grid must be the one described: centres at odd degrees, rows from 89 S, columns from 21 E.
    const auto x = readAxis("COADSX", 180), y = readAxis("COADSY", 90);
    for (int j = 0; j < 180; ++j)
        if (std::fabs(x[j] - (21 + 2 * j)) > 1e-3) throw BuildError(path.string() + ": unexpected COADSX axis");
    for (int i = 0; i < 90; ++i)
        if (std::fabs(y[i] - (-89 + 2 * i)) > 1e-3) throw BuildError(path.string() + ": unexpected COADSY axis");

    const auto airt = readVar("AIRT"), speh = readVar("SPEH"), slp = readVar("SLP"), sst = readVar("SST");
    auto ok = [](float f) { return std::isfinite(f) && std::fabs(f) < 1e30f; };
    Coads c;
    for (int m = 0; m < 12; ++m)
        for (int i = 0; i < 90; ++i)
            for (int jc = 0; jc < 180; ++jc) {
                const std::size_t k = (static_cast<std::size_t>(m) * 90 + i) * 180 + jc;
                const int j = (jc + 10) % 180;  // COADS column jc has its centre at 21 + 2 jc = 2 j + 1
                if (ok(airt[k]) && airt[k] > -60 && airt[k] < 50) c.airTemperature.at(m, i, j) = airt[k];
                if (ok(sst[k]) && sst[k] > -3 && sst[k] < 40) c.seaTemperature.at(m, i, j) = sst[k];
                if (ok(speh[k]) && speh[k] > 0 && speh[k] < 40) {
                    const double q = speh[k] / 1000.0;
                    const double p = ok(slp[k]) && slp[k] >= 960 && slp[k] <= 1050 ? slp[k] : 1013.25;
                    c.vapourPressure.at(m, i, j) = q * p / (0.622 + 0.378 * q);
                }
            }
    return c;
}

// A regular monthly grid of one atlas variable: centres at lat0 + i dlat and
// lon0 + j dlon (longitudes wrap), 12 months. NaN is missing.
struct AtlasGrid {
    double lat0 = 0, dlat = 1, lon0 = 0, dlon = 1;
    int nlat = 0, nlon = 0;
    std::vector<double> v;
    bool empty() const { return v.empty(); }
    double get(int m, int i, int j) const { return v[(static_cast<std::size_t>(m) * nlat + i) * nlon + j]; }

    // Bilinear between the centres around the point, missing corners dropped,
    // missing when less than half the weight is left.
    double Sample(int m, double lat, double lon) const
    {
        if (v.empty()) return kNaN;
        const double fy = (lat - lat0) / dlat;
        double fx = std::fmod((lon - lon0) / dlon, static_cast<double>(nlon));
        if (fx < 0) fx += nlon;
        const int i0 = static_cast<int>(std::floor(fy)), j0 = static_cast<int>(std::floor(fx));
        const double wy = fy - i0, wx = fx - j0;
        double sum = 0, wsum = 0;
        for (int di = 0; di < 2; ++di) {
            const int i = i0 + di;
            if (i < 0 || i >= nlat) continue;
            for (int dj = 0; dj < 2; ++dj) {
                const int j = (j0 + dj) % nlon;
                const double x = get(m, i, j);
                if (std::isnan(x)) continue;
                const double w = (di ? wy : 1.0 - wy) * (dj ? wx : 1.0 - wx);
                sum += w * x;
                wsum += w;
            }
        }
        return wsum >= 0.5 - 1e-9 ? sum / wsum : kNaN;
    }
};

// Reads a variable of a netCDF atlas as 12 monthly [lat][lon] planes (the first
// level of a 4-dimensional variable), checking that its axes are the regular ones
// described by the grid. Values outside lo..hi are missing.
void LoadAtlasVariable(const fs::path& path, const char* var, const char* xName, const char* yName, AtlasGrid& g,
                       double lo, double hi)
{
    int nc = -1;
    if (int st = nc_open(path.c_str(), NC_NOWRITE, &nc); st != NC_NOERR)
        throw BuildError("cannot read " + path.string() + ": " + nc_strerror(st));
    struct Closer {
        int id;
        ~Closer() { nc_close(id); }
    } closer{nc};
    auto axis = [&](const char* name, int n, double first, double step) {
        int id = -1;
        std::vector<double> a(static_cast<std::size_t>(n));
        if (nc_inq_varid(nc, name, &id) != NC_NOERR || nc_get_var_double(nc, id, a.data()) != NC_NOERR)
            throw BuildError(path.string() + ": axis " + name + " missing");
        for (int k = 0; k < n; ++k)
            if (std::fabs(a[k] - (first + step * k)) > 1e-3) throw BuildError(path.string() + ": unexpected axis " + name);
    };
    axis(xName, g.nlon, g.lon0, g.dlon);
    axis(yName, g.nlat, g.lat0, g.dlat);
    int id = -1, ndims = 0;
    if (nc_inq_varid(nc, var, &id) != NC_NOERR || nc_inq_varndims(nc, id, &ndims) != NC_NOERR || (ndims != 3 && ndims != 4))
        throw BuildError(path.string() + ": variable " + var + " missing");
    const std::size_t plane = static_cast<std::size_t>(g.nlat) * g.nlon;
    std::vector<float> buf(plane);
    g.v.assign(12 * plane, kNaN);
    for (int m = 0; m < 12; ++m) {
        std::size_t start[4] = {static_cast<std::size_t>(m), 0, 0, 0};
        std::size_t count[4] = {1, 1, static_cast<std::size_t>(g.nlat), static_cast<std::size_t>(g.nlon)};
        if (ndims == 3) {
            count[1] = static_cast<std::size_t>(g.nlat);
            count[2] = static_cast<std::size_t>(g.nlon);
        }
        if (nc_get_vara_float(nc, id, start, count, buf.data()) != NC_NOERR)
            throw BuildError(path.string() + ": cannot read " + var);
        for (std::size_t k = 0; k < plane; ++k)
            if (std::isfinite(buf[k]) && buf[k] >= lo && buf[k] <= hi) g.v[m * plane + k] = buf[k];
    }
}

// ---------------------------------------------------------------- filling holes

// Where a 1-degree value came from; stored beside each month's file.
enum Origin : std::uint8_t {
    kOriginNone = 0,
    kOriginMeasured = 1,
    kOriginAtlas = 2,
    kOriginInterpolated = 3,
    kOriginDerived = 4  // currents only: the wind-driven drift of a "no current" cell
};

constexpr int kRows = 180, kCols = 360, kCells = kRows * kCols;

// Fills the missing values of a 1-degree field (rows from 90 S, columns from
// 180 W) inside the sea mask by relaxation towards the Laplace solution with the
// known values held fixed, never across land and only within `maxSteps` sea cells
// of a known value. Returns the cells it filled.
std::vector<std::uint8_t> LaplaceFill(std::vector<double>& f, const std::vector<std::uint8_t>& sea, int maxSteps)
{
    std::vector<std::uint8_t> filled(kCells, 0);
    std::vector<int> dist(kCells, -1), frontier, next;
    for (int k = 0; k < kCells; ++k)
        if (sea[k] && !std::isnan(f[k])) {
            dist[k] = 0;
            frontier.push_back(k);
        }
    auto neighbours = [](int k, int out[4]) {
        const int R = k / kCols, C = k % kCols;
        int n = 0;
        out[n++] = R * kCols + (C + 1) % kCols;
        out[n++] = R * kCols + (C + kCols - 1) % kCols;
        if (R > 0) out[n++] = k - kCols;
        if (R < kRows - 1) out[n++] = k + kCols;
        return n;
    };
    // First guess: grow outwards ring by ring, each new cell the mean of its set neighbours.
    std::vector<int> unknown;
    for (int step = 1; step <= maxSteps && !frontier.empty(); ++step) {
        next.clear();
        for (int k : frontier) {
            int nb[4];
            const int n = neighbours(k, nb);
            for (int q = 0; q < n; ++q)
                if (sea[nb[q]] && dist[nb[q]] < 0) {
                    dist[nb[q]] = step;
                    next.push_back(nb[q]);
                }
        }
        for (int k : next) {
            int nb[4];
            const int n = neighbours(k, nb);
            double s = 0;
            int c = 0;
            for (int q = 0; q < n; ++q)
                if (dist[nb[q]] >= 0 && dist[nb[q]] < step) {
                    s += f[nb[q]];
                    ++c;
                }
            f[k] = s / c;
            filled[k] = 1;
            unknown.push_back(k);
        }
        frontier.swap(next);
    }
    // Then over-relaxed Gauss-Seidel sweeps on the filled cells only.
    for (int it = 0; it < 300 && !unknown.empty(); ++it) {
        double change = 0;
        for (int k : unknown) {
            int nb[4];
            const int n = neighbours(k, nb);
            double s = 0;
            int c = 0;
            for (int q = 0; q < n; ++q)
                if (dist[nb[q]] >= 0) {
                    s += f[nb[q]];
                    ++c;
                }
            const double d = s / c - f[k];
            f[k] += 1.8 * d;
            change = std::max(change, std::fabs(d));
        }
        if (change < 1e-4) break;
    }
    return filled;
}

// ---------------------------------------------------------------- wind model

// Weibull shape grid for the calm/gale completion: 2.00 .. 4.00 in steps of 0.05.
constexpr int kKappaSteps = 41;
constexpr int kKappaDefault = 18;  // 2.90
double KappaAt(int i) { return 2.0 + 0.05 * i; }

struct WeibullTables {
    float calm[kKappaSteps][256];  // P(speed <= 3 kn) for a sector mean of v knots
    float gale[kKappaSteps][256];  // P(speed >= 34 kn)
    WeibullTables()
    {
        for (int i = 0; i < kKappaSteps; ++i) {
            const double k = KappaAt(i), g = std::tgamma(1.0 + 1.0 / k);
            for (int v = 0; v < 256; ++v) {
                if (v == 0) {
                    calm[i][v] = 1.0f;
                    gale[i][v] = 0.0f;
                    continue;
                }
                const double c = v / g;
                calm[i][v] = static_cast<float>(1.0 - std::exp(-std::pow(3.0 / c, k)));
                gale[i][v] = static_cast<float>(std::exp(-std::pow(34.0 / c, k)));
            }
        }
    }
};
const WeibullTables& Tables()
{
    static const WeibullTables t;
    return t;
}

// The stored figure of one 0.5-degree cell completed with the other one.
struct HalfCell {
    bool valid = false;
    float share[8] = {};
    std::uint8_t speed[8] = {};
    float calm = 0, gale = 0, kappa = 0;  // percent, percent, Weibull shape
};

HalfCell MakeHalfCell(const WindMonth& w, int idx)
{
    HalfCell h;
    const int G = w.status[idx];
    if (G > 200) return h;
    int sum = 0;
    for (int k = 0; k < 8; ++k) sum += w.freq[k][idx];
    if (sum == 0) return h;
    h.valid = true;
    for (int k = 0; k < 8; ++k) {
        h.share[k] = static_cast<float>(w.freq[k][idx]) / sum;
        h.speed[k] = w.speed[k][idx];
    }
    const auto& t = Tables();
    auto model = [&](const float (*table)[256], int ki) {
        double p = 0;
        for (int k = 0; k < 8; ++k) p += h.share[k] * table[ki][h.speed[k]];
        return 100.0 * p;
    };
    const bool calmCoded = G <= 99;
    const double stored = calmCoded ? G : G - 100;
    const float (*fitTable)[256] = calmCoded ? t.calm : t.gale;
    int best = kKappaDefault;
    if (stored >= 1.0) {
        // Reproduce the stored whole percent (within its rounding); among shapes that
        // do, take the one nearest the all-ocean fit 2.9.
        double bestCost = 1e300;
        for (int ki = 0; ki < kKappaSteps; ++ki) {
            const double miss = std::max(0.0, std::fabs(model(fitTable, ki) - stored) - 0.5);
            const double cost = miss * 1000.0 + std::fabs(ki - kKappaDefault);
            if (cost < bestCost) {
                bestCost = cost;
                best = ki;
            }
        }
    }
    h.kappa = static_cast<float>(KappaAt(best));
    if (calmCoded) {
        h.calm = static_cast<float>(stored);
        // The writer kept the calm figure only when 1.5 x gales <= calms.
        h.gale = static_cast<float>(std::min(model(t.gale, best), (stored + 0.5) / 1.5));
    } else {
        h.gale = static_cast<float>(stored);
        h.calm = static_cast<float>(std::min(model(t.calm, best), 1.5 * (stored + 0.5)));
    }
    return h;
}

double HalfRowWeight(int r) { return std::cos((-90.0 + r / 2.0 + 0.25) * kDeg); }

// A rose pooled from a block of 0.5-degree cells, weighted by cos(latitude).
struct Rose {
    bool valid = false;
    double share[8] = {}, speed[8] = {};
    double calm = 0, gale = 0, kappa = 0;
    double MeanSpeed() const
    {
        double s = 0;
        for (int k = 0; k < 8; ++k) s += share[k] * speed[k];
        return s;
    }
    double WaveHeightFeet() const
    {
        // Fully developed sea (Pierson-Moskowitz): Hs[ft] = 0.02249 U[kn]^2.
        double s = 0;
        for (int k = 0; k < 8; ++k) s += share[k] * speed[k] * speed[k];
        return 0.02249 * s;
    }
};

Rose PoolRose(const std::vector<HalfCell>& half, int r0, int nr, int c0, int nc)
{
    Rose rose;
    double wsum = 0, ws[8] = {}, wsv[8] = {}, wc = 0, wg = 0, wk = 0;
    for (int r = r0; r < r0 + nr; ++r) {
        const double w = HalfRowWeight(r);
        for (int c = c0; c < c0 + nc; ++c) {
            const HalfCell& h = half[r * kWindCols + (c % kWindCols)];
            if (!h.valid) continue;
            wsum += w;
            for (int k = 0; k < 8; ++k) {
                ws[k] += w * h.share[k];
                wsv[k] += w * h.share[k] * h.speed[k];
            }
            wc += w * h.calm;
            wg += w * h.gale;
            wk += w * h.kappa;
        }
    }
    if (wsum <= 0) return rose;
    rose.valid = true;
    for (int k = 0; k < 8; ++k) {
        rose.share[k] = ws[k] / wsum;
        rose.speed[k] = ws[k] > 0 ? wsv[k] / ws[k] : 0.0;
    }
    rose.calm = wc / wsum;
    rose.gale = wg / wsum;
    rose.kappa = wk / wsum;
    return rose;
}

// Freezing spray (Overland 1990): PR = Va (Tf - Ta) / (1 + 0.3 (Tw - Tf)), Va in m/s,
// temperatures in C. Heavy icing PR >= 53.3, light 0 < PR < 53.3. Wind from the
// cell's Weibull rose, air temperature normal about the monthly mean with sigma 3 C.
// Returns false when the figures cannot be estimated.
bool Icing(const Rose& rose, double airC, double seaC, double& heavyPct, double& lightPct)
{
    constexpr double Tf = -1.7, sigma = 3.0;
    if (!rose.valid || std::isnan(airC)) return false;
    const double zc = (Tf - airC) / sigma;
    const double pCold = 0.5 * std::erfc(-zc / std::sqrt(2.0));
    if (pCold < 0.004) {  // below half a percent in total: both round to 0
        heavyPct = lightPct = 0;
        return true;
    }
    if (std::isnan(seaC)) return false;
    const double tw = std::max(seaC, Tf);
    const double denom = 1.0 + 0.3 * (tw - Tf);
    const double g = std::tgamma(1.0 + 1.0 / rose.kappa);
    double scale[8];
    for (int k = 0; k < 8; ++k) scale[k] = rose.speed[k] / g;
    const double z0 = -6.0, z1 = std::min(zc, 6.0);
    constexpr int steps = 64;
    const double dz = (z1 - z0) / steps;
    double heavy = 0;
    for (int s = 0; s < steps; ++s) {
        const double z = z0 + (s + 0.5) * dz;
        const double d = Tf - (airC + sigma * z);
        if (d <= 0) continue;
        const double vHeavyKn = 53.3 * denom / d / 0.514444;
        double p = 0;
        for (int k = 0; k < 8; ++k)
            if (rose.share[k] > 0 && scale[k] > 0) p += rose.share[k] * std::exp(-std::pow(vHeavyKn / scale[k], rose.kappa));
        heavy += std::exp(-0.5 * z * z) / std::sqrt(2.0 * kPi) * p * dz;
    }
    heavy = std::clamp(heavy, 0.0, pCold);
    heavyPct = 100.0 * heavy;
    lightPct = 100.0 * (pCold - heavy);
    return true;
}

// ---------------------------------------------------------------- output records

std::int16_t Word(double x)
{
    if (std::isnan(x)) return kNoData;
    const long v = std::lround(x);  // halves away from zero
    return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32766));
}

std::uint8_t Percent(double x) { return std::isnan(x) ? kNoPercent : static_cast<std::uint8_t>(std::clamp<long>(std::lround(x), 0, 100)); }

void Put(std::uint8_t* p, std::int16_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u & 0xFF);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}

double CtoF100(double c) { return std::isnan(c) ? kNaN : (c * 9.0 / 5.0 + 32.0) * 100.0; }

// Dew point from vapour pressure by the inverted Magnus form (Alduchov & Eskridge 1996).
double DewPointC(double e)
{
    if (std::isnan(e) || e <= 0) return kNaN;
    const double gamma = std::log(e / 6.1094);
    return 243.04 * gamma / (17.625 - gamma);
}

struct Shared {
    fs::path src, out, atlas;
    bool measuredOnly = false;  // leave the holes (to compare against the filled build)
    bool deriveCurrents = true; // fill "no current" cells under a steady wind
    std::vector<std::int8_t> sst;    // [12][180][360], rows from 90 N, columns from 0 E
    std::vector<std::int8_t> depth;  // [180][360]
    Grid2 slp;
    Coads coads;
    AtlasGrid oceanAtlasSea;    // C, World Ocean Atlas surface temperature, 2 degrees
    AtlasGrid heatBudgetAir;    // C, Esbensen-Kushnir air temperature, 4 x 5 degrees
    AtlasGrid heatBudgetHumid;  // g/kg, Esbensen-Kushnir specific humidity
    AtlasGrid heatBudgetSlp;    // mb, Esbensen-Kushnir sea-level pressure
};

// 1-degree SST, undoing the source's truncation toward 15 C by taking the middle
// of each 0.2 C step.
double SeaTemperatureC(const Shared& s, int m, int R, int E)
{
    const int raw = s.sst[(static_cast<std::size_t>(m) * 180 + (179 - R)) * 360 + E];
    if (raw == -128) return kNaN;
    return 15.0 + (raw + (raw > 0 ? 0.5 : raw < 0 ? -0.5 : 0.0)) / 5.0;
}

// Per 1-degree cell, the derived values that the 5-degree means need.
struct DegreeValues {
    double pressure = kNaN, sea = kNaN, air = kNaN, dew = kNaN, heavy = kNaN, light = kNaN;
};

// The four filled quantities, in the order their origins are stored.
enum Quantity { kPressure = 0, kSeaTemperature = 1, kAirTemperature = 2, kDewPoint = 3 };
constexpr const char* kQuantityNames[4] = {"Pressure", "Sea temperature", "Air temperature", "Dew point"};

struct MonthStats {
    int seaCells = 0, windCells = 0, icingEstimated = 0, icingNoData = 0, currentCells = 0, currentCapped = 0;
    int currentsDerived = 0;        // "no current" cells given the wind-driven drift
    double derivedDriftSum = 0;     // knots, over those cells
    // Wind cells by quantity and origin (none, measured, atlas, interpolated).
    int byOrigin[4][4] = {};
};

fs::path TempPath(const fs::path& dir, const std::string& file) { return dir / (file + ".tmp"); }

std::vector<std::string> OutputNames()
{
    std::vector<std::string> names;
    for (int m = 1; m <= 12; ++m) {
        for (const char* prefix : {"01", "05"})
            for (const char* ext : {"pch", "origin"}) {
                char file[24];
                std::snprintf(file, sizeof file, "%s%02d.%s", prefix, m, ext);
                names.push_back(file);
            }
        char file[32];
        std::snprintf(file, sizeof file, "01%02d.current-origin", m);
        names.push_back(file);
    }
    return names;
}

// How far (in 1-degree sea cells) interpolation may reach from a known value.
constexpr int kFillSteps = 40;

// Fills the holes of one month's 1-degree scalars: sea temperature from the ocean
// atlas matched to the measurements, air temperature, humidity and pressure from the
// heat-budget atlas, then what is still empty by interpolation over the sea.
// Measured values are never changed. Records each value's origin.
void FillMonth(const Shared& s, int m, const std::vector<std::uint8_t>& sea, const std::vector<Rose>& roses,
               std::vector<double>& pressure, std::vector<double>& seaT, std::vector<double>& airT,
               std::vector<double>& vapour, std::vector<std::array<std::uint8_t, 4>>& origins, MonthStats& stats)
{
    auto lat = [](int k) { return -89.5 + k / kCols; };
    auto lon = [](int k) { return (k % kCols + 180) % 360 + 0.5; };  // east of Greenwich
    auto markMeasured = [&](const std::vector<double>& f, int q) {
        for (int k = 0; k < kCells; ++k)
            if (sea[k] && !std::isnan(f[k])) origins[k][q] = kOriginMeasured;
    };
    markMeasured(pressure, kPressure);
    markMeasured(seaT, kSeaTemperature);
    markMeasured(airT, kAirTemperature);
    markMeasured(vapour, kDewPoint);
    if (s.measuredOnly) {
        for (int k = 0; k < kCells; ++k)
            if (roses[k].valid)
                for (int q = 0; q < 4; ++q) ++stats.byOrigin[q][origins[k][q]];
        return;
    }

    // Sea temperature: the atlas plus the measured-minus-atlas difference spread
    // smoothly into the hole, so that the atlas meets the measurements without a step.
    {
        std::vector<double> atlas(kCells, kNaN), bias(kCells, kNaN);
        for (int k = 0; k < kCells; ++k) {
            if (!sea[k]) continue;
            atlas[k] = s.oceanAtlasSea.Sample(m, lat(k), lon(k));
            if (!std::isnan(atlas[k]) && !std::isnan(seaT[k])) bias[k] = seaT[k] - atlas[k];
        }
        LaplaceFill(bias, sea, kRows + kCols);
        for (int k = 0; k < kCells; ++k)
            if (sea[k] && std::isnan(seaT[k]) && !std::isnan(atlas[k])) {
                seaT[k] = std::max(-1.9, atlas[k] + (std::isnan(bias[k]) ? 0.0 : bias[k]));
                origins[k][kSeaTemperature] = kOriginAtlas;
            }
    }
    // Air temperature, humidity and pressure: the heat-budget atlas where it has them.
    for (int k = 0; k < kCells; ++k) {
        if (!sea[k]) continue;
        if (std::isnan(pressure[k])) {
            pressure[k] = s.heatBudgetSlp.Sample(m, lat(k), lon(k));
            if (!std::isnan(pressure[k])) origins[k][kPressure] = kOriginAtlas;
        }
        if (std::isnan(airT[k])) {
            airT[k] = s.heatBudgetAir.Sample(m, lat(k), lon(k));
            if (!std::isnan(airT[k])) origins[k][kAirTemperature] = kOriginAtlas;
        }
    }
    for (int k = 0; k < kCells; ++k) {
        if (!sea[k] || !std::isnan(vapour[k])) continue;
        const double q = s.heatBudgetHumid.Sample(m, lat(k), lon(k)) / 1000.0;
        if (std::isnan(q)) continue;
        const double p = std::isnan(pressure[k]) ? 1013.25 : pressure[k];
        vapour[k] = q * p / (0.622 + 0.378 * q);
        origins[k][kDewPoint] = kOriginAtlas;
    }
    // What is still empty: interpolation over the sea from the cells around.
    std::vector<double>* fields[4] = {&pressure, &seaT, &airT, &vapour};
    for (int q = 0; q < 4; ++q) {
        const auto filled = LaplaceFill(*fields[q], sea, kFillSteps);
        for (int k = 0; k < kCells; ++k)
            if (filled[k]) origins[k][q] = kOriginInterpolated;
        // An enclosed sea that nothing reaches over water (the Caspian in some months)
        // takes the mean of the nearest values across its shore.
        std::vector<double>& f = *fields[q];
        const std::vector<double> before = f;
        for (int k = 0; k < kCells; ++k) {
            if (!roses[k].valid || !std::isnan(f[k])) continue;
            const int R = k / kCols, C = k % kCols;
            for (int r = 1; r <= 25 && std::isnan(f[k]); ++r) {
                double sum = 0;
                int n = 0;
                for (int dr = -r; dr <= r; ++dr)
                    for (int dc = -r; dc <= r; ++dc) {
                        if (std::max(std::abs(dr), std::abs(dc)) != r || R + dr < 0 || R + dr >= kRows) continue;
                        const double x = before[(R + dr) * kCols + (C + dc + kCols) % kCols];
                        if (!std::isnan(x)) {
                            sum += x;
                            ++n;
                        }
                    }
                if (n) {
                    f[k] = sum / n;
                    origins[k][q] = kOriginInterpolated;
                }
            }
        }
    }
    // Over cold water the air is seldom much warmer than the sea: a filled air
    // temperature stays within 3 C above a sea below 10 C.
    for (int k = 0; k < kCells; ++k)
        if (origins[k][kAirTemperature] > kOriginMeasured && !std::isnan(seaT[k]) && seaT[k] < 10.0)
            airT[k] = std::min(airT[k], seaT[k] + 3.0);
    for (int k = 0; k < kCells; ++k)
        if (roses[k].valid)
            for (int q = 0; q < 4; ++q) ++stats.byOrigin[q][origins[k][q]];
}

void BuildMonth(const Shared& s, int m, MonthStats& stats)
{
    char name[32];
    std::snprintf(name, sizeof name, "wind%02d.gz", m + 1);
    const WindMonth wind = DecodeWind(s.src / name);
    std::snprintf(name, sizeof name, "current%02d.gz", m + 1);
    const CurrentMonth cur = DecodeCurrent(s.src / name);

    std::vector<HalfCell> half(kWindCells);
    for (int i = 0; i < kWindCells; ++i) half[i] = MakeHalfCell(wind, i);

    std::vector<std::uint8_t> out1(180u * 360u * 84u);
    std::vector<DegreeValues> deg(180 * 360);
    std::vector<Rose> roses(kCells);
    std::vector<std::uint8_t> seaMask(kCells, 0);
    std::vector<double> pressure(kCells, kNaN), seaT(kCells, kNaN), airT(kCells, kNaN), vapour(kCells, kNaN);
    std::vector<std::array<std::uint8_t, 4>> origins(kCells, {0, 0, 0, 0});
    std::vector<std::uint8_t> currentOrigin(kCells, kOriginNone);
    for (int R = 0; R < 180; ++R) {
        for (int C = 0; C < 360; ++C) {
            const int E = (C + 180) % 360;
            std::uint8_t* p = out1.data() + (static_cast<std::size_t>(R) * 360 + C) * 84;
            // Wind rose from the 2 x 2 half-degree cells.
            const Rose rose = PoolRose(half, 2 * R, 2, 2 * E, 2);

            // Current rose: spatial spread of the up-to-16 points on and inside the cell.
            double W = 0, calm = 0, wk[8] = {}, vk[8] = {};
            bool capped = false;
            for (int i = 0; i <= 3; ++i) {
                const int row = 510 - 3 * R - i;
                if (row < 0 || row >= kCurRows) continue;
                const double lat = 80.0 - row / 3.0;
                for (int j = 0; j <= 3; ++j) {
                    const int col = (3 * E + j + 1) % kCurCols;
                    const std::size_t at = static_cast<std::size_t>(row) * kCurCols + col;
                    const int u = cur.u[at], v = cur.v[at];
                    if (u == -128 || v == -128) continue;
                    const double w = ((i == 0 || i == 3) ? 0.5 : 1.0) * ((j == 0 || j == 3) ? 0.5 : 1.0);
                    W += w;
                    if (u == 0 && v == 0) {
                        calm += w;
                        continue;
                    }
                    double ue = u / 20.0, ve = v / 20.0, speed = std::hypot(ue, ve);
                    const double lon = E + j / 3.0;
                    // OSCAR's equatorial artefacts in the Indonesian seas: cap at 2.5 kn.
                    if (std::fabs(lat) <= 3.0 && lon >= 105.0 && lon <= 137.0 && speed > 2.5) {
                        speed = 2.5;
                        capped = true;
                    }
                    double bearing = std::atan2(ue, ve) / kDeg;
                    if (bearing < 0) bearing += 360.0;
                    const int k = static_cast<int>(std::floor((bearing + 22.5) / 45.0)) % 8;
                    wk[k] += w;
                    vk[k] += w * speed;
                }
            }
            // Every point reads zero: the source's "no current", which under a steady wind
            // is a drift too weak for it (WindDrivenCurrent.h).
            const WindDrivenDrift drift =
                W >= 3.0 && calm == W && s.deriveCurrents && rose.valid
                    ? DeriveWindDrivenDrift(rose.share, rose.speed, R - 89.5)
                    : WindDrivenDrift{};
            if (W < 3.0) {
                for (int k = 0; k < 8; ++k) {
                    Put(p + 2 * k, kNoRose);
                    Put(p + 16 + 2 * k, 0);
                }
                Put(p + 32, 0);
            } else if (drift.Filled) {
                // The set shared between the two sectors either side of it, by nearness.
                ++stats.currentCells;
                ++stats.currentsDerived;
                stats.derivedDriftSum += drift.Knots;
                currentOrigin[static_cast<std::size_t>(R) * 360 + C] = kOriginDerived;
                const int k0 = static_cast<int>(drift.SetToward / 45.0) % 8;
                const std::int16_t f0 = Word(10000.0 * (1.0 - (drift.SetToward - 45.0 * k0) / 45.0));
                for (int k = 0; k < 8; ++k) {
                    const std::int16_t f = k == k0 ? f0 : k == (k0 + 1) % 8 ? static_cast<std::int16_t>(10000 - f0) : 0;
                    Put(p + 2 * k, f > 0 ? Word(100.0 * drift.Knots) : 0);
                    Put(p + 16 + 2 * k, f);
                }
                Put(p + 32, 0);
            } else {
                currentOrigin[static_cast<std::size_t>(R) * 360 + C] = kOriginMeasured;
                ++stats.currentCells;
                if (capped) ++stats.currentCapped;
                for (int k = 0; k < 8; ++k) {
                    Put(p + 2 * k, wk[k] > 0 ? Word(100.0 * vk[k] / wk[k]) : 0);
                    Put(p + 16 + 2 * k, Word(10000.0 * wk[k] / W));
                }
                Put(p + 32, Word(10000.0 * calm / W));
            }

            if (rose.valid) {
                ++stats.windCells;
                for (int k = 0; k < 8; ++k) {
                    Put(p + 34 + 2 * k, rose.share[k] > 0 ? Word(100.0 * rose.speed[k]) : 0);
                    Put(p + 50 + 2 * k, Word(10000.0 * rose.share[k] * (1.0 - rose.calm / 100.0)));
                }
                Put(p + 66, Word(rose.calm));
                p[68] = Percent(rose.gale);
                Put(p + 72, Word(100.0 * rose.MeanSpeed()));
                Put(p + 76, Word(100.0 * rose.WaveHeightFeet()));
            } else {
                for (int k = 0; k < 8; ++k) {
                    Put(p + 34 + 2 * k, kNoRose);
                    Put(p + 50 + 2 * k, 0);
                }
                Put(p + 66, -1);
                p[68] = kNoPercent;
                Put(p + 72, kNoData);
                Put(p + 76, kNoData);
            }

            // Scalars: measured values first; the holes are filled below, once the
            // whole month is known.
            const bool sea = rose.valid || s.depth[(179 - R) * 360 + E] != -128;
            const int k = R * 360 + C;
            roses[k] = rose;
            if (sea) {
                ++stats.seaCells;
                seaMask[k] = 1;
                pressure[k] = s.slp.Sample(m, R, E);
                seaT[k] = SeaTemperatureC(s, m, R, E);
                airT[k] = s.coads.airTemperature.Sample(m, R, E);
                vapour[k] = s.coads.vapourPressure.Sample(m, R, E);
            }
        }
    }

    FillMonth(s, m, seaMask, roses, pressure, seaT, airT, vapour, origins, stats);

    for (int k = 0; k < kCells; ++k) {
        if (!seaMask[k]) continue;
        std::uint8_t* p = out1.data() + static_cast<std::size_t>(k) * 84;
        DegreeValues& dv = deg[k];
        dv.pressure = pressure[k];
        dv.sea = seaT[k];
        dv.air = airT[k];
        dv.dew = DewPointC(vapour[k]);
        // A monthly mean dew point above the mean air temperature is a sampling artefact.
        if (!std::isnan(dv.dew) && !std::isnan(dv.air)) dv.dew = std::min(dv.dew, dv.air);
        // Icing needs both temperatures; the filled fields give them nearly everywhere,
        // and the COADS grid around the cell stands in where they do not.
        const int R = k / 360, E = (k % 360 + 180) % 360;
        double heavy = 0, light = 0;
        double seaForIcing = dv.sea, airForIcing = dv.air;
        if (std::isnan(seaForIcing)) seaForIcing = s.coads.seaTemperature.SampleWide(m, R, E);
        if (std::isnan(airForIcing)) airForIcing = s.coads.airTemperature.SampleWide(m, R, E);
        if (Icing(roses[k], airForIcing, seaForIcing, heavy, light)) {
            dv.heavy = heavy;
            dv.light = light;
            ++stats.icingEstimated;
        } else if (roses[k].valid) {
            ++stats.icingNoData;
        }
        p[69] = Percent(dv.heavy);
        p[70] = Percent(dv.light);
        p[71] = 0;
        Put(p + 74, Word(dv.pressure * 10.0));
        Put(p + 78, Word(CtoF100(dv.sea)));
        Put(p + 80, Word(CtoF100(dv.air)));
        Put(p + 82, Word(CtoF100(dv.dew)));
    }
    for (int k = 0; k < kCells; ++k) {
        if (seaMask[k]) continue;
        std::uint8_t* p = out1.data() + static_cast<std::size_t>(k) * 84;
        p[69] = p[70] = kNoPercent;
        p[71] = 0;
        for (int at : {74, 78, 80, 82}) Put(p + at, kNoData);
    }

    std::vector<std::uint8_t> out5(36u * 72u * 50u);
    std::vector<std::uint8_t> origin1(kCells * 4u), origin5(36u * 72u * 4u, kOriginNone);
    for (int k = 0; k < kCells; ++k)
        for (int q = 0; q < 4; ++q) origin1[4u * k + q] = origins[k][q];
    for (int R5 = 0; R5 < 36; ++R5) {
        for (int C5 = 0; C5 < 72; ++C5) {
            const int E5 = (5 * C5 + 180) % 360;
            std::uint8_t* p = out5.data() + (static_cast<std::size_t>(R5) * 72 + C5) * 50;
            const Rose rose = PoolRose(half, 10 * R5, 10, 2 * E5, 10);
            if (rose.valid) {
                for (int k = 0; k < 8; ++k) {
                    Put(p + 2 * k, rose.share[k] > 0 ? Word(100.0 * rose.speed[k]) : 0);
                    Put(p + 16 + 2 * k, Word(10000.0 * rose.share[k] * (1.0 - rose.calm / 100.0)));
                }
                Put(p + 32, Word(100.0 * rose.calm));
                p[34] = Percent(rose.gale);
                Put(p + 38, Word(100.0 * rose.MeanSpeed()));
                Put(p + 42, Word(1000.0 * rose.WaveHeightFeet()));
            } else {
                for (int k = 0; k < 8; ++k) {
                    Put(p + 2 * k, kNoRose);
                    Put(p + 16 + 2 * k, 0);
                }
                Put(p + 32, -100);
                p[34] = kNoPercent;
                Put(p + 38, kNoData);
                Put(p + 42, kNoData);
            }
            // Everything else: cos(latitude)-weighted means of the valid 1-degree values.
            // A quantity with measured 1-degree values is the mean of those alone (filling
            // never changes it); otherwise the mean of the filled ones, marked with the
            // least direct origin among them.
            double sums[6] = {}, weights[6] = {}, measuredSums[4] = {}, measuredWeights[4] = {};
            std::uint8_t filledOrigin[4] = {};
            for (int R = 5 * R5; R < 5 * R5 + 5; ++R) {
                const double w = std::cos((R - 89.5) * kDeg);
                for (int C = 5 * C5; C < 5 * C5 + 5; ++C) {
                    const DegreeValues& dv = deg[R * 360 + C];
                    const double vals[6] = {dv.pressure, dv.sea, dv.air, dv.dew, dv.heavy, dv.light};
                    for (int f = 0; f < 6; ++f) {
                        if (std::isnan(vals[f])) continue;
                        sums[f] += w * vals[f];
                        weights[f] += w;
                        if (f >= 4) continue;
                        const std::uint8_t o = origins[R * 360 + C][f];
                        if (o == kOriginMeasured) {
                            measuredSums[f] += w * vals[f];
                            measuredWeights[f] += w;
                        } else {
                            filledOrigin[f] = std::max(filledOrigin[f], o);
                        }
                    }
                }
            }
            double mean[6];
            for (int f = 0; f < 6; ++f) mean[f] = weights[f] > 0 ? sums[f] / weights[f] : kNaN;
            std::uint8_t* o5 = origin5.data() + 4u * (static_cast<std::size_t>(R5) * 72 + C5);
            for (int f = 0; f < 4; ++f) {
                if (measuredWeights[f] > 0) {
                    mean[f] = measuredSums[f] / measuredWeights[f];
                    o5[f] = kOriginMeasured;
                } else if (weights[f] > 0) {
                    o5[f] = filledOrigin[f];
                }
            }
            // Means over different sets of cells: keep the dew point at or below the air temperature.
            if (!std::isnan(mean[2]) && !std::isnan(mean[3])) mean[3] = std::min(mean[3], mean[2]);
            p[35] = rose.valid ? Percent(mean[4]) : kNoPercent;
            p[36] = rose.valid ? Percent(mean[5]) : kNoPercent;
            p[37] = 0;
            Put(p + 40, Word(mean[0] * 10.0));
            Put(p + 44, Word(CtoF100(mean[1])));
            Put(p + 46, Word(CtoF100(mean[2])));
            Put(p + 48, Word(CtoF100(mean[3])));
        }
    }

    auto write = [&](const char* prefix, const char* ext, const std::vector<std::uint8_t>& bytes) {
        char file[32];
        std::snprintf(file, sizeof file, "%s%02d.%s", prefix, m + 1, ext);
        const fs::path tmp = TempPath(s.out, file);
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.close();
        if (!f) throw BuildError("cannot write " + tmp.string());
    };
    write("01", "pch", out1);
    write("05", "pch", out5);
    write("01", "origin", origin1);
    write("05", "origin", origin5);
    write("01", "current-origin", currentOrigin);
}

// DATA.txt: the notes of the source folder followed by the origin counts of
// this build, per quantity and month.
void WriteNotes(const fs::path& in, const fs::path& out, const std::vector<MonthStats>& stats)
{
    std::ifstream f(in, std::ios::binary);
    if (!f) throw BuildError("cannot read " + in.string());
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    text += "\nWhere each value of the 1-degree cells with wind comes from\n"
            "-------------------------------------------------------------\n"
            "Counts of 1-degree cells that have wind, per month. measured: the sources\n"
            "above; atlas: World Ocean Atlas surface temperature (sea temperature) or the\n"
            "Esbensen-Kushnir heat budget atlas (air temperature, humidity for the dew\n"
            "point, pressure); interpolated: filled over the sea from the cells around\n"
            "(never across land, at most 40 cells away; an enclosed sea that no value\n"
            "reaches over water, such as the Caspian in some months, takes the mean of\n"
            "the nearest values across its shore); none: still without a value.\n"
            "Each month's origins are in 01MM.origin and 05MM.origin beside the charts\n"
            "(one byte per quantity: pressure, sea temperature, air temperature, dew\n"
            "point; 0 none, 1 measured, 2 atlas, 3 interpolated); 'tsr2 cell --json'\n"
            "shows them.\n\n";
    char line[160];
    for (int q = 0; q < 4; ++q) {
        std::snprintf(line, sizeof line, "%s\n  month  wind cells  measured     atlas  interpolated  none\n", kQuantityNames[q]);
        text += line;
        for (int m = 0; m < 12; ++m) {
            const int* c = stats[m].byOrigin[q];
            std::snprintf(line, sizeof line, "  %5d  %10d  %8d  %8d  %12d  %4d\n", m + 1, stats[m].windCells, c[1], c[2],
                          c[3], c[0]);
            text += line;
        }
        text += "\n";
    }
    text += "Currents derived from the wind\n"
            "------------------------------\n"
            "1-degree cells whose current points all read zero (the source's \"no current\")\n"
            "under a steady wind, given the wind-driven drift described above, per month,\n"
            "and their mean drift. Their origin is 4 (derived) in 01MM.current-origin\n"
            "(one byte per 1-degree record: 0 no current data, 1 measured, 4 derived).\n\n"
            "  month  cells  mean drift kn\n";
    for (int m = 0; m < 12; ++m) {
        const MonthStats& st = stats[static_cast<std::size_t>(m)];
        std::snprintf(line, sizeof line, "  %5d  %5d  %13.3f\n", m + 1, st.currentsDerived,
                      st.currentsDerived ? st.derivedDriftSum / st.currentsDerived : 0.0);
        text += line;
    }
    const fs::path tmp = out.string() + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o << text;
        if (!o.flush()) throw BuildError("cannot write " + tmp.string());
    }
    fs::rename(tmp, out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s SOURCE_DIR OUTPUT_DIR [--jobs N] [--atlas DIR] [--notes FILE] [--measured-only] "
                     "[--no-derived-currents]\n",
                     argv[0]);
        return 2;
    }
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    fs::path atlasDir = "/usr/share/ferret-vis/data", notes;
    bool measuredOnly = false, deriveCurrents = true;
    for (int i = 3; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--measured-only") == 0) measuredOnly = true;
        else if (std::strcmp(argv[i], "--no-derived-currents") == 0) deriveCurrents = false;
        else if (hasValue && std::strcmp(argv[i], "--jobs") == 0) jobs = std::clamp(std::atoi(argv[++i]), 1, 12);
        else if (hasValue && std::strcmp(argv[i], "--atlas") == 0) atlasDir = argv[++i];
        else if (hasValue && std::strcmp(argv[i], "--notes") == 0) notes = argv[++i];
        else {
            std::fprintf(stderr, "pilot charts: unknown option %s\n", argv[i]);
            return 2;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    try {
        Shared s;
        s.src = argv[1];
        s.out = argv[2];
        fs::create_directories(s.out);
        const auto sst = ReadGzip(s.src / "seasurfacetemperature.gz", 12 * 180 * 360);
        s.sst.assign(sst.begin(), sst.end());
        const auto depth = ReadGzip(s.src / "seadepth.gz", 180 * 360);
        s.depth.assign(depth.begin(), depth.end());
        s.slp = LoadSeaLevelPressure(s.src / "sealevelpressure.gz");
        s.coads = LoadCoads(s.src / "coads_climatology.cdf");
        s.atlas = atlasDir;
        s.measuredOnly = measuredOnly;
        s.deriveCurrents = deriveCurrents;
        s.oceanAtlasSea = AtlasGrid{-89.5, 2, 20.5, 2, 90, 180, {}};
        LoadAtlasVariable(atlasDir / "ocean_atlas_subset.nc", "TEMP", "XAX_SUBSET", "YAX_SUBSET", s.oceanAtlasSea, -3, 40);
        const fs::path heat = atlasDir / "esku_heat_budget.cdf";
        s.heatBudgetAir = AtlasGrid{-90, 4, 20, 5, 46, 72, {}};
        LoadAtlasVariable(heat, "AT", "ESKUX", "ESKUY", s.heatBudgetAir, -60, 50);
        s.heatBudgetHumid = AtlasGrid{-90, 4, 20, 5, 46, 72, {}};
        LoadAtlasVariable(heat, "AH", "ESKUX", "ESKUY", s.heatBudgetHumid, 0.01, 40);
        s.heatBudgetSlp = AtlasGrid{-90, 4, 20, 5, 46, 72, {}};
        LoadAtlasVariable(heat, "SLP", "ESKUX", "ESKUY", s.heatBudgetSlp, 960, 1050);
        Tables();

        std::vector<MonthStats> stats(12);
        std::vector<std::string> errors(12);
        std::atomic<int> next{0};
        auto worker = [&] {
            for (int m; (m = next++) < 12;) {
                try {
                    BuildMonth(s, m, stats[m]);
                } catch (const std::exception& e) {
                    errors[m] = e.what();
                }
            }
        };
        std::vector<std::thread> pool;
        for (int t = 0; t < std::min(jobs, 12); ++t) pool.emplace_back(worker);
        for (auto& t : pool) t.join();
        // All or nothing: the earlier files stay in place unless every month was built.
        for (const auto& e : errors)
            if (!e.empty()) {
                for (const auto& name : OutputNames()) {
                    std::error_code ec;
                    fs::remove(TempPath(s.out, name), ec);
                }
                throw BuildError(e);
            }
        for (const auto& name : OutputNames()) fs::rename(TempPath(s.out, name), s.out / name);
        if (!notes.empty()) WriteNotes(notes, s.out / "DATA.txt", stats);

        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        MonthStats total;
        for (const auto& st : stats) {
            total.windCells += st.windCells;
            total.seaCells += st.seaCells;
            total.icingEstimated += st.icingEstimated;
            total.icingNoData += st.icingNoData;
            total.currentCells += st.currentCells;
            total.currentCapped += st.currentCapped;
            total.currentsDerived += st.currentsDerived;
        }
        std::printf("pilot charts: 24 files in %.2f s; per month on average %d wind cells, %d sea cells, "
                    "icing estimated in %d (no data in %d wind cells), %d current cells (%d capped, %d derived "
                    "from the wind)\n",
                    secs, total.windCells / 12, total.seaCells / 12, total.icingEstimated / 12,
                    total.icingNoData / 12, total.currentCells / 12, total.currentCapped / 12,
                    total.currentsDerived / 12);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pilot charts: %s\n", e.what());
        return 1;
    }
}
