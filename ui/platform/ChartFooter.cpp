// SPDX-License-Identifier: GPL-3.0-or-later
// The legend and the note under a result chart's plot area: their layout in
// the width the chart gives them, their drawing, and the chart's questions
// about them.
#include "ui/platform/ChartFooter.h"

#include "ui/platform/AppPlatform.h"
#include "ui/platform/Chart.h"
#include "ui/platform/ChartShared.h"

#include <QFontMetrics>

#include <algorithm>

namespace sc {

namespace {

// Space between the axis title and the footer's first line.
constexpr int TopGap = 6;
// Space between the legend's box and the note.
constexpr int NoteGap = 3;
// The legend's box: padding inside its border, the line sample before each
// name, the gaps between columns and rows.
constexpr int BoxPadding = 4;
constexpr int IconWidth = 22;
constexpr int IconTextGap = 4;
constexpr int ColumnGap = 14;
constexpr int RowGap = 1;
// The legend takes at most this many rows, and no more than this share of
// the chart's height, of columns at least this wide once names must be elided.
constexpr int MaxLegendRows = 3;
constexpr int MaxLegendHeightShare = 4;
constexpr int MinColumnWidth = 110;
const QColor LegendBorderColor(165, 165, 165);
const QColor NoteColor(110, 110, 110);

// For positive a and b, a divided by b rounded up: CeilDiv(7, 3) is (7 + 2) / 3 = 3.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// The note of what the plot leaves out; "" when it shows everything.
QString NoteFor(int leftOut, int nonPositive)
{
    // Both counts are tested first, so that one note names both kinds of point left out rather
    // than only one.
    if (leftOut > 0 && nonPositive > 0)
        return QStringLiteral("軸の範囲に収まらない %1 点と 0 以下の %2 点は表示していません")
            .arg(leftOut)
            .arg(nonPositive);
    if (leftOut > 0)
        return QStringLiteral("軸の範囲に収まらない %1 点は表示していません").arg(leftOut);
    if (nonPositive > 0)
        return QStringLiteral("対数軸に描けない 0 以下の %1 点は表示していません").arg(nonPositive);
    // The empty note makes Arrange give it no line and draw paint nothing for it.
    return QString();
}

} // namespace

// --- the footer ---------------------------------------------------------------

TChartFooter::TChartFooter(QCustomPlot* plot, const QFont& font) : QCPLayoutElement(plot), font_(font)
{
    // With no margins of its own, the footer's whole rectangle mRect is what Arrange lays out in.
    setAutoMargins(QCP::msNone);
    setMargins(QMargins());
}

// Only stores the entries; each query and each draw lays them out again through Arrange, so no
// layout is kept that could go stale.
void TChartFooter::SetEntries(const QVector<TLegendEntry>& entries) { entries_ = entries; }

void TChartFooter::SetNote(const QString& note) { note_ = note; }

QStringList TChartFooter::Names() const
{
    QStringList names;
    for (const TLegendEntry& entry : entries_)
        names << entry.name;
    return names;
}

// Returns a fresh layout on every call; draw, the rectangle and text queries and the size hint all
// go through it, so they agree while the footer's rectangle and entries stay the same.
TChartFooter::TArrangement TChartFooter::Arrange(int left, int top, int width) const
{
    TArrangement arrangement;
    const QFontMetrics metrics(font_);
    const int lineHeight = metrics.height();
    int y = top;
    if (HasLegend()) {
        const int n = int(entries_.size());
        // At least 1, so that a footer narrower than its padding still leaves the column search a
        // positive width.
        const int inner = std::max(1, width - 2 * BoxPadding);
        QVector<int> natural;
        for (const TLegendEntry& entry : entries_)
            natural.append(IconWidth + IconTextGap + metrics.horizontalAdvance(entry.name));
        // The fewest rows in which every name is whole...
        int columns = 0;
        QVector<int> widths;
        // Entries fill the legend row by row, entry k in column k % c: with 5 entries and c = 3,
        // the columns hold {0, 3}, {1, 4} and {2}. Trying c from n down, the first c whose widest
        // names and gaps fit gives the fewest rows; columns stays 0 if not even one column fits.
        for (int c = n; c >= 1 && columns == 0; --c) {
            QVector<int> w(c, 0);
            for (int k = 0; k < n; ++k)
                w[k % c] = std::max(w[k % c], natural[k]);
            int total = (c - 1) * ColumnGap;
            for (int cw : w)
                total += cw;
            if (total <= inner) {
                columns = c;
                widths = w;
            }
        }
        // For a viewport 400 px high and 15 px lines: (400 / 4 - 8) / 16 = 5, clamped to 3 rows;
        // at 120 px high, (30 - 8) / 16 = 1 row.
        const int maxRows = std::clamp((mParentPlot->viewport().height() / MaxLegendHeightShare - 2 * BoxPadding) /
                                           (lineHeight + RowGap),
                                       1, MaxLegendRows);
        int shown = n;
        // Taken when even one column is too narrow for some whole name, or when the whole names
        // would need more rows than allowed.
        if (columns == 0 || CeilDiv(n, columns) > maxRows) {
            // ... else equal columns of elided names, the last cell telling
            // how many runs had no room.
            const int maxColumns = std::max(1, (inner + ColumnGap) / (MinColumnWidth + ColumnGap));
            // Example: 20 entries, 3 rows allowed and 500 px inside: maxColumns = 514 / 124 = 4,
            // so columns = min(7, 4) = 4 and rows = 3; as 12 < 20, 11 runs are shown and the
            // twelfth cell reads "ほか 9 本".
            columns = std::clamp(CeilDiv(n, maxRows), 1, maxColumns);
            const int rows = std::min(CeilDiv(n, columns), maxRows);
            if (rows * columns < n)
                shown = rows * columns - 1;
            // Equal widths by integer division; the leftover pixels stay unused at the box's
            // right.
            widths = QVector<int>(columns, (inner - (columns - 1) * ColumnGap) / columns);
        }
        // One more cell than the shown runs when some are left out: the count of the rest.
        const int cellCount = shown < n ? shown + 1 : n;
        // The newest runs keep their places; the oldest give way.
        const int firstShown = n - shown;
        const int rows = CeilDiv(cellCount, columns);
        int boxWidth = 2 * BoxPadding + (columns - 1) * ColumnGap;
        for (int cw : widths)
            boxWidth += cw;
        const int boxHeight = 2 * BoxPadding + rows * lineHeight + (rows - 1) * RowGap;
        y += TopGap;
        // Centred in the width; the width clamp keeps the box inside the footer if it comes out
        // wider.
        arrangement.legend = QRect(left + std::max(0, (width - boxWidth) / 2), y, std::min(boxWidth, width), boxHeight);
        for (int k = 0; k < cellCount; ++k) {
            const int row = k / columns, column = k % columns;
            int x = arrangement.legend.left() + BoxPadding;
            for (int c = 0; c < column; ++c)
                x += widths[c] + ColumnGap;
            // Each row is a line high plus RowGap, below the box's top padding.
            const QRect box(x, y + BoxPadding + row * (lineHeight + RowGap), widths[column], lineHeight);
            if (k < shown) {
                const int entry = firstShown + k;
                const QString& name = entries_[entry].name;
                const int room = widths[column] - IconWidth - IconTextGap;
                // Only a name wider than the room after its line sample is elided; the cell's
                // tooltip keeps the whole name.
                const bool fits = metrics.horizontalAdvance(name) <= room;
                arrangement.cells.append(
                    {box, fits ? name : metrics.elidedText(name, Qt::ElideMiddle, room), name, entry});
            } else {
                // The last cell's tooltip lists every left-out name, oldest first, one per line.
                QStringList leftOut;
                for (int j = 0; j < firstShown; ++j)
                    leftOut << entries_[j].name;
                const QString text = QStringLiteral("ほか %1 本").arg(firstShown);
                arrangement.cells.append(
                    {box, metrics.elidedText(text, Qt::ElideRight, widths[column]), leftOut.join(u'\n'), -1});
            }
        }
        // QRect::bottom() is the last row inside, so + 1 is the first free row.
        y = arrangement.legend.bottom() + 1;
    }
    if (!note_.isEmpty()) {
        // The note takes the top gap itself when no legend is above it.
        y += HasLegend() ? NoteGap : TopGap;
        arrangement.noteText = metrics.elidedText(note_, Qt::ElideRight, width);
        const int noteWidth = metrics.horizontalAdvance(arrangement.noteText);
        arrangement.note = QRect(left + std::max(0, (width - noteWidth) / 2), y, noteWidth, lineHeight);
        y = arrangement.note.bottom() + 1;
    }
    // 0 when there is neither legend nor note, so the footer takes no height.
    arrangement.height = y - top;
    return arrangement;
}

QRect TChartFooter::LegendRect() const { return Arrange(mRect.left(), mRect.top(), mRect.width()).legend; }

QStringList TChartFooter::LegendTexts() const
{
    QStringList texts;
    for (const TCell& cell : Arrange(mRect.left(), mRect.top(), mRect.width()).cells)
        texts << cell.text;
    return texts;
}

// The first cell containing the point gives the tooltip; "" between cells and outside the legend.
QString TChartFooter::ToolTipAt(const QPoint& at) const
{
    for (const TCell& cell : Arrange(mRect.left(), mRect.top(), mRect.width()).cells)
        if (cell.box.contains(at))
            return cell.toolTip;
    return QString();
}

QRect TChartFooter::NoteRect() const { return Arrange(mRect.left(), mRect.top(), mRect.width()).note; }

// Only the height is used, so the layout is made from (0, 0); a width of at least 1 keeps
// Arrange's sums positive before the layout has a size.
QSize TChartFooter::minimumOuterSizeHint() const
{
    // The footer spans the plot's one column: the layout's width.
    const int width = mParentPlot->plotLayout()->rect().width();
    return QSize(0, Arrange(0, 0, std::max(width, 1)).height);
}

// Equal minimum and maximum heights fix the footer at the height its content needs.
QSize TChartFooter::maximumOuterSizeHint() const { return QSize(QWIDGETSIZE_MAX, minimumOuterSizeHint().height()); }

void TChartFooter::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    applyAntialiasingHint(painter, mAntialiased, QCP::aeLegendItems);
}

void TChartFooter::draw(QCPPainter* painter)
{
    const TArrangement arrangement = Arrange(mRect.left(), mRect.top(), mRect.width());
    painter->setFont(font_);
    if (HasLegend()) {
        painter->setPen(QPen(LegendBorderColor, 0));
        painter->setBrush(Qt::white);
        // Shrunk by one pixel right and below so the cosmetic border lies within the legend's
        // rectangle.
        painter->drawRect(arrangement.legend.adjusted(0, 0, -1, -1));
        for (const TCell& cell : arrangement.cells) {
            QRect textBox = cell.box;
            if (cell.entry >= 0) {
                const TLegendEntry& entry = entries_[cell.entry];
                const QRect icon(cell.box.left(), cell.box.top(), IconWidth, cell.box.height());
                const double middle = icon.top() + icon.height() / 2.0;
                if (entry.line.style() != Qt::NoPen) {
                    painter->setPen(entry.line);
                    painter->drawLine(QLineF(icon.left(), middle, icon.right(), middle));
                }
                if (!entry.marker.isNone()) {
                    // The marker is drawn at the sample's middle over the line, with the run's
                    // line pen handed to applyTo.
                    entry.marker.applyTo(painter, entry.line);
                    entry.marker.drawShape(painter, QPointF(icon.left() + icon.width() / 2.0, middle));
                }
                // The name starts after the line sample and its gap.
                textBox.setLeft(icon.right() + 1 + IconTextGap);
            }
            // Reset after the sample changed the pen, so every name and the count cell are drawn
            // black.
            painter->setPen(Qt::black);
            painter->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, cell.text);
        }
    }
    if (!arrangement.noteText.isEmpty()) {
        painter->setPen(NoteColor);
        painter->drawText(arrangement.note, Qt::AlignLeft | Qt::AlignVCenter, arrangement.noteText);
    }
}

// --- the chart's legend and note ------------------------------------------------

void TChart::CreateFooter()
{
    // The footer goes in the layout's third row, first column, and is drawn with the plot's
    // "legend" layer.
    footer_ = new TChartFooter(plot_, PixelFont(font().family(), ChartSmallPixelSize));
    plot_->plotLayout()->addElement(2, 0, footer_);
    footer_->setLayer(QStringLiteral("legend"));
}

void TChart::UpdateFooter(int leftOut, int nonPositive)
{
    QVector<TLegendEntry> entries;
    // Graph r and shownPoints_[r] are the same run; a run with no shown points gets no legend
    // entry.
    for (int r = 0; r < Plot()->graphCount(); ++r) {
        if (shownPoints_[r].isEmpty())
            continue;
        const QCPGraph* graph = Plot()->graph(r);
        // A graph drawn without a line gets Qt::NoPen, which makes the footer skip its line
        // sample.
        const QPen line = graph->lineStyle() == QCPGraph::lsNone ? QPen(Qt::NoPen) : graph->pen();
        entries.append({graph->name(), line, graph->scatterStyle()});
    }
    footer_->SetEntries(entries);
    footer_->SetNote(NoteFor(leftOut, nonPositive));
}

QStringList TChart::LegendNames() const
{
    Plot();
    return footer_->Names();
}

bool TChart::IsLegendShown() const
{
    Plot();
    return footer_->HasLegend();
}

// An empty rectangle when the legend is hidden, fewer than two runs having entries.
QRect TChart::LegendRect() const { return IsLegendShown() ? footer_->LegendRect() : QRect(); }

QStringList TChart::LegendTexts() const { return IsLegendShown() ? footer_->LegendTexts() : QStringList(); }

QString TChart::LegendToolTip(const QPoint& at) const { return IsLegendShown() ? footer_->ToolTipAt(at) : QString(); }

QString TChart::NoteText() const
{
    Plot();
    return footer_->Note();
}

// An empty rectangle when there is no note.
QRect TChart::NoteRect() const { return NoteText().isEmpty() ? QRect() : footer_->NoteRect(); }

} // namespace sc
