// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzz input as a file, for harnesses that go through a reader's own file loading
// (size and record checks, the error naming the file). One folder per process; each
// call gives a new name so that no library cache can answer from an earlier input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tsr2::fuzz {

class TempFile {
public:
    TempFile(const uint8_t* data, size_t size, const std::string& name)
    {
        static const Folder folder;
        static unsigned long serial = 0;
        const std::string sub = folder.path + "/" + std::to_string(serial++);
        if (mkdir(sub.c_str(), 0700) != 0) std::abort();
        folder_ = sub;
        path_ = sub + "/" + name;
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) std::abort();
        if (size && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    }
    ~TempFile()
    {
        std::remove(path_.c_str());
        rmdir(folder_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    // The process's folder, removed at exit (each input's file and folder go at once).
    struct Folder {
        std::string path;
        Folder()
        {
            char pattern[] = "/tmp/tsr2_fuzz.XXXXXX";
            const char* dir = mkdtemp(pattern);
            if (!dir) std::abort();
            path = dir;
        }
        ~Folder() { rmdir(path.c_str()); }
    };
    std::string folder_, path_;
};

}  // namespace tsr2::fuzz
