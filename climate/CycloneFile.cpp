// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/CycloneFile.h"

#include "climate/CycloneTracks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tsr2::cyclonefile {

std::vector<unsigned char> ReadWholeFile(const std::string& path, const char* kind)
{
    constexpr std::size_t kLargest = 64u << 20;
    // O_NONBLOCK: a named pipe in place of the file must not hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            throw CycloneDataError(CycloneDataError::Kind::MissingFile, path,
                                   std::string(kind) + " not found: \"" + path + "\"");
        throw CycloneDataError(CycloneDataError::Kind::DamagedFile, path,
                               std::string("Cannot open ") + kind + " \"" + path + "\": " + std::strerror(err));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || static_cast<std::size_t>(st.st_size) > kLargest)
        throw CycloneDataError(CycloneDataError::Kind::DamagedFile, path,
                               std::string(kind) + " \"" + path + "\" is damaged: " +
                                   (S_ISREG(st.st_mode) ? "larger than 64 MB" : "not a regular file"));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw CycloneDataError(CycloneDataError::Kind::DamagedFile, path,
                                   std::string("Cannot read ") + kind + " \"" + path + "\": " +
                                       (n < 0 ? std::strerror(errno) : "it ended early"));
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

void WriteFileReplacing(const std::string& path, const std::vector<unsigned char>& bytes)
{
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + tmp + ": " + std::strerror(errno));
    const bool written = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size()) &&
                         std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + why);
    }
}

}  // namespace tsr2::cyclonefile
