#include "app/UiPrompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace tsr2::app {

namespace {

QMessageBox::Icon IconFor(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information: return QMessageBox::Information;
    case MsgKind::Warning: return QMessageBox::Warning;
    case MsgKind::Error: return QMessageBox::Critical;
    case MsgKind::Plain: break;
    }
    return QMessageBox::NoIcon;
}

QString TitleFor(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information: return QStringLiteral("Information");
    case MsgKind::Warning: return QStringLiteral("Warning");
    case MsgKind::Error: return QStringLiteral("Error");
    case MsgKind::Plain: break;
    }
    return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Tessaroute 2")
                                                           : QApplication::applicationDisplayName();
}

void Configure(QFileDialog& dlg, const FileDialogRequest& req)
{
    dlg.setWindowTitle(req.title);
    dlg.setNameFilter(ToQtFilter(req.filter));
    dlg.setDefaultSuffix(req.defaultSuffix);
    if (!req.folder.isEmpty()) dlg.setDirectory(req.folder);
    if (!req.fileName.isEmpty()) dlg.selectFile(req.fileName);
    // The desktop's own dialog may not exist (or may hang without a portal); ours always works.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
}

}  // namespace

QString ToQtFilter(const QString& pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        desc.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        QStringList pats;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            for (const QString& v : {p.trimmed().toLower(), p.trimmed().toUpper()})
                if (!pats.contains(v)) pats << v;
        }
        out << QStringLiteral("%1 (%2)").arg(desc, pats.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

void WidgetPrompts::Message(MsgKind kind, const QString& text)
{
    QMessageBox box(IconFor(kind), TitleFor(kind), text, QMessageBox::Ok, parent_);
    box.exec();
}

Answer WidgetPrompts::Ask(MsgKind kind, const QString& text, Buttons buttons)
{
    QMessageBox::StandardButtons b = QMessageBox::Ok;
    if (buttons == Buttons::YesNo) b = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel) b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(IconFor(kind), TitleFor(kind), text, b, parent_);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
    }
}

QStringList WidgetPrompts::OpenFiles(const FileDialogRequest& req)
{
    QFileDialog dlg(parent_);
    Configure(dlg, req);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(req.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.selectedFiles();
}

QString WidgetPrompts::SaveFile(const FileDialogRequest& req)
{
    QFileDialog dlg(parent_);
    Configure(dlg, req);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !req.confirmOverwrite);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

std::optional<QColor> WidgetPrompts::ChooseColor(const QColor& initial, const QString& title)
{
    const QColor c = QColorDialog::getColor(initial, parent_, title, QColorDialog::DontUseNativeDialog);
    if (!c.isValid()) return std::nullopt;
    return c;
}

void ScriptedPrompts::Message(MsgKind kind, const QString& text)
{
    shown.push_back({kind, text, false});
}

Answer ScriptedPrompts::Ask(MsgKind kind, const QString& text, Buttons buttons)
{
    shown.push_back({kind, text, true});
    if (!answers.empty()) {
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    if (buttons == Buttons::Ok) return Answer::Ok;
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

QStringList ScriptedPrompts::OpenFiles(const FileDialogRequest& req)
{
    dialogs.push_back(req);
    if (openResults.empty()) return {};
    QStringList r = openResults.front();
    openResults.pop_front();
    return r;
}

QString ScriptedPrompts::SaveFile(const FileDialogRequest& req)
{
    dialogs.push_back(req);
    if (saveResults.empty()) return {};
    QString r = saveResults.front();
    saveResults.pop_front();
    return r;
}

std::optional<QColor> ScriptedPrompts::ChooseColor(const QColor&, const QString&)
{
    if (colorResults.empty()) return std::nullopt;
    auto r = colorResults.front();
    colorResults.pop_front();
    return r;
}

QStringList ScriptedPrompts::Texts() const
{
    QStringList t;
    for (const auto& s : shown) t << s.text;
    return t;
}

}  // namespace tsr2::app
