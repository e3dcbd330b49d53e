// SPDX-License-Identifier: GPL-3.0-or-later
// The result chart's hover readout: a vertical line at the pointer, a mark on
// the nearest point in view of each run and a label with their T, 1000/T and
// values, one line per run, set along the plot area's edges where it covers
// neither the pointer, the marks nor the runs' lines when it can.
#include "ui/platform/AppPlatform.h"
#include "ui/platform/Chart.h"
#include "ui/platform/ChartScale.h"
#include "ui/platform/ChartShared.h"

#include <QLabel>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sc {

namespace {

// The hover readout's distance from the plot area's edges.
constexpr int ReadoutInset = 6;
const QString OverlayLayer = QStringLiteral("overlay");
// A mark counts as covered this near the readout.
constexpr int MarkRadius = 5;
// The readout's padding and border across (its style sheet).
constexpr int ReadoutFrameWidth = 2 * (4 + 1);
// A run's name in the readout is elided to at most this share of the plot
// area's width, and to no less than MinNameWidth.
constexpr double MaxNameShare = 0.4;
constexpr int MinNameWidth = 40;
// Places tried along each edge of the plot area.
constexpr int PlacesPerEdge = 9;
// What covering costs a place: the pointer, a mark, a pixel of line; and the
// slight preference for the side away from the pointer, then the top, then
// the corners.
constexpr double PointerCost = 1e6;
constexpr double MarkCost = 1e4;
constexpr double SameSideCost = 0.5;
constexpr double BottomCost = 0.25;
constexpr double SideEdgeCost = 0.125;

// A marker counts as this tall a line (pixels) where it should not be covered.
constexpr double MarkerCoverHeight = 3 * ChartMarkerSize;

// The index in points (x order) of the point nearest to x whose x and y both
// lie in view; of two as near, the left one. Null when none lies in view.
std::optional<qsizetype> NearestInView(const QVector<QPointF>& points, double x, const QCPRange& bottom,
                                       const QCPRange& left)
{
    const auto inView = [&](const QPointF& p) { return bottom.contains(p.x()) && left.contains(p.y()); };
    const auto first =
        std::lower_bound(points.begin(), points.end(), x, [](const QPointF& p, double v) { return p.x() < v; });
    std::optional<qsizetype> before, after;
    for (auto it = first; it != points.end() && it->x() <= bottom.upper; ++it)
        if (inView(*it)) {
            after = it - points.begin();
            break;
        }
    for (auto it = first; it != points.begin();) {
        --it;
        if (it->x() < bottom.lower)
            break;
        if (inView(*it)) {
            before = it - points.begin();
            break;
        }
    }
    if (before && (!after || x - points[*before].x() <= points[*after].x() - x))
        return before;
    return after;
}

// A value in the readout, with its uncertainty when it has one.
QString ReadoutValue(double y, double error, const QLocale& locale)
{
    QString text = ReadoutNumber(y, locale);
    if (!std::isnan(error))
        text += QStringLiteral(" ± ") + ReadoutNumber(error, locale);
    return text;
}

// The length of the segment from a to b inside rectangle r; a lone point
// inside counts as one pixel.
double LengthInside(const QPointF& a, const QPointF& b, const QRectF& r)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    if (dx == 0 && dy == 0)
        return r.contains(a) ? 1 : 0;
    const std::optional<std::pair<double, double>> part = SegmentPartIn(a, b, r);
    return part ? (part->second - part->first) * std::hypot(dx, dy) : 0;
}

} // namespace

std::optional<std::pair<double, double>> SegmentPartIn(const QPointF& a, const QPointF& b, const QRectF& r)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double enter = 0, leave = 1;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt; // parallel to this edge and outside it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (enter > leave)
        return std::nullopt;
    return std::make_pair(enter, leave);
}

double LineLengthIn(const TPixelLines& lines, const QRectF& box, double enough)
{
    const auto byX = [](const QPointF& p, double v) { return p.x() < v; };
    double length = 0;
    for (const QVector<QPointF>& line : lines) {
        auto it = std::lower_bound(line.begin(), line.end(), box.left(), byX);
        if (it != line.begin())
            --it;
        for (auto previous = it; it != line.end(); previous = it++) {
            length += LengthInside(*previous, *it, box);
            if (it->x() > box.right())
                break;
        }
        if (length > enough)
            break;
    }
    return length;
}

TPixelLines TChart::PixelLines() const
{
    const QCPAxis* bottom = Plot()->xAxis;
    const QCPAxis* left = Plot()->yAxis;
    const QCPRange view = bottom->range();
    const QRect area = Plot()->axisRect()->rect();
    const auto byX = [](const QPointF& p, double v) { return p.x() < v; };
    TPixelLines lines;
    for (int r = 0; r < shownPoints_.size(); ++r) {
        const QVector<QPointF>& run = shownPoints_[r];
        auto it = std::lower_bound(run.begin(), run.end(), view.lower, byX);
        if (!IsRunJoined(r)) {
            // Each marker in view, as tall as its error bar reaches.
            for (; it != run.end() && it->x() <= view.upper; ++it) {
                const double x = bottom->coordToPixel(it->x()), y = left->coordToPixel(it->y());
                double top = y - MarkerCoverHeight / 2, foot = y + MarkerCoverHeight / 2;
                if (const double error = shownErrors_[r][it - run.begin()]; !std::isnan(error)) {
                    top = std::min(top, left->coordToPixel(it->y() + error));
                    const double lower = it->y() - error;
                    foot = std::max(foot, settings_.logarithmic && !(lower > 0) ? area.bottom() + 1.0
                                                                                : left->coordToPixel(lower));
                }
                lines.append(
                    {QPointF(x, std::max(top, area.top() - 1.0)), QPointF(x, std::min(foot, area.bottom() + 1.0))});
            }
            continue;
        }
        QVector<QPointF> line;
        if (it != run.begin())
            --it;
        for (; it != run.end(); ++it) {
            line.append(QPointF(bottom->coordToPixel(it->x()), left->coordToPixel(it->y())));
            if (it->x() > view.upper)
                break;
        }
        lines.append(line);
    }
    return lines;
}

void TChart::CreateReadout()
{
    readout_ = new QLabel(plot_);
    readout_->setObjectName(QStringLiteral("Readout"));
    readout_->setTextFormat(Qt::RichText);
    readout_->setFont(PixelFont(font().family(), ChartSmallPixelSize));
    readout_->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,235); border: 1px solid #a0a0a0;"
                                           " padding: 2px 4px; color: black; }"));
    readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
    readout_->hide();
}

void TChart::ShowReadout(const QPointF& at)
{
    QCPAxisRect* area = Plot()->axisRect();
    if (!area->rect().contains(at.toPoint())) {
        ForgetPointer();
        return;
    }
    pointer_ = at;
    if (IsZooming() || ShownRunCount() == 0) {
        HideReadout();
        return;
    }
    const double x = Plot()->xAxis->pixelToCoord(at.x());
    const QCPRange bottomRange = Plot()->xAxis->range(), leftRange = Plot()->yAxis->range();
    struct TFound {
        int run;
        QPointF point;
        double error;
    };
    QVector<TFound> found;
    for (int r = 0; r < shownPoints_.size(); ++r)
        if (const std::optional<qsizetype> nearest = NearestInView(shownPoints_[r], x, bottomRange, leftRange))
            found.append({r, shownPoints_[r][*nearest], shownErrors_[r][*nearest]});
    if (found.isEmpty()) {
        HideReadout();
        return;
    }

    RemoveReadoutMarks();
    Plot()->setCurrentLayer(OverlayLayer);
    auto* line = new QCPItemStraightLine(plot_);
    line->setPen(QPen(QColor(120, 120, 120), 0, Qt::DashLine));
    line->point1->setCoords(x, leftRange.lower);
    line->point2->setCoords(x, leftRange.upper);
    QVector<QPointF> marks;
    for (const TFound& f : found) {
        auto* mark = new QCPItemTracer(plot_);
        mark->setStyle(QCPItemTracer::tsCircle);
        mark->setSize(7);
        mark->setPen(QPen(Plot()->graph(f.run)->pen().color(), 1.5));
        mark->position->setCoords(f.point.x(), f.point.y());
        marks.append(QPointF(Plot()->xAxis->coordToPixel(f.point.x()), Plot()->yAxis->coordToPixel(f.point.y())));
    }
    Plot()->setCurrentLayer(QStringLiteral("main"));

    const QLocale numbers = locale();
    const auto place = [&](double px) {
        return QStringLiteral("T = %1 K,  1000/T = %2")
            .arg(ReadoutNumber(1000.0 / px, numbers), ReadoutNumber(px, numbers));
    };
    const QRect inner = area->rect().adjusted(ReadoutInset, ReadoutInset, -ReadoutInset, -ReadoutInset);
    const QFontMetrics metrics(readout_->font());
    // Every line the readout may show, as rich and as plain text: the place,
    // then one line per run.
    QStringList richLines, plainLines;
    if (ShownRunCount() == 1) {
        const QPointF p = found.first().point;
        const QString value =
            QStringLiteral("%1 = %2").arg(settings_.leftAxisTitle, ReadoutValue(p.y(), found.first().error, numbers));
        richLines << place(p.x()).toHtmlEscaped() << value.toHtmlEscaped();
        plainLines << place(p.x()) << value;
    } else {
        // The header's place: the point nearest the pointer; a run whose
        // point lies elsewhere says its own T.
        const auto nearest = std::min_element(found.begin(), found.end(), [&](const TFound& a, const TFound& b) {
            return std::fabs(a.point.x() - x) < std::fabs(b.point.x() - x);
        });
        richLines << place(nearest->point.x()).toHtmlEscaped();
        plainLines << place(nearest->point.x());
        for (const TFound& f : found) {
            QString value = ReadoutValue(f.point.y(), f.error, numbers);
            if (f.point.x() != nearest->point.x())
                value += QStringLiteral("  (T = %1 K)").arg(ReadoutNumber(1000.0 / f.point.x(), numbers));
            const int room =
                std::max(MinNameWidth, std::min(int(inner.width() * MaxNameShare),
                                                inner.width() - ReadoutFrameWidth -
                                                    metrics.horizontalAdvance(QStringLiteral("■ : ") + value)));
            QString name = Plot()->graph(f.run)->name();
            if (metrics.horizontalAdvance(name) > room)
                name = metrics.elidedText(name, Qt::ElideMiddle, room);
            richLines << QStringLiteral("<span style=\"color:%1\">&#9632;</span> %2: %3")
                             .arg(Plot()->graph(f.run)->pen().color().name(), name.toHtmlEscaped(),
                                  value.toHtmlEscaped());
            plainLines << name + QStringLiteral(": ") + value;
        }
    }
    // The readout's lines with the first listed runs (all of them, or the
    // rest counted in a last line).
    const qsizetype header = richLines.size() - (ShownRunCount() == 1 ? 0 : found.size());
    const auto compose = [&](qsizetype listed, QStringList& html, QStringList& plain) {
        const qsizetype kept = ShownRunCount() == 1 ? richLines.size() : header + listed;
        html = richLines.mid(0, kept);
        plain = plainLines.mid(0, kept);
        if (kept < richLines.size()) {
            const QString more = QStringLiteral("ほか %1 本").arg(richLines.size() - kept);
            html << more;
            plain << more;
        }
    };
    // Whether a readout of size fits inside beside, above or below the pointer.
    const auto clearOfPointer = [&](const QSize& size) {
        const int above = int(at.y()) - MarkRadius - inner.top(), below = inner.bottom() - int(at.y()) - MarkRadius;
        const int before = int(at.x()) - MarkRadius - inner.left(), after = inner.right() - int(at.x()) - MarkRadius;
        return size.height() <= inner.height() && size.width() <= inner.width() &&
               (size.height() < std::max(above, below) || size.width() < std::max(before, after));
    };
    QStringList html, plain;
    const auto fits = [&](qsizetype listed) {
        compose(listed, html, plain);
        readout_->setText(html.join(QStringLiteral("<br>")));
        readout_->adjustSize();
        return clearOfPointer(readout_->size());
    };
    // As many runs as leave the pointer free (fewer lines never take more room).
    if (!fits(found.size())) {
        qsizetype fitting = 0, tooMany = found.size();
        while (tooMany - fitting > 1) {
            const qsizetype middle = (fitting + tooMany) / 2;
            (fits(middle) ? fitting : tooMany) = middle;
        }
        fits(fitting);
    }
    readout_->setProperty("plainText", plain.join(u'\n'));
    readout_->resize(std::min(readout_->width(), inner.width()), std::min(readout_->height(), inner.height()));

    // The place along the edges that covers the least: not the pointer,
    // then not a mark, then as little line as can be.
    const QSize size = readout_->size();
    const bool pointerLeft = at.x() < inner.center().x();
    const int spareX = std::max(0, inner.width() - size.width());
    const int spareY = std::max(0, inner.height() - size.height());
    QVector<QPoint> places;
    for (int i = 0; i < PlacesPerEdge; ++i) {
        const int x = inner.left() + spareX * i / (PlacesPerEdge - 1);
        const int y = inner.top() + spareY * i / (PlacesPerEdge - 1);
        places << QPoint(x, inner.top()) << QPoint(x, inner.top() + spareY) << QPoint(inner.left(), y)
               << QPoint(inner.left() + spareX, y);
    }
    const TPixelLines lines = PixelLines();
    QRect best;
    double bestCost = 0;
    for (const QPoint& place : places) {
        const QRect box(place, size);
        const bool onRight = box.center().x() > inner.center().x();
        const bool onTop = place.y() == inner.top();
        const bool onSide = place.x() == inner.left() || place.x() == inner.left() + spareX;
        double cost = (onRight == pointerLeft ? 0 : SameSideCost) + (onTop ? 0 : BottomCost) +
                      (onSide && (onTop || place.y() == inner.top() + spareY) ? 0 : SideEdgeCost);
        if (box.adjusted(-MarkRadius, -MarkRadius, MarkRadius, MarkRadius).contains(at.toPoint()))
            cost += PointerCost;
        for (const QPointF& mark : marks)
            if (QRectF(box).adjusted(-MarkRadius, -MarkRadius, MarkRadius, MarkRadius).contains(mark))
                cost += MarkCost;
        if (!best.isNull() && cost >= bestCost)
            continue;
        cost +=
            LineLengthIn(lines, QRectF(box), best.isNull() ? std::numeric_limits<double>::infinity() : bestCost - cost);
        if (best.isNull() || cost < bestCost) {
            best = box;
            bestCost = cost;
        }
    }
    readout_->move(best.topLeft());
    readout_->show();
    readout_->raise();
    Plot()->layer(OverlayLayer)->replot();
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
    if (isVisible())
        Plot()->layer(OverlayLayer)->replot();
}

void TChart::ForgetPointer()
{
    pointer_.reset();
    HideReadout();
}

void TChart::ViewChanged()
{
    if (pointer_ && isVisible() && !IsZooming())
        ShowReadout(*pointer_);
    else
        HideReadout();
}

QString TChart::ReadoutText() const
{
    return readout_ && readout_->isVisible() ? readout_->property("plainText").toString() : QString();
}

QRect TChart::ReadoutRect() const { return readout_ && readout_->isVisible() ? readout_->geometry() : QRect(); }

} // namespace sc
