// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// How the passage model talks to the user: message boxes, questions and file
// dialogs. The window implements it with real dialogs, the command line prints.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tsr2 {

enum class MessageKind { Information, Warning, Error };
enum class Buttons { OK, YesNo, YesNoCancel };
enum class Answer { OK, Yes, No, Cancel };

// What a file dialog shows. Filters use the "Caption|*.EXT;*.EXT|Caption|*.EXT" form.
struct FileDialogRequest {
    std::string title;
    std::string defaultExt;        // without the dot, e.g. "tr2"
    std::string initialDir;
    std::string fileName;          // proposed name (no folder)
    std::string filter;
    bool multiSelect = false;
    bool mustExist = false;        // open: path and file must exist
    bool overwritePrompt = false;  // save: ask before replacing a file
    // Save: when set, receives the filter the user left chosen (0-based entry of
    // `filter`), or -1 when the dialog cannot say.
    int* chosenFilter = nullptr;
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // Message boxes with an OK button. Texts are UTF-8.
    virtual void Information(const std::string& text) = 0;
    virtual void Warning(const std::string& text) = 0;
    virtual void Error(const std::string& text) = 0;

    // A question in a box of the given kind with the given buttons.
    virtual Answer Question(MessageKind kind, const std::string& text, Buttons buttons) = 0;

    // File dialogs; an empty result means cancelled. The defaults cancel.
    virtual std::vector<std::string> OpenFiles(const FileDialogRequest& request) { return {}; }
    virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) { return std::nullopt; }

    void Show(MessageKind kind, const std::string& text);
};

// Prints messages to a stream ("Information: ...") and answers every question
// with a fixed answer (default No / OK); the file dialogs cancel. For the command line.
class StreamPrompts : public UserPrompts {
public:
    explicit StreamPrompts(std::ostream& out, Answer answer = Answer::No);
    void Information(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Error(const std::string& text) override;
    Answer Question(MessageKind kind, const std::string& text, Buttons buttons) override;

private:
    std::ostream& out_;
    Answer answer_;
};

// Keeps every message and question, answers from a queue (then `fallback`), and
// takes file dialog results from queues. For tests and scripted use.
class RecordingPrompts : public UserPrompts {
public:
    struct Entry {
        MessageKind kind;
        std::string text;
        bool question = false;
    };
    std::vector<Entry> entries;
    std::vector<Answer> answers;                      // consumed front first
    Answer fallback = Answer::No;
    std::vector<std::vector<std::string>> openResults;  // consumed front first
    std::vector<std::optional<std::string>> saveResults;
    std::vector<FileDialogRequest> dialogs;          // every dialog shown

    void Information(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Error(const std::string& text) override;
    Answer Question(MessageKind kind, const std::string& text, Buttons buttons) override;
    std::vector<std::string> OpenFiles(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(const FileDialogRequest& request) override;

    std::string LastText() const { return entries.empty() ? std::string() : entries.back().text; }
};

}  // namespace tsr2
