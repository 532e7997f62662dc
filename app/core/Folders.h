// Where the program's own data and the user's files live on this system.
#pragma once

#include <string>

namespace tsr2 {

// The program folder: the installed share folder beside the executable
// (<prefix>/bin/tsr2 -> <prefix>/share/tsr2/), or $TSR2_DATA_DIR when set.
// Always ends with '/'.
std::string ProgramFolder();

// A file or folder below the program folder, e.g. ProgramPath("Pilot Chart Data/0101.pch").
std::string ProgramPath(const std::string& relative);

}  // namespace tsr2
