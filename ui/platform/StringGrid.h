// The result grid: a read-only 5 x 992 table of texts whose row 0 is the fixed
// header row, shown by a QTableView over a model of our own.
#pragma once

#include <QTableView>

namespace sc {

class TStringGridModel;

class TStringGrid : public QTableView {
public:
    static constexpr int ColCount = 5;
    static constexpr int RowCount = 992;     // row 0 is the header
    static constexpr int ColumnWidth = 130;  // px
    static constexpr int RowHeight = 18;     // px

    // An empty grid (header and data cells "").
    explicit TStringGrid(QWidget* parent);
    // Sets one cell; row 0 is the header row. O(1); the view repaints once
    // when events run again.
    void SetCell(int col, int row, const QString& text);
    // The text of one cell; row 0 is the header row.
    QString Cell(int col, int row) const;
    // Sets every data cell (rows 1..991) to ""; the header stays.
    void ClearDataCells();

private:
    TStringGridModel* model_;
};

} // namespace sc
