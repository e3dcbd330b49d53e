// The result grid's model and view. Cell writes only store the text and note
// the changed rows; the view hears of them once, when events run again.
#include "StringGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QVector>
#include <algorithm>

namespace sc {

namespace {
constexpr int DataRows = TStringGrid::RowCount - 1;
}

// Five columns of 991 data rows; the header texts are the grid's row 0.
class TStringGridModel : public QAbstractTableModel {
public:
    explicit TStringGridModel(QObject* parent)
        : QAbstractTableModel(parent), cells_(TStringGrid::ColCount * DataRows), headers_(TStringGrid::ColCount) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : DataRows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : TStringGrid::ColCount; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return cells_[Slot(index.column(), index.row())];
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= headers_.size())
            return {};
        return headers_[section];
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void SetHeader(int col, const QString& text)
    {
        headers_[col] = text;
        emit headerDataChanged(Qt::Horizontal, col, col);
    }
    const QString& Header(int col) const { return headers_[col]; }

    void SetCell(int col, int modelRow, const QString& text)
    {
        cells_[Slot(col, modelRow)] = text;
        NoteChangedRows(modelRow, modelRow);
    }
    const QString& Cell(int col, int modelRow) const { return cells_[Slot(col, modelRow)]; }

    void ClearCells()
    {
        std::fill(cells_.begin(), cells_.end(), QString());
        NoteChangedRows(0, DataRows - 1);
    }

private:
    static int Slot(int col, int modelRow) { return modelRow * TStringGrid::ColCount + col; }

    // Widens the pending changed band and schedules one notification for it.
    void NoteChangedRows(int first, int last)
    {
        if (pendingFirst_ < 0) {
            pendingFirst_ = first;
            pendingLast_ = last;
            QMetaObject::invokeMethod(this, [this] { FlushChanges(); }, Qt::QueuedConnection);
            return;
        }
        pendingFirst_ = std::min(pendingFirst_, first);
        pendingLast_ = std::max(pendingLast_, last);
    }

    void FlushChanges()
    {
        const int first = pendingFirst_, last = pendingLast_;
        pendingFirst_ = pendingLast_ = -1;
        emit dataChanged(index(first, 0), index(last, TStringGrid::ColCount - 1), {Qt::DisplayRole});
    }

    QVector<QString> cells_;
    QVector<QString> headers_;
    int pendingFirst_ = -1;
    int pendingLast_ = -1;
};

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), model_(new TStringGridModel(this))
{
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setShowGrid(true);
    setCornerButtonEnabled(false);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(ColumnWidth);
    header->setDefaultSectionSize(ColumnWidth);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setTextElideMode(Qt::ElideNone);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(RowHeight);
}

void TStringGrid::SetCell(int col, int row, const QString& text)
{
    if (row == 0)
        model_->SetHeader(col, text);
    else
        model_->SetCell(col, row - 1, text);
}

QString TStringGrid::Cell(int col, int row) const
{
    return row == 0 ? model_->Header(col) : model_->Cell(col, row - 1);
}

void TStringGrid::ClearDataCells()
{
    model_->ClearCells();
}

} // namespace sc
