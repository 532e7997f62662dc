#include "app/DateChooser.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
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
    QPoint topLeft(anchor.x(), anchor.y() - height());
    if (const QScreen* s = QGuiApplication::screenAt(anchor)) {
        const QRect g = s->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), g.left(), std::max(g.left(), g.right() - width())));
        topLeft.setY(std::clamp(topLeft.y(), g.top(), std::max(g.top(), g.bottom() - height())));
    }
    move(topLeft);
}

}  // namespace tsr2::app
