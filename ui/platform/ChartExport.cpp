// SPDX-License-Identifier: GPL-3.0-or-later
// The result chart's context menu and what it exports: the picture as PNG,
// SVG or PDF (to the clipboard, or to a file chosen in the image file dialog
// at the size chosen in the size dialog; an SVG's runs cut at the plot area
// by hand, as its painter does not clip) and the points of every run as
// tab-separated text.
#include "base/NumberText.h"
#include "base/SafeFileWrite.h"
#include "ui/platform/AppPlatform.h"
#include "ui/platform/Chart.h"
#include "ui/platform/ChartShared.h"
#include "ui/platform/ImageOptionsDialog.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace sc {

namespace {

// The image file dialog: one file type per TImageFormat, in its order.
const TFileDialogSettings ImageDialog = {
    QFileDialog::AcceptSave,
    {QStringLiteral("PNG 画像 (*.png)"), QStringLiteral("SVG 画像 (*.svg)"), QStringLiteral("PDF 文書 (*.pdf)")},
    {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")}};
constexpr double PointsPerInch = 72;
constexpr double MetresPerInch = 0.0254;
constexpr int ProposedPngDpi = 300;

// The project's careful whole-file write; its errors name the system's reason.
void SaveFileWhole(const QString& fileName, const QByteArray& bytes)
{
    WriteFileSafely(LocalFileName(fileName), std::string_view(bytes.constData(), size_t(bytes.size())));
}

// The image format a file name's suffix names; throws TChartError for another.
TImageFormat ImageFormatOf(const QString& fileName)
{
    const qsizetype known = ImageDialog.defaultSuffixes.indexOf(QFileInfo(fileName).suffix().toLower());
    if (known < 0)
        throw TChartError(
            QStringLiteral("'%1' は画像の形式 (.png, .svg, .pdf) の名前ではありません").arg(fileName).toStdString());
    return TImageFormat(known);
}

// A name in the points text: in double quotes, a quote doubled, so that a
// tab or line break in it stays inside its column.
QString QuotedName(QString name) { return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// While alive, the plot's top and right axes close a frame around the plot
// area: lines only, no ticks or labels.
class TFrameAxes {
public:
    TFrameAxes(QCustomPlot* plot, bool on) : plot_(on ? plot : nullptr)
    {
        if (!plot_)
            return;
        for (QCPAxis* axis : {plot_->xAxis2, plot_->yAxis2}) {
            axis->setVisible(true);
            axis->setTicks(false);
            axis->setTickLabels(false);
            axis->setBasePen(plot_->xAxis->basePen());
        }
    }
    ~TFrameAxes()
    {
        if (!plot_)
            return;
        plot_->xAxis2->setVisible(false);
        plot_->yAxis2->setVisible(false);
    }
    TFrameAxes(const TFrameAxes&) = delete;
    TFrameAxes& operator=(const TFrameAxes&) = delete;

private:
    QCustomPlot* plot_;
};

// A value's place on axis as a fraction of its range (a log axis by
// decades): 0 at the lower end, 1 at the upper; NaN where it has none.
double AxisFraction(const QCPAxis* axis, double value)
{
    const QCPRange range = axis->range();
    if (axis->scaleType() != QCPAxis::stLogarithmic)
        return (value - range.lower) / range.size();
    if (!(value > 0))
        return std::numeric_limits<double>::quiet_NaN();
    return std::log10(value / range.lower) / std::log10(range.upper / range.lower);
}

// The value at fraction of axis' range.
double AxisValue(const QCPAxis* axis, double fraction)
{
    const QCPRange range = axis->range();
    if (axis->scaleType() != QCPAxis::stLogarithmic)
        return range.lower + fraction * range.size();
    return range.lower * std::pow(range.upper / range.lower, fraction);
}

// A point in axis fractions lies in the view (its edges included, up to rounding).
constexpr double EdgeTolerance = 1e-12;
bool InView(const QPointF& f)
{
    return f.x() >= -EdgeTolerance && f.x() <= 1 + EdgeTolerance && f.y() >= -EdgeTolerance &&
           f.y() <= 1 + EdgeTolerance;
}

// The part [enter, leave] of the segment from a to b (axis fractions) that
// lies in the view; nullopt when none does.
std::optional<std::pair<double, double>> PartInView(const QPointF& a, const QPointF& b)
{
    const QRectF view(-EdgeTolerance, -EdgeTolerance, 1 + 2 * EdgeTolerance, 1 + 2 * EdgeTolerance);
    return SegmentPartIn(a, b, view);
}

// A graph's line cut at the view's edges: where it leaves the view it ends at
// the edge, breaks (a NaN value) and starts again where it comes back.
QVector<QCPGraphData> LineInView(const QCPGraph* graph)
{
    const QCPAxis* keys = graph->keyAxis();
    const QCPAxis* values = graph->valueAxis();
    const auto at = [&](const QPointF& f) { return QCPGraphData(AxisValue(keys, f.x()), AxisValue(values, f.y())); };
    const auto breakAt = [](double key) { return QCPGraphData(key, std::numeric_limits<double>::quiet_NaN()); };
    QVector<QCPGraphData> line;
    QPointF previous;
    bool hasPrevious = false;
    bool joined = false; // the line's last vertex is the previous point
    for (const QCPGraphData& d : *graph->data()) {
        const QPointF f(AxisFraction(keys, d.key), AxisFraction(values, d.value));
        if (!std::isfinite(f.x()) || !std::isfinite(f.y())) {
            hasPrevious = joined = false;
            continue;
        }
        if (!hasPrevious) {
            joined = InView(f);
            if (joined) {
                line.append(breakAt(d.key));
                line.append(d);
            }
        } else if (const auto part = PartInView(previous, f)) {
            const QPointF step = f - previous;
            if (!joined || part->first > 0) {
                const QCPGraphData enter = at(previous + part->first * step);
                line.append(breakAt(enter.key));
                line.append(enter);
            }
            joined = part->second >= 1;
            line.append(joined ? d : at(previous + part->second * step));
        } else {
            joined = false;
        }
        previous = f;
        hasPrevious = true;
    }
    return line;
}

// While alive, the plot's graphs hold only what lies in a picture's plot
// area: lines cut at its edges, markers whole inside it, and their error bars
// ending at its edges without a cap there. For a painter that does not clip
// (SVG's), which would draw past the axes what the plot draws only inside them.
class TDrawnInView {
public:
    // For a picture of size (the plot laid out again at that size).
    TDrawnInView(QCustomPlot* plot, const QSize& size) : plot_(plot)
    {
        // The plot area grows with the picture, its margins stay.
        const QRect area = plot->axisRect()->rect();
        areaPixels_ = QSizeF(std::max(1, area.width() + size.width() - plot->viewport().width()),
                             std::max(1, area.height() + size.height() - plot->viewport().height()));
        QHash<const QCPGraph*, QCPErrorBars*> barsOf;
        for (int i = 0; i < plot->plottableCount(); ++i)
            if (auto* bars = qobject_cast<QCPErrorBars*>(plot->plottable(i)))
                if (const auto* graph = qobject_cast<QCPGraph*>(bars->dataPlottable()))
                    barsOf.insert(graph, bars);
        for (int i = 0; i < plot->graphCount(); ++i) {
            QCPGraph* graph = plot->graph(i);
            graphs_.append({graph, graph->data()});
            QCPErrorBars* bars = barsOf.value(graph);
            if (!bars && graph->lineStyle() != QCPGraph::lsNone) {
                auto line = QSharedPointer<QCPGraphDataContainer>::create();
                line->set(LineInView(graph), true);
                graph->setData(line);
                continue;
            }
            KeepMarkersInView(graph, bars);
        }
    }
    ~TDrawnInView()
    {
        for (QCPErrorBars* cut : cutBars_)
            plot_->removePlottable(cut);
        for (const auto& [graph, data] : graphs_)
            graph->setData(data);
        for (const auto& [bars, data] : bars_)
            bars->setData(data);
    }
    TDrawnInView(const TDrawnInView&) = delete;
    TDrawnInView& operator=(const TDrawnInView&) = delete;

private:
    // The points of graph whose markers (and caps) lie whole in the plot
    // area; their error bars (bars, if any) keep their caps where they end
    // inside it, and reach its edges without one where they would pass them.
    void KeepMarkersInView(QCPGraph* graph, QCPErrorBars* bars)
    {
        const double halfWidth = std::max(graph->scatterStyle().size(), bars ? bars->whiskerWidth() : 0.0) / 2;
        const double halfHeight = graph->scatterStyle().size() / 2;
        const QPointF margin(halfWidth / areaPixels_.width(), halfHeight / areaPixels_.height());
        const QCPRange range = graph->valueAxis()->range();
        const double none = std::numeric_limits<double>::quiet_NaN();
        QVector<QCPGraphData> points;
        QVector<QCPErrorBarsData> whole, cut;
        const QSharedPointer<QCPGraphDataContainer> all = graph->data();
        for (int i = 0; i < all->size(); ++i) {
            const QCPGraphData& d = *(all->constBegin() + i);
            const QPointF f(AxisFraction(graph->keyAxis(), d.key), AxisFraction(graph->valueAxis(), d.value));
            if (!(f.x() >= margin.x() && f.x() <= 1 - margin.x() && f.y() >= margin.y() && f.y() <= 1 - margin.y()))
                continue;
            points.append(d);
            if (!bars)
                continue;
            const QCPErrorBarsData bar = bars->data()->at(i);
            const bool cutBelow = bar.errorMinus > d.value - range.lower;
            const bool cutAbove = bar.errorPlus > range.upper - d.value;
            whole.append(QCPErrorBarsData(cutBelow ? none : bar.errorMinus, cutAbove ? none : bar.errorPlus));
            cut.append(
                QCPErrorBarsData(cutBelow ? d.value - range.lower : none, cutAbove ? range.upper - d.value : none));
        }
        auto kept = QSharedPointer<QCPGraphDataContainer>::create();
        kept->set(points, true);
        graph->setData(kept);
        if (!bars)
            return;
        bars_.append({bars, bars->data()});
        bars->setData(QSharedPointer<QCPErrorBarsDataContainer>::create(whole));
        auto* cutBars = new QCPErrorBars(bars->keyAxis(), bars->valueAxis());
        cutBars->setErrorType(bars->errorType());
        cutBars->setPen(bars->pen());
        cutBars->setSymbolGap(bars->symbolGap());
        cutBars->setWhiskerWidth(0);
        cutBars->setData(QSharedPointer<QCPErrorBarsDataContainer>::create(cut));
        cutBars->setDataPlottable(graph);
        cutBars_.append(cutBars);
    }

    QCustomPlot* plot_;
    QSizeF areaPixels_;
    QVector<std::pair<QCPGraph*, QSharedPointer<QCPGraphDataContainer>>> graphs_;
    QVector<std::pair<QCPErrorBars*, QSharedPointer<QCPErrorBarsDataContainer>>> bars_;
    // The bars' parts cut at the plot area's edges, drawn without caps.
    QVector<QCPErrorBars*> cutBars_;
};

// Shortest text that reads back as the same double.
QString RoundTripText(double value, const QString& decimalSeparator)
{
    const std::string text = FormatShortestNumber(value);
    QString s = QString::fromLatin1(text.data(), qsizetype(text.size()));
    s.replace(u'.', decimalSeparator);
    return s;
}

// The picture of plot in format with options (a size given), as its file's
// bytes; empty when it cannot be made.
QByteArray RenderImage(QCustomPlot* plot, TImageFormat format, const TImageOptions& options, const QString& title)
{
    const int width = options.size.width(), height = options.size.height();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool ok = false;
    switch (format) {
    case TImageFormat::Png: {
        QImage image = plot->toPixmap(width, height, double(options.dpi) / ChartPixelsPerInch).toImage();
        const int dotsPerMetre = int(std::lround(options.dpi / MetresPerInch));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        ok = image.save(&buffer, "PNG");
        break;
    }
    case TImageFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setResolution(ChartPixelsPerInch);
        svg.setTitle(title);
        QCPPainter painter;
        ok = painter.begin(&svg);
        if (ok) {
            painter.setMode(QCPPainter::pmVectorized);
            const TDrawnInView inView(plot, QSize(width, height));
            plot->toPainter(&painter, width, height);
            ok = painter.end();
        }
        break;
    }
    case TImageFormat::Pdf: {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(ChartPixelsPerInch);
        pdf.setPageSize(QPageSize(QSizeF(width, height) * (PointsPerInch / ChartPixelsPerInch), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(title);
        pdf.setCreator(QGuiApplication::applicationDisplayName());
        QCPPainter painter;
        ok = painter.begin(&pdf);
        if (ok) {
            painter.setMode(QCPPainter::pmVectorized);
            painter.setWindow(0, 0, width, height);
            plot->toPainter(&painter, width, height);
            ok = painter.end();
        }
        break;
    }
    }
    return ok ? bytes : QByteArray();
}

} // namespace

void TChart::UseOwnImageFiles()
{
    AskImageFileName = [this] { return RunFileDialog(window(), ImageDialog); };
    AskImageOptions = [this](TImageFormat format, const TImageOptions& proposal) {
        return RunImageOptionsDialog(window(), format, proposal);
    };
    WriteImageFile = SaveFileWhole;
}

QMenu* TChart::ContextMenu()
{
    if (menu_) {
        UpdateMenu();
        return menu_;
    }
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("ChartMenu"));
    const auto add = [this](const QString& text, const char* name, void (TChart::*command)()) {
        QAction* action = menu_->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        ConnectGuarded(action, &QAction::triggered, this, command);
        return action;
    };
    add(QStringLiteral("全体表示(&F)"), "FullView", &TChart::ShowFullView);
    menu_->addSeparator();
    add(QStringLiteral("画像をコピー(&C)"), "CopyImage", &TChart::CopyImage);
    add(QStringLiteral("画像を保存(&S)..."), "SaveImage", &TChart::SaveImageAs);
    menu_->addSeparator();
    add(QStringLiteral("点をタブ区切りでコピー(&P)"), "CopyPoints", &TChart::CopyPoints);
    UpdateMenu();
    return menu_;
}

void TChart::UpdateMenu()
{
    // An empty chart has nothing to show whole, picture or copy.
    for (QAction* action : menu_->actions())
        if (!action->isSeparator())
            action->setEnabled(series_.Count() > 0);
}

void TChart::PopUpContextMenu(const QPoint& globalPos) { ContextMenu()->popup(globalPos); }

void TChart::PopUpMenuFromKeyboard()
{
    if (menu_ && menu_->isVisible())
        return; // the Menu key may arrive as a key and as a context-menu event
    StopZoom();
    ForgetPointer();
    PopUpContextMenu(Plot()->mapToGlobal(PlotArea().center()));
}

TImageOptions TChart::ProposedImageOptions(TImageFormat format) const
{
    return {Plot()->size(), format == TImageFormat::Png ? ProposedPngDpi : ChartPixelsPerInch, false};
}

QByteArray TChart::ImageBytes(TImageFormat format, const TImageOptions& options)
{
    HideReadout();
    if (dirty_)
        Rebuild();
    const QSize shown = Plot()->size();
    const TImageOptions made{options.size.isEmpty() ? shown : options.size, options.dpi, options.frame};
    // The picture as shown is made whatever the chart's size.
    const bool asShown = options.size.isEmpty() && options.dpi == ChartPixelsPerInch && !options.frame;
    if (!asShown && !IsImageMakeable(format, made))
        throw TChartError(QStringLiteral("%1 × %2 px, %3 dpi の画像は作成できません")
                              .arg(made.size.width())
                              .arg(made.size.height())
                              .arg(made.dpi)
                              .toStdString());
    const bool relaid = made.size != shown || made.frame;
    QByteArray bytes;
    {
        const TFrameAxes frame(Plot(), made.frame);
        // Laid out once at the picture's size first, the axes choose their
        // labels for the room they will have there.
        if (relaid)
            Plot()->toPixmap(made.size.width(), made.size.height());
        bytes = RenderImage(Plot(), format, made, settings_.title);
    }
    if (relaid)
        Redraw(); // the screen's layout, without the frame, back
    if (bytes.isEmpty())
        throw TChartError("画像を作成できません");
    return bytes;
}

void TChart::SaveImage(const QString& fileName, const TImageOptions& options)
{
    const QByteArray bytes = ImageBytes(ImageFormatOf(fileName), options);
    WriteImageFile(fileName, bytes);
}

void TChart::SaveImageAs()
{
    const std::optional<QString> fileName = AskImageFileName();
    if (!fileName)
        return;
    const TImageFormat format = ImageFormatOf(*fileName);
    const std::optional<TImageOptions> options = AskImageOptions(format, ProposedImageOptions(format));
    if (options)
        SaveImage(*fileName, *options);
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
    const QString separator = ChartDecimalSeparator(locale());
    // The uncertainties in a column of their own when any point has one.
    const bool uncertainties = std::any_of(series_.Points().begin(), series_.Points().end(),
                                           [](const TChartPoint& p) { return !std::isnan(p.yError); });
    QString text = QStringLiteral("run\tT [K]\t1000/T\t%1").arg(settings_.leftAxisTitle) +
                   (uncertainties ? QStringLiteral("\tuncertainty\n") : QStringLiteral("\n"));
    for (int r = 0; r < series_.RunCount(); ++r) {
        const QString name = QuotedName(ChartRunName(series_.RunLabel(r), r));
        for (const TChartPoint& p : series_.Points())
            if (p.run == r) {
                const double T = std::isnan(p.T) ? 1000.0 / p.x : p.T;
                text += name + u'\t' + RoundTripText(T, separator) + u'\t' + RoundTripText(p.x, separator) + u'\t' +
                        RoundTripText(p.y, separator);
                if (uncertainties)
                    text += u'\t' + (std::isnan(p.yError) ? QString() : RoundTripText(p.yError, separator));
                text += u'\n';
            }
    }
    return text;
}

} // namespace sc
