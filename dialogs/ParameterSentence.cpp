// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ParameterSentence.h"

#include <QCursor>
#include <QMenu>

namespace tsr2 {

// A rich-text label whose links are the sentence's parameters. linkActivated passes the href,
// which is the link's name, to ShowMenu.
ParameterSentence::ParameterSentence(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMargin(4);
    connect(this, &QLabel::linkActivated, this, &ParameterSentence::ShowMenu);
}

void ParameterSentence::clearSentence()
{
    // Every change to the parts re-renders the whole sentence from parts_.
    parts_.clear();
    Render();
}

void ParameterSentence::addText(const QString& text)
{
    parts_.push_back(Part{text, false, false, {}, {}});
    Render();
}

void ParameterSentence::addLink(const QString& name, const QStringList& choices)
{
    Part p;
    p.text = name;
    p.link = true;
    p.choices = choices;
    parts_.push_back(std::move(p));
    Render();
}

void ParameterSentence::addLineBreak()
{
    Part p;
    p.lineBreak = true;
    parts_.push_back(std::move(p));
    Render();
}

// Only link parts match, and with duplicate names the first wins. A text part with the same words
// is never returned.
ParameterSentence::Part* ParameterSentence::Find(const QString& name)
{
    for (Part& p : parts_)
        if (p.link && p.text == name) return &p;
    return nullptr;
}

const ParameterSentence::Part* ParameterSentence::Find(const QString& name) const
{
    // The non-const Find changes nothing, so the const overload reuses it.
    return const_cast<ParameterSentence*>(this)->Find(name);
}

QString ParameterSentence::value(const QString& name) const
{
    const Part* p = Find(name);
    return p ? p->value : QString();
}

void ParameterSentence::setValue(const QString& name, const QString& value)
{
    if (Part* p = Find(name)) {
        p->value = value;
        Render();
    }
}

QStringList ParameterSentence::choices(const QString& name) const
{
    const Part* p = Find(name);
    return p ? p->choices : QStringList();
}

void ParameterSentence::setChoices(const QString& name, const QStringList& choices)
{
    // Choices are not displayed, so this does not re-render.
    if (Part* p = Find(name)) p->choices = choices;
}

// An unknown name does nothing and emits nothing. A known one emits parameterChanged even when the
// value is unchanged.
void ParameterSentence::pick(const QString& name, const QString& value)
{
    if (!Find(name)) return;
    setValue(name, value);
    emit parameterChanged(name, value);
}

// This mirrors Render without markup: a link with an empty value shows "?", so "Sail " followed by
// an unset link gives "Sail ?".
QString ParameterSentence::plainText() const
{
    QString out;
    for (const Part& p : parts_) {
        if (p.lineBreak)
            out += QLatin1Char('\n');
        else if (p.link)
            out += p.value.isEmpty() ? QStringLiteral("?") : p.value;
        else
            out += p.text;
    }
    return out;
}

void ParameterSentence::Render()
{
    QString html;
    for (const Part& p : parts_) {
        if (p.lineBreak) {
            html += QStringLiteral("<br>");
        } else if (p.link) {
            const QString shown = p.value.isEmpty() ? QStringLiteral("?") : p.value;
            // The name is escaped in the href, and the HTML parser unescapes it, so linkActivated
            // hands back the name as stored.
            html += QStringLiteral("<a href=\"%1\">%2</a>").arg(p.text.toHtmlEscaped(), shown.toHtmlEscaped());
        } else {
            // HTML collapses runs of spaces. Turning each pair into "&nbsp; " keeps the width, so
            // four spaces become two non-breaking and two ordinary ones.
            html += p.text.toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
        }
    }
    setText(html);
}

void ParameterSentence::ShowMenu(const QString& name)
{
    const Part* p = Find(name);
    if (!p || p->choices.isEmpty()) return;
    QMenu menu(this);
    for (const QString& c : p->choices) {
        QAction* a = menu.addAction(c);
        a->setCheckable(true);
        a->setChecked(c == p->value);
    }
    // exec blocks until the user chooses or dismisses the menu. A dismissal returns null and
    // leaves the value alone.
    if (QAction* chosen = menu.exec(QCursor::pos())) pick(name, chosen->text());
}

}  // namespace tsr2
