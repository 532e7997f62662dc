// Reading a passage file for a command.
#pragma once

#include "passage/PassageRecords.h"

#include <memory>
#include <string>

namespace tsr2::cli {

// Messages from loading (a damaged profile, say) go to the error stream; a file
// that cannot be read becomes a CommandError naming it.
std::unique_ptr<PassageData> ReadPassageForCommand(const std::string& path);

}  // namespace tsr2::cli
