// SPDX-License-Identifier: GPL-3.0-or-later
// The row under a result chart's plot area (private to the chart): the
// legend of its runs and the note of what the plot leaves out. Both lie
// outside the plot area, so they hide no data; the legend takes as many
// columns as the width allows and at most three rows (fewer on a low
// chart), elides long names in the middle and, when not every run has room,
// shows the newest runs and ends with "ほか N 本" for the oldest, so it stays
// inside the chart at any run count.
#pragma once

#include <QFont>
#include <QPen>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <qcustomplot.h>

namespace sc {

// One run as the legend shows it: how its points are drawn and its whole
// name. A run drawn with markers and no line has line Qt::NoPen.
struct TLegendEntry {
    QString name;
    QPen line;
    QCPScatterStyle marker;
};

class TChartFooter : public QCPLayoutElement {
public:
    // An empty footer of plot (no height), writing in font.
    TChartFooter(QCustomPlot* plot, const QFont& font);

    // The runs the legend lists; it is shown when there are two or more.
    void SetEntries(const QVector<TLegendEntry>& entries);
    // The note under the legend; "" for none.
    void SetNote(const QString& note);

    // The whole names of the entries, shown or not.
    QStringList Names() const;
    // Whether the legend is shown.
    bool HasLegend() const { return entries_.size() > 1; }
    const QString& Note() const { return note_; }

    // As laid out in the footer's present rectangle (plot pixels): the
    // legend's box, its texts (elided, "ほか N 本" last when the oldest runs
    // are left out), the tooltip at a point ("" outside the entries) and the note's box.
    QRect LegendRect() const;
    QStringList LegendTexts() const;
    QString ToolTipAt(const QPoint& at) const;
    QRect NoteRect() const;

    // The height the legend and note need at the plot's width (0 without
    // either); never taller.
    QSize minimumOuterSizeHint() const override;
    QSize maximumOuterSizeHint() const override;

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    // One cell of the legend: an entry (or the "ほか N 本" line, entry -1).
    struct TCell {
        QRect box;
        QString text;
        QString toolTip;
        int entry;
    };
    struct TArrangement {
        QVector<TCell> cells;
        QRect legend;
        QRect note;
        QString noteText;
        int height = 0;
    };
    // The legend and note laid out in width pixels from (left, top).
    TArrangement Arrange(int left, int top, int width) const;

    QFont font_;
    QVector<TLegendEntry> entries_;
    QString note_;
};

} // namespace sc
