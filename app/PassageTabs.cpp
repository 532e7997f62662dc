// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PassageTabs.h"

#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionTab>
#include <QToolTip>
#include <QWheelEvent>

namespace tsr2::app {

namespace {

// The tab's box in the style sheet below: margin, border and side padding, in pixels.
constexpr int kTabMargin = 1, kTabBorder = 1, kTabPadding = 10;

// File name without its folder; both separators, since stored names may come from the other system.
QString BaseName(const QString& path)
{
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}
}  // namespace

PassageTabs::PassageTabs(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("tsPassages"));
    setShape(QTabBar::RoundedSouth);
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // Flat buttons that light up under the mouse.
    setStyleSheet(QStringLiteral(
        "QTabBar::tab { border: %1px solid transparent; border-radius: 2px; padding: 2px %2px; margin: %3px; }"
        "QTabBar::tab:hover { border-color: palette(mid); background: palette(light); }"
        "QTabBar::tab:selected { border-color: palette(dark); background: palette(midlight); font-weight: bold; }")
                      .arg(kTabBorder)
                      .arg(kTabPadding)
                      .arg(kTabMargin));
}

int PassageTabs::CaptionRoom(int index, QSize size) const
{
    // The way the caption is laid out when drawn: the style sheet's margin, border and
    // padding come off the tab twice (once for the tab's contents, once more when the
    // caption's place is worked out from them), then the style's own padding, then the
    // buttons (the modified mark, the close button) and the gaps before them.
    QStyleOptionTab opt;
    initStyleOption(&opt, index);
    opt.state |= QStyle::State_Selected;  // as the active tab shows it
    int room = (size.isValid() ? size.width() : tabRect(index).width()) - 4 * (kTabMargin + kTabBorder + kTabPadding);
    room -= 2 * (style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this) / 2);
    for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
        if (const QWidget* button = tabButton(index, side)) room -= 4 + button->sizeHint().width();
    return room;
}

int PassageTabs::BoldCaptionWidth(int index) const
{
    QFont bold = font();
    bold.setBold(true);
    return QFontMetrics(bold).size(Qt::TextShowMnemonic, tabText(index)).width();
}

QSize PassageTabs::tabSizeHint(int index) const
{
    // The style sizes a tab for its caption in the bar's font and counts the box once;
    // the active tab's caption is bold and the box comes off twice. Every tab is made
    // wide enough for its caption in bold, so choosing another moves nothing.
    QSize s = QTabBar::tabSizeHint(index);
    const int lacking = BoldCaptionWidth(index) - CaptionRoom(index, s);
    if (lacking > 0) s.rwidth() += lacking;
    return s;
}

QSize PassageTabs::minimumTabSizeHint(int index) const
{
    // No eliding: a tab is never narrower than its caption.
    return tabSizeHint(index);
}

QString PassageTabs::CaptionFor(const QString& fileName)
{
    if (fileName.isEmpty()) return QStringLiteral("Untitled");
    const QString base = BaseName(fileName);
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? base : base.left(dot);
}

QString PassageTabs::PassageHint(const QString& passageFile, const QString& profileFile)
{
    return QStringLiteral("Passage \"%1\"\nusing vessel profile \"%2\"").arg(BaseName(passageFile), BaseName(profileFile));
}

void PassageTabs::Sync(const QStringList& captions, int active)
{
    const QSignalBlocker block(this);
    while (count() > captions.size()) removeTab(count() - 1);
    for (int i = 0; i < captions.size(); ++i) {
        if (i < count()) {
            if (tabText(i) != captions[i]) setTabText(i, captions[i]);
        } else {
            addTab(captions[i]);
        }
    }
    setCurrentIndex(active >= 0 && active < count() ? active : -1);
}

QStringList PassageTabs::Captions() const
{
    QStringList c;
    for (int i = 0; i < count(); ++i) c << tabText(i);
    return c;
}

void PassageTabs::mousePressEvent(QMouseEvent* e)
{
    // The choice is made on release; a press only takes the event.
    e->accept();
}

void PassageTabs::mouseReleaseEvent(QMouseEvent* e)
{
    const int idx = tabAt(e->position().toPoint());
    if (idx < 0) return;
    if (idx != currentIndex()) {
        {
            const QSignalBlocker block(this);
            setCurrentIndex(idx);
        }
        emit tabActivated(idx);
    }
    if (e->button() == Qt::RightButton) emit tabMenuRequested(idx, e->globalPosition().toPoint());
}

void PassageTabs::wheelEvent(QWheelEvent* e)
{
    e->ignore();
}

bool PassageTabs::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const int idx = tabAt(he->pos());
        if (idx >= 0 && hint_) {
            QToolTip::showText(he->globalPos(), hint_(idx), this, tabRect(idx));
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    return QTabBar::event(e);
}

}  // namespace tsr2::app
