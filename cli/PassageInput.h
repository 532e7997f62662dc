// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a passage file for a command.
#pragma once

#include "passage/PassageRecords.h"
#include "passage/UserPrompts.h"

#include <memory>
#include <ostream>
#include <string>

namespace tsr2::cli {

// Messages and questions of the core on a terminal stream, as ShownMessage shows them:
// they may quote what a file holds.
class TerminalPrompts final : public StreamPrompts {
public:
    explicit TerminalPrompts(std::ostream& out, Answer answer = Answer::No) : StreamPrompts(out, answer) {}
    void Information(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Error(const std::string& text) override;
    Answer Question(MessageKind kind, const std::string& text, Buttons buttons) override;
};

// Messages from loading (a damaged profile, say) go to the error stream; a file
// that cannot be read becomes a CommandError naming it.
std::unique_ptr<PassageData> ReadPassageForCommand(const std::string& path);

}  // namespace tsr2::cli
