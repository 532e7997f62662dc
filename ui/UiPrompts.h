// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes, questions and file dialogs for the window: the passage model's
// prompts interface plus the window's own needs (plain boxes, colour choice).
// Tests drive the window's flows with ScriptedPrompts.
#pragma once

#include "passage/UserPrompts.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tsr2::app {

class UiPrompts : public tsr2::UserPrompts {
public:
    // A box without an icon, titled with the program's name.
    virtual void Plain(const std::string& text) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial, const QString& title) = 0;

    // Prompts whose dialogs belong to `window`: a box or file dialog opened for a window
    // must stand above it, not above the window behind it. nullptr when these prompts
    // show no windows of their own (a script).
    virtual std::unique_ptr<UiPrompts> ForWindow(QWidget* window) { return nullptr; }

    // Qt-text conveniences.
    void Info(const QString& t) { Information(t.toStdString()); }
    void Warn(const QString& t) { Warning(t.toStdString()); }
    void Err(const QString& t) { Error(t.toStdString()); }
};

// The real dialogs, parented to a window.
class WidgetPrompts : public UiPrompts {
public:
    explicit WidgetPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Information(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Error(const std::string& text) override;
    void Plain(const std::string& text) override;
    tsr2::Answer Question(tsr2::MessageKind kind, const std::string& text, tsr2::Buttons buttons) override;
    std::vector<std::string> OpenFiles(const tsr2::FileDialogRequest& req) override;
    std::optional<std::string> SaveFile(const tsr2::FileDialogRequest& req) override;
    std::optional<QColor> ChooseColor(const QColor& initial, const QString& title) override;
    std::unique_ptr<UiPrompts> ForWindow(QWidget* window) override { return std::make_unique<WidgetPrompts>(window); }
    QWidget* Parent() const { return parent_; }

private:
    QWidget* parent_;
};

// Answers from a script and records everything it was shown; for tests.
class ScriptedPrompts : public UiPrompts {
public:
    enum class Kind { Plain, Information, Warning, Error };
    struct Shown {
        Kind kind;
        std::string text;
        bool question = false;
    };
    std::vector<Shown> shown;
    std::vector<tsr2::FileDialogRequest> dialogs;
    // Next answers to questions; when empty: OK, No, or Cancel by the buttons offered.
    std::deque<tsr2::Answer> answers;
    std::deque<std::vector<std::string>> openResults;   // when empty: cancelled
    std::deque<std::optional<std::string>> saveResults; // when empty: cancelled
    std::deque<int> saveFilters;                        // filter chosen in each; when empty: the first
    std::deque<std::optional<QColor>> colorResults;

    void Information(const std::string& text) override { shown.push_back({Kind::Information, text}); }
    void Warning(const std::string& text) override { shown.push_back({Kind::Warning, text}); }
    void Error(const std::string& text) override { shown.push_back({Kind::Error, text}); }
    void Plain(const std::string& text) override { shown.push_back({Kind::Plain, text}); }
    tsr2::Answer Question(tsr2::MessageKind kind, const std::string& text, tsr2::Buttons buttons) override;
    std::vector<std::string> OpenFiles(const tsr2::FileDialogRequest& req) override;
    std::optional<std::string> SaveFile(const tsr2::FileDialogRequest& req) override;
    std::optional<QColor> ChooseColor(const QColor& initial, const QString& title) override;

    QStringList Texts() const;
    void Clear() { shown.clear(); dialogs.clear(); }
};

// "Passage Files|*.TR2;*.PSG|TSR2 Passages (*.tr2)|*.TR2" ->
// "Passage Files (*.tr2 *.TR2 *.psg *.PSG);;TSR2 Passages (*.tr2 *.TR2)":
// file names on this system are case-sensitive, so both cases are offered.
QString ToQtFilter(const QString& pipeFilter);
// The extension of a filter's first pattern ("PNG Images (*.png *.PNG)" -> "png"); empty
// for a pattern without one ("*").
QString FilterSuffix(const QString& qtFilter);

}  // namespace tsr2::app
