// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locations/LocationClassSelector.h"

#include "ui/HelpController.h"
#include "ui/WindowPlacement.h"

#include "settings/Settings.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tsr2::locations {

LocationClassSelector::LocationClassSelector(QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("LocationSelector"));
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout;
    for (int t = 0; t < kLocationTypeCount; ++t) {
        // Boxes fill columns of 7: types 0..6 go in the first column and 7..13 in the second.
        boxes_[std::size_t(t)] = new QCheckBox(QString::fromLatin1(LocationTypePlural(t)));
        grid->addWidget(boxes_[std::size_t(t)], t % 7, t / 7);
    }
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    ok->setObjectName(QStringLiteral("btnOK"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &LocationClassSelector::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* inner = new QVBoxLayout(frame);
    inner->addLayout(grid);
    inner->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    readSettings();
    tsr2::app::InstallContextHelp(this, tsr2::app::helpcontext::LocationSelector);
}

// One entry per box, in type order.
std::vector<bool> LocationClassSelector::wanted() const
{
    std::vector<bool> w;
    for (const QCheckBox* b : boxes_) w.push_back(b->isChecked());
    return w;
}

void LocationClassSelector::setWanted(const std::vector<bool>& wanted)
{
    // Boxes beyond the end of `wanted` are unticked, and extra entries are ignored.
    for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setChecked(i < wanted.size() && wanted[i]);
}

void LocationClassSelector::readSettings()
{
    for (int t = 0; t < kLocationTypeCount; ++t)
        boxes_[std::size_t(t)]->setChecked(tsr2::ReadBool(tsr2::LocationDisplayValueName(t), false));
}

void LocationClassSelector::ok()
{
    for (int t = 0; t < kLocationTypeCount; ++t) {
        // Stores each choice both in the persisted setting and in Settings.DisplayLocationClass,
        // which the live program reads.
        tsr2::WriteBool(tsr2::LocationDisplayValueName(t), boxes_[std::size_t(t)]->isChecked());
        tsr2::Settings.DisplayLocationClass[std::size_t(t)] = boxes_[std::size_t(t)]->isChecked();
    }
    // accept() comes after the writes, so anyone reacting to acceptance sees the new values.
    accept();
}

bool LocationClassSelector::showBelow(const QPoint& globalPos)
{
    adjustSize();
    tsr2::app::MoveFrameTo(this, globalPos);
    // Cancel leaves the map as it was: the boxes go back to what they showed.
    const std::vector<bool> before = wanted();
    // Only ok() writes settings, so on Cancel the settings already hold the old state and only the
    // boxes need restoring.
    if (exec() == QDialog::Accepted) return true;
    setWanted(before);
    return false;
}

}  // namespace tsr2::locations
