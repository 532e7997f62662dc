// Polar text parsing and its speed table on any bytes: a parsed polar must give a
// finite, non-negative table.
#include "passage/PolarImport.h"
#include <cmath>
#include <cstdlib>
using namespace tsr2;
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    PolarDiagram polar;
    std::string error;
    if (!ParsePolar(std::string_view(reinterpret_cast<const char*>(d), n), polar, error)) return 0;
    BoatSpeedTable table{};
    SpeedTableMarks marks{};
    PolarToSpeedTable(polar, table, marks);
    for (const auto& row : table)
        for (float v : row)
            if (!std::isfinite(v) || v < 0) std::abort();
    return 0;
}
