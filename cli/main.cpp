// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2: with no argument or a passage file it opens the main window; with a
// subcommand it works headless (see `tsr2 --help`).
#include "app/Gui.h"
#include "settings/Settings.h"
#include "cli/Command.h"
#include "climate/PilotChart.h"

#include <cctype>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {
// Switches of the window itself; what follows them decides window or command.
bool IsWindowSwitch(const std::string& a, bool& takesValue)
{
    takesValue = a == "--config" || a == "--screenshot";
    return takesValue || a == "--startup-time" || a.rfind("--config=", 0) == 0 || a.rfind("--screenshot=", 0) == 0;
}

// A first word the window should open: an existing file, or a name that can only be
// meant as one (a path, or a passage file's name, which the window reports missing).
bool NamesAFile(const std::string& word)
{
    std::error_code ec;
    if (std::filesystem::exists(word, ec) || word.find('/') != std::string::npos) return true;
    std::string ext = std::filesystem::path(word).extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".TR2" || ext == ".PSG";
}
}  // namespace

int main(int argc, char** argv)
{
    // A settings file that can not be used is said once, on the error stream; commands
    // that only read settings go on with the defaults.
    tsr2::SetSettingsWarningHandler(
        [](const std::string& text) { std::cerr << "tsr2: warning: " << tsr2::cli::ShownMessage(text) << "\n"; });
    // So is each damaged pilot chart cell that a command reads (it is read as no data).
    tsr2::SetPilotChartWarningHandler([](const tsr2::PilotChartCellWarning& w) {
        std::cerr << "tsr2: warning: " << tsr2::cli::ShownMessage(w.Message()) << "\n";
    });
    int i = 1;
    bool takesValue = false;
    bool windowSwitches = false;
    while (i < argc && IsWindowSwitch(argv[i], takesValue)) {
        windowSwitches = true;
        i += takesValue ? 2 : 1;
    }
    if (i < argc) {
        const std::string first = argv[i];
        if (first.rfind("-", 0) == 0 || first == "help" || tsr2::cli::Commands().count(first)) {
            if (!windowSwitches) return tsr2::cli::RunCommandLine(argc, argv);
            // A settings file named before a command applies to the command too.
            std::vector<std::string> lead(argv + 1, argv + i);
            if (!tsr2::TakeConfigOption(lead)) return 2;
            return tsr2::cli::RunCommandLine(argc - i + 1, argv + i - 1);
        }
        // Neither a command nor a file to open: most likely a mistyped command, which
        // must not start the window.
        if (!NamesAFile(first)) {
            std::cerr << tsr2::cli::UnknownCommandMessage(first) << "\n";
            return 2;
        }
    }
    return tsr2::app::RunGui(argc, argv);
}
