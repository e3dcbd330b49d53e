// SPDX-License-Identifier: GPL-3.0-or-later
// The result grid (cells, header row, layout, batched view updates, fonts,
// copying, keys) and the progress bar's synchronous painting.
#include "ui/platform/NumberText.h"
#include "ui/platform/ProgressBar.h"
#include "ui/platform/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cfloat>

namespace {

const QStringList HeaderTexts = {QStringLiteral("  温度 [K] "), QStringLiteral("  フェルミ準位 [eV] "),
                                 QStringLiteral("  電子密度 [cm^-3] "), QStringLiteral("  正孔密度 [cm^-3] "),
                                 QStringLiteral("エネルギーギャップ[eV] ")};

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

void FillAll(sc::TStringGrid& grid)
{
    for (int row = 1; row < sc::TStringGrid::RowCount; ++row)
        for (int col = 0; col < sc::TStringGrid::ColCount; ++col)
            grid.SetCell(col, row, QStringLiteral("%1:%2").arg(col).arg(row));
}

// The grid with access to the item options its view paints cells with.
class TProbedGrid : public sc::TStringGrid {
public:
    TProbedGrid() : sc::TStringGrid(nullptr)
    {
        resize(505, 433);
        show();
        activateWindow();
    }
    QStyleOptionViewItem CellOptions() const
    {
        QStyleOptionViewItem options;
        initViewItemOption(&options);
        return options;
    }
};

// The widest digit of font, as it is laid out.
QChar WidestDigit(const QFont& font)
{
    const QFontMetrics metrics(font);
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    return widest;
}

// Selects the cells from one model index to another with a mouse drag.
void DragSelect(sc::TStringGrid& grid, QModelIndex from, QModelIndex to)
{
    const QPoint start = grid.visualRect(from).center();
    const QPoint end = grid.visualRect(to).center();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(grid.viewport(), end);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, end);
}

} // namespace

class GridAndProgressTest : public QObject {
    Q_OBJECT
private slots:
    void headerRowIsTheFixedHeader();
    void cellsKeepTheirTextsAndClearLeavesHeader();
    void viewHearsOfAFullRunOnce();
    void layoutAndInteraction();
    void cellFontIsTheInstalledFace();
    void everyNumberTextFitsItsCell_data();
    void everyNumberTextFitsItsCell();
    void cellShowsItsTextAsTooltip();
    void copiesTheSelectionAsTabSeparatedText_data();
    void copiesTheSelectionAsTabSeparatedText();
    void copyWithoutSelectionKeepsTheClipboard();
    void headerBorderDragWidensOnly();
    void headerTakesTheCaptionColours();
    void arrowsMoveInsideTabLeaves();
    void progressPaintsEachVisibleStepAtOnce();
};

void GridAndProgressTest::headerRowIsTheFixedHeader()
{
    sc::TStringGrid grid(nullptr);
    for (int col = 0; col < sc::TStringGrid::ColCount; ++col)
        grid.SetCell(col, 0, HeaderTexts[col]);
    QAbstractItemModel* model = grid.model();
    QCOMPARE(model->columnCount(), sc::TStringGrid::ColCount);
    QCOMPARE(model->rowCount(), sc::TStringGrid::RowCount - 1);
    for (int col = 0; col < sc::TStringGrid::ColCount; ++col) {
        QCOMPARE(grid.Cell(col, 0), HeaderTexts[col]);
        // Spaces included, exactly as given.
        QCOMPARE(model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(), HeaderTexts[col]);
    }
    QVERIFY(grid.verticalHeader()->isHidden());
    QVERIFY(!grid.horizontalHeader()->isHidden());
}

void GridAndProgressTest::cellsKeepTheirTextsAndClearLeavesHeader()
{
    sc::TStringGrid grid(nullptr);
    grid.SetCell(0, 0, HeaderTexts[0]);
    FillAll(grid);
    QCOMPARE(grid.Cell(0, 1), QStringLiteral("0:1"));
    QCOMPARE(grid.Cell(4, 991), QStringLiteral("4:991"));
    QCOMPARE(grid.Cell(2, 291), QStringLiteral("2:291"));
    // Grid row r is model row r - 1.
    QCOMPARE(grid.model()->index(290, 2).data().toString(), QStringLiteral("2:291"));
    QCOMPARE(grid.model()->index(990, 4).data().toString(), QStringLiteral("4:991"));

    grid.ClearDataCells();
    for (int row : {1, 2, 500, 991})
        for (int col = 0; col < sc::TStringGrid::ColCount; ++col)
            QCOMPARE(grid.Cell(col, row), QString());
    QCOMPARE(grid.Cell(0, 0), HeaderTexts[0]);
    // Clearing an empty grid is harmless.
    grid.ClearDataCells();
    QCOMPARE(grid.Cell(0, 0), HeaderTexts[0]);
}

void GridAndProgressTest::viewHearsOfAFullRunOnce()
{
    sc::TStringGrid grid(nullptr);
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    grid.ClearDataCells();
    FillAll(grid);
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE(changed.count(), 1);
    const auto topLeft = changed[0][0].value<QModelIndex>();
    const auto bottomRight = changed[0][1].value<QModelIndex>();
    QCOMPARE(topLeft.row(), 0);
    QCOMPARE(topLeft.column(), 0);
    QCOMPARE(bottomRight.row(), sc::TStringGrid::RowCount - 2);
    QCOMPARE(bottomRight.column(), sc::TStringGrid::ColCount - 1);
    // A later single write is reported for its row only.
    grid.SetCell(3, 7, QStringLiteral("x"));
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(changed[1][0].value<QModelIndex>().row(), 6);
    QCOMPARE(changed[1][1].value<QModelIndex>().row(), 6);
}

void GridAndProgressTest::layoutAndInteraction()
{
    sc::TStringGrid grid(nullptr);
    grid.resize(505, 433);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    for (int col = 0; col < sc::TStringGrid::ColCount; ++col)
        QCOMPARE(grid.columnWidth(col), 130);
    for (int row : {0, 500, 990})
        QCOMPARE(grid.rowHeight(row), 18);
    QCOMPARE(grid.horizontalHeader()->height(), 18);
    QVERIFY(grid.horizontalScrollBar()->isVisible());
    QVERIFY(grid.verticalScrollBar()->isVisible());
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(grid.textElideMode(), Qt::ElideNone);

    // A mouse drag selects a range of cells.
    const QPoint from = grid.visualRect(grid.model()->index(1, 0)).center();
    const QPoint to = grid.visualRect(grid.model()->index(3, 2)).center();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(grid.viewport(), to);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(grid.selectionModel()->selectedIndexes().size(), 9);

    // Typing does not edit.
    grid.setCurrentIndex(grid.model()->index(0, 0));
    QTest::keyClicks(&grid, "12");
    QTest::keyClick(&grid, Qt::Key_F2);
    QCOMPARE(grid.Cell(0, 1), QString());
    QVERIFY(grid.findChildren<QLineEdit*>().isEmpty() || !grid.findChild<QLineEdit*>()->isVisible());
}

void GridAndProgressTest::cellFontIsTheInstalledFace()
{
    // The widths below are of this face, not of a fallback.
    const QFont font = sc::TStringGrid::CellFont();
    QCOMPARE(QFontInfo(font).family(), font.family());
    QCOMPARE(QFontInfo(font).pixelSize(), font.pixelSize());
}

void GridAndProgressTest::everyNumberTextFitsItsCell_data()
{
    QTest::addColumn<QString>("text");
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        const auto row = [&](const char* name, double value) {
            QTest::addRow("%s, '%s'", name, qPrintable(separator)) << sc::FormatGridNumber(value, separator);
        };
        row("15 digits, 3-digit negative exponent", -1.23456789012345e-308);
        row("smallest subnormal", -4.9406564584124654e-324);
        row("largest", -DBL_MAX);
        row("longest fixed", -0.000123456789012345);
        row("fixed with a fraction", -12345678901234.5);
        // Digits may differ in width: the widest everywhere bounds every text.
        const QChar w = WidestDigit(sc::TStringGrid::CellFont());
        QTest::addRow("widest digits, '%s'", qPrintable(separator))
            << QStringLiteral("-") + w + separator + QString(14, w) + QStringLiteral("E-") + QString(3, w);
    }
}

void GridAndProgressTest::everyNumberTextFitsItsCell()
{
    QFETCH(QString, text);
    TProbedGrid grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetCell(3, 1, text);
    const QModelIndex cell = grid.model()->index(0, 3);
    // The cell's font reaches the delegate.
    QCOMPARE(cell.data(Qt::FontRole).value<QFont>(), sc::TStringGrid::CellFont());
    // The delegate's width includes the style's text margins; a grid line
    // takes one pixel of the column.
    const int needed = grid.itemDelegate()->sizeHint(grid.CellOptions(), cell).width();
    const int room = grid.columnWidth(3) - 1;
    QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1: %2 px > %3 px").arg(text).arg(needed).arg(room)));
}

void GridAndProgressTest::cellShowsItsTextAsTooltip()
{
    sc::TStringGrid grid(nullptr);
    grid.SetCell(2, 5, QStringLiteral("9.88014618426022E15"));
    QCOMPARE(grid.model()->index(4, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("9.88014618426022E15"));
    QVERIFY(!grid.model()->index(5, 2).data(Qt::ToolTipRole).isValid());
}

void GridAndProgressTest::copiesTheSelectionAsTabSeparatedText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("head");
    QTest::newRow("drag over a block") << "drag" << 2 << "1:3\t2:3\n1:4\t2:4\n";
    QTest::newRow("header click takes the column and its header")
        << "header" << sc::TStringGrid::RowCount << HeaderTexts[1] + "\n1:1\n1:2\n";
    QTest::newRow("select all starts with the header row")
        << "all" << sc::TStringGrid::RowCount << HeaderTexts.join(u'\t') + "\n0:1\t1:1\t2:1\t3:1\t4:1\n";
}

void GridAndProgressTest::copiesTheSelectionAsTabSeparatedText()
{
    QFETCH(QString, how);
    QFETCH(int, lines);
    QFETCH(QString, head);
    TProbedGrid grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    for (int col = 0; col < sc::TStringGrid::ColCount; ++col)
        grid.SetCell(col, 0, HeaderTexts[col]);
    FillAll(grid);
    if (how == "drag") {
        DragSelect(grid, grid.model()->index(2, 1), grid.model()->index(3, 2));
    } else if (how == "header") {
        QHeaderView* header = grid.horizontalHeader();
        const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    } else {
        grid.SelectAllAction()->trigger();
    }
    QApplication::clipboard()->clear();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(copied, grid.SelectedText());
    QVERIFY2(copied.startsWith(head), qPrintable(copied.left(200)));
    QCOMPARE(copied.count(u'\n'), lines);
    QVERIFY(copied.endsWith(u'\n'));
    // The context menu offers the same two commands.
    QCOMPARE(grid.contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(grid.actions(), QList<QAction*>({grid.CopyAction(), grid.SelectAllAction()}));
}

void GridAndProgressTest::copyWithoutSelectionKeepsTheClipboard()
{
    sc::TStringGrid grid(nullptr);
    FillAll(grid);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    grid.CopyAction()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void GridAndProgressTest::headerBorderDragWidensOnly()
{
    TProbedGrid grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView* header = grid.horizontalHeader();
    const auto dragBorder = [&](int col, int by) {
        const QPoint border(header->sectionViewportPosition(col) + header->sectionSize(col) - 1, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
        QTest::mouseMove(header->viewport(), border + QPoint(by / 2, 0));
        QTest::mouseMove(header->viewport(), border + QPoint(by, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, border + QPoint(by, 0));
    };
    dragBorder(2, 60);
    QCOMPARE(grid.columnWidth(2), sc::TStringGrid::ColumnWidth + 60);
    QCOMPARE(grid.columnWidth(1), sc::TStringGrid::ColumnWidth);
    dragBorder(1, -40);
    QCOMPARE(grid.columnWidth(1), sc::TStringGrid::ColumnWidth);
}

void GridAndProgressTest::headerTakesTheCaptionColours()
{
    sc::TStringGrid grid(nullptr);
    const auto check = [&] {
        const QPalette header = grid.horizontalHeader()->palette();
        QCOMPARE(header.color(QPalette::ButtonText), grid.palette().color(QPalette::HighlightedText));
        QCOMPARE(header.color(QPalette::Button), grid.palette().color(QPalette::Highlight));
        // The cells keep the ordinary colours.
        QCOMPARE(header.color(QPalette::Text), grid.palette().color(QPalette::Text));
    };
    check();
    // A changed system palette reaches the header.
    QPalette changed = grid.palette();
    changed.setColor(QPalette::HighlightedText, QColor(1, 2, 3));
    changed.setColor(QPalette::Highlight, QColor(200, 210, 220));
    changed.setColor(QPalette::Text, QColor(4, 5, 6));
    grid.setPalette(changed);
    check();
    QCOMPARE(grid.horizontalHeader()->palette().color(QPalette::ButtonText), QColor(1, 2, 3));
}

void GridAndProgressTest::arrowsMoveInsideTabLeaves()
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* grid = new sc::TStringGrid(&window);
    auto* after = new QLineEdit(&window);
    QWidget::setTabOrder(before, grid);
    QWidget::setTabOrder(grid, after);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), before);
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));
}

void GridAndProgressTest::progressPaintsEachVisibleStepAtOnce()
{
    sc::TProgressBar bar(nullptr);
    QCOMPARE(bar.minimum(), 0);
    QCOMPARE(bar.maximum(), 1000);
    QCOMPARE(bar.value(), 0);
    QVERIFY(!bar.isTextVisible());
    bar.resize(241, 17);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCoreApplication::processEvents();
    TPaintCounter paints(&bar);
    // No event processing in between, as during a run.
    bar.SetPosition(500);
    QCOMPARE(bar.value(), 500);
    QCOMPARE(paints.count, 1);
    bar.SetPosition(1000);
    QCOMPARE(paints.count, 2);
    // A step below one pixel need not be drawn; a whole run draws about
    // once per pixel of the bar, never more than once per step.
    paints.count = 0;
    for (int T = 10; T <= 1000; ++T)
        bar.SetPosition(T);
    QVERIFY2(paints.count > 100 && paints.count <= 241, qPrintable(QString::number(paints.count)));
    bar.SetPosition(0);
    QCOMPARE(bar.value(), 0);
}

QTEST_MAIN(GridAndProgressTest)
#include "GridAndProgressTest.moc"
