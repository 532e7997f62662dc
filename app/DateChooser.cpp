// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/DateChooser.h"

#include "ui/WindowPlacement.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tsr2::app {

DateChooser::DateChooser(const QDate& date, const QPoint& anchor, QWidget* parent)
    : QDialog(parent), date_(date)
{
    setObjectName(QStringLiteral("DateChooser"));
    setWindowTitle(QStringLiteral("Choose a Date..."));
    auto* lay = new QVBoxLayout(this);
    calendar_ = new QCalendarWidget(this);
    calendar_->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    lay->addWidget(calendar_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this]() {
        date_ = calendar_->selectedDate();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    adjustSize();
    // Above the point clicked, title bar and all, kept on a screen.
    MoveFrameTo(this, QPoint(anchor.x(), anchor.y() - ExpectedFrameSize(this).height()));
}

}  // namespace tsr2::app
