// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built tsr2 executable the way a script would, for command-line tests.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace tsr2::test {

struct RunResult {
    int status = -1;  // exit code, -1 when killed by a signal
    std::string out;  // stdout and stderr together
};

// Runs a shell command line, capturing stdout and stderr together.
inline RunResult RunCommand(const std::string& commandLine)
{
    const std::string cmd = commandLine + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// `args` is passed through the shell: quote paths with spaces yourself.
inline RunResult RunTsr2(const std::string& args)
{
    return RunCommand(std::string(TSR2_BINARY) + " " + args);
}

}  // namespace tsr2::test
