// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/PassageInput.h"

#include "settings/Folders.h"
#include "cli/Command.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"

#include <iostream>

namespace tsr2::cli {

// Every message passes through ShownMessage before StreamPrompts prints it, since a message may
// quote what a file holds.
void TerminalPrompts::Information(const std::string& text) { StreamPrompts::Information(ShownMessage(text)); }
void TerminalPrompts::Warning(const std::string& text) { StreamPrompts::Warning(ShownMessage(text)); }
void TerminalPrompts::Error(const std::string& text) { StreamPrompts::Error(ShownMessage(text)); }
// Questions get the same treatment; the answer comes from StreamPrompts, which holds the default
// answer given at construction (No unless the caller passes another).
Answer TerminalPrompts::Question(MessageKind kind, const std::string& text, Buttons buttons)
{
    return StreamPrompts::Question(kind, ShownMessage(text), buttons);
}

std::unique_ptr<PassageData> ReadPassageForCommand(const std::string& path)
{
    // Prompts go to the error stream, so standard output carries only the command's own result.
    TerminalPrompts prompts(std::cerr);
    std::string error;
    auto passage = ReadPassageFile(path, error, &prompts, ProgramFolder(), NowDateTime());
    // The path is prefixed only when the reader's error does not already contain it, so "bad
    // header" becomes "a.tr2: bad header" but the path is never shown twice.
    if (!passage) throw CommandError{error.find(path) == std::string::npos ? path + ": " + error : error};
    return passage;
}

}  // namespace tsr2::cli
