// SPDX-License-Identifier: GPL-3.0-or-later
// The result chart over QCustomPlot: the series' own point storage by run,
// a deferred rebuild tied to visibility, the clamped full view, the animated
// zoom, the hover readout, the context menu and the picture export.
#include "ui/platform/Chart.h"

#include "ui/platform/AppPlatform.h"
#include "ui/platform/ChartScale.h"
#include "base/NumberText.h"
#include "ui/platform/NumberText.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPdfWriter>
#include <QRubberBand>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QVariantAnimation>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace sc {

namespace {

// Qt's own whole-file replacement: nothing is left of a write that fails.
void SaveFileWhole(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TChartError(QStringLiteral("ファイル '%1' を書き込めません: %2").arg(fileName, file.errorString()).toStdString());
}

constexpr int AxisFontPixelSize = 12;
constexpr const char* AxisFontFamily = "ＭＳ Ｐ明朝";
constexpr int TitlePixelSize = 12;
constexpr int SmallPixelSize = 11;
constexpr int LineWidth = 1;
const QColor GridColor(215, 215, 215);
const QColor NoteColor(110, 110, 110);
// Ticks point outwards, as the labels hang off the axis.
constexpr int TickOutside = 4;
constexpr int SubTickOutside = 2;
// Blank space around the plot inside the box.
const QMargins PlotMargins(12, 4, 24, 10);
// A later run's colours: readable on white and apart from each other.
const QColor RunPalette[] = {QColor(0, 114, 178), QColor(213, 94, 0),  QColor(0, 158, 115), QColor(204, 121, 167),
                             QColor(86, 180, 233), QColor(230, 159, 0), QColor(0, 0, 0),     QColor(148, 103, 189),
                             QColor(140, 86, 75),  QColor(128, 128, 128)};
// Palette colours nearer than this (RGB distance) to a chart's own colour are skipped.
constexpr double SameColorDistance = 120;
// The zoom animation.
constexpr int ZoomMilliseconds = 300;
// A drag shorter than this (either way) is a click, not a zoom.
constexpr int MinDragPixels = 4;
// One wheel notch shrinks the ranges to this fraction.
constexpr double WheelZoomFactor = 0.8;
constexpr double WheelNotch = 120;
// The hover readout's distance from the plot area's corner.
constexpr int ReadoutInset = 6;
const QString OverlayLayer = QStringLiteral("overlay");
// Unnamed runs (a series filled without BeginRun) are called so in the legend.
const QString UnnamedRun = QStringLiteral("系列 %1");
const QString ImageFilters[] = {QStringLiteral("PNG 画像 (*.png)"), QStringLiteral("SVG 画像 (*.svg)"),
                                QStringLiteral("PDF 文書 (*.pdf)")};
const QString ImageSuffixes[] = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")};
constexpr int VectorDpi = 96;
constexpr double PointsPerInch = 72;

QFont AxisFont() { return PixelFont(QString::fromUtf8(AxisFontFamily), AxisFontPixelSize); }

double ColorDistance(const QColor& a, const QColor& b)
{
    const double dr = a.red() - b.red(), dg = a.green() - b.green(), db = a.blue() - b.blue();
    return std::sqrt(dr * dr + dg * dg + db * db);
}

std::vector<QColor> PaletteApartFrom(const QColor& first)
{
    std::vector<QColor> colors;
    for (const QColor& c : RunPalette)
        if (ColorDistance(c, first) >= SameColorDistance)
            colors.push_back(c);
    return colors;
}

// A dashed line once the palette has been used up.
Qt::PenStyle RunPenStyle(const QColor& first, int r)
{
    if (r == 0)
        return Qt::SolidLine;
    const int cycle = (r - 1) / int(PaletteApartFrom(first).size());
    return cycle % 2 ? Qt::DashLine : Qt::SolidLine;
}

void StyleAxis(QCPAxis* axis, const QString& title)
{
    axis->setLabel(title);
    axis->setLabelFont(AxisFont());
    axis->setLabelColor(Qt::black);
    axis->setTickLabelFont(AxisFont());
    axis->setTickLabelColor(Qt::black);
    // The labels are written whole by the tickers: no typeset powers of ten.
    axis->setNumberFormat(QStringLiteral("g"));
    axis->setTickLength(0, TickOutside);
    axis->setSubTickLength(0, SubTickOutside);
    axis->grid()->setPen(QPen(GridColor, 0, Qt::SolidLine));
    axis->grid()->setSubGridPen(QPen(GridColor, 0, Qt::SolidLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
}

// Shortest text that reads back as the same double.
QString RoundTripText(double value, const QString& decimalSeparator)
{
    const std::string text = FormatShortestNumber(value);
    QString s = QString::fromLatin1(text.data(), qsizetype(text.size()));
    s.replace(u'.', decimalSeparator);
    return s;
}

QString DecimalSeparator(const QLocale& locale) { return locale.decimalPoint(); }

// Linear interpolation of ends, or geometric on a log axis.
double Between(double from, double to, double t, bool logarithmic)
{
    if (logarithmic)
        return std::pow(10.0, std::log10(from) + (std::log10(to) - std::log10(from)) * t);
    return from + (to - from) * t;
}

// The plot widget: the chart handles its mouse itself (no QCustomPlot
// interaction is switched on).
class TPlotSurface : public QCustomPlot {
public:
    TPlotSurface(TChart* chart, QWidget* parent) : QCustomPlot(parent), chart_(chart)
    {
        setMouseTracking(true);
        band_ = new QRubberBand(QRubberBand::Rectangle, this);
    }

    bool IsDragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override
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

    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        if (dragging_) {
            const QPoint at = event->position().toPoint();
            band_->setGeometry(QRect(origin_, at).normalized().intersected(axisRect()->rect()));
            return;
        }
        chart_->ShowReadout(event->position());
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton || !dragging_)
            return;
        const QRect area = band_->geometry();
        CancelDrag();
        if (area.width() >= MinDragPixels && area.height() >= MinDragPixels)
            chart_->ZoomToPixels(area);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        event->accept();
        CancelDrag();
        if (event->button() == Qt::LeftButton)
            chart_->ShowFullView();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        event->accept();
        if (dragging_)
            return;
        chart_->ZoomAtPixel(event->position(), event->angleDelta().y() / WheelNotch);
    }

    void leaveEvent(QEvent* event) override
    {
        QCustomPlot::leaveEvent(event);
        chart_->HideReadout();
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        event->accept();
        CancelDrag();
        chart_->StopZoom();
        chart_->HideReadout();
        chart_->PopUpContextMenu(event->globalPos());
    }

private:
    void CancelDrag()
    {
        dragging_ = false;
        band_->hide();
    }

    TChart* chart_;
    QRubberBand* band_;
    bool dragging_ = false;
    QPoint origin_;
};

} // namespace

// --- TFastLineSeries --------------------------------------------------------

TFastLineSeries::TFastLineSeries(QColor color, std::function<void()> changed)
    : color_(color), changed_(std::move(changed)) {}

void TFastLineSeries::Changed()
{
    if (changed_)
        changed_();
}

void TFastLineSeries::BeginRun(const QString& label)
{
    if (!runSizes_.isEmpty() && runSizes_.last() == 0) {
        runLabels_.last() = label;
    } else {
        runLabels_.append(label);
        runSizes_.append(0);
    }
    Changed();
}

void TFastLineSeries::AddPoint(double x, double y)
{
    if (runSizes_.isEmpty()) {
        runLabels_.append(QString());
        runSizes_.append(0);
    }
    points_.append(TChartPoint{x, y, int(runSizes_.size()) - 1});
    ++runSizes_.last();
    Changed();
}

const QVector<TChartPoint>& TFastLineSeries::Points() const
{
    if (sortedCount_ < points_.size()) {
        // Ascending x, a NaN after everything; stable, so a point lands after
        // every earlier point whose x is not above its own.
        const auto before = [](const TChartPoint& a, const TChartPoint& b) {
            return (!std::isnan(a.x) && std::isnan(b.x)) || a.x < b.x;
        };
        const auto tail = points_.begin() + sortedCount_;
        std::stable_sort(tail, points_.end(), before);
        std::inplace_merge(points_.begin(), tail, points_.end(), before);
        sortedCount_ = points_.size();
    }
    return points_;
}

void TFastLineSeries::Clear()
{
    points_.clear();
    sortedCount_ = 0;
    runLabels_.clear();
    runSizes_.clear();
    Changed();
}

QColor RunColor(const QColor& first, int r)
{
    if (r == 0)
        return first;
    const std::vector<QColor> colors = PaletteApartFrom(first);
    return colors[size_t(r - 1) % colors.size()];
}

// --- TChart: set-up and the deferred rebuild ---------------------------------

TChart::TChart(const TChartSettings& settings, QWidget* parent)
    : QFrame(parent), settings_(settings), series_(settings.lineColor, [this] { MarkDirty(); })
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(ZoomMilliseconds);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        const bool log = settings_.logarithmic;
        ApplyRanges(QCPRange(Between(fromBottom_[0], toBottom_[0], t, false), Between(fromBottom_[1], toBottom_[1], t, false)),
                    QCPRange(Between(fromLeft_[0], toLeft_[0], t, log), Between(fromLeft_[1], toLeft_[1], t, log)));
        if (isVisible())
            plot_->replot(QCustomPlot::rpQueuedReplot);
    });
    AskImageFileName = [this] { return RunImageDialog(); };
    WriteImageFile = SaveFileWhole;
}

TChart::~TChart() = default;

void TChart::BuildPlot()
{
    plot_ = new TPlotSurface(this, this);
    plot_->setGeometry(contentsRect());
    plot_->setBackground(Qt::white);
    plot_->setNoAntialiasingOnDrag(false);
    plot_->setFocusPolicy(Qt::NoFocus);
    // The plot keeps a locale of its own; the labels follow the chart's.
    plot_->setLocale(locale());

    auto* title = new QCPTextElement(plot_, settings_.title, PixelFont(font().family(), TitlePixelSize));
    title->setTextColor(Qt::black);
    plot_->plotLayout()->insertRow(0);
    plot_->plotLayout()->addElement(0, 0, title);
    plot_->plotLayout()->setRowSpacing(0);
    plot_->plotLayout()->setMargins(PlotMargins);

    QCPAxis* bottom = plot_->xAxis;
    StyleAxis(bottom, QString::fromUtf8(BottomAxisTitle));
    bottom->setTicker(QSharedPointer<QCPAxisTicker>(new TLinearTicker(MaxBottomLabels)));
    bottom->setSubTicks(false);
    bottom->setRange(BottomAxisMin, BottomAxisMax);

    QCPAxis* left = plot_->yAxis;
    StyleAxis(left, settings_.leftAxisTitle);
    if (settings_.logarithmic) {
        left->setScaleType(QCPAxis::stLogarithmic);
        left->setTicker(QSharedPointer<QCPAxisTicker>(new TLogTicker(MaxLogLabels)));
        left->setSubTicks(true);
        left->setRange(1, 10);
    } else {
        left->setTicker(QSharedPointer<QCPAxisTicker>(new TLinearTicker(MaxLeftLabels)));
        // Grid lines lie between the labels: only the minor lines are drawn.
        left->setSubTicks(true);
        left->grid()->setPen(Qt::NoPen);
        left->grid()->setSubGridVisible(true);
        left->setRange(0, 1);
    }

    plot_->legend->setVisible(false);
    plot_->legend->setFont(PixelFont(font().family(), SmallPixelSize));
    plot_->legend->setBrush(QColor(255, 255, 255, 230));
    plot_->legend->setBorderPen(QPen(GridColor.darker(130)));
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    plot_->setAutoAddPlottableToLegend(false);

    note_ = nullptr;
    readout_ = new QLabel(plot_);
    readout_->setObjectName(QStringLiteral("Readout"));
    readout_->setTextFormat(Qt::RichText);
    readout_->setFont(PixelFont(font().family(), SmallPixelSize));
    readout_->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,235); border: 1px solid #a0a0a0;"
                                           " padding: 2px 4px; color: black; }"));
    readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
    readout_->hide();
    // Built after the chart was shown, the plot is not shown with it.
    plot_->show();
}

QCustomPlot* TChart::Plot() const
{
    // Four charts of QCustomPlot cost the window a sixth of its start-up, and
    // three of them are hidden then: each is built when it is first shown or
    // asked for. Building changes nothing a caller can see.
    if (!plot_)
        const_cast<TChart*>(this)->BuildPlot();
    return plot_;
}

QCPAxis* TChart::LeftAxis() const { return Plot()->yAxis; }
QCPAxis* TChart::BottomAxis() const { return Plot()->xAxis; }

QCPGraph* TChart::RunGraph(int r) const { return r < Plot()->graphCount() ? Plot()->graph(r) : nullptr; }

int TChart::ShownRunCount() const
{
    return int(std::count_if(shownPoints_.begin(), shownPoints_.end(), [](const auto& p) { return !p.isEmpty(); }));
}

bool TChart::IsLegendShown() const { return Plot()->legend->visible(); }

QString TChart::NoteText() const
{
    for (int i = 0; i < Plot()->itemCount(); ++i)
        if (auto* text = qobject_cast<QCPItemText*>(Plot()->item(i)); text && text->objectName() == u"Note")
            return text->visible() ? text->text() : QString();
    return QString();
}

bool TChart::IsDirty() const { return dirty_ && isVisible(); }

void TChart::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (dirty_)
        SyncNow(); // changes made while hidden, before the first paint
    else
        Redraw();
}

void TChart::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (IsZooming()) {
        // A hidden chart does not animate: it lands where it was going.
        animation_->stop();
        ApplyRanges(QCPRange(toBottom_[0], toBottom_[1]), QCPRange(toLeft_[0], toLeft_[1]));
    }
    HideReadout();
}

void TChart::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (plot_)
        plot_->setGeometry(contentsRect());
}

void TChart::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LocaleChange && plot_) {
        plot_->setLocale(locale());
        Redraw(); // the labels follow the locale
    }
}

void TChart::MarkDirty()
{
    dirty_ = true;
    // A hidden chart catches up when it is shown again.
    if (syncQueued_ || !isVisible())
        return;
    syncQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        syncQueued_ = false;
        if (isVisible())
            SyncNow();
    }, Qt::QueuedConnection);
}

void TChart::SyncNow()
{
    if (!dirty_ || !isVisible())
        return;
    Rebuild();
}

void TChart::Rebuild()
{
    dirty_ = false;
    animation_->stop();
    HideReadout();
    std::vector<double> values;
    values.reserve(size_t(series_.Count()));
    for (const TChartPoint& p : series_.Points())
        values.push_back(p.y);
    const TAxisFit fit = settings_.logarithmic ? FitLogAxis(values) : FitLinearAxis(values);
    fullLeftLower_ = fit.lower;
    fullLeftUpper_ = fit.upper;

    const int runs = series_.RunCount();
    while (Plot()->graphCount() > runs)
        Plot()->removeGraph(Plot()->graphCount() - 1);
    while (Plot()->graphCount() < runs) {
        const int r = Plot()->graphCount();
        QCPGraph* graph = Plot()->addGraph(Plot()->xAxis, Plot()->yAxis);
        graph->setPen(QPen(RunColor(settings_.lineColor, r), LineWidth, RunPenStyle(settings_.lineColor, r)));
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setScatterStyle(QCPScatterStyle::ssNone);
    }
    QVector<QVector<double>> keys(runs), drawn(runs);
    shownPoints_ = QVector<QVector<QPointF>>(runs);
    for (const TChartPoint& p : series_.Points()) {
        const bool shown = std::isfinite(p.x) &&
                           (settings_.logarithmic ? p.y > 0 && p.y >= fit.lower && p.y <= fit.upper
                                                  : std::isfinite(p.y) && std::fabs(p.y) <= LinearValueLimit);
        if (!std::isfinite(p.x))
            continue;
        keys[p.run].append(p.x);
        // A point the axis cannot show leaves a gap in its run's line.
        drawn[p.run].append(shown ? p.y : std::numeric_limits<double>::quiet_NaN());
        if (shown)
            shownPoints_[p.run].append(QPointF(p.x, p.y));
    }
    Plot()->legend->clearItems();
    for (int r = 0; r < runs; ++r) {
        QCPGraph* graph = Plot()->graph(r);
        graph->setData(keys[r], drawn[r], true);
        const QString label = series_.RunLabel(r);
        graph->setName(label.isEmpty() ? UnnamedRun.arg(r + 1) : label);
        if (!shownPoints_[r].isEmpty())
            graph->addToLegend();
    }
    Plot()->legend->setVisible(ShownRunCount() > 1);
    UpdateNote(fit.leftOut);
    ApplyRanges(FullBottomRange(), FullLeftRange());
    Redraw();
}

void TChart::UpdateNote(int leftOut)
{
    QCPItemText* note = nullptr;
    for (int i = 0; i < Plot()->itemCount() && !note; ++i)
        if (auto* text = qobject_cast<QCPItemText*>(Plot()->item(i)); text && text->objectName() == u"Note")
            note = text;
    if (!note) {
        if (leftOut == 0)
            return;
        note = new QCPItemText(plot_);
        note->setObjectName(QStringLiteral("Note"));
        note->setClipToAxisRect(true);
        note->position->setType(QCPItemPosition::ptAxisRectRatio);
        note->position->setCoords(0, 1);
        note->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        note->setFont(PixelFont(font().family(), SmallPixelSize));
        note->setColor(NoteColor);
        note->setBrush(QColor(255, 255, 255, 230));
        note->setPadding(QMargins(4, 2, 4, 2));
    }
    note->setText(QStringLiteral("軸の範囲に収まらない %1 点は表示していません").arg(leftOut));
    note->setVisible(leftOut > 0);
}

void TChart::ApplyRanges(const QCPRange& bottom, const QCPRange& left)
{
    Plot()->xAxis->setRange(bottom);
    Plot()->yAxis->setRange(left);
}

void TChart::Redraw()
{
    if (isVisible())
        Plot()->replot(QCustomPlot::rpQueuedRefresh);
}

// --- zoom ---------------------------------------------------------------------

QCPRange TChart::FullBottomRange() const { return QCPRange(BottomAxisMin, BottomAxisMax); }
QCPRange TChart::FullLeftRange() const { return QCPRange(fullLeftLower_, fullLeftUpper_); }

void TChart::ShowFullView() { ZoomTo(FullBottomRange(), FullLeftRange()); }

void TChart::ZoomTo(const QCPRange& bottom, const QCPRange& left)
{
    StopZoom();
    const QCPRange fromB = Plot()->xAxis->range(), fromL = Plot()->yAxis->range();
    const QCPRange toB = ZoomableRange(bottom, fromB, false);
    const QCPRange toL = ZoomableRange(left, fromL, settings_.logarithmic);
    fromBottom_[0] = fromB.lower, fromBottom_[1] = fromB.upper;
    fromLeft_[0] = fromL.lower, fromLeft_[1] = fromL.upper;
    toBottom_[0] = toB.lower, toBottom_[1] = toB.upper;
    toLeft_[0] = toL.lower, toLeft_[1] = toL.upper;
    if (!isVisible()) {
        ApplyRanges(toB, toL);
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

// --- hover readout --------------------------------------------------------------

void TChart::ShowReadout(const QPointF& at)
{
    QCPAxisRect* area = Plot()->axisRect();
    if (!area->rect().contains(at.toPoint()) || IsZooming() || ShownRunCount() == 0) {
        HideReadout();
        return;
    }
    const double x = Plot()->xAxis->pixelToCoord(at.x());
    const QString separator = DecimalSeparator(locale());
    QStringList html;
    QStringList plain;
    RemoveReadoutMarks();
    Plot()->setCurrentLayer(OverlayLayer);
    auto* line = new QCPItemStraightLine(plot_);
    line->setPen(QPen(QColor(120, 120, 120), 0, Qt::DashLine));
    line->point1->setCoords(x, Plot()->yAxis->range().lower);
    line->point2->setCoords(x, Plot()->yAxis->range().upper);
    const bool several = ShownRunCount() > 1;
    for (int r = 0; r < shownPoints_.size(); ++r) {
        const QVector<QPointF>& points = shownPoints_[r];
        if (points.isEmpty())
            continue;
        auto it = std::lower_bound(points.begin(), points.end(), x, [](const QPointF& p, double v) { return p.x() < v; });
        if (it == points.end() || (it != points.begin() && x - (it - 1)->x() <= it->x() - x))
            --it;
        const QPointF nearest = *it;
        const QColor color = Plot()->graph(r)->pen().color();
        auto* mark = new QCPItemTracer(plot_);
        mark->setStyle(QCPItemTracer::tsCircle);
        mark->setSize(7);
        mark->setPen(QPen(color, 1.5));
        mark->position->setCoords(nearest.x(), nearest.y());
        const QString place = QStringLiteral("T = %1 K,  1000/T = %2")
                                  .arg(FormatGridNumber(1000.0 / nearest.x(), separator),
                                       FormatGridNumber(nearest.x(), separator));
        const QString value =
            QStringLiteral("%1 = %2").arg(settings_.leftAxisTitle, FormatGridNumber(nearest.y(), separator));
        if (several) {
            html << QStringLiteral("<span style=\"color:%1\">&#9632;</span> %2")
                        .arg(color.name(), Plot()->graph(r)->name().toHtmlEscaped());
            plain << Plot()->graph(r)->name();
        }
        html << place.toHtmlEscaped() << value.toHtmlEscaped();
        plain << place << value;
    }
    Plot()->setCurrentLayer(QStringLiteral("main"));
    readout_->setText(html.join(QStringLiteral("<br>")));
    readout_->setToolTip(QString());
    readout_->setProperty("plainText", plain.join(u'\n'));
    readout_->adjustSize();
    // In the upper corner away from the pointer; it names the runs in their
    // colours, so it stands in for the legend meanwhile.
    const QRect inner = area->rect().adjusted(ReadoutInset, ReadoutInset, -ReadoutInset, -ReadoutInset);
    const bool pointerLeft = at.x() < inner.center().x();
    const int leftEdge = pointerLeft ? inner.right() + 1 - readout_->width() : inner.left();
    readout_->move(std::max(inner.left(), leftEdge), inner.top());
    readout_->show();
    readout_->raise();
    if (Plot()->legend->visible()) {
        Plot()->legend->setVisible(false);
        Plot()->replot(QCustomPlot::rpQueuedRefresh);
    } else {
        Plot()->layer(OverlayLayer)->replot();
    }
}

void TChart::RemoveReadoutMarks()
{
    QList<QCPAbstractItem*> marks;
    for (int i = 0; i < Plot()->itemCount(); ++i)
        if (Plot()->item(i)->layer() == Plot()->layer(OverlayLayer))
            marks.append(Plot()->item(i));
    for (QCPAbstractItem* mark : marks)
        Plot()->removeItem(mark);
}

void TChart::HideReadout()
{
    if (!readout_ || !readout_->isVisible())
        return;
    readout_->hide();
    RemoveReadoutMarks();
    const bool legend = ShownRunCount() > 1;
    if (legend != Plot()->legend->visible()) {
        Plot()->legend->setVisible(legend);
        Redraw();
    } else if (isVisible()) {
        Plot()->layer(OverlayLayer)->replot();
    }
}

QString TChart::ReadoutText() const
{
    return readout_ && readout_->isVisible() ? readout_->property("plainText").toString() : QString();
}

// --- context menu, pictures and points ----------------------------------------

QMenu* TChart::ContextMenu()
{
    if (menu_)
        return menu_;
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("ChartMenu"));
    const auto add = [this](const QString& text, const char* name, void (TChart::*command)()) {
        QAction* action = menu_->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, command] { RunGuarded([this, command] { (this->*command)(); }); });
        return action;
    };
    add(QStringLiteral("全体表示(&F)"), "FullView", &TChart::ShowFullView);
    menu_->addSeparator();
    add(QStringLiteral("画像をコピー(&C)"), "CopyImage", &TChart::CopyImage);
    add(QStringLiteral("画像を保存(&S)..."), "SaveImage", &TChart::SaveImageAs);
    menu_->addSeparator();
    add(QStringLiteral("点をタブ区切りでコピー(&P)"), "CopyPoints", &TChart::CopyPoints);
    return menu_;
}

void TChart::PopUpContextMenu(const QPoint& globalPos) { ContextMenu()->popup(globalPos); }

QByteArray TChart::ImageBytes(TImageFormat format)
{
    HideReadout();
    if (dirty_)
        Rebuild();
    const int width = Plot()->width(), height = Plot()->height();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool ok = false;
    switch (format) {
    case TImageFormat::Png:
        ok = Plot()->toPixmap(width, height).save(&buffer, "PNG");
        break;
    case TImageFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setResolution(VectorDpi);
        svg.setTitle(settings_.title);
        QCPPainter painter;
        ok = painter.begin(&svg);
        if (ok) {
            painter.setMode(QCPPainter::pmVectorized);
            Plot()->toPainter(&painter, width, height);
            ok = painter.end();
        }
        break;
    }
    case TImageFormat::Pdf: {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(VectorDpi);
        pdf.setPageSize(QPageSize(QSizeF(width, height) * (PointsPerInch / VectorDpi), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(settings_.title);
        pdf.setCreator(QGuiApplication::applicationDisplayName());
        QCPPainter painter;
        ok = painter.begin(&pdf);
        if (ok) {
            painter.setMode(QCPPainter::pmVectorized);
            painter.setWindow(0, 0, width, height);
            Plot()->toPainter(&painter, width, height);
            ok = painter.end();
        }
        break;
    }
    }
    if (!ok || bytes.isEmpty())
        throw TChartError("画像を作成できません");
    return bytes;
}

void TChart::SaveImage(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const auto known = std::find(std::begin(ImageSuffixes), std::end(ImageSuffixes), suffix);
    if (known == std::end(ImageSuffixes))
        throw TChartError(QStringLiteral("'%1' は画像の形式 (.png, .svg, .pdf) の名前ではありません")
                                .arg(fileName)
                                .toStdString());
    const QByteArray bytes = ImageBytes(TImageFormat(known - std::begin(ImageSuffixes)));
    WriteImageFile(fileName, bytes);
}

std::optional<QString> TChart::RunImageDialog()
{
    QFileDialog dialog(window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QStringList(std::begin(ImageFilters), std::end(ImageFilters)));
    dialog.setDefaultSuffix(ImageSuffixes[0]);
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const auto it = std::find(std::begin(ImageFilters), std::end(ImageFilters), filter);
        if (it != std::end(ImageFilters))
            dialog.setDefaultSuffix(ImageSuffixes[it - std::begin(ImageFilters)]);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void TChart::SaveImageAs()
{
    const std::optional<QString> fileName = AskImageFileName();
    if (fileName)
        SaveImage(*fileName);
}

void TChart::CopyImage()
{
    QImage image;
    image.loadFromData(ImageBytes(TImageFormat::Png), "PNG");
    QApplication::clipboard()->setImage(image);
}

void TChart::CopyPoints() { QApplication::clipboard()->setText(PointsText()); }

QString TChart::PointsText() const
{
    const QString separator = DecimalSeparator(locale());
    QString text = QStringLiteral("run\tT [K]\t1000/T\t%1\n").arg(settings_.leftAxisTitle);
    for (int r = 0; r < series_.RunCount(); ++r) {
        const QString label = series_.RunLabel(r).isEmpty() ? UnnamedRun.arg(r + 1) : series_.RunLabel(r);
        for (const TChartPoint& p : series_.Points())
            if (p.run == r)
                text += label + u'\t' + FormatGridNumber(1000.0 / p.x, separator) + u'\t' +
                        RoundTripText(p.x, separator) + u'\t' + RoundTripText(p.y, separator) + u'\n';
    }
    return text;
}

} // namespace sc
