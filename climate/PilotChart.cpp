// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/PilotChart.h"

#include "navigation/Units.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tsr2 {

namespace {

constexpr int kWeights[5] = {1, 2, 4, 6, 8};  // by circular index distance 0..4

constexpr int CircularDistance(int i, int j)
{
    const int d = i > j ? i - j : j - i;
    return d > 4 ? 8 - d : d;
}

// kWeightTable[i][j] = w(circular distance between directions i and j).
struct WeightTable {
    int w[8][8];
    constexpr WeightTable() : w{}
    {
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) w[i][j] = kWeights[CircularDistance(i, j)];
    }
};
constexpr WeightTable kWeightTable{};

std::int16_t LoadWord(const unsigned char* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

void FixByteOrder(PilotChartCell& cell)
{
    if constexpr (std::endian::native == std::endian::big) {
        auto* w = reinterpret_cast<std::uint16_t*>(&cell);
        for (int i = 0; i < 34; ++i) w[i] = static_cast<std::uint16_t>((w[i] >> 8) | (w[i] << 8));
        for (int i = 36; i < 42; ++i) w[i] = static_cast<std::uint16_t>((w[i] >> 8) | (w[i] << 8));
    }
}

// Longitude into -180..180 (both ends kept); any number of turns.
double NormaliseLongitude(double lon)
{
    if (lon > 180.0 || lon < -180.0) {
        lon = std::fmod(lon, 360.0);
        if (lon > 180.0) lon -= 360.0;
        if (lon < -180.0) lon += 360.0;
    }
    return lon;
}

void CheckPosition(double lon, double lat)
{
    if (!std::isfinite(lon) || !std::isfinite(lat) || lat < -90.0 || lat > 90.0)
        throw std::invalid_argument("pilot chart lookup: position out of range (latitude " +
                                    std::to_string(lat) + ", longitude " + std::to_string(lon) + ")");
}

std::size_t GridIndex(double lon, double lat, double size, int rows, int cols)
{
    CheckPosition(lon, lat);
    lon = NormaliseLongitude(lon);
    int row = static_cast<int>((lat + 90.0) / size);
    int col = static_cast<int>((lon + 180.0) / size);
    // Latitude 90 and longitude 180 fall one past the grid: keep them in the last row/column.
    if (row >= rows) row = rows - 1;
    if (col >= cols) col = cols - 1;
    if (row < 0) row = 0;
    if (col < 0) col = 0;
    return static_cast<std::size_t>(row) * cols + col;
}

bool RoseAbsent(const std::int16_t* speed)
{
    return speed[0] == kPilotChartNoRose && speed[1] == kPilotChartNoRose && speed[2] == kPilotChartNoRose;
}

int RoseDirection(const std::int16_t* speed, const std::int16_t* freq, int mode)
{
    if (RoseAbsent(speed)) return 0;
    if (mode == 0) {
        int best = 0;
        for (int k = 1; k < 8; ++k)
            if (freq[k] > freq[best]) best = k;
        int count = 0;
        for (int k = 0; k < 8; ++k)
            if (freq[k] == freq[best]) ++count;
        if (count == 1) return best * 45;
    }
    // Average All, in whole 1/100 % so that equal sums compare equal.
    long bestSum = 0;
    int best = 0;
    for (int i = 0; i < 8; ++i) {
        long s = 0;
        for (int j = 0; j < 8; ++j) s += static_cast<long>(freq[j]) * kWeightTable.w[i][j];
        if (i == 0 || s < bestSum) {
            bestSum = s;
            best = i;
        }
    }
    return best * 45;
}

int DirectionIndex(int direction)
{
    // Nearest multiple of 45, any number of turns either way (wide, so that no int overflows).
    const long long d = direction;
    const long long k = d >= 0 ? (d + 22) / 45 : -((-d + 22) / 45);
    return static_cast<int>(((k % 8) + 8) % 8);
}

double RoseSpeed(const std::int16_t* speed, int direction)
{
    if (RoseAbsent(speed)) return 0.0;
    const int k = DirectionIndex(direction);
    if (speed[k] != 0) return speed[k] / 100.0;
    double sum = 0.0;
    for (int j = 0; j < 8; ++j) sum += static_cast<double>(speed[j]) / kWeightTable.w[k][j];
    return sum / 100.0;
}

}  // namespace

std::size_t PilotChartIndex1(double lon, double lat) { return GridIndex(lon, lat, 1.0, 180, 360); }
std::size_t PilotChartIndex5(double lon, double lat) { return GridIndex(lon, lat, 5.0, 36, 72); }

void WidenFiveDegreeRecord(const unsigned char* r, PilotChartCell& cell)
{
    for (int k = 0; k < 8; ++k) {
        cell.WindSpeed[k] = LoadWord(r + 2 * k);
        cell.WindFrequency[k] = LoadWord(r + 16 + 2 * k);
        cell.CurrentSpeed[k] = kPilotChartNoRose;
        cell.CurrentFrequency[k] = 0;
    }
    cell.CurrentCalms = 0;
    // Calms come in 1/100 %: whole percent, halves to even.
    cell.WindCalms = static_cast<std::int16_t>(std::nearbyint(LoadWord(r + 32) / 100.0));
    cell.GalePercent = r[34];
    cell.HeavyIcingPercent = r[35];
    cell.LightIcingPercent = r[36];
    cell.Reserved = 0;
    cell.MeanWindSpeed = LoadWord(r + 38);
    cell.Pressure = LoadWord(r + 40);
    const std::int16_t wave = LoadWord(r + 42);
    cell.WaveHeight = wave == kPilotChartNoData ? kPilotChartNoData : static_cast<std::int16_t>(wave / 10);
    cell.SeaTemperature = LoadWord(r + 44);
    cell.AirTemperature = LoadWord(r + 46);
    cell.DewPoint = LoadWord(r + 48);
}

bool WindRoseAbsent(const PilotChartCell& cell) { return RoseAbsent(cell.WindSpeed); }
bool CurrentRoseAbsent(const PilotChartCell& cell) { return RoseAbsent(cell.CurrentSpeed); }

int WindDirection(const PilotChartCell& cell, int mode)
{
    return RoseDirection(cell.WindSpeed, cell.WindFrequency, mode);
}

int CurrentDirection(const PilotChartCell& cell, int mode)
{
    return RoseDirection(cell.CurrentSpeed, cell.CurrentFrequency, mode);
}

double WindSpeedForDirection(const PilotChartCell& cell, int direction)
{
    return RoseSpeed(cell.WindSpeed, direction);
}

double CurrentSpeedForDirection(const PilotChartCell& cell, int direction)
{
    return RoseSpeed(cell.CurrentSpeed, direction);
}

namespace {

const char* const kNoDataText = "No Data";

std::string OneDecimal(double value, const char* label)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f%s", value, label);
    return buf;
}

std::string PercentText(std::uint8_t value)
{
    if (value == kPilotChartNoPercent) return kNoDataText;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d %%", static_cast<int>(value));
    return buf;
}

std::string TemperatureText(std::int16_t value, const UnitSettings& units)
{
    if (value == kPilotChartNoData) return kNoDataText;
    const float f = value / 100.0f;
    return units.TemperatureUnits == 1 ? OneDecimal(FahrenheitToCelsius(f), "\u00B0C") : OneDecimal(f, "\u00B0F");
}

}  // namespace

CellValueTexts FormatCellValues(PilotChartCell& cell, const UnitSettings& units)
{
    CellValueTexts t;
    if (CellHasNoData(cell)) {
        t.MeanWindSpeed = t.Gales = t.HeavyIcing = t.LightIcing = t.WaveHeight = t.SeaTemperature =
            t.AirTemperature = t.DewPoint = t.Pressure = kNoDataText;
        cell.WindSpeed[0] = cell.WindSpeed[1] = kPilotChartNoRose;
        cell.CurrentSpeed[0] = cell.CurrentSpeed[1] = kPilotChartNoRose;
        return t;
    }
    const float knots = cell.MeanWindSpeed / 100.0f;
    switch (units.SpeedUnits) {
    case 1: t.MeanWindSpeed = OneDecimal(KnotsToMetresPerSecond(knots), " m/s"); break;
    case 2: t.MeanWindSpeed = OneDecimal(KnotsToKilometresPerHour(knots), " km/h"); break;
    default: t.MeanWindSpeed = OneDecimal(knots, " Knots"); break;
    }
    t.Gales = PercentText(cell.GalePercent);
    t.HeavyIcing = PercentText(cell.HeavyIcingPercent);
    t.LightIcing = PercentText(cell.LightIcingPercent);
    if (cell.WaveHeight == kPilotChartNoData) {
        t.WaveHeight = kNoDataText;
    } else {
        const float feet = cell.WaveHeight / 100.0f;
        t.WaveHeight = units.WaveHeightUnits == 1 ? OneDecimal(FeetToMetres(feet), " Meters") : OneDecimal(feet, " Feet");
    }
    t.SeaTemperature = TemperatureText(cell.SeaTemperature, units);
    t.AirTemperature = TemperatureText(cell.AirTemperature, units);
    t.DewPoint = TemperatureText(cell.DewPoint, units);
    t.Pressure = cell.Pressure == kPilotChartNoData
                     ? std::string(kNoDataText)
                     : OneDecimal(cell.Pressure / 10.0, units.PressureUnits == 1 ? " hPa" : " mb");
    return t;
}

// ---------------------------------------------------------------------------

// One chart file as read. Shared (read-only) by every reader of the same unchanged
// file; only the record of which bad cells were reported changes, under its lock.
struct PilotChartReader::ChartFile {
    std::string path;
    int resolution = 1, month = 1;
    // Identity of the file read: another file (or this one rewritten) is read anew.
    dev_t device = 0;
    ino_t inode = 0;
    long long size = 0, modifiedSec = 0, modifiedNsec = 0;
    // The whole file, in memory of its own on huge pages where the system gives them:
    // lookups jump about a 5 MB file, and on small pages every jump would cost a
    // translation miss that a mapping of the cached file does not.
    struct Memory {
        void* raw = MAP_FAILED;
        std::size_t length = 0;
        ~Memory()
        {
            if (raw != MAP_FAILED) munmap(raw, length);
        }
    } memory;
    unsigned char* bytes = nullptr;
    void Allocate(std::size_t size)
    {
        constexpr std::size_t huge = std::size_t(2) << 20;
        memory.length = (size + huge - 1) / huge * huge + huge;
        memory.raw = mmap(nullptr, memory.length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory.raw == MAP_FAILED) throw std::bad_alloc();
        bytes = reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(memory.raw) + huge - 1) & ~(huge - 1));
        madvise(bytes, memory.length - huge, MADV_HUGEPAGE);  // a hint: small pages work too
    }
    std::vector<std::uint8_t> bad;     // per record: 1 when its values are out of range
                                       // (and its reserved byte marked in `bytes`)
    mutable std::mutex warnedLock;
    mutable std::vector<bool> warned;  // per record: reported already

    void Decode(std::size_t index, PilotChartCell& cell) const
    {
        if (resolution == 1) {
            std::memcpy(&cell, bytes + index * sizeof(PilotChartCell), sizeof(PilotChartCell));
            FixByteOrder(cell);
        } else {
            WidenFiveDegreeRecord(bytes + index * 50, cell);
        }
    }
    bool SameFile(const struct stat& st) const
    {
        return device == st.st_dev && inode == st.st_ino && size == static_cast<long long>(st.st_size) &&
               modifiedSec == static_cast<long long>(st.st_mtim.tv_sec) &&
               modifiedNsec == static_cast<long long>(st.st_mtim.tv_nsec);
    }
};

namespace {

std::mutex& WarningLock()
{
    static std::mutex lock;
    return lock;
}
PilotChartWarningHandler& WarningHandler()
{
    static PilotChartWarningHandler handler;
    return handler;
}

// Files already read, by path, for readers that come later (clones on other threads).
std::mutex& FileCacheLock()
{
    static std::mutex lock;
    return lock;
}
// (A template: the file's type is private to the reader, which instantiates it.)
template <class File>
std::map<std::string, std::weak_ptr<const File>>& FileCache()
{
    static std::map<std::string, std::weak_ptr<const File>> cache;
    return cache;
}

PilotChartCell NoDataCell()
{
    PilotChartCell c{};
    for (int k = 0; k < 8; ++k) {
        c.CurrentSpeed[k] = kPilotChartNoRose;
        c.WindSpeed[k] = kPilotChartNoRose;
    }
    c.WindCalms = -1;
    c.GalePercent = c.HeavyIcingPercent = c.LightIcingPercent = kPilotChartNoPercent;
    c.MeanWindSpeed = c.Pressure = c.WaveHeight = kPilotChartNoData;
    c.SeaTemperature = c.AirTemperature = c.DewPoint = kPilotChartNoData;
    return c;
}

const char* const kDirectionNames[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

std::string Hundredths(long value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value / 100.0);
    return buf;
}

}  // namespace

namespace {

// The ranges of PilotChartCellProblem as plain comparisons, for the check of every
// record of a file as it is read (the texts are made only for a cell that fails).
bool RoseInRange(const std::int16_t* speed, const std::int16_t* freq, long sum, int maxSpeed)
{
    if (RoseAbsent(speed)) return true;
    bool ok = true;
    for (int k = 0; k < 8; ++k) {
        ok &= speed[k] >= 0 && speed[k] <= maxSpeed && freq[k] >= 0 && freq[k] <= 10000;
        sum += freq[k];
    }
    return ok && sum <= 10100;
}
bool ScalarInRange(std::int16_t v, int min, int max) { return v == kPilotChartNoData || (v >= min && v <= max); }
bool PercentInRange(std::uint8_t v) { return v <= 100 || v == kPilotChartNoPercent; }

bool CellInRange(const PilotChartCell& c, int resolution)
{
    return RoseInRange(c.WindSpeed, c.WindFrequency, 0, 15000) &&
           (resolution != 1 || (RoseInRange(c.CurrentSpeed, c.CurrentFrequency, c.CurrentCalms, 1000) &&
                                (RoseAbsent(c.CurrentSpeed) || (c.CurrentCalms >= 0 && c.CurrentCalms <= 10000)))) &&
           c.WindCalms <= 100 && PercentInRange(c.GalePercent) && PercentInRange(c.HeavyIcingPercent) &&
           PercentInRange(c.LightIcingPercent) && ScalarInRange(c.MeanWindSpeed, 0, 15000) &&
           ScalarInRange(c.Pressure, 8500, 11000) && ScalarInRange(c.WaveHeight, 0, 6000) &&
           ScalarInRange(c.SeaTemperature, 2500, 10500) && ScalarInRange(c.AirTemperature, -8000, 13500) &&
           ScalarInRange(c.DewPoint, -9000, 10000);
}

}  // namespace

std::string PilotChartCellProblem(const PilotChartCell& cell, int resolution)
{
    if (CellInRange(cell, resolution)) return {};
    // Ranges with room to spare around anything the sea and air have shown: words in
    // the file's units (1/100 kn, 1/100 %, 1/10 mb, 1/100 ft, 1/100 F).
    auto outside = [](const std::string& what, const std::string& value, const char* unit, const char* range) {
        return what + " is " + value + unit + ", beyond " + range + unit;
    };
    auto rose = [&](const std::int16_t* speed, const std::int16_t* freq, std::int16_t calms, bool wind,
                    long maxSpeed, const char* speedRange) -> std::string {
        if (RoseAbsent(speed)) return {};
        const char* name = wind ? "wind" : "current";
        auto direction = [&](int k) { return std::string(wind ? " from " : " toward ") + kDirectionNames[k]; };
        long sum = wind ? 0 : calms;
        for (int k = 0; k < 8; ++k) {
            if (speed[k] < 0 || speed[k] > maxSpeed)
                return outside(std::string("the ") + name + " speed" + direction(k), Hundredths(speed[k]), " kn",
                               speedRange);
            if (freq[k] < 0 || freq[k] > 10000)
                return outside(std::string("the ") + name + " frequency" + direction(k), Hundredths(freq[k]), " %",
                               "0 to 100");
            sum += freq[k];
        }
        if (!wind && (calms < 0 || calms > 10000))
            return outside("the frequency of no current", Hundredths(calms), " %", "0 to 100");
        // Rounded shares may add up to a little over 100 %.
        if (sum > 10100)
            return std::string("the ") + name + " frequencies " + (wind ? "" : "and calms ") + "add up to " +
                   Hundredths(sum) + " %, beyond 101 %";
        return {};
    };
    if (std::string p = rose(cell.WindSpeed, cell.WindFrequency, 0, true, 15000, "0 to 150"); !p.empty()) return p;
    if (resolution == 1)
        if (std::string p = rose(cell.CurrentSpeed, cell.CurrentFrequency, cell.CurrentCalms, false, 1000, "0 to 10");
            !p.empty())
            return p;
    if (cell.WindCalms > 100) return outside("the frequency of calms", std::to_string(cell.WindCalms), " %", "0 to 100");
    const struct {
        const char* what;
        std::uint8_t value;
    } percents[] = {{"the frequency of gales", cell.GalePercent},
                    {"the frequency of heavy icing", cell.HeavyIcingPercent},
                    {"the frequency of light icing", cell.LightIcingPercent}};
    for (const auto& p : percents)
        if (p.value != kPilotChartNoPercent && p.value > 100)
            return outside(p.what, std::to_string(p.value), " %", "0 to 100");
    const struct {
        const char* what;
        std::int16_t value;
        long min, max;
        double scale;
        const char* unit;
        const char* range;
    } scalars[] = {
        {"the mean wind speed", cell.MeanWindSpeed, 0, 15000, 100, " kn", "0 to 150"},
        {"the pressure", cell.Pressure, 8500, 11000, 10, " mb", "850 to 1100"},
        {"the wave height", cell.WaveHeight, 0, 6000, 100, " ft", "0 to 60"},
        {"the sea temperature", cell.SeaTemperature, 2500, 10500, 100, " F", "25 to 105"},
        {"the air temperature", cell.AirTemperature, -8000, 13500, 100, " F", "-80 to 135"},
        {"the dew point", cell.DewPoint, -9000, 10000, 100, " F", "-90 to 100"},
    };
    for (const auto& v : scalars) {
        if (v.value == kPilotChartNoData || (v.value >= v.min && v.value <= v.max)) continue;
        char buf[32];
        std::snprintf(buf, sizeof buf, v.scale == 10 ? "%.1f" : "%.2f", v.value / v.scale);
        return outside(v.what, buf, v.unit, v.range);
    }
    return "a value is out of its range";  // CellInRange and the texts above disagree
}

std::string PilotChartCellWarning::Message() const
{
    const double size = Resolution == 5 ? 5.0 : 1.0;
    const double lat = -90.0 + (Row + 0.5) * size, lon = -180.0 + (Column + 0.5) * size;
    char where[96];
    std::snprintf(where, sizeof where, "%.1f\u00B0 %c %.1f\u00B0 %c", std::fabs(lat), lat < 0 ? 'S' : 'N',
                  std::fabs(lon), lon < 0 ? 'W' : 'E');
    return "Pilot chart data file \"" + Path + "\" is damaged at the cell around " + where + " (record " +
           std::to_string(Index) + "): " + Problem + "; the cell is read as no data.";
}

void SetPilotChartWarningHandler(PilotChartWarningHandler handler)
{
    std::lock_guard<std::mutex> guard(WarningLock());
    WarningHandler() = std::move(handler);
}

const char* ValueOriginName(ValueOrigin origin)
{
    switch (origin) {
    case ValueOrigin::Measured: return "measured";
    case ValueOrigin::Atlas: return "atlas";
    case ValueOrigin::Interpolated: return "interpolated";
    default: return "none";
    }
}

bool ReadCellValueOrigins(const std::string& chartPath, int resolution, std::size_t index, CellValueOrigins& out)
{
    const std::size_t records = resolution == 5 ? 36u * 72u : 180u * 360u;
    if (index >= records || chartPath.size() < 4) return false;
    const std::string path = chartPath.substr(0, chartPath.size() - 4) + ".origin";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    unsigned char b[4];
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == 4 * records &&
                    ::pread(fd, b, 4, static_cast<off_t>(4 * index)) == 4;
    ::close(fd);
    if (!ok) return false;
    for (unsigned char c : b)
        if (c > 3) return false;
    out.Pressure = static_cast<ValueOrigin>(b[0]);
    out.SeaTemperature = static_cast<ValueOrigin>(b[1]);
    out.AirTemperature = static_cast<ValueOrigin>(b[2]);
    out.DewPoint = static_cast<ValueOrigin>(b[3]);
    return true;
}

PilotChartReader::PilotChartReader(std::string folder) : folder_(std::move(folder))
{
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

PilotChartReader::~PilotChartReader() = default;

std::string PilotChartReader::FilePath(int resolution, int month) const
{
    char name[16];
    std::snprintf(name, sizeof name, "%s%.2d.pch", resolution == 5 ? "05" : "01", month);
    return folder_ + name;
}

const PilotChartReader::ChartFile& PilotChartReader::File(int resolution, int month)
{
    auto& slot = files_[(resolution == 5 ? 12 : 0) + month - 1];
    if (slot) return *slot;

    const std::string path = FilePath(resolution, month);
    const std::size_t expected = resolution == 5 ? kPilotChart5Size : kPilotChart1Size;
    auto damaged = [&](const std::string& why) {
        return PilotChartError(PilotChartError::Kind::DamagedFile, path,
                               "Pilot chart data file \"" + path + "\" is damaged: " + why);
    };
    // O_NONBLOCK: a named pipe in place of a chart must not hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        throw PilotChartError(err == ENOENT ? PilotChartError::Kind::MissingFile : PilotChartError::Kind::DamagedFile,
                              path,
                              (err == ENOENT ? "Pilot chart data file not found: \"" : "Cannot open pilot chart data file \"") +
                                  path + (err == ENOENT ? "\"" : "\": " + std::string(std::strerror(err))));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) != expected) {
        const long long got = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
        throw damaged(got < 0 ? std::string("not a regular file")
                              : std::to_string(got) + " bytes, expected " + std::to_string(expected));
    }
    {
        std::lock_guard<std::mutex> guard(FileCacheLock());
        auto& cache = FileCache<ChartFile>();
        if (auto it = cache.find(path); it != cache.end())
            if (auto shared = it->second.lock(); shared && shared->SameFile(st)) {
                slot = std::move(shared);
                ++openCount_;
                return *slot;
            }
    }
    // Read whole, once: a file replaced or truncated later cannot pull the data away
    // from under a lookup, as a mapping of it would.
    auto file = std::make_shared<ChartFile>();
    file->path = path;
    file->resolution = resolution;
    file->month = month;
    file->device = st.st_dev;
    file->inode = st.st_ino;
    file->size = static_cast<long long>(st.st_size);
    file->modifiedSec = static_cast<long long>(st.st_mtim.tv_sec);
    file->modifiedNsec = static_cast<long long>(st.st_mtim.tv_nsec);
    file->Allocate(expected);
    std::size_t got = 0;
    while (got < expected) {
        const ssize_t n = ::pread(fd, file->bytes + got, expected - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            throw PilotChartError(PilotChartError::Kind::DamagedFile, path,
                                  "Cannot read pilot chart data file \"" + path + "\": " + std::strerror(err));
        }
        if (n == 0) throw damaged("it ended after " + std::to_string(got) + " of " + std::to_string(expected) + " bytes");
        got += static_cast<std::size_t>(n);
    }
    // Every record's values checked once, so that a lookup only tests a flag.
    const std::size_t records = resolution == 5 ? 36u * 72u : 180u * 360u;
    file->bad.assign(records, 0);
    file->warned.assign(records, false);
    PilotChartCell cell;
    const std::size_t recordSize = resolution == 5 ? 50 : sizeof(PilotChartCell), reserved = resolution == 5 ? 37 : 71;
    for (std::size_t i = 0; i < records; ++i) {
        file->Decode(i, cell);
        if (CellInRange(cell, resolution)) continue;
        file->bad[i] = 1;
        file->bytes[i * recordSize + reserved] = 0xFF;  // the mark a lookup tests first
    }
    {
        std::lock_guard<std::mutex> guard(FileCacheLock());
        FileCache<ChartFile>()[path] = file;
    }
    slot = std::move(file);
    ++openCount_;
    return *slot;
}

void PilotChartReader::ReportBadCell(const ChartFile& file, std::size_t index)
{
    {
        std::lock_guard<std::mutex> guard(file.warnedLock);
        if (file.warned[index]) return;
        file.warned[index] = true;
    }
    std::lock_guard<std::mutex> guard(WarningLock());
    if (!WarningHandler()) return;
    PilotChartCellWarning w;
    w.Path = file.path;
    w.Resolution = file.resolution;
    w.Month = file.month;
    w.Index = index;
    const int cols = file.resolution == 5 ? 72 : 360;
    w.Row = static_cast<int>(index / static_cast<std::size_t>(cols));
    w.Column = static_cast<int>(index % static_cast<std::size_t>(cols));
    PilotChartCell cell;
    file.Decode(index, cell);
    cell.Reserved = 0;
    w.Problem = PilotChartCellProblem(cell, file.resolution);
    WarningHandler()(w);
}

const PilotChartCell& PilotChartReader::Read(int resolution, int month, double lon, double lat)
{
    if (resolution != 1 && resolution != 5)
        throw std::invalid_argument("pilot chart resolution must be 1 or 5, not " + std::to_string(resolution));
    if (month < 1) return cell_;
    if (month > 12) throw std::invalid_argument("pilot chart month must be 1..12, not " + std::to_string(month));

    const std::size_t index = resolution == 1 ? PilotChartIndex1(lon, lat) : PilotChartIndex5(lon, lat);
    if (month != month_ || resolution != resolution_ || !last_) {
        const auto& slot = files_[static_cast<std::size_t>((resolution == 5 ? 12 : 0) + month - 1)];
        last_ = slot ? slot.get() : &File(resolution, month);
        lastBytes_ = last_->bytes;
        month_ = month;
        resolution_ = resolution;
    }
    const ChartFile* file = last_;
    // A damaged record carries a mark in its reserved byte (0 in every sound file), so
    // that a sound lookup costs no more than the copy.
    if (resolution == 1) {
        std::memcpy(&cell_, lastBytes_ + index * sizeof(PilotChartCell), sizeof(PilotChartCell));
        FixByteOrder(cell_);
        if (cell_.Reserved != 0 && file->bad[index]) [[unlikely]] {
            cell_ = NoDataCell();
            ReportBadCell(*file, index);
        }
    } else {
        const unsigned char* record = lastBytes_ + index * 50;
        if (record[37] != 0 && file->bad[index]) [[unlikely]] {
            cell_ = NoDataCell();
            ReportBadCell(*file, index);
            return cell_;
        }
        WidenFiveDegreeRecord(record, cell_);
    }
    return cell_;
}

// ---------------------------------------------------------------------------

namespace {
std::unique_ptr<PilotChartReader>& GlobalReaderSlot()
{
    static std::unique_ptr<PilotChartReader> reader;
    return reader;
}
}  // namespace

void SetPilotChartFolder(const std::string& folder)
{
    GlobalReaderSlot() = std::make_unique<PilotChartReader>(folder);
}

PilotChartReader& GlobalPilotChartReader()
{
    auto& r = GlobalReaderSlot();
    if (!r)
        throw PilotChartError(PilotChartError::Kind::NoFolder, "",
                              "The pilot chart data folder has not been set");
    return *r;
}

void ReadPilotChartCell(int resolution, int month, double lon, double lat)
{
    GlobalPilotChartReader().Read(resolution, month, lon, lat);
}

PilotChartCell& CurrentPilotChartCell() { return GlobalPilotChartReader().Cell(); }
int WindDirection(int mode) { return WindDirection(CurrentPilotChartCell(), mode); }
int CurrentDirection(int mode) { return CurrentDirection(CurrentPilotChartCell(), mode); }
double WindSpeedForDirection(int direction) { return WindSpeedForDirection(CurrentPilotChartCell(), direction); }
double CurrentSpeedForDirection(int direction) { return CurrentSpeedForDirection(CurrentPilotChartCell(), direction); }
CellValueTexts FormatCellValues(const UnitSettings& units) { return FormatCellValues(CurrentPilotChartCell(), units); }

}  // namespace tsr2
