// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian reading and writing of the two tropical cyclone files, shared by their
// readers and by the builder that writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tsr2::cyclonefile {

// Reads values from a buffer whose size the caller has already checked.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    void Skip(std::size_t n) { at_ += n; }
    std::uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t U16()
    {
        const std::uint16_t lo = U8();
        return static_cast<std::uint16_t>(lo | (U8() << 8));
    }
    std::uint32_t U32()
    {
        const std::uint32_t lo = U16();
        return lo | (static_cast<std::uint32_t>(U16()) << 16);
    }
    std::size_t Offset() const { return at_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct Writer {
    std::vector<unsigned char> bytes;
    void Bytes(const char* p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); }
    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v)
    {
        U8(static_cast<std::uint8_t>(v & 0xFF));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v)
    {
        U16(static_cast<std::uint16_t>(v & 0xFFFF));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
};

// The whole of a regular file of at most 64 MB. Throws CycloneDataError: MissingFile
// when it does not exist, DamagedFile when it cannot be read, is not a regular file
// or is too large. `kind` names the file in messages ("Tropical cyclone track file").
std::vector<unsigned char> ReadWholeFile(const std::string& path, const char* kind);

// Writes the bytes to "<path>.tmp" and renames it over `path`, so that a failed write
// leaves the old file in place. Throws std::runtime_error.
void WriteFileReplacing(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace tsr2::cyclonefile
