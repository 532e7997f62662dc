// GPX parsing, choice and track thinning on any bytes.
#include "interchange/GpxImport.h"
using namespace tsr2;
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    GpxContent c;
    if (!ParseGpx(QByteArray(reinterpret_cast<const char*>(d), static_cast<qsizetype>(n)), c).empty()) return 0;
    for (const GpxPointList* list : GpxImportChoices(c)) (void)GpxListToRecords(*list);
    return 0;
}
