#include "app/OptimiserMapDrawing.h"

#include "climate/RouteOptimiser.h"

#include <QPainter>
#include <QPen>

namespace tsr2 {

OptimiserMapDrawing::OptimiserMapDrawing(MapView* view, QObject* parent) : QObject(parent), view_(view)
{
    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, &OptimiserMapDrawing::Repaint);
    if (view_) view_->addDrawing(this);
}

OptimiserMapDrawing::~OptimiserMapDrawing()
{
    if (view_) view_->removeDrawing(this);
}

QColor OptimiserMapDrawing::bestColour() const
{
    const int c = LightenedColor(colour_.red() + 256 * colour_.green() + 65536 * colour_.blue());
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void OptimiserMapDrawing::setPopulation(Population population)
{
    population_ = std::move(population);
    if (pending_.isActive()) return;  // the waiting repaint will draw this one
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= RepaintInterval)
        Repaint();
    else
        pending_.start(static_cast<int>(RepaintInterval - sinceRepaint_.elapsed()));
}

void OptimiserMapDrawing::clear()
{
    pending_.stop();
    population_.clear();
    Repaint();
}

void OptimiserMapDrawing::Repaint()
{
    sinceRepaint_.restart();
    ++repaints_;
    if (view_) view_->update();
}

void OptimiserMapDrawing::draw(QPainter& p, const MapView& view)
{
    if (population_.empty()) return;
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPen others(colour_, 1), best(bestColour(), 3);
    for (std::size_t c = population_.size(); c-- > 0;) {
        const auto& points = population_[c];
        p.setPen(c == 0 ? best : others);
        for (std::size_t k = 1; k < points.size(); ++k)
            view.drawGreatCircle(p, points[k - 1].x(), points[k - 1].y(), points[k].x(), points[k].y());
    }
}

}  // namespace tsr2
