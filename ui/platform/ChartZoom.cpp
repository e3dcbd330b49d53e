// SPDX-License-Identifier: GPL-3.0-or-later
// The result chart's zoom: the selection rectangle dragged on the plot, the
// animated move to a range, the full view, and the wheel's zoom about the
// pointer.
#include "ui/platform/Chart.h"
#include "ui/platform/ChartPlotSurface.h"
#include "ui/platform/ChartScale.h"

#include <QRubberBand>
#include <QVariantAnimation>

#include <cmath>

namespace sc {

namespace {

// The zoom animation.
constexpr int ZoomMilliseconds = 300;
// A drag shorter than this (either way) is a click, not a zoom.
constexpr int MinDragPixels = 4;
// One wheel notch shrinks the ranges to this fraction.
constexpr double WheelZoomFactor = 0.8;
constexpr double WheelNotch = 120;

// Linear interpolation of ends, or geometric on a log axis.
double Between(double from, double to, double t, bool logarithmic)
{
    if (logarithmic)
        return std::pow(10.0, std::log10(from) + (std::log10(to) - std::log10(from)) * t);
    return from + (to - from) * t;
}

// The range a fraction t of the way from one range to another.
QCPRange RangeBetween(const QCPRange& from, const QCPRange& to, double t, bool logarithmic)
{
    return QCPRange(Between(from.lower, to.lower, t, logarithmic), Between(from.upper, to.upper, t, logarithmic));
}

} // namespace

// --- the plot's mouse ---------------------------------------------------------

TPlotSurface::TPlotSurface(TChart* chart, QWidget* parent) : QCustomPlot(parent), chart_(chart)
{
    setMouseTracking(true);
    band_ = new QRubberBand(QRubberBand::Rectangle, this);
}

void TPlotSurface::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) {
        // Any other button ends a drag and a running zoom at once.
        CancelDrag();
        chart_->StopZoom();
        return;
    }
    if (!axisRect()->rect().contains(event->position().toPoint()))
        return;
    chart_->StopZoom();
    chart_->HideReadout();
    dragging_ = true;
    origin_ = event->position().toPoint();
    band_->setGeometry(QRect(origin_, QSize()));
    band_->show();
}

void TPlotSurface::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (dragging_) {
        const QPoint at = event->position().toPoint();
        band_->setGeometry(QRect(origin_, at).normalized().intersected(axisRect()->rect()));
        return;
    }
    chart_->ShowReadout(event->position());
}

void TPlotSurface::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    const QRect area = band_->geometry();
    CancelDrag();
    if (area.width() >= MinDragPixels && area.height() >= MinDragPixels)
        chart_->ZoomToPixels(area);
}

void TPlotSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    CancelDrag();
    if (event->button() == Qt::LeftButton)
        chart_->ShowFullView();
}

void TPlotSurface::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (dragging_)
        return;
    chart_->ZoomAtPixel(event->position(), event->angleDelta().y() / WheelNotch);
}

void TPlotSurface::leaveEvent(QEvent* event)
{
    QCustomPlot::leaveEvent(event);
    chart_->HideReadout();
}

void TPlotSurface::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    CancelDrag();
    chart_->StopZoom();
    chart_->HideReadout();
    chart_->PopUpContextMenu(event->globalPos());
}

void TPlotSurface::CancelDrag()
{
    dragging_ = false;
    band_->hide();
}

// --- the chart's zoom ---------------------------------------------------------

void TChart::CreateZoomAnimation()
{
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(ZoomMilliseconds);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        ApplyRanges(RangeBetween(zoomFromBottom_, zoomToBottom_, t, false),
                    RangeBetween(zoomFromLeft_, zoomToLeft_, t, settings_.logarithmic));
        if (isVisible())
            plot_->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TChart::LandZoom()
{
    if (!IsZooming())
        return;
    // A hidden chart does not animate: it lands where it was going.
    animation_->stop();
    ApplyRanges(zoomToBottom_, zoomToLeft_);
}

QCPRange TChart::FullBottomRange() const { return QCPRange(BottomAxisMin, BottomAxisMax); }
QCPRange TChart::FullLeftRange() const { return fullLeft_; }

void TChart::ShowFullView() { ZoomTo(FullBottomRange(), FullLeftRange()); }

void TChart::ZoomTo(const QCPRange& bottom, const QCPRange& left)
{
    StopZoom();
    zoomFromBottom_ = Plot()->xAxis->range();
    zoomFromLeft_ = Plot()->yAxis->range();
    zoomToBottom_ = ZoomableRange(bottom, zoomFromBottom_, false);
    zoomToLeft_ = ZoomableRange(left, zoomFromLeft_, settings_.logarithmic);
    if (!isVisible()) {
        ApplyRanges(zoomToBottom_, zoomToLeft_);
        return;
    }
    animation_->start();
}

void TChart::ZoomToPixels(const QRect& area)
{
    const QRect inside = area.intersected(Plot()->axisRect()->rect());
    if (inside.isEmpty())
        return;
    const QCPRange bottom(Plot()->xAxis->pixelToCoord(inside.left()), Plot()->xAxis->pixelToCoord(inside.right()));
    const QCPRange left(Plot()->yAxis->pixelToCoord(inside.bottom()), Plot()->yAxis->pixelToCoord(inside.top()));
    ZoomTo(bottom, left);
}

void TChart::ZoomAtPixel(const QPointF& at, double steps)
{
    if (!Plot()->axisRect()->rect().contains(at.toPoint()) || steps == 0)
        return;
    StopZoom();
    const double factor = std::pow(WheelZoomFactor, steps);
    const auto scaled = [&](QCPAxis* axis, double pixel, const QCPRange& full, bool log) {
        const QCPRange now = axis->range();
        const double centre = axis->pixelToCoord(pixel);
        double lower, upper;
        if (log) {
            const double c = std::log10(centre);
            lower = std::pow(10.0, c - (c - std::log10(now.lower)) * factor);
            upper = std::pow(10.0, c + (std::log10(now.upper) - c) * factor);
            // Zooming out stops at the full view.
            if (std::log10(upper) - std::log10(lower) >= std::log10(full.upper) - std::log10(full.lower))
                return full;
        } else {
            lower = centre - (centre - now.lower) * factor;
            upper = centre + (now.upper - centre) * factor;
            if (upper - lower >= full.size())
                return full;
        }
        return ZoomableRange(QCPRange(lower, upper), now, log);
    };
    ApplyRanges(scaled(Plot()->xAxis, at.x(), FullBottomRange(), false),
                scaled(Plot()->yAxis, at.y(), FullLeftRange(), settings_.logarithmic));
    HideReadout();
    if (isVisible())
        Plot()->replot(QCustomPlot::rpQueuedReplot);
}

bool TChart::IsZooming() const { return animation_->state() == QAbstractAnimation::Running; }

void TChart::StopZoom() { animation_->stop(); }

} // namespace sc
