// The result grid (cells, header row, layout, batched view updates) and the
// progress bar's synchronous painting.
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "ProgressBar.h"
#include "StringGrid.h"

namespace {

const QStringList HeaderTexts = {
    QStringLiteral("  温度 [K] "), QStringLiteral("  フェルミ準位 [eV] "), QStringLiteral("  電子密度 [cm^-3] "),
    QStringLiteral("  正孔密度 [cm^-3] "), QStringLiteral("エネルギーギャップ[eV] ")};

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

} // namespace

class GridAndProgressTest : public QObject {
    Q_OBJECT
private slots:
    void headerRowIsTheFixedHeader();
    void cellsKeepTheirTextsAndClearLeavesHeader();
    void viewHearsOfAFullRunOnce();
    void layoutAndInteraction();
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
