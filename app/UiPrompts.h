// Message boxes, questions and file dialogs behind one small interface, so the
// window's flows can be driven by tests with scripted answers.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace tsr2::app {

// The three kinds of message box, plus the plain box without an icon.
enum class MsgKind { Plain, Information, Warning, Error };

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

// What a file dialog is asked to show. `filter` uses the "Text|*.A;*.B|..." form
// of the program's dialogs; it is shown with lower- and upper-case patterns.
struct FileDialogRequest {
    QString title;
    QString filter;
    QString defaultSuffix;  // without the dot
    QString folder;
    QString fileName;       // proposed name (save) or empty
    bool multiple = false;
    bool confirmOverwrite = false;
};

class UiPrompts {
public:
    virtual ~UiPrompts() = default;
    virtual void Message(MsgKind kind, const QString& text) = 0;
    virtual Answer Ask(MsgKind kind, const QString& text, Buttons buttons) = 0;
    // Empty list when cancelled.
    virtual QStringList OpenFiles(const FileDialogRequest& req) = 0;
    // Empty text when cancelled.
    virtual QString SaveFile(const FileDialogRequest& req) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial, const QString& title) = 0;
};

// The real dialogs, parented to a window.
class WidgetPrompts : public UiPrompts {
public:
    explicit WidgetPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Message(MsgKind kind, const QString& text) override;
    Answer Ask(MsgKind kind, const QString& text, Buttons buttons) override;
    QStringList OpenFiles(const FileDialogRequest& req) override;
    QString SaveFile(const FileDialogRequest& req) override;
    std::optional<QColor> ChooseColor(const QColor& initial, const QString& title) override;

private:
    QWidget* parent_;
};

// Answers from a script and records everything it was shown; for tests.
class ScriptedPrompts : public UiPrompts {
public:
    struct Shown {
        MsgKind kind;
        QString text;
        bool question;
    };
    std::vector<Shown> shown;
    std::vector<FileDialogRequest> dialogs;
    std::deque<Answer> answers;          // next answers (when empty: Ok, No, or Cancel by buttons)
    std::deque<QStringList> openResults; // next open dialog results (default: cancelled)
    std::deque<QString> saveResults;     // next save dialog results (default: cancelled)
    std::deque<std::optional<QColor>> colorResults;

    void Message(MsgKind kind, const QString& text) override;
    Answer Ask(MsgKind kind, const QString& text, Buttons buttons) override;
    QStringList OpenFiles(const FileDialogRequest& req) override;
    QString SaveFile(const FileDialogRequest& req) override;
    std::optional<QColor> ChooseColor(const QColor& initial, const QString& title) override;

    QStringList Texts() const;
    void Clear() { shown.clear(); dialogs.clear(); }
};

// "Passage Files|*.TR2;*.PSG|TSR2 Passages (*.tr2)|*.TR2" ->
// "Passage Files (*.tr2 *.TR2 *.psg *.PSG);;TSR2 Passages (*.tr2 *.TR2)":
// file names on this system are case-sensitive, so both cases are offered.
QString ToQtFilter(const QString& pipeFilter);

}  // namespace tsr2::app
