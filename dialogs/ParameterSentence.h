// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A sentence with choice links: plain text with named links that show their current value
// ("?" while unset); clicking a link offers its choices in a menu. The owner reads and
// writes values by name and is told of every value the user picks.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

#include <vector>

namespace tsr2 {

class ParameterSentence : public QLabel {
    Q_OBJECT
public:
    explicit ParameterSentence(QWidget* parent = nullptr);

    // Building the sentence (replaces nothing; call clearSentence first to start again).
    void clearSentence();
    void addText(const QString& text);
    void addLink(const QString& name, const QStringList& choices);
    void addLineBreak();

    QString value(const QString& name) const;
    void setValue(const QString& name, const QString& value);  // by the program: no signal
    QStringList choices(const QString& name) const;
    void setChoices(const QString& name, const QStringList& choices);
    // What the user picks from a link's menu: sets the value and tells the owner.
    void pick(const QString& name, const QString& value);
    // The sentence as shown, without markup.
    QString plainText() const;

signals:
    void parameterChanged(const QString& name, const QString& value);

private:
    struct Part {
        QString text;  // plain text, or the link's name
        bool link = false;
        bool lineBreak = false;
        QStringList choices;
        QString value;
    };
    Part* Find(const QString& name);
    const Part* Find(const QString& name) const;
    void Render();
    void ShowMenu(const QString& name);

    std::vector<Part> parts_;
};

}  // namespace tsr2
