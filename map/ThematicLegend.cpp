// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/ThematicLegend.h"

#include "ui/UiPrompts.h"
#include "ui/WindowPlacement.h"
#include "settings/Settings.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace tsr2::app {

namespace {

// This is the item role holding each class's swatch colour. It is kept apart from the display
// role, which holds the line's text.
constexpr int kColourRole = Qt::UserRole + 1;
// These are the setting names handed to RestoreWindowPlace and WindowPlaceValues.
const WindowPlaceNames kPlace{"LegendTop", "LegendLeft", "", ""};

// These two convert between the integer form used by settings and QColor. Only red, green and blue
// survive the round trip.
QColor FromStored(int c) { return QColor(tsr2::ColorRed(c), tsr2::ColorGreen(c), tsr2::ColorBlue(c)); }
int ToStored(const QColor& c) { return tsr2::RGBColor(c.red(), c.green(), c.blue()); }

// A class line: its text 2 pixels in, its colour in the right quarter, one pixel inset.
class BreakDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        p->save();
        // The base is filled first because selection is off and the default painting is bypassed,
        // so nothing else clears the row.
        p->fillRect(r, option.palette.base());
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        // The swatch runs from three quarters across plus one pixel to one pixel inside the right
        // and bottom edges. Example: for a 200-pixel row starting at 0, the swatch spans x 151 to
        // 198.
        const QRect swatch(QPoint(r.left() + r.width() * 3 / 4 + 1, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1));
        p->fillRect(swatch, index.data(kColourRole).value<QColor>());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The extra 60 pixels leave room for the swatch beside the text, and the 16-pixel minimum
        // keeps short fonts from squashing the swatch.
        return QSize(s.width() + 60, std::max(s.height(), 16));
    }
};

}  // namespace

ThematicLegend::ThematicLegend(UiPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ownPrompts_(prompts.ForWindow(this)),
      prompts_(ownPrompts_ ? *ownPrompts_ : prompts)
{
    setObjectName(QStringLiteral("TfLegend"));
    setWindowTitle(QStringLiteral("Legend"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lblParameter"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    v->addWidget(title_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lbxBreaks"));
    list_->setItemDelegate(new BreakDelegate(list_));
    // With no selection and no focus, the delegate's plain painting is the only look a row ever
    // has.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setMinimumSize(200, 170);
    v->addWidget(list_, 1);
    auto* h = new QHBoxLayout;
    // Each shape is a caption plus a small boxed label. This window filters the label's events so
    // that left clicks reach chooseColour. Its actions-context-menu policy makes a right click
    // offer the reset action, which the label owns.
    auto shape = [this, h](const QString& name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        h->addWidget(l);
        auto* s = new QLabel(this);
        s->setObjectName(name);
        s->setFixedSize(24, 16);
        s->setFrameShape(QFrame::Box);
        s->setCursor(Qt::PointingHandCursor);
        s->setToolTip(QStringLiteral("Click to choose the colour; the right button offers the default scale"));
        s->installEventFilter(this);
        auto* reset = new QAction(QStringLiteral("&Default Colour Scale"), s);
        reset->setObjectName(QStringLiteral("actDefaultColours"));
        connect(reset, &QAction::triggered, this, &ThematicLegend::useDefaultColours);
        s->addAction(reset);
        s->setContextMenuPolicy(Qt::ActionsContextMenu);
        h->addWidget(s);
        return s;
    };
    minShape_ = shape(QStringLiteral("MinColor"), QStringLiteral("Min:"));
    h->addStretch();
    maxShape_ = shape(QStringLiteral("MaxColor"), QStringLiteral("Max:"));
    v->addLayout(h);
    // At this point colours_ is still the default scale, so the shapes show the two ends of
    // viridis.
    PaintShapes();
    adjustSize();
}

void ThematicLegend::PaintShapes()
{
    minShape_->setStyleSheet(QStringLiteral("background-color: %1").arg(minColour().name()));
    maxShape_->setStyleSheet(QStringLiteral("background-color: %1").arg(maxColour().name()));
}

void ThematicLegend::setColours(const tsr2::ThematicColours& colours)
{
    colours_ = colours;
    PaintShapes();
}

void ThematicLegend::setColours(const QColor& minColour, const QColor& maxColour)
{
    setColours(tsr2::ThematicColours::Between(minColour, maxColour));
}

bool ThematicLegend::IsFormerDefault(int storedMin, int storedMax)
{
    return storedMin == tsr2::RGBColor(0, 0, 255) && storedMax == tsr2::RGBColor(255, 0, 0);
}

void ThematicLegend::readPlacement()
{
    const auto lo = tsr2::ReadSettingInteger("MinOverlayColor");
    const auto hi = tsr2::ReadSettingInteger("MaxOverlayColor");
    // The user's colours are used only when both are stored and they are not the old blue/red
    // pair. One missing value, or that pair, gives the default scale.
    if (lo && hi && !IsFormerDefault(*lo, *hi)) setColours(FromStored(*lo), FromStored(*hi));
    else setColours(tsr2::ThematicColours{});
    if (!RestoreWindowPlace(this, kPlace)) {
        // Near the lower right of the window it serves (of the screen without one), a
        // fifth of the way in.
        const QWidget* served = ServedWindow(this);
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Placement example: with an area of 1000×800 at the origin and a frame of 220×260, the
        // window goes to x = 1000 − 220 − 200 = 580, y = 800 − 260 − 160 = 380.
        const QRect area = served ? served->frameGeometry()
                                  : screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const QSize frame = ExpectedFrameSize(this);
        MoveFrameTo(this, QPoint(area.right() + 1 - frame.width() - area.width() / 5,
                                 area.bottom() + 1 - frame.height() - area.height() / 5));
    }
    // hideEvent saves only after this is set, so hiding the window before its place was read
    // cannot overwrite the stored place.
    placed_ = true;
}

void ThematicLegend::writePlacement() const
{
    std::vector<tsr2::SettingValue> v = WindowPlaceValues(this, kPlace);
    if (colours_.own) {
        v.push_back({"MinOverlayColor", ToStored(colours_.minimum)});
        v.push_back({"MaxOverlayColor", ToStored(colours_.maximum)});
    }
    tsr2::WriteSettings(v);
    // The settings are written first; then any stored colours are removed when the scale is the
    // default, so a stale pair is not read back next time.
    if (!colours_.own) {
        for (const char* name : {"MinOverlayColor", "MaxOverlayColor"})
            if (tsr2::SettingExists(name)) tsr2::DeleteSetting(name);
    }
}

void ThematicLegend::setLines(const tsr2::ThematicLegendLines& lines)
{
    title_->setText(lines.title);
    list_->clear();
    // clear() deletes the old items. A line beyond the colour list gets no colour data.
    for (int i = 0; i < lines.lines.size(); ++i) {
        auto* item = new QListWidgetItem(lines.lines[i], list_);
        if (std::size_t(i) < lines.colours.size()) item->setData(kColourRole, lines.colours[std::size_t(i)]);
    }
}

void ThematicLegend::chooseColour(bool maximum)
{
    const QColor cur = maximum ? maxColour() : minColour();
    if (const auto c = prompts_.ChooseColor(cur, maximum ? QStringLiteral("Max") : QStringLiteral("Min")))
        maximum ? setColours(minColour(), *c) : setColours(*c, maxColour());
    // This runs even when the dialog was cancelled. reclassify may be empty, so it is checked
    // before being called.
    if (reclassify) reclassify();
}

void ThematicLegend::useDefaultColours()
{
    setColours(tsr2::ThematicColours{});
    if (reclassify) reclassify();
}

void ThematicLegend::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Only hides made by the program save the place; spontaneous hides from the window system are
    // skipped.
    if (!e->spontaneous() && placed_) writePlacement();
}

bool ThematicLegend::eventFilter(QObject* watched, QEvent* e)
{
    // Only a left-button release on either shape is taken, and returning true consumes it.
    // Everything else, including the right-button menu, goes on as usual.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
        (watched == minShape_ || watched == maxShape_)) {
        chooseColour(watched == maxShape_);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

OverlayWaitWindow::OverlayWaitWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TfOverlayWait"));
    auto* v = new QVBoxLayout(this);
    auto* l = new QLabel(QStringLiteral("Creating weather overlay...please be patient."), this);
    l->setObjectName(QStringLiteral("lblWait"));
    v->addWidget(l);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar"));
    // The 0..100 range matches the progress values ThematicMap::build reports.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    v->addWidget(bar_);
    adjustSize();
}

void OverlayWaitWindow::showOver(QWidget* over)
{
    PlaceOver(this, over);
    show();
    raise();
}

}  // namespace tsr2::app
