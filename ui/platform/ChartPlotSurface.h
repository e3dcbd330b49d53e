// SPDX-License-Identifier: GPL-3.0-or-later
// The plot widget of a result chart (private to the chart): it draws the
// zoom's selection rectangle while the left button drags, pans while the
// middle button (or Ctrl with the left) drags, shows the legend's tooltips
// and hands every other mouse event to its chart; no QCustomPlot interaction
// is switched on.
#pragma once

#include <QPoint>
#include <QPointF>
#include <qcustomplot.h>

class QRubberBand;

namespace sc {

class TChart;

class TPlotSurface : public QCustomPlot {
public:
    // The plot of chart, a child of parent, following the pointer.
    TPlotSurface(TChart* chart, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Ends a drag without zooming, and a pan where it is.
    void CancelDrag();
    void EndPan();

    TChart* chart_;
    QRubberBand* band_;
    bool dragging_ = false;
    QPoint origin_;
    // The button that pans while it is held, and where the pointer last was.
    Qt::MouseButton panButton_ = Qt::NoButton;
    QPointF panFrom_;
};

} // namespace sc
