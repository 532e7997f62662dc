#include "cli/PassageInput.h"

#include "app/core/Folders.h"
#include "cli/Command.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"

#include <iostream>

namespace tsr2::cli {

std::unique_ptr<PassageData> ReadPassageForCommand(const std::string& path)
{
    StreamPrompts prompts(std::cerr);
    std::string error;
    auto passage = ReadPassageFile(path, error, &prompts, ProgramFolder(), NowDateTime());
    if (!passage) throw CommandError{error.find(path) == std::string::npos ? path + ": " + error : error};
    return passage;
}

}  // namespace tsr2::cli
