// SPDX-License-Identifier: GPL-3.0-or-later
// The result chart's zoom and pan: the selection rectangle dragged on the
// plot, the animated move to a range, the full view, the wheel's zoom about
// the pointer, panning with the mouse, and the keys of a focused chart.
#include "ui/platform/Chart.h"
#include "ui/platform/ChartPlotSurface.h"
#include "ui/platform/ChartScale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRubberBand>
#include <QToolTip>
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
// angleDelta().y() reports 120 per standard wheel notch, so dividing by this gives whole notches,
// or fractions of one from finer wheels.
constexpr double WheelNotch = 120;
// An arrow key moves the view by this fraction of the plot area.
constexpr double ArrowPanFraction = 0.1;

// Linear interpolation of ends, or geometric on a log axis.
double Between(double from, double to, double t, bool logarithmic)
{
    // Geometric interpolation keeps the animation even in decades: from 1 to 100 at t = 0.5 gives
    // 10. Both ends must be positive for log10.
    if (logarithmic)
        return std::pow(10.0, std::log10(from) + (std::log10(to) - std::log10(from)) * t);
    return from + (to - from) * t;
}

// The range a fraction t of the way from one range to another.
QCPRange RangeBetween(const QCPRange& from, const QCPRange& to, double t, bool logarithmic)
{
    // Each end moves on its own, so the range's width changes smoothly rather than snapping at the
    // start or the end.
    return QCPRange(Between(from.lower, to.lower, t, logarithmic), Between(from.upper, to.upper, t, logarithmic));
}

} // namespace

// --- the plot's mouse ---------------------------------------------------------

TPlotSurface::TPlotSurface(TChart* chart, QWidget* parent) : QCustomPlot(parent), chart_(chart)
{
    // Move events then arrive with no button held, which is what keeps the hover readout following
    // the pointer.
    setMouseTracking(true);
    band_ = new QRubberBand(QRubberBand::Rectangle, this);
}

// A tooltip over the legend shows that entry's text. Returning true in both branches keeps
// QCustomPlot from handling the event.
bool TPlotSurface::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QCustomPlot::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = chart_->LegendToolTip(help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
}

void TPlotSurface::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const bool inside = axisRect()->rect().contains(event->position().toPoint());
    const bool pans = event->button() == Qt::MiddleButton ||
                      (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier));
    // A pan (middle button, or Ctrl with the left) starts only inside the plot area, and only
    // while no rubber band or other pan is under way.
    if (pans && inside && !dragging_ && panButton_ == Qt::NoButton) {
        // The running zoom animation is stopped so its next frame cannot overwrite the ranges the
        // pan sets.
        chart_->StopZoom();
        chart_->ForgetPointer();
        panButton_ = event->button();
        panFrom_ = event->position();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    // A button other than a plain left click, or any press while a pan is held, cancels everything
    // at once.
    if (event->button() != Qt::LeftButton || panButton_ != Qt::NoButton) {
        // Any other button ends a drag, a pan and a running zoom at once.
        CancelDrag();
        EndPan();
        chart_->StopZoom();
        return;
    }
    if (!inside)
        return;
    chart_->StopZoom();
    chart_->HideReadout();
    // The band starts empty at the press point and grows with the moves that follow.
    dragging_ = true;
    origin_ = event->position().toPoint();
    band_->setGeometry(QRect(origin_, QSize()));
    band_->show();
}

void TPlotSurface::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // A pan takes precedence over the readout. panFrom_ is moved to each new position, so every
    // move applies only the distance since the last one.
    if (panButton_ != Qt::NoButton) {
        chart_->PanByPixels(event->position() - panFrom_);
        panFrom_ = event->position();
        return;
    }
    if (dragging_) {
        const QPoint at = event->position().toPoint();
        // normalized() lets the drag go in any direction, and the intersection keeps the band
        // inside the plot area.
        band_->setGeometry(QRect(origin_, at).normalized().intersected(axisRect()->rect()));
        return;
    }
    chart_->ShowReadout(event->position());
}

void TPlotSurface::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Only the release of the button that began the pan ends it.
    if (panButton_ != Qt::NoButton && event->button() == panButton_) {
        EndPan();
        chart_->ShowReadout(event->position());
        return;
    }
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    const QRect area = band_->geometry();
    CancelDrag();
    // Both sides must reach MinDragPixels: a 3 x 100 pixel band counts as a click and zooms
    // nowhere.
    if (area.width() >= MinDragPixels && area.height() >= MinDragPixels)
        chart_->ZoomToPixels(area);
    // Back where the pointer is once the zoom has landed.
    chart_->ShowReadout(event->position());
}

void TPlotSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    CancelDrag();
    EndPan();
    if (event->button() == Qt::LeftButton)
        chart_->ShowFullView();
}

// Wheel events are swallowed during a drag or a pan. Turning the wheel away from the user gives
// positive steps, so the factor falls below 1 and the view zooms in.
void TPlotSurface::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (dragging_ || panButton_ != Qt::NoButton)
        return;
    chart_->ZoomAtPixel(event->position(), event->angleDelta().y() / WheelNotch);
}

void TPlotSurface::leaveEvent(QEvent* event)
{
    QCustomPlot::leaveEvent(event);
    chart_->ForgetPointer();
}

void TPlotSurface::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    CancelDrag();
    EndPan();
    chart_->StopZoom();
    chart_->ForgetPointer();
    chart_->PopUpContextMenu(event->globalPos());
}

void TPlotSurface::CancelDrag()
{
    dragging_ = false;
    band_->hide();
}

// EndPan can be called when no pan is running; the cursor is reset only when one was.
void TPlotSurface::EndPan()
{
    if (panButton_ == Qt::NoButton)
        return;
    panButton_ = Qt::NoButton;
    unsetCursor();
}

// --- the chart's zoom ---------------------------------------------------------

void TChart::CreateZoomAnimation()
{
    // Over ZoomMilliseconds the animation runs t from 0 to 1, eased with OutCubic; each value
    // applies the ranges that lie that fraction of the way along.
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(ZoomMilliseconds);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        // The bottom axis is always interpolated linearly, the left axis geometrically when the
        // chart is logarithmic.
        ApplyRanges(RangeBetween(zoomFromBottom_, zoomToBottom_, t, false),
                    RangeBetween(zoomFromLeft_, zoomToLeft_, t, settings_.logarithmic));
        if (isVisible())
            plot_->replot(QCustomPlot::rpQueuedReplot);
    });
    // ViewChanged runs once, when the animation finishes, not on every frame.
    connect(animation_, &QVariantAnimation::finished, this, [this] { ViewChanged(); });
}

void TChart::LandZoom()
{
    if (!IsZooming())
        return;
    // A hidden chart does not animate: it lands where it was going.
    animation_->stop();
    // The animation is stopped first so it cannot apply another frame after the final ranges.
    ApplyRanges(zoomToBottom_, zoomToLeft_);
}

QCPRange TChart::FullBottomRange() const { return QCPRange(BottomAxisMin, BottomAxisMax); }
QCPRange TChart::FullLeftRange() const { return fullLeft_; }

void TChart::ShowFullView() { ZoomTo(FullBottomRange(), FullLeftRange()); }

// Stopping first means the start ranges are whatever is on screen, even partway through an earlier
// zoom. ZoomableRange widens a target the axis cannot draw, or falls back to the current range.
void TChart::ZoomTo(const QCPRange& bottom, const QCPRange& left)
{
    StopZoom();
    zoomFromBottom_ = Plot()->xAxis->range();
    zoomFromLeft_ = Plot()->yAxis->range();
    zoomToBottom_ = ZoomableRange(bottom, zoomFromBottom_, false);
    zoomToLeft_ = ZoomableRange(left, zoomFromLeft_, settings_.logarithmic);
    HideReadout(); // back at the pointer once the move has landed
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
    // A QRect's right() is left + width - 1, so the range runs exactly across the band's pixels.
    const QCPRange bottom(Plot()->xAxis->pixelToCoord(inside.left()), Plot()->xAxis->pixelToCoord(inside.right()));
    // Pixels grow downwards, so the band's bottom edge gives the lower value of the left range.
    const QCPRange left(Plot()->yAxis->pixelToCoord(inside.bottom()), Plot()->yAxis->pixelToCoord(inside.top()));
    ZoomTo(bottom, left);
}

void TChart::ZoomAtPixel(const QPointF& at, double steps)
{
    if (!Plot()->axisRect()->rect().contains(at.toPoint()) || steps == 0)
        return;
    StopZoom();
    // One notch gives 0.8, two give 0.64, and -1 gives 1.25, which zooms out.
    const double factor = std::pow(WheelZoomFactor, steps);
    ApplyRanges(
        ZoomedRange(Plot()->xAxis->range(), Plot()->xAxis->pixelToCoord(at.x()), factor, FullBottomRange(), false),
        ZoomedRange(Plot()->yAxis->range(), Plot()->yAxis->pixelToCoord(at.y()), factor, FullLeftRange(),
                    settings_.logarithmic));
    if (isVisible())
        Plot()->replot(QCustomPlot::rpQueuedReplot);
    ViewChanged();
}

void TChart::PanByPixels(const QPointF& delta)
{
    const QRect area = Plot()->axisRect()->rect();
    if (area.width() <= 0 || area.height() <= 0 || delta.isNull())
        return;
    StopZoom();
    // Pixels grow downwards, the left axis' values upwards.
    ApplyRanges(PannedRange(Plot()->xAxis->range(), -delta.x() / area.width(), FullBottomRange(), false),
                PannedRange(Plot()->yAxis->range(), delta.y() / area.height(), FullLeftRange(), settings_.logarithmic));
    if (isVisible())
        Plot()->replot(QCustomPlot::rpQueuedReplot);
    ViewChanged();
}

void TChart::keyPressEvent(QKeyEvent* event)
{
    const QRectF area = PlotArea();
    // Arrow keys move the view by a tenth of the plot area.
    const double across = area.width() * ArrowPanFraction, down = area.height() * ArrowPanFraction;
    switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_Escape: ShowFullView(); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomAtPixel(area.center(), 1); break;
    case Qt::Key_Minus: ZoomAtPixel(area.center(), -1); break;
    // Key_Left passes a positive delta, and PanByPixels negates it into a negative fraction, so
    // the view moves towards lower x, as if the content were dragged to the right.
    case Qt::Key_Left: PanByPixels(QPointF(across, 0)); break;
    case Qt::Key_Right: PanByPixels(QPointF(-across, 0)); break;
    case Qt::Key_Up: PanByPixels(QPointF(0, down)); break;
    case Qt::Key_Down: PanByPixels(QPointF(0, -down)); break;
    case Qt::Key_Menu: PopUpMenuFromKeyboard(); break;
    case Qt::Key_F10:
        // Shift+F10 opens the menu. Plain F10 falls through to QFrame's default handling.
        if (event->modifiers().testFlag(Qt::ShiftModifier)) {
            PopUpMenuFromKeyboard();
            break;
        }
        [[fallthrough]];
    default: QFrame::keyPressEvent(event); return;
    }
    event->accept();
}

void TChart::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // A menu asked for from the keyboard goes through PopUpMenuFromKeyboard instead of opening at
    // a pointer position.
    if (event->reason() == QContextMenuEvent::Mouse)
        PopUpContextMenu(event->globalPos());
    else
        PopUpMenuFromKeyboard();
}

void TChart::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    // The box turns to the highlight colour while the keys act on the chart.
    QPalette focused = palette();
    // The frame is drawn in WindowText, so taking the highlight colour marks the focused chart.
    focused.setColor(QPalette::WindowText, focused.color(QPalette::Highlight));
    setPalette(focused);
}

void TChart::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    QPalette plain = palette();
    // The application palette's colour is restored, not a saved copy, so losing focus always
    // returns to the default frame colour.
    plain.setColor(QPalette::WindowText, QApplication::palette(this).color(QPalette::WindowText));
    setPalette(plain);
}

// A paused or stopped animation does not count as zooming, so LandZoom does nothing then.
bool TChart::IsZooming() const { return animation_->state() == QAbstractAnimation::Running; }

void TChart::StopZoom() { animation_->stop(); }

} // namespace sc
