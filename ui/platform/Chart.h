// SPDX-License-Identifier: GPL-3.0-or-later
// A result chart: a fast line series against 1000/T on a fixed 1..100 bottom
// axis, with a linear or logarithmic left axis, drawn by QCustomPlot. The
// series keeps its own points, run by run; the plot redraws once when events
// run again and only while the chart is shown. The user zooms by dragging
// (animated), returns to the full view by a double click, Home, Esc or the
// context menu, turns the wheel (or presses + and -) to zoom, pans with the
// middle button, Ctrl+drag or the arrow keys, reads the nearest point of each
// run by hovering, and copies or saves the picture and the points. A run is
// a line, or markers with optional error bars (measured points); vertical
// markers with labels may mark places on the bottom axis. Nothing the chart
// adds (legend, note, readout, marker labels) is drawn over the runs.
#pragma once

#include "ui/platform/FileDialogs.h"

#include <QColor>
#include <QFrame>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <qcustomplot.h>

#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

class QLabel;
class QMenu;
class QVariantAnimation;

namespace sc {

class TChartFooter;
class TChartMarkerLayer;

struct TChartPoint {
    double x;
    double y;
    int run = 0; // the run (START or Open) that added it
    // The temperature the point was made for, when its maker gave it (the
    // copied points then show it as it was, not recomputed from x).
    double T = std::numeric_limits<double>::quiet_NaN();
    // The uncertainty of y, drawn as an error bar from y - yError to
    // y + yError; NaN for none.
    double yError = std::numeric_limits<double>::quiet_NaN();
};

// How a run's points are drawn: joined by a line, or as markers without one.
enum class TRunStyle { Line, Markers };

// The points of one chart, kept sorted by x (the y values are not ordered),
// and the runs they came from.
class TFastLineSeries {
public:
    // An empty series drawn in color; changed is called after every change.
    explicit TFastLineSeries(QColor color = Qt::black, std::function<void()> changed = {});
    // Later points belong to a new run named label, drawn in style (a run
    // still without points is renamed and restyled instead); a label another
    // run already has becomes "label (2)", "label (3)" ..., the first that no
    // run has.
    void BeginRun(const QString& label, TRunStyle style = TRunStyle::Line);
    // Adds (x, y) to the current run, after every point whose x <= x (ties
    // keep their arrival order); starts an unnamed run when none was begun.
    void AddPoint(double x, double y);
    // The same for a point made for temperature T (x = 1000/T).
    void AddPoint(double x, double y, double T);
    // The same with the uncertainty of y (NaN for none).
    void AddPoint(double x, double y, double T, double yError);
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
    // How run r, 0 <= r < RunCount(), is drawn.
    TRunStyle RunStyle(int r) const { return runStyles_[r]; }

private:
    void Changed();

    // Points before sortedCount_ are in x order; later ones in arrival order
    // until the next read merges them in (a sweep adds x downwards, so
    // inserting each in place would move the whole list every time).
    mutable QVector<TChartPoint> points_;
    mutable qsizetype sortedCount_ = 0;
    QVector<QString> runLabels_;
    QVector<TRunStyle> runStyles_;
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
// first itself, then a fixed palette, the same on every chart (its colours
// stand apart from red, blue, magenta and orange first runs).
QColor RunColor(const QColor& first, int r);

// A vertical marker on a chart: a dashed line across the plot area at
// x (bottom axis value) with a small label.
struct TChartMarker {
    double x;
    QString label;
};

// A marker as drawn in the present view: its line's pixel column and its
// label's text (elided where it had to be) and box, in plot pixels.
struct TShownMarker {
    int marker; // its index among the chart's markers
    double pixel;
    QString text;
    QRect labelBox;
};

// An image format the chart saves.
enum class TImageFormat { Png, Svg, Pdf };

// How a picture is made: its size in the chart's own pixels (empty: the size
// shown), the resolution (a PNG has size x dpi / 96 pixels and records the
// dpi; SVG and PDF keep size / 96 inches) and whether the top and right axis
// lines close a frame around the plot.
struct TImageOptions {
    QSize size;
    int dpi = 96;
    bool frame = false;
};

// Asks the user how to make a picture in format, starting from proposal:
// the options chosen, or nullopt when cancelled.
using TImageOptionsRequest =
    std::function<std::optional<TImageOptions>(TImageFormat format, const TImageOptions& proposal)>;

// A picture that cannot be made or named; what() is the user's message.
class TChartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A boxed white panel holding the plot. Its work lies in these files: the
// series, the plot's build and rebuild (Chart.cpp), the legend and note
// under the plot (ChartFooter.cpp), the zoom, the pan and the keys
// (ChartZoom.cpp), the hover readout (ChartReadout.cpp), the context menu
// with the pictures and points it exports (ChartExport.cpp) and the
// vertical markers (ChartMarkers.cpp).
class TChart : public QFrame {
public:
    // A white chart without legend, its series empty; it takes the focus by
    // a click or Tab.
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
    // Whether the plot joins run r's points by a line (false for markers).
    bool IsRunJoined(int r) const;
    // The error bars of run r as the plot holds them: for each point of
    // RunLine(r), the bar's lower and upper end (NaN where it has none);
    // empty when the run has no error bars.
    QVector<QCPRange> ErrorBars(int r) const;
    // The whole names of the runs the legend lists, shown or not.
    QStringList LegendNames() const;
    // Runs with at least one point on the plot.
    int ShownRunCount() const;
    // Whether the legend is shown: when more than one run is.
    bool IsLegendShown() const;
    // The legend's box in the plot widget's pixels, under the plot area and
    // the axis title (empty when not shown).
    QRect LegendRect() const;
    // The texts the legend draws, in its order: names elided in the middle
    // to their column; when not every run has room, the newest runs and a
    // last "ほか N 本" for the oldest.
    QStringList LegendTexts() const;
    // The tooltip of the legend entry at plot pixel at: the run's whole name
    // (every name left out, for "ほか N 本"); "" elsewhere.
    QString LegendToolTip(const QPoint& at) const;
    // What the plot cannot show ("" when it shows every point): points off
    // the bottom axis (x outside 1..100 or not a number), values the left
    // axis cannot hold and, on a log axis, zero and negative ones.
    QString NoteText() const;
    // The note's box in the plot widget's pixels, under the plot area (empty
    // when there is no note).
    QRect NoteRect() const;

    // Shows markers instead of those shown (none: removes them). Their lines
    // lie behind the runs; each label sits beside its line inside the plot
    // area, apart from the other labels and over as little of the runs as
    // can be. Markers outside the view are not drawn.
    void SetMarkers(const QVector<TChartMarker>& markers);
    const QVector<TChartMarker>& Markers() const { return markers_; }
    // The markers drawn in the present view, in x order.
    QVector<TShownMarker> ShownMarkers() const;

    // The full view: bottom axis 1..100, left axis fitted to the points drawn
    // (those with x on the bottom axis) and to their error bars' ends (those
    // above 0 on a log axis).
    QCPRange FullBottomRange() const;
    QCPRange FullLeftRange() const;
    // Moves the view to the full view / to the given ranges (clamped to what
    // the plot can show), animated; a running move stops first.
    void ShowFullView();
    void ZoomTo(const QCPRange& bottom, const QCPRange& left);
    // Zooms to the area of a rectangle of plot pixels, animated.
    void ZoomToPixels(const QRect& area);
    // Zooms about a plot pixel by steps wheel notches (positive: in), at
    // once; zooming in stops where the labels could no longer tell ticks
    // apart, zooming out at the full view.
    void ZoomAtPixel(const QPointF& at, double steps);
    // Moves the view by delta plot pixels (the picture follows: positive x
    // shows what lay left), at once, never beyond the full view.
    void PanByPixels(const QPointF& delta);
    // Whether a zoom animation runs; StopZoom freezes it where it is.
    bool IsZooming() const;
    void StopZoom();

    // The hover readout for a pointer at plot pixel at: the nearest point in
    // view of each run, one line per run, placed inside the plot area where
    // it covers neither the pointer, the marked points nor a line when it
    // can; hidden outside the plot area. ForgetPointer hides it until the
    // pointer moves again; after a zoom or pan it comes back where the
    // pointer was. Its text ("" when hidden) and box in plot pixels.
    void ShowReadout(const QPointF& at);
    void HideReadout();
    void ForgetPointer();
    QString ReadoutText() const;
    QRect ReadoutRect() const;

    // The context menu (made on first use; its commands enabled only when
    // the chart has points to act on) and showing it at a screen point.
    QMenu* ContextMenu();
    void PopUpContextMenu(const QPoint& globalPos);

    // The picture of the plot as an image file's bytes; in every format the
    // runs are drawn only inside the plot area, as on screen.
    QByteArray ImageBytes(TImageFormat format, const TImageOptions& options = {});
    // Writes the picture to fileName through WriteImageFile, the format from
    // its suffix (.png, .svg, .pdf). Throws TChartError for an unknown suffix
    // or a picture that cannot be made; a failed write throws what
    // WriteImageFile throws.
    void SaveImage(const QString& fileName, const TImageOptions& options = {});
    // What the save dialog proposes for format: the shown size, 300 dpi for
    // PNG (96 for SVG and PDF), no frame.
    TImageOptions ProposedImageOptions(TImageFormat format) const;
    // Asks for a file name, then for the picture's size, and saves the
    // picture there (nothing when either is cancelled).
    void SaveImageAs();
    // Puts the picture / the points on the clipboard.
    void CopyImage();
    void CopyPoints();
    // The points of every run as tab-separated text: a header line, then per
    // point the run's name in double quotes (a quote doubled), T [K], 1000/T
    // and the value (and, when any point has one, its uncertainty or ""),
    // every number in shortest round-trip form; T as the point was made for,
    // else 1000/x.
    QString PointsText() const;
    // Asks the user for an image file name: the real dialog unless replaced.
    TFileNameRequest AskImageFileName;
    // Asks the user for the picture's size: the real dialog unless replaced.
    TImageOptionsRequest AskImageOptions;
    // Writes a picture's bytes, replacing the file only when complete; throws
    // on failure. WriteFileSafely unless the application gives its own.
    std::function<void(const QString& fileName, const QByteArray& bytes)> WriteImageFile;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The plot and its rebuild (Chart.cpp).
    void BuildPlot();
    void MarkDirty();
    void Rebuild();
    void ApplyRanges(const QCPRange& bottom, const QCPRange& left);
    void Redraw();
    // Run r's line or markers, and the error bars of graph's points.
    void StyleRun(QCPGraph* graph, int r) const;
    QCPErrorBars* CreateErrorBars(QCPGraph* graph, const QCPErrorBarsDataContainer& bars);
    // The legend and the note under the plot (ChartFooter.cpp).
    void CreateFooter();
    void UpdateFooter(int leftOut, int nonPositive);
    // The zoom's animation, and a running zoom landing at once where it was
    // going (ChartZoom.cpp).
    void CreateZoomAnimation();
    void LandZoom();
    // The readout's label, removing the hover line and the nearest-point
    // marks of the last position, and the readout again where the pointer is
    // once the view has changed (ChartReadout.cpp).
    void CreateReadout();
    void RemoveReadoutMarks();
    void ViewChanged();
    // The layer of the vertical markers (ChartMarkers.cpp).
    void CreateMarkerLayer();
    // The runs' drawn points in plot pixels as lines to keep clear of: a
    // run's line, or per marker a short upright line over it and its error
    // bar (ChartReadout.cpp).
    QVector<QVector<QPointF>> PixelLines() const;
    // The image file dialog and writer unless the application gives its own,
    // and the menu's commands enabled for what the chart holds (ChartExport.cpp).
    void UseOwnImageFiles();
    void UpdateMenu();
    // The context menu for the keyboard: under the plot area's centre.
    void PopUpMenuFromKeyboard();

    TChartSettings settings_;
    TFastLineSeries series_;
    QCustomPlot* plot_ = nullptr;
    // The legend and the note, a row of the plot's layout under the plot area.
    TChartFooter* footer_ = nullptr;
    // The error bars of each run (null for a run without).
    QVector<QCPErrorBars*> errorBars_;
    QVector<TChartMarker> markers_;
    TChartMarkerLayer* markerLayer_ = nullptr;
    QLabel* readout_ = nullptr;
    // Where the pointer hovers over the plot, while it does.
    std::optional<QPointF> pointer_;
    QMenu* menu_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    // The drawn points of each run (x order, only those the plot shows) and
    // their uncertainties (NaN for none).
    QVector<QVector<QPointF>> shownPoints_;
    QVector<QVector<double>> shownErrors_;
    QCPRange fullLeft_{0, 1};
    // Where the running zoom animation started and where it goes.
    QCPRange zoomFromBottom_, zoomFromLeft_, zoomToBottom_, zoomToLeft_;
    int drawCount_ = 0;
    bool dirty_ = false;
    bool syncQueued_ = false;
};

} // namespace sc
