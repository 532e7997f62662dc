// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "passage/UserPrompts.h"

#include <ostream>

namespace tsr2 {

// Sends messages and questions to the two user-prompt back ends. Show picks one of the three
// message methods by kind. StreamPrompts writes each message as one line, with a prefix for
// warnings and errors. It answers every question with its fixed answer, adjusted to the buttons
// offered. RecordingPrompts appends every message and question to `entries`. It takes answers and
// file dialog results from front-first queues and falls back once a queue is empty.
void UserPrompts::Show(MessageKind kind, const std::string& text)
{
    switch (kind) {
    case MessageKind::Information: Information(text); break;
    case MessageKind::Warning: Warning(text); break;
    case MessageKind::Error: Error(text); break;
    }
}

StreamPrompts::StreamPrompts(std::ostream& out, Answer answer) : out_(out), answer_(answer) {}

void StreamPrompts::Information(const std::string& text) { out_ << text << "\n"; }
void StreamPrompts::Warning(const std::string& text) { out_ << "Warning: " << text << "\n"; }
void StreamPrompts::Error(const std::string& text) { out_ << "Error: " << text << "\n"; }

Answer StreamPrompts::Question(MessageKind kind, const std::string& text, Buttons buttons)
{
    Answer a = answer_;
    // With only OK shown the answer is OK. A configured OK becomes No, and so does Cancel in a
    // Yes/No box, which has no Cancel. For example, Cancel with YesNoCancel stays Cancel.
    if (buttons == Buttons::OK) a = Answer::OK;
    else if (a == Answer::OK || (buttons == Buttons::YesNo && a == Answer::Cancel)) a = Answer::No;
    const char* word = a == Answer::Yes ? "Yes" : a == Answer::No ? "No" : a == Answer::Cancel ? "Cancel" : "OK";
    // The chosen answer follows the question text in brackets, e.g. "Replace the file? [No]".
    out_ << text << " [" << word << "]\n";
    return a;
}

void RecordingPrompts::Information(const std::string& text) { entries.push_back({MessageKind::Information, text}); }
void RecordingPrompts::Warning(const std::string& text) { entries.push_back({MessageKind::Warning, text}); }
void RecordingPrompts::Error(const std::string& text) { entries.push_back({MessageKind::Error, text}); }

Answer RecordingPrompts::Question(MessageKind kind, const std::string& text, Buttons buttons)
{
    // Questions are flagged so tests can tell them from messages of the same kind.
    entries.push_back({kind, text, true});
    // Queued answers are returned as they stand, without being matched to `buttons`.
    if (answers.empty()) return fallback;
    const Answer a = answers.front();
    answers.erase(answers.begin());
    return a;
}

std::vector<std::string> RecordingPrompts::OpenFiles(const FileDialogRequest& request)
{
    dialogs.push_back(request);
    // The request is recorded even when nothing is queued, and the empty result reads as
    // cancelled.
    if (openResults.empty()) return {};
    auto r = openResults.front();
    openResults.erase(openResults.begin());
    return r;
}

std::optional<std::string> RecordingPrompts::SaveFile(const FileDialogRequest& request)
{
    dialogs.push_back(request);
    if (saveResults.empty()) return std::nullopt;
    auto r = saveResults.front();
    saveResults.erase(saveResults.begin());
    return r;
}

}  // namespace tsr2
