// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian byte reading and writing for the binary files (with the checked
// whole-file reads and atomic saves of fileio/SafeFiles.h).
#pragma once

#include "fileio/SafeFiles.h"
#include "fileio/Float80.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tsr2 {

// Thrown by ByteReader; `what` describes the problem without the file name.
struct DecodeError {
    std::string what;
};

class ByteReader {
public:
    explicit ByteReader(std::string_view data) : data_(data) {}

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return data_.size() - pos_; }

    void Skip(std::size_t n)
    {
        Need(n);
        pos_ += n;
    }
    template <typename T>
    T Read()
    {
        Need(sizeof(T));
        T v;
        std::memcpy(&v, data_.data() + pos_, sizeof(T));  // little-endian host
        pos_ += sizeof(T);
        return v;
    }
    std::int16_t S16() { return Read<std::int16_t>(); }
    std::uint16_t U16() { return Read<std::uint16_t>(); }
    std::int32_t S32() { return Read<std::int32_t>(); }
    float F32() { return Read<float>(); }
    double F64() { return Read<double>(); }
    Float80 F80()
    {
        Need(10);
        Float80 f;
        std::memcpy(f.bytes.data(), data_.data() + pos_, 10);
        pos_ += 10;
        return f;
    }
    std::string Bytes(std::size_t n)
    {
        if (n > Remaining()) throw DecodeError{"a text runs past the end of the file"};
        std::string s(data_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    // A u16 count and that many bytes.
    std::string String16() { return Bytes(U16()); }
    // A 32-bit count and that many bytes.
    std::string String32()
    {
        const std::int32_t n = S32();
        if (n < 0) throw DecodeError{"a text has a negative length"};
        return Bytes(static_cast<std::size_t>(n));
    }

private:
    void Need(std::size_t n)
    {
        if (n > Remaining()) throw DecodeError{"the file ends early"};
    }
    std::string_view data_;
    std::size_t pos_ = 0;
};

class ByteWriter {
public:
    template <typename T>
    void Write(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out_.append(b, sizeof(T));
    }
    void S16(std::int16_t v) { Write(v); }
    void U16(std::uint16_t v) { Write(v); }
    void S32(std::int32_t v) { Write(v); }
    void F32(float v) { Write(v); }
    void F64(double v) { Write(v); }
    void F80(const Float80& f) { out_.append(reinterpret_cast<const char*>(f.bytes.data()), 10); }
    void Bytes(std::string_view s) { out_.append(s); }
    // Texts longer than the count can hold are cut at its limit.
    void String16(std::string_view s)
    {
        if (s.size() > 0xFFFF) s = s.substr(0, 0xFFFF);
        U16(static_cast<std::uint16_t>(s.size()));
        Bytes(s);
    }
    void String32(std::string_view s)
    {
        S32(static_cast<std::int32_t>(s.size()));
        Bytes(s);
    }
    const std::string& Data() const { return out_; }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

}  // namespace tsr2
