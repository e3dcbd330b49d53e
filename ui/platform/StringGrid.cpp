// SPDX-License-Identifier: GPL-3.0-or-later
// The result grid's model and view. Cell writes only store the text and note
// the changed rows; the view hears of them once, when events run again.
#include "ui/platform/StringGrid.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVector>

#include <algorithm>

namespace sc {

namespace {
constexpr int DataRows = TStringGrid::RowCount - 1;

// Narrow enough that the longest number text, 22 characters, takes 114 px of
// the 123 px a 130 px cell leaves for text beside its grid line and the
// style's margins; the window's face (IPAPGothic) needs 155 px at this size
// and Liberation Sans 139 px.
const QString CellFontFamily = QStringLiteral("Liberation Sans Narrow");
constexpr int CellFontPixelSize = 12;

constexpr QChar CellSeparator = u'\t';
constexpr QChar LineEnd = u'\n';
} // namespace

// Five columns of 991 data rows; the header texts are the grid's row 0.
class TStringGridModel : public QAbstractTableModel {
public:
    explicit TStringGridModel(QObject* parent)
        : QAbstractTableModel(parent), cells_(TStringGrid::ColCount * DataRows), headers_(TStringGrid::ColCount),
          cellFont_(TStringGrid::CellFont())
    {
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : DataRows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : TStringGrid::ColCount; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const QString& text = cells_[Slot(index.column(), index.row())];
        switch (role) {
        case Qt::DisplayRole: return text;
        case Qt::ToolTipRole: return text.isEmpty() ? QVariant() : QVariant(text);
        case Qt::FontRole: return cellFont_;
        default: return {};
        }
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
            QMetaObject::invokeMethod(
                this, [this] { FlushChanges(); }, Qt::QueuedConnection);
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
    QFont cellFont_;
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
    // Tab and Shift+Tab go on to the window's next control.
    setTabKeyNavigation(false);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    // Columns open at ColumnWidth; dragging a header border only widens them.
    header->setMinimumSectionSize(ColumnWidth);
    header->setDefaultSectionSize(ColumnWidth);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    // A header click selects its column.
    header->setSectionsClickable(true);
    header->setTextElideMode(Qt::ElideNone);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(RowHeight);
    ApplyHeaderColours();
    CreateActions();
}

QFont TStringGrid::CellFont()
{
    QFont font(CellFontFamily);
    font.setPixelSize(CellFontPixelSize);
    return font;
}

void TStringGrid::CreateActions()
{
    copyAction_ = new QAction(QStringLiteral("コピー(&C)"), this);
    copyAction_->setShortcut(QKeySequence::Copy);
    copyAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction_, &QAction::triggered, this, &TStringGrid::CopySelection);
    selectAllAction_ = new QAction(QStringLiteral("すべて選択(&A)"), this);
    selectAllAction_->setShortcut(QKeySequence::SelectAll);
    selectAllAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAllAction_, &QAction::triggered, this, &QTableView::selectAll);
    addAction(copyAction_);
    addAction(selectAllAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Qt's palette has no caption roles; its styles draw an active caption's
// text in HighlightedText on Highlight, so the header takes that pair (the
// caption-text colour alone would be white on the light header face).
void TStringGrid::ApplyHeaderColours()
{
    QHeaderView* header = horizontalHeader();
    QPalette colours = header->palette();
    colours.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    colours.setColor(QPalette::Button, palette().color(QPalette::Highlight));
    header->setPalette(colours);
}

void TStringGrid::keyPressEvent(QKeyEvent* event)
{
    // Reached when the shortcut map does not deliver Ctrl+C (no active
    // window); the view's own copy would take the current cell only.
    if (event == QKeySequence::Copy) {
        CopySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TStringGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        ApplyHeaderColours();
    QTableView::changeEvent(event);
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

void TStringGrid::ClearDataCells() { model_->ClearCells(); }

bool TStringGrid::SpansWholeColumns(int left, int right) const
{
    for (int col = left; col <= right; ++col)
        if (!selectionModel()->isColumnSelected(col))
            return false;
    return true;
}

QString TStringGrid::SelectedText() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    int top = DataRows, bottom = -1, left = ColCount, right = -1;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QString text;
    const auto appendLine = [&](auto cellText) {
        for (int col = left; col <= right; ++col) {
            if (col > left)
                text += CellSeparator;
            text += cellText(col);
        }
        text += LineEnd;
    };
    if (SpansWholeColumns(left, right))
        appendLine([&](int col) { return model_->Header(col); });
    for (int modelRow = top; modelRow <= bottom; ++modelRow)
        appendLine([&](int col) {
            return selectionModel()->isSelected(model_->index(modelRow, col)) ? model_->Cell(col, modelRow) : QString();
        });
    return text;
}

void TStringGrid::CopySelection()
{
    // With nothing selected the clipboard keeps what it holds.
    const QString text = SelectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

} // namespace sc
