// SPDX-License-Identifier: GPL-3.0-or-later
// A result chart: a fast line series against 1000/T on a fixed 1..100 bottom
// axis, with a linear or logarithmic left axis, drawn by QCustomPlot. The
// series keeps its own points, run by run; the plot redraws once when events
// run again and only while the chart is shown. The user zooms by dragging
// (animated), returns to the full view by a double click or the context
// menu, turns the wheel to zoom about the pointer, reads the nearest point of
// each run by hovering, and copies or saves the picture and the points.
#pragma once

#include "ui/platform/FileDialogs.h"

#include <QColor>
#include <QFrame>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <qcustomplot.h>

#include <functional>
#include <stdexcept>

class QLabel;
class QMenu;
class QVariantAnimation;

namespace sc {

struct TChartPoint {
    double x;
    double y;
    int run = 0; // the run (START or Open) that added it
};

// The points of one chart, kept sorted by x (the y values are not ordered),
// and the runs they came from.
class TFastLineSeries {
public:
    // An empty series drawn in color; changed is called after every change.
    explicit TFastLineSeries(QColor color = Qt::black, std::function<void()> changed = {});
    // Later points belong to a new run named label (a run still without
    // points is renamed instead).
    void BeginRun(const QString& label);
    // Adds (x, y) to the current run, after every point whose x <= x (ties
    // keep their arrival order); starts an unnamed run when none was begun.
    void AddPoint(double x, double y);
    // Removes every point and every run.
    void Clear();
    // Number of points.
    int Count() const { return int(points_.size()); }
    // Point i, 0 <= i < Count(), in x order.
    TChartPoint Point(int i) const { return Points()[i]; }
    // The series' line colour (its first run's).
    QColor Color() const { return color_; }
    // All points in x order.
    const QVector<TChartPoint>& Points() const;
    // Number of runs begun since the last Clear.
    int RunCount() const { return int(runLabels_.size()); }
    // The label of run r, 0 <= r < RunCount().
    QString RunLabel(int r) const { return runLabels_[r]; }

private:
    void Changed();

    // Points before sortedCount_ are in x order; later ones in arrival order
    // until the next read merges them in (a sweep adds x downwards, so
    // inserting each in place would move the whole list every time).
    mutable QVector<TChartPoint> points_;
    mutable qsizetype sortedCount_ = 0;
    QVector<QString> runLabels_;
    QVector<int> runSizes_;
    QColor color_;
    std::function<void()> changed_;
};

struct TChartSettings {
    QString title;
    QString leftAxisTitle;
    bool logarithmic = false;
    QColor lineColor;
};

// The bottom axis: x = 1000/T, fixed.
inline constexpr double BottomAxisMin = 1;
inline constexpr double BottomAxisMax = 100;
inline constexpr const char* BottomAxisTitle = "Temperature [1000/K]";

// The line colour of run r of a chart whose first run is drawn in first:
// first itself, then a fixed palette without the colours close to it.
QColor RunColor(const QColor& first, int r);

// An image format the chart saves.
enum class TImageFormat { Png, Svg, Pdf };

// A picture that cannot be made or named; what() is the user's message.
class TChartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A boxed white panel holding the plot. Its work lies in four files: the
// series, the plot's build and rebuild (Chart.cpp), the zoom (ChartZoom.cpp),
// the hover readout (ChartReadout.cpp) and the context menu with the
// pictures and points it exports (ChartExport.cpp).
class TChart : public QFrame {
public:
    // A white chart without legend, its series empty.
    TChart(const TChartSettings& settings, QWidget* parent);
    ~TChart() override;

    // The chart's one series.
    TFastLineSeries& Series() { return series_; }
    const TFastLineSeries& Series() const { return series_; }

    // Brings the plot up to date with the series now if it changed (normally
    // this runs by itself when events run again); returns the view to the
    // full view. A hidden chart waits until it is shown.
    void SyncNow();
    // Whether the shown picture waits for the series (false while hidden).
    bool IsDirty() const;

    // The plot widget, built when the chart is first shown or asked for.
    QCustomPlot* Plot() const;

    // Whether the plot has been built (the chart was shown, or its plot asked for).
    bool IsPlotBuilt() const { return plot_ != nullptr; }
    // How often the plot has been drawn since it was built.
    int DrawCount() const { return drawCount_; }
    // The area inside the axes, in the plot widget's pixels.
    QRect PlotArea() const;
    // The ranges the axes show now.
    QCPRange BottomRange() const;
    QCPRange LeftRange() const;
    // The tick labels each axis carried when the plot was last drawn.
    QStringList BottomLabels() const;
    QStringList LeftLabels() const;
    // The line of run r as the plot holds it: points in x order, y NaN where
    // the line breaks; empty when the plot has no line for run r.
    QVector<QPointF> RunLine(int r) const;
    // The colour of run r's line (invalid when the plot has no line for r).
    QColor LineColor(int r) const;
    // The names of the runs the legend lists, shown or not.
    QStringList LegendNames() const;
    // Runs with at least one point on the plot.
    int ShownRunCount() const;
    // Whether the legend is shown: when more than one run is, except while
    // the hover readout (which names the runs) stands in for it.
    bool IsLegendShown() const;
    // What the plot cannot show ("" when it shows every point), as shown in
    // the chart's corner.
    QString NoteText() const;

    // The full view: bottom axis 1..100, left axis fitted to the points.
    QCPRange FullBottomRange() const;
    QCPRange FullLeftRange() const;
    // Moves the view to the full view / to the given ranges (clamped to what
    // the plot can show), animated; a running move stops first.
    void ShowFullView();
    void ZoomTo(const QCPRange& bottom, const QCPRange& left);
    // Zooms to the area of a rectangle of plot pixels, animated.
    void ZoomToPixels(const QRect& area);
    // Zooms about a plot pixel by steps wheel notches (positive: in), at once.
    void ZoomAtPixel(const QPointF& at, double steps);
    // Whether a zoom animation runs; StopZoom freezes it where it is.
    bool IsZooming() const;
    void StopZoom();

    // The hover readout for a pointer at plot pixel at: nearest point of each
    // run; hidden outside the plot area. Its text ("" when hidden).
    void ShowReadout(const QPointF& at);
    void HideReadout();
    QString ReadoutText() const;

    // The context menu (made on first use) and showing it at a screen point.
    QMenu* ContextMenu();
    void PopUpContextMenu(const QPoint& globalPos);

    // The picture of the plot as an image file's bytes.
    QByteArray ImageBytes(TImageFormat format);
    // Writes the picture to fileName through WriteImageFile, the format from
    // its suffix (.png, .svg, .pdf). Throws TChartError for an unknown suffix
    // or a picture that cannot be made; a failed write throws what
    // WriteImageFile throws.
    void SaveImage(const QString& fileName);
    // Asks for a file name and saves the picture there (nothing when cancelled).
    void SaveImageAs();
    // Puts the picture / the points on the clipboard.
    void CopyImage();
    void CopyPoints();
    // The points of every run as tab-separated text: a header line, then per
    // point the run's label, T [K], 1000/T and the value; 1000/T and the
    // value in shortest round-trip form (full precision).
    QString PointsText() const;
    // Asks the user for an image file name: the real dialog unless replaced.
    TFileNameRequest AskImageFileName;
    // Writes a picture's bytes, replacing the file only when complete; throws
    // on failure. Qt's QSaveFile unless the application gives its own.
    std::function<void(const QString& fileName, const QByteArray& bytes)> WriteImageFile;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The plot and its rebuild (Chart.cpp).
    void BuildPlot();
    void MarkDirty();
    void Rebuild();
    void UpdateNote(int leftOut);
    void ApplyRanges(const QCPRange& bottom, const QCPRange& left);
    void Redraw();
    // The zoom's animation, and a running zoom landing at once where it was
    // going (ChartZoom.cpp).
    void CreateZoomAnimation();
    void LandZoom();
    // The readout's label, and removing the hover line and the nearest-point
    // marks of the last position (ChartReadout.cpp).
    void CreateReadout();
    void RemoveReadoutMarks();
    // The image file dialog and writer unless the application gives its own
    // (ChartExport.cpp).
    void UseOwnImageFiles();

    TChartSettings settings_;
    TFastLineSeries series_;
    QCustomPlot* plot_ = nullptr;
    // The note of points the axis cannot hold, made when first needed.
    QCPItemText* note_ = nullptr;
    QLabel* readout_ = nullptr;
    QMenu* menu_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    // The drawn points of each run (x order, only those the plot shows).
    QVector<QVector<QPointF>> shownPoints_;
    QCPRange fullLeft_{0, 1};
    // Where the running zoom animation started and where it goes.
    QCPRange zoomFromBottom_, zoomFromLeft_, zoomToBottom_, zoomToLeft_;
    int drawCount_ = 0;
    bool dirty_ = false;
    bool syncQueued_ = false;
};

} // namespace sc
