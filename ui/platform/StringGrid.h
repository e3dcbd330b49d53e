// SPDX-License-Identifier: GPL-3.0-or-later
// The result grid: a read-only 5 x 992 table of texts whose row 0 is the fixed
// header row, shown by a QTableView over a model of our own. The user selects
// cells, copies them as tab-separated text, widens columns and reads a cell's
// text in its tooltip; Tab leaves the grid, arrow keys move inside it.
#pragma once

#include <QFont>
#include <QTableView>

class QAction;

namespace sc {

class TStringGridModel;

class TStringGrid : public QTableView {
public:
    static constexpr int ColCount = 5;
    static constexpr int RowCount = 992;    // row 0 is the header
    static constexpr int ColumnWidth = 130; // px
    static constexpr int RowHeight = 18;    // px

    // The data cells' font: every grid number text (up to 22 characters,
    // "-1.23456789012345E-308") fits whole in a ColumnWidth cell.
    static QFont CellFont();

    // An empty grid (header and data cells "").
    explicit TStringGrid(QWidget* parent);
    // Sets one cell; row 0 is the header row. O(1); the view repaints once
    // when events run again.
    void SetCell(int col, int row, const QString& text);
    // The text of one cell; row 0 is the header row.
    QString Cell(int col, int row) const;
    // Sets every data cell (rows 1..991) to ""; the header stays.
    void ClearDataCells();

    // The selected cells as text: one line per row ending in "\n", cells
    // separated by "\t", unselected cells inside the selection's bounds "".
    // A selection that spans whole columns (a header click, select all)
    // starts with their header texts.
    QString SelectedText() const;
    // Puts SelectedText() on the clipboard (Ctrl+C, the context menu);
    // does nothing when no cell is selected.
    void CopySelection();

    // The context menu's commands.
    QAction* CopyAction() const { return copyAction_; }
    QAction* SelectAllAction() const { return selectAllAction_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateActions();
    void ApplyHeaderColours();
    bool SpansWholeColumns(int left, int right) const;

    TStringGridModel* model_;
    QAction* copyAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
};

} // namespace sc
