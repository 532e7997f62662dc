// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// MaxSea .wpt decoding on any bytes.
#include "interchange/MaxSeaImport.h"
#include <cstdlib>
using namespace tsr2;
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    PassageData p; std::string notice;
    std::string e = DecodeMaxSeaFile(std::string_view(reinterpret_cast<const char*>(d), n), p, &notice);
    (void)e;
    return 0;
}
