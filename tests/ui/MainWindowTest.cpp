// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven by events: start state, START, DEFAULT, CLEAR, the
// file commands, errors and boxes in Japanese, access keys, the charts'
// legends and keys, and the layout's fit.
#include "resultsfile/ResultsFile.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/platform/AppPlatform.h"
#include "ui/platform/Chart.h"
#include "ui/platform/ProgressBar.h"
#include "ui/platform/StringGrid.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using sc::uitest::TModalBoxReader;
using sc::uitest::TWindowFixture;
using sc::uitest::TypeText;

namespace {

constexpr int Rows = sc::TResultTable::RowCount;

const QStringList HeaderTexts = {"  温度 [K] ", "  フェルミ準位 [eV] ", "  電子密度 [cm^-3] ", "  正孔密度 [cm^-3] ",
                                 "エネルギーギャップ[eV] "};

std::vector<sc::TFastLineSeries*> AllSeries(TForm1& form)
{
    return {&form.Series1(), &form.Series2(), &form.Series3(), &form.Series4()};
}

void ClickStart(TForm1& form) { QTest::mouseClick(form.Button1, Qt::LeftButton); }

// Every series holds count points and every grid data cell is empty or not.
void VerifyViewsEmpty(TForm1& form)
{
    for (sc::TFastLineSeries* series : AllSeries(form))
        QCOMPARE(series->Count(), 0);
    for (int row : {1, 291, Rows})
        for (int col = 0; col < 5; ++col)
            QCOMPARE(form.StringGrid1->Cell(col, row), QString());
}

// The grid row as the window should write the values of that table row.
void VerifyGridRow(TForm1& form, int row, const sc::TResultRow& values)
{
    const double columns[] = {values.T, values.Ef, values.n, values.p, values.Eg};
    for (int col = 0; col < 5; ++col)
        QCOMPARE(form.StringGrid1->Cell(col, row), sc::uitest::ExpectedGridText(columns[col], form.DecimalSeparator()));
}

sc::TResultTable TableWithRows(double Ef)
{
    sc::TResultTable table;
    for (int i = 1; i <= Rows; ++i)
        table.SetRow(i, {i + 9.0, Ef, 1e16, 1e3, 1.1});
    return table;
}

} // namespace

class TMainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { sc::uitest::QuietOffscreenWarnings(); }
    void startState();
    void resizingMovesNothing();
    void tabOrder();
    void labelsFitTheirWidths();
    void defaultStart();
    void rejectedParameterEmptiesViewsOnly();
    void defaultRestoresParameterTexts();
    void clearThenSaveWritesLastRun();
    void twoOpensAccumulatePoints();
    void eachRunIsACurveNamedInTheLegend();
    void threeRunsLegendHidesNoCurveAndColoursMatch();
    void saveOpenRoundTrip();
    void failuresLeaveWindowUsable_data();
    void failuresLeaveWindowUsable();
    void fileErrorsNameTheReasonInJapanese();
    void loadedRowWithBadTemperature_data();
    void loadedRowWithBadTemperature();
    void overflowBoxesForLargeDonorEnergy();
    void outsideGapNote();
    void accessKeys_data();
    void accessKeys();
    void fileDialogSettings();
    void chartKeysLeaveTheTabBarItsOwn();
};

void TMainWindowTest::startState()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet5);
    QCOMPARE(form.PageControl1->count(), 5);
    // The hidden chart pages cost the start-up nothing: no plot is built yet.
    for (const sc::TChart* chart : {form.Chart1, form.Chart2, form.Chart3, form.Chart4})
        QVERIFY2(!chart->IsPlotBuilt(), qPrintable(chart->objectName()));
    for (int col = 0; col < 5; ++col)
        QCOMPARE(form.StringGrid1->Cell(col, 0), HeaderTexts[col]);
    QCOMPARE(form.Edit1->text(), QString("39"));
    QCOMPARE(form.Edit2->text(), QString("45"));
    QCOMPARE(form.Edit3->text(), QString("1e16"));
    QCOMPARE(form.Edit4->text(), QString("1e10"));
    QCOMPARE(form.Edit5->text(), QString());
    QCOMPARE(form.ProgressBar1->value(), 0);
    QCOMPARE(form.windowTitle(), form.Label9->text());
    QVERIFY(!form.windowTitle().isEmpty());
    QCOMPARE(form.ComputedTable, sc::TResultTable());
    QCOMPARE(form.LoadedTable, sc::TResultTable());
    QCOMPARE(form.CurrentRow, sc::TResultRow());
    VerifyViewsEmpty(form);
    // Every control is reachable by its layout name.
    for (const char* name : {"Edit1", "Edit5", "Button1", "Button3", "GroupBox2", "Chart4", "StringGrid1",
                             "ProgressBar1", "MainMenu1", "N1", "SaveAs1", "Exit1", "N2", "TabSheet5", "Label9"})
        QVERIFY2(form.findChild<QObject*>(QString::fromLatin1(name)), name);
}

void TMainWindowTest::resizingMovesNothing()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    const QList<QWidget*> controls = {form.PageControl1, form.Button1,      form.GroupBox1, form.Edit1,
                                      form.Label1,       form.ProgressBar1, form.Label9,    form.StringGrid1};
    // At its opening size the client area shows the whole layout.
    QCOMPARE(form.pos(), QPoint(119, 124));
    const QRect client = form.centralWidget()->rect();
    for (QWidget* control : std::initializer_list<QWidget*>{form.PageControl1, form.ProgressBar1, form.Button3})
        QVERIFY2(client.contains(control->geometry()), qPrintable(control->objectName()));
    QList<QRect> before;
    for (QWidget* control : controls)
        before.append(control->geometry());
    form.resize(400, 300);
    QCoreApplication::processEvents();
    for (qsizetype i = 0; i < controls.size(); ++i)
        QCOMPARE(controls[i]->geometry(), before[i]);
}

void TMainWindowTest::tabOrder()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    form.Button1->setFocus();
    QStringList visited;
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // The page control takes focus on its tab bar.
        visited << (focused->parentWidget() == form.PageControl1 ? form.PageControl1 : focused)->objectName();
    }
    QCOMPARE(visited, QStringList({"Edit1", "Edit2", "Edit3", "Edit4", "Button2", "Edit5", "Button3", "PageControl1",
                                   "StringGrid1"}));
    // Tab and Shift+Tab leave the grid instead of walking its cells.
    QTest::keyClick(form.StringGrid1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Button1);
    form.StringGrid1->setFocus();
    QTest::keyClick(form.StringGrid1, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->parentWidget(), form.PageControl1);
}

void TMainWindowTest::labelsFitTheirWidths()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    // Each label's room: up to 3 px before its box, or to its group's frame (2 px).
    struct Fit {
        QLabel* label;
        int width;
        QWidget* nextBox;
    };
    const Fit fits[] = {
        {form.Label1, 101, form.Edit1}, {form.Label3, 101, form.Edit2}, {form.Label2, 37, form.Edit3},
        {form.Label4, 37, form.Edit4},  {form.Label7, 39, nullptr},     {form.Label5, 39, nullptr},
        {form.Label6, 103, nullptr},    {form.Label8, 103, nullptr},    {form.Label9, 212, form.PageControl1},
    };
    for (const Fit& fit : fits) {
        const int advance = QFontMetrics(fit.label->font()).horizontalAdvance(fit.label->text());
        QVERIFY2(advance <= fit.width,
                 qPrintable(QString("%1: %2 px > %3 px").arg(fit.label->objectName()).arg(advance).arg(fit.width)));
        if (fit.nextBox)
            QVERIFY2(fit.label->x() + advance < fit.nextBox->x(), qPrintable(fit.label->objectName()));
        // The group's labels stay inside the group's right edge.
        if (fit.label->parentWidget() == form.GroupBox1)
            QVERIFY2(fit.label->x() + advance <= form.GroupBox1->width() - 2, qPrintable(fit.label->objectName()));
    }
    // Labels of one kind keep one size.
    QCOMPARE(form.Label2->font().pixelSize(), form.Label1->font().pixelSize());
    QCOMPARE(form.Label6->font().pixelSize(), form.Label7->font().pixelSize());
}

void TMainWindowTest::defaultStart()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    TModalBoxReader reader;
    int highestProgress = 0;
    QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged,
                     [&](int value) { highestProgress = std::max(highestProgress, value); });

    ClickStart(form);

    QVERIFY(reader.boxes.empty());
    QCOMPARE(form.Edit5->text(), QString(" n-type"));
    QCOMPARE(form.ProgressBar1->value(), 0);
    QCOMPARE(highestProgress, 1000);
    for (sc::TFastLineSeries* series : AllSeries(form)) {
        QCOMPARE(series->Count(), Rows);
        QCOMPARE(series->Point(0).x, 1.0);
        QCOMPARE(series->Point(Rows - 1).x, 100.0);
    }
    QCOMPARE(form.Series2().Point(0).y, form.ComputedTable.Row(Rows).n);
    for (int row = 1; row <= Rows; ++row)
        QVERIFY2(!form.StringGrid1->Cell(4, row).isEmpty(), qPrintable(QString::number(row)));
    QCOMPARE(form.StringGrid1->Cell(0, 1), QString("10"));
    QCOMPARE(form.StringGrid1->Cell(0, 291), QString("300"));
    QCOMPARE(form.StringGrid1->Cell(0, Rows), QString("1000"));
    // 300 K: Ef 0.96491 eV, n 9.9067e15 cm^-3 (the model's reference point).
    QVERIFY(form.StringGrid1->Cell(1, 291).startsWith("0" + form.DecimalSeparator() + "9649"));
    QVERIFY(form.StringGrid1->Cell(2, 291).startsWith("9" + form.DecimalSeparator() + "9067"));
    QVERIFY(form.StringGrid1->Cell(2, 291).endsWith("E15"));
    for (int row : {1, 291, Rows})
        VerifyGridRow(form, row, form.ComputedTable.Row(row));
    QCOMPARE(form.CurrentRow.T, 1001.0);
}

void TMainWindowTest::rejectedParameterEmptiesViewsOnly()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    ClickStart(form);
    const sc::TResultTable computed = form.ComputedTable;
    const sc::TResultRow current = form.CurrentRow;

    TypeText(form.Edit2, "abc");
    TModalBoxReader reader;
    ClickStart(form);

    QCOMPARE(int(reader.boxes.size()), 1);
    QCOMPARE(reader.boxes[0].text, QString("'abc' は浮動小数点数ではありません."));
    QCOMPARE(reader.boxes[0].title, sc::ExecutableBaseName());
    QCOMPARE(reader.boxes[0].icon, QMessageBox::Critical);
    VerifyViewsEmpty(form);
    QCOMPARE(form.Edit5->text(), QString());
    QCOMPARE(form.StringGrid1->Cell(2, 0), HeaderTexts[2]);
    QVERIFY(form.ComputedTable == computed);
    QCOMPARE(form.CurrentRow, current);
}

void TMainWindowTest::defaultRestoresParameterTexts()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QLineEdit* const edits[] = {form.Edit1, form.Edit2, form.Edit3, form.Edit4, form.Edit5};
    for (QLineEdit* edit : edits)
        TypeText(edit, "7");
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    QCOMPARE(form.Edit1->text(), QString("39"));
    QCOMPARE(form.Edit2->text(), QString("45"));
    QCOMPARE(form.Edit3->text(), QString("1e16"));
    QCOMPARE(form.Edit4->text(), QString("1e10"));
    QCOMPARE(form.Edit5->text(), QString("7"));
    QCOMPARE(form.Series1().Count(), 0);
}

void TMainWindowTest::clearThenSaveWritesLastRun()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QTemporaryDir dir;
    const QString path = dir.filePath("run.txt");
    form.AskSaveFileName = [&] { return std::optional<QString>(path); };
    ClickStart(form);
    TypeText(form.Edit5, "typed");

    QTest::mouseClick(form.Button2, Qt::LeftButton);
    VerifyViewsEmpty(form);
    QCOMPARE(form.Edit5->text(), QString());
    QCOMPARE(form.StringGrid1->Cell(0, 0), HeaderTexts[0]);

    TModalBoxReader reader;
    form.SaveAs1->trigger();
    QVERIFY(reader.boxes.empty());
    const QByteArray written = sc::uitest::ReadFileBytes(path);
    QCOMPARE(written, QByteArray::fromStdString(sc::FormatResultsText(form.ComputedTable)));
    QCOMPARE(sc::uitest::ResultsFileRowTokens(path, 291).value(0), QString("300"));
}

void TMainWindowTest::twoOpensAccumulatePoints()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QTemporaryDir dir;
    const QString first = dir.filePath("first.txt");
    const QString second = dir.filePath("second.txt");
    QString saveTo;
    form.AskSaveFileName = [&] { return std::optional<QString>(saveTo); };
    ClickStart(form);
    saveTo = first;
    form.SaveAs1->trigger();
    TypeText(form.Edit3, "1e15");
    ClickStart(form);
    saveTo = second;
    form.SaveAs1->trigger();
    QTest::mouseClick(form.Button2, Qt::LeftButton);

    QString openName;
    form.AskOpenFileName = [&] { return std::optional<QString>(openName); };
    TModalBoxReader reader;
    openName = first;
    form.N1->trigger();
    openName = second;
    form.N1->trigger();

    QVERIFY(reader.boxes.empty());
    for (sc::TFastLineSeries* series : AllSeries(form)) {
        QCOMPARE(series->Count(), 2 * Rows);
        QCOMPARE(series->Point(0).x, 1.0);
        QCOMPARE(series->Point(1).x, 1.0);
        QCOMPARE(series->Point(2 * Rows - 1).x, 100.0);
    }
    // The grid shows the second file's numbers, each read back and written in the grid's form.
    for (int row : {1, 291, Rows}) {
        const QStringList tokens = sc::uitest::ResultsFileRowTokens(second, row);
        QCOMPARE(tokens.size(), 5);
        for (int col = 0; col < 5; ++col)
            QCOMPARE(form.StringGrid1->Cell(col, row),
                     sc::uitest::ExpectedGridText(tokens[col].toDouble(), form.DecimalSeparator()));
    }
    QVERIFY(form.StringGrid1->Cell(2, 291) !=
            sc::uitest::ExpectedGridText(sc::uitest::ResultsFileRowTokens(first, 291).value(2).toDouble(),
                                         form.DecimalSeparator()));
    QCOMPARE(form.Edit5->text(), QString());
}

void TMainWindowTest::eachRunIsACurveNamedInTheLegend()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QTemporaryDir dir;
    const QString path = dir.filePath("run-a.txt");
    form.AskSaveFileName = [&] { return std::optional<QString>(path); };
    form.AskOpenFileName = [&] { return std::optional<QString>(path); };
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    sc::uitest::TypeText(form.Edit3, QStringLiteral(" 2e16"));
    ClickStart(form);
    QTRY_VERIFY(!form.Chart2->IsDirty());
    for (sc::TFastLineSeries* series : AllSeries(form)) {
        QCOMPARE(series->RunCount(), 1);
        QCOMPARE(series->RunLabel(0), QStringLiteral("START ⊿Ed1=%1 ⊿Ea1=%2 Nd1=2e16 Na1=%3")
                                          .arg(form.Edit1->text(), form.Edit2->text(), form.Edit4->text()));
    }
    QCOMPARE(form.Chart2->ShownRunCount(), 1);
    QVERIFY(!form.Chart2->IsLegendShown());

    form.SaveAs1->trigger();
    form.N1->trigger();
    QTRY_VERIFY(!form.Chart2->IsDirty());
    for (sc::TFastLineSeries* series : AllSeries(form)) {
        QCOMPARE(series->RunCount(), 2);
        QCOMPARE(series->RunLabel(1), QStringLiteral("run-a.txt"));
    }
    QVERIFY(form.Chart2->IsLegendShown());
    QCOMPARE(form.Chart2->LineColor(0), QColor(0, 128, 255));
    QVERIFY(form.Chart2->LineColor(1).isValid() && form.Chart2->LineColor(1) != QColor(0, 128, 255));
    QCOMPARE(form.Chart2->LegendNames().value(1), QStringLiteral("run-a.txt"));

    // CLEAR, and START, begin with no curve but their own.
    form.Button2->click();
    QTRY_VERIFY(!form.Chart2->IsDirty());
    QCOMPARE(form.Series2().RunCount(), 0);
    QVERIFY(!form.Chart2->IsLegendShown());
    form.N1->trigger();
    ClickStart(form);
    QTRY_VERIFY(!form.Chart2->IsDirty());
    QCOMPARE(form.Series2().RunCount(), 1);
    QVERIFY(!form.Chart2->IsLegendShown());
}

void TMainWindowTest::threeRunsLegendHidesNoCurveAndColoursMatch()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QTemporaryDir dir;
    QString path;
    form.AskSaveFileName = [&] { return std::optional<QString>(path); };
    form.AskOpenFileName = [&] { return std::optional<QString>(path); };
    // Two saved runs with other donor densities, opened after a default START.
    const QStringList files = {dir.filePath("Nd1-1e17.txt"), dir.filePath("Nd1-1e15.txt")};
    for (const QString& file : files) {
        TypeText(form.Edit3, QFileInfo(file).completeBaseName().mid(4));
        ClickStart(form);
        path = file;
        form.SaveAs1->trigger();
    }
    form.Button3->click();
    ClickStart(form);
    for (const QString& file : files) {
        path = file;
        form.N1->trigger();
    }
    const QWidget* sheets[] = {form.TabSheet1, form.TabSheet2, form.TabSheet3, form.TabSheet4};
    const sc::TChart* charts[] = {form.Chart1, form.Chart2, form.Chart3, form.Chart4};
    for (int i = 0; i < 4; ++i) {
        const sc::TChart& chart = *charts[i];
        form.PageControl1->setCurrentWidget(const_cast<QWidget*>(sheets[i]));
        QTRY_VERIFY(!chart.IsDirty());
        QCOMPARE(chart.ShownRunCount(), 3);
        QCOMPARE(chart.LegendTexts(), chart.LegendNames()); // every name whole
        const QRect legend = chart.LegendRect();
        const QRect area = chart.PlotArea();
        QVERIFY2(chart.Plot()->rect().contains(legend), qPrintable(chart.objectName()));
        QVERIFY2(!legend.intersects(area), qPrintable(chart.objectName()));
        // In the picture the runs' hues (antialiased lines blend them with
        // white) lie only inside the plot area and in the legend's line
        // samples: no line runs under the legend.
        const QImage picture = chart.Plot()->toPixmap().toImage();
        const auto lineHue = [&](QRgb pixel) {
            const QColor color(pixel);
            if (color.hsvSaturationF() < 0.3)
                return false; // white, black, the grey of grid and text
            for (int r = 0; r < 3; ++r) {
                const int apart = std::abs(color.hsvHue() - chart.LineColor(r).hsvHue());
                if (std::min(apart, 360 - apart) <= 12)
                    return true;
            }
            return false;
        };
        int inArea = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                if (!lineHue(picture.pixel(x, y)))
                    continue;
                QVERIFY2(area.contains(x, y) || legend.contains(x, y),
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(chart.objectName()).arg(x).arg(y)));
                inArea += area.contains(x, y) ? 1 : 0;
            }
        QVERIFY2(inArea > 100, qPrintable(QStringLiteral("%1 %2").arg(chart.objectName()).arg(inArea)));
        // One run, one colour on every chart (the first keeps each chart's own).
        for (int r = 1; r < 3; ++r)
            QCOMPARE(chart.LineColor(r), form.Chart1->LineColor(r));
    }
    QCOMPARE(form.Chart1->LineColor(0), QColor(255, 0, 0));
    QCOMPARE(form.Chart2->LineColor(0), QColor(0, 128, 255));
    // The same file once more is a run of its own under a name of its own.
    form.N1->trigger();
    for (sc::TFastLineSeries* series : AllSeries(form))
        QCOMPARE(series->RunLabel(3), QStringLiteral("Nd1-1e15.txt (2)"));
}

void TMainWindowTest::saveOpenRoundTrip()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QTemporaryDir dir;
    const QString path = dir.filePath("round.txt");
    form.AskSaveFileName = [&] { return std::optional<QString>(path); };
    form.AskOpenFileName = [&] { return std::optional<QString>(path); };
    ClickStart(form);
    TModalBoxReader reader;
    form.SaveAs1->trigger();
    form.N1->trigger();
    QVERIFY(reader.boxes.empty());

    for (int row = 1; row <= Rows; ++row) {
        const sc::TResultRow saved = form.ComputedTable.Row(row);
        const sc::TResultRow loaded = form.LoadedTable.Row(row);
        QCOMPARE(loaded.T, saved.T);
        for (auto [a, b] :
             {std::pair{loaded.Ef, saved.Ef}, {loaded.n, saved.n}, {loaded.p, saved.p}, {loaded.Eg, saved.Eg}})
            QVERIFY2(std::fabs(a - b) <= 5e-6 * std::fabs(b), qPrintable(QString::number(row)));
    }
    QCOMPARE(form.CurrentRow, form.LoadedTable.Row(Rows));
    QCOMPARE(form.Series1().Count(), 2 * Rows);
    VerifyGridRow(form, 291, form.LoadedTable.Row(291));
}

void TMainWindowTest::failuresLeaveWindowUsable_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::newRow("save into a missing folder") << true << QByteArray();
    QTest::newRow("open text where a number stands") << false << QByteArray("header\r\n10 0.5 abc 1 1.1\r\n");
    QTest::newRow("open a file with too few numbers") << false << QByteArray("header\r\n10 0.5 1e16 1 1.1\r\n");
    QTest::newRow("open an empty file") << false << QByteArray();
}

void TMainWindowTest::failuresLeaveWindowUsable()
{
    QFETCH(bool, save);
    QFETCH(QByteArray, fileBytes);
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QTemporaryDir dir;
    QString path = dir.filePath("data.txt");
    if (save)
        path = dir.filePath("missing/data.txt");
    else
        sc::uitest::WriteFileBytes(path, fileBytes);
    form.AskSaveFileName = [&] { return std::optional<QString>(path); };
    form.AskOpenFileName = [&] { return std::optional<QString>(path); };
    const sc::TResultRow currentBefore = form.CurrentRow;

    {
        TModalBoxReader reader;
        (save ? form.SaveAs1 : form.N1)->trigger();
        QCOMPARE(int(reader.boxes.size()), 1);
        QVERIFY2(reader.boxes[0].text.contains("data.txt"), qPrintable(reader.boxes[0].text));
        QCOMPARE(reader.boxes[0].icon, QMessageBox::Critical);
    }
    QVERIFY(!QFile::exists(dir.filePath("missing")));
    QCOMPARE(form.LoadedTable, sc::TResultTable());
    QCOMPARE(form.CurrentRow, currentBefore);
    VerifyViewsEmpty(form);

    TModalBoxReader reader;
    ClickStart(form);
    QVERIFY(reader.boxes.empty());
    QCOMPARE(form.Series3().Count(), Rows);
    QCOMPARE(form.StringGrid1->Cell(0, 291), QString("300"));
}

void TMainWindowTest::fileErrorsNameTheReasonInJapanese()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing/data.txt");
    const QString readOnly = dir.filePath("locked.txt");
    sc::uitest::WriteFileBytes(readOnly, "x");
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    QString path;
    form.AskSaveFileName = [&] { return std::optional<QString>(path); };
    form.AskOpenFileName = [&] { return std::optional<QString>(path); };
    ClickStart(form);
    TModalBoxReader reader;
    path = missing;
    form.SaveAs1->trigger();
    form.N1->trigger();
    path = readOnly;
    form.SaveAs1->trigger();
    QCOMPARE(int(reader.boxes.size()), 3);
    QCOMPARE(reader.boxes[0].text,
             QStringLiteral("ファイル '%1' を書き込めません: ファイルまたはフォルダが見つかりません.").arg(missing));
    QCOMPARE(reader.boxes[1].text,
             QStringLiteral("ファイル '%1' を開けません: ファイルまたはフォルダが見つかりません.").arg(missing));
    QCOMPARE(reader.boxes[2].text,
             QStringLiteral("ファイル '%1' を書き込めません: アクセスが許可されていません.").arg(readOnly));
}

void TMainWindowTest::loadedRowWithBadTemperature_data()
{
    QTest::addColumn<double>("T");
    QTest::addColumn<QString>("shown");
    QTest::newRow("T = 0") << 0.0 << "0 による浮動小数点数除算.";
    QTest::newRow("1000/T beyond a double") << 1e-310 << "浮動小数点数のオーバーフロー.";
}

void TMainWindowTest::loadedRowWithBadTemperature()
{
    QFETCH(double, T);
    QFETCH(QString, shown);
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QTemporaryDir dir;
    const QString path = dir.filePath("bad-row.txt");
    sc::TResultTable table = TableWithRows(0.5);
    table.SetRow(5, {T, 0.5, 1e16, 1e3, 1.1});
    sc::uitest::WriteFileBytes(path, QByteArray::fromStdString(sc::FormatResultsText(table)));
    form.AskOpenFileName = [&] { return std::optional<QString>(path); };

    TModalBoxReader reader;
    form.N1->trigger();

    QCOMPARE(int(reader.boxes.size()), 1);
    QCOMPARE(reader.boxes[0].text, shown);
    for (sc::TFastLineSeries* series : AllSeries(form))
        QCOMPARE(series->Count(), 4);
    QCOMPARE(form.StringGrid1->Cell(0, 4), QString("13"));
    QCOMPARE(form.StringGrid1->Cell(0, 5), QString());
    QCOMPARE(form.StringGrid1->Cell(1, 5), QString());
    QCOMPARE(form.LoadedTable, table);
}

void TMainWindowTest::overflowBoxesForLargeDonorEnergy()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    TypeText(form.Edit1, "1300");
    TModalBoxReader reader;
    ClickStart(form);

    QCOMPARE(reader.CountWithText("exp: OVERFLOW error"), 2);
    for (const sc::uitest::TShownBox& box : reader.boxes)
        if (box.text == "exp: OVERFLOW error") {
            QCOMPARE(box.title, sc::ExecutableFileName());
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.modality, Qt::ApplicationModal);
        }
    // The run goes on after the boxes.
    QCOMPARE(form.Series1().Count(), Rows);
    QCOMPARE(form.ProgressBar1->value(), 0);
}

void TMainWindowTest::outsideGapNote()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    TypeText(form.Edit3, "1e20");
    TModalBoxReader reader;
    ClickStart(form);

    QCOMPARE(int(reader.boxes.size()), 1);
    const sc::uitest::TShownBox& note = reader.boxes[0];
    QCOMPARE(note.icon, QMessageBox::Information);
    QCOMPARE(note.title, form.windowTitle());
    QVERIFY2(note.text.contains("Ec より上 : 96–1000 K"), qPrintable(note.text));
    QVERIFY(!note.text.contains("Ev より下"));
    QVERIFY(note.text.contains("ボルツマン統計"));
    QCOMPARE(form.Series1().Count(), Rows);

    // Both sides, and overflow reports beyond the shown ones, in one text.
    sc::TSweepOutcome outcome;
    outcome.AboveEc = {{96, 1000, sc::TSolverStatus::AboveConductionBand}};
    outcome.BelowEv = {{169, 613, sc::TSolverStatus::BelowValenceBand}};
    outcome.SkippedOverflowReports = 7;
    const QString both = sc::SweepNoteText(outcome);
    QVERIFY(both.contains("Ec より上 : 96–1000 K"));
    QVERIFY(both.contains("Ev より下 : 169–613 K"));
    QVERIFY(both.contains("7 回"));
    QVERIFY(sc::SweepNoteText(sc::TSweepOutcome{}).isEmpty());
}

void TMainWindowTest::accessKeys_data()
{
    QTest::addColumn<int>("menuKey");
    QTest::addColumn<int>("itemKey");
    QTest::addColumn<QString>("command");
    QTest::newRow("Alt+F O opens") << int(Qt::Key_F) << int(Qt::Key_O) << "open";
    QTest::newRow("Alt+F A saves as") << int(Qt::Key_F) << int(Qt::Key_A) << "save";
    QTest::newRow("Alt+F X exits") << int(Qt::Key_F) << int(Qt::Key_X) << "exit";
    QTest::newRow("Alt+H A shows the version") << int(Qt::Key_H) << int(Qt::Key_A) << "about";
}

void TMainWindowTest::accessKeys()
{
    QFETCH(int, menuKey);
    QFETCH(int, itemKey);
    QFETCH(QString, command);
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    for (QMenu* menu : {form.File1, form.Help1})
        for (QAction* action : menu->actions()) {
            QVERIFY(!action->isSeparator());
            QVERIFY(action->shortcut().isEmpty());
        }
    QStringList asked;
    form.AskOpenFileName = [&] {
        asked << "open";
        return std::optional<QString>();
    };
    form.AskSaveFileName = [&] {
        asked << "save";
        return std::optional<QString>();
    };
    TModalBoxReader reader;

    QTest::keyClick(&form, Qt::Key(menuKey), Qt::AltModifier);
    QMenu* menu = menuKey == Qt::Key_F ? form.File1 : form.Help1;
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, Qt::Key(itemKey));
    QTRY_VERIFY(!menu->isVisible());

    if (command == "exit") {
        QVERIFY(!form.isVisible());
        QVERIFY(asked.isEmpty());
    } else if (command == "about") {
        QCOMPARE(int(reader.dialogs.size()), 1);
        QCOMPARE(reader.dialogs[0], static_cast<QWidget*>(AboutBox));
        QVERIFY(!AboutBox->isVisible());
    } else {
        QCOMPARE(asked, QStringList{command});
        QVERIFY(reader.boxes.empty()); // a cancelled dialog does nothing
        QCOMPARE(form.LoadedTable, sc::TResultTable());
    }
    QVERIFY(reader.boxes.empty());
}

void TMainWindowTest::fileDialogSettings()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QTemporaryDir dir;
    for (const char* name : {"a.txt", "b.dat", "c.txt.bak"})
        sc::uitest::WriteFileBytes(dir.filePath(name), "x");

    for (const sc::TFileDialogSettings* settings : {&form.OpenDialog1, &form.SaveDialog1}) {
        const std::unique_ptr<QFileDialog> dialog = sc::CreateFileDialog(&form, *settings);
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        QCOMPARE(dialog->defaultSuffix(), QString("txt"));
        QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(dialog->nameFilters(), QStringList{"テキストファイル(*.txt)"});
        // The filter's pattern is the part in parentheses: only a.txt is listed.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setDirectory(dir.path());
        dialog->show();
        auto* list = dialog->findChild<QListView*>("listView");
        QVERIFY(list);
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 1);
        QCOMPARE(list->model()->index(0, 0, list->rootIndex()).data().toString(), QString("a.txt"));
        // A name typed without an extension gets ".txt".
        auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(nameEdit);
        QTest::keyClicks(nameEdit, "typed");
        QCOMPARE(dialog->selectedFiles(), QStringList{dir.filePath("typed.txt")});
        dialog->hide();
    }
    QCOMPARE(form.SaveDialog1.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(form.OpenDialog1.acceptMode, QFileDialog::AcceptOpen);
    // Qt's own words in Japanese whatever the locale (the tests run under C).
    const std::unique_ptr<QFileDialog> dialog = sc::CreateFileDialog(&form, form.SaveDialog1);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

void TMainWindowTest::chartKeysLeaveTheTabBarItsOwn()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    ClickStart(form);
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QTRY_VERIFY(!form.Chart2->IsDirty());
    const QCPRange full = form.Chart2->BottomRange();
    // A click on the plot gives the chart the keys.
    QWidget* plot = form.Chart2->Plot();
    QTest::mouseClick(plot, Qt::LeftButton, {}, form.Chart2->PlotArea().center());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.Chart2));
    QTest::keyClick(form.Chart2, Qt::Key_Plus);
    const QCPRange zoomed = form.Chart2->BottomRange();
    QVERIFY(zoomed.size() < full.size());
    QTest::keyClick(form.Chart2, Qt::Key_Right);
    QVERIFY(form.Chart2->BottomRange().lower > zoomed.lower);
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet2);
    // The tab bar's arrows walk the pages and leave the chart as it is.
    const QCPRange panned = form.Chart2->BottomRange();
    QWidget* tabBar = form.PageControl1->tabBar();
    tabBar->setFocus();
    QTest::keyClick(tabBar, Qt::Key_Right);
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet3);
    QCOMPARE(form.Chart2->BottomRange(), panned);
}

int RunMainWindowTests(int argc, char* argv[])
{
    TMainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
