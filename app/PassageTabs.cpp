#include "app/PassageTabs.h"

#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWheelEvent>

namespace tsr2::app {

namespace {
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
        "QTabBar::tab { border: 1px solid transparent; border-radius: 2px; padding: 2px 10px; margin: 1px; }"
        "QTabBar::tab:hover { border-color: palette(mid); background: palette(light); }"
        "QTabBar::tab:selected { border-color: palette(dark); background: palette(midlight); font-weight: bold; }"));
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
