// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/UiPrompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace tsr2::app {

namespace {

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The box has only an OK button, and its result is ignored.
void Box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const std::string& text)
{
    QMessageBox box(icon, title, Q(text), QMessageBox::Ok, parent);
    box.exec();
}

QString ProgramTitle()
{
    const QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("Tessaroute 2") : t;
}

void Configure(QFileDialog& dlg, const tsr2::FileDialogRequest& req)
{
    // The pipe-separated filter is converted to Qt's form. An empty initialDir or fileName leaves
    // the dialog's own default in place.
    dlg.setWindowTitle(Q(req.title));
    dlg.setNameFilter(ToQtFilter(Q(req.filter)));
    dlg.setDefaultSuffix(Q(req.defaultExt));
    if (!req.initialDir.empty()) dlg.setDirectory(Q(req.initialDir));
    if (!req.fileName.empty()) dlg.selectFile(Q(req.fileName));
    // The desktop's own dialog may be missing (or wait on a portal); ours always works.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // A name typed without an extension takes the one of the filter chosen, not
    // always the first filter's.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString& filter) {
        // The connection has dlg itself as its context, so it ends when the dialog is destroyed. A
        // filter without an extension, such as "All files (*)", leaves the current default suffix
        // as it is.
        const QString suffix = FilterSuffix(filter);
        if (!suffix.isEmpty()) dlg.setDefaultSuffix(suffix);
    });
}

}  // namespace

QString FilterSuffix(const QString& qtFilter)
{
    // Matches the first "(*.ext" that is followed by a space or ')'. "Routes (*.RTE *.rte)" gives
    // "rte". "*.tar.gz" gives no match, because the letters are followed by '.', so the result is
    // empty.
    static const QRegularExpression pattern(QStringLiteral("\\(\\s*\\*\\.([A-Za-z0-9]+)[\\s)]"));
    const QRegularExpressionMatch m = pattern.match(qtFilter);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString ToQtFilter(const QString& pipeFilter)
{
    // The input alternates description and patterns. "Routes (*.rte)|*.rte|All|*.*" becomes
    // "Routes (*.rte *.RTE);;All (*.*)". A trailing unpaired element is ignored, and an empty
    // input gives an empty string.
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        // Only the last parenthesised group, with its surrounding spaces, is removed, so the
        // description does not end up with two pattern lists.
        desc.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        QStringList pats;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Each pattern is added in lower and upper case, and duplicates are skipped. "*.*" is
            // therefore listed once.
            for (const QString& v : {p.trimmed().toLower(), p.trimmed().toUpper()})
                if (!pats.contains(v)) pats << v;
        }
        out << QStringLiteral("%1 (%2)").arg(desc, pats.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

void WidgetPrompts::Information(const std::string& text)
{
    Box(parent_, QMessageBox::Information, QStringLiteral("Information"), text);
}

void WidgetPrompts::Warning(const std::string& text)
{
    Box(parent_, QMessageBox::Warning, QStringLiteral("Warning"), text);
}

void WidgetPrompts::Error(const std::string& text)
{
    Box(parent_, QMessageBox::Critical, QStringLiteral("Error"), text);
}

void WidgetPrompts::Plain(const std::string& text)
{
    Box(parent_, QMessageBox::NoIcon, ProgramTitle(), text);
}

tsr2::Answer WidgetPrompts::Question(tsr2::MessageKind kind, const std::string& text, tsr2::Buttons buttons)
{
    QMessageBox::StandardButtons b = QMessageBox::Ok;
    if (buttons == tsr2::Buttons::YesNo) b = QMessageBox::Yes | QMessageBox::No;
    // Any other button set keeps the single OK button.
    if (buttons == tsr2::Buttons::YesNoCancel) b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title = QStringLiteral("Information");
    if (kind == tsr2::MessageKind::Warning) icon = QMessageBox::Warning, title = QStringLiteral("Warning");
    if (kind == tsr2::MessageKind::Error) icon = QMessageBox::Critical, title = QStringLiteral("Error");
    QMessageBox box(icon, title, Q(text), b, parent_);
    switch (box.exec()) {
    case QMessageBox::Yes: return tsr2::Answer::Yes;
    case QMessageBox::No: return tsr2::Answer::No;
    case QMessageBox::Ok: return tsr2::Answer::OK;
    // Any result other than Yes, No or OK counts as No for a Yes/No box and as Cancel otherwise.
    default: return buttons == tsr2::Buttons::YesNo ? tsr2::Answer::No : tsr2::Answer::Cancel;
    }
}

std::vector<std::string> WidgetPrompts::OpenFiles(const tsr2::FileDialogRequest& req)
{
    QFileDialog dlg(parent_);
    Configure(dlg, req);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(req.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    std::vector<std::string> out;
    // A cancelled dialog gives an empty list.
    if (dlg.exec() != QDialog::Accepted) return out;
    for (const QString& f : dlg.selectedFiles()) out.push_back(f.toStdString());
    return out;
}

std::optional<std::string> WidgetPrompts::SaveFile(const tsr2::FileDialogRequest& req)
{
    QFileDialog dlg(parent_);
    Configure(dlg, req);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !req.overwritePrompt);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    // The index refers to the converted Qt filters, in the same order as the request's pairs.
    // indexOf gives -1 when the selected filter is not found among them.
    if (req.chosenFilter) *req.chosenFilter = int(dlg.nameFilters().indexOf(dlg.selectedNameFilter()));
    return dlg.selectedFiles().first().toStdString();
}

std::optional<QColor> WidgetPrompts::ChooseColor(const QColor& initial, const QString& title)
{
    const QColor c = QColorDialog::getColor(initial, parent_, title, QColorDialog::DontUseNativeDialog);
    // An invalid colour means the dialog was cancelled.
    if (!c.isValid()) return std::nullopt;
    return c;
}

tsr2::Answer ScriptedPrompts::Question(tsr2::MessageKind kind, const std::string& text, tsr2::Buttons buttons)
{
    const Kind k = kind == tsr2::MessageKind::Warning ? Kind::Warning
                   : kind == tsr2::MessageKind::Error ? Kind::Error
                                                      : Kind::Information;
    // Every question is recorded, with the flag set to true, before it is answered.
    shown.push_back({k, text, true});
    // Queued answers are used first in, first out. Once the queue is empty, the answer matches
    // what cancelling would give: OK for OK, No for Yes/No, Cancel otherwise.
    if (!answers.empty()) {
        const tsr2::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    if (buttons == tsr2::Buttons::OK) return tsr2::Answer::OK;
    return buttons == tsr2::Buttons::YesNo ? tsr2::Answer::No : tsr2::Answer::Cancel;
}

std::vector<std::string> ScriptedPrompts::OpenFiles(const tsr2::FileDialogRequest& req)
{
    // Each request is recorded, and results are taken first in, first out; an empty queue gives an
    // empty list.
    dialogs.push_back(req);
    if (openResults.empty()) return {};
    auto r = openResults.front();
    openResults.pop_front();
    return r;
}

std::optional<std::string> ScriptedPrompts::SaveFile(const tsr2::FileDialogRequest& req)
{
    dialogs.push_back(req);
    if (req.chosenFilter) {
        *req.chosenFilter = saveFilters.empty() ? 0 : saveFilters.front();
        if (!saveFilters.empty()) saveFilters.pop_front();
    }
    if (saveResults.empty()) return std::nullopt;
    auto r = saveResults.front();
    saveResults.pop_front();
    return r;
}

// The initial colour and title are ignored; queued colours are returned in order, and nullopt once
// they run out.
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
    // Returns the texts of all recorded messages, in the order they were shown.
    for (const auto& s : shown) t << Q(s.text);
    return t;
}

}  // namespace tsr2::app
