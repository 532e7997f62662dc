// Locations records (LOC2.BIN) and legacy records (loc.bin) decoded from any bytes.
#include "locations/store/LocationFile.h"
#include "locations/store/LocationQuery.h"
#include <vector>
using namespace tsr2;
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const char* p = reinterpret_cast<const char*>(d);
    std::vector<Location> list;
    std::string note;
    for (size_t i = 0; i + kLocationRecordSize <= n; i += kLocationRecordSize) {
        list.push_back(DecodeLocation(p + i, &note));
        (void)list.back().Fault();
        const auto again = EncodeLocation(list.back());
        if (DecodeLocation(again.data()).Name != list.back().Name) __builtin_trap();
    }
    for (size_t i = 0; i + kLegacyLocationRecordSize <= n; i += kLegacyLocationRecordSize)
        list.push_back(ConvertLegacyLocation(p + i));
    (void)FindLocations(list, "A");
    (void)NearLocations(list, 10, 10, 100);
    (void)Latin1ToUtf8(std::string_view(p, n));
    (void)Utf8ToLatin1(std::string_view(p, n));
    return 0;
}
