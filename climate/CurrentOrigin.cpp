// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/CurrentOrigin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsr2 {

const char* CurrentOriginName(CurrentOrigin origin)
{
    switch (origin) {
    case CurrentOrigin::Measured: return "measured";
    case CurrentOrigin::Derived: return "derived";
    // Any value other than Measured or Derived, including None, reads "none".
    default: return "none";
    }
}

bool ReadCurrentOrigin(const std::string& chartPath, std::size_t index, CurrentOrigin& out)
{
    // One byte for each 1-degree record: 180 × 360 = 64800. The origin file must be exactly this
    // size.
    constexpr std::size_t kRecords = 180u * 360u;
    if (index >= kRecords || chartPath.size() < 4) return false;
    // The last four characters are replaced without checking what they are: "/d/0103.pch" becomes
    // "/d/0103.current-origin".
    const std::string path = chartPath.substr(0, chartPath.size() - 4) + ".current-origin";
    // O_NONBLOCK: a named pipe in its place must not hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    unsigned char b = 0;
    // The byte at offset `index` is the record's code. The file must be a regular file and the
    // size must match before pread runs.
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == kRecords &&
                    ::pread(fd, &b, 1, static_cast<off_t>(index)) == 1;
    ::close(fd);
    // Only the codes 0, 1 and 4 map to enum values. Every false return leaves `out` untouched.
    if (!ok || (b != 0 && b != 1 && b != 4)) return false;
    out = static_cast<CurrentOrigin>(b);
    return true;
}

}  // namespace tsr2
