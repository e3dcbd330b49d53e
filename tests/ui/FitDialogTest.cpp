// SPDX-License-Identifier: GPL-3.0-or-later
// The fit dialog driven through the window: the values it shows are the
// library's fit, apply and the fitted curve reach the window, the report is
// the command line's, the fit runs off the GUI thread and can be cancelled
// or closed while it runs, and errors reach the window's error box.
#include "analysis/FitReport.h"
#include "analysis/FittedCurve.h"
#include "analysis/Regimes.h"
#include "base/NumberText.h"
#include "engine/ParameterText.h"
#include "tests/common/FitTestData.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/FitResultText.h"
#include "ui/ParameterEdit.h"
#include "ui/Unit3.h"
#include "ui/platform/Chart.h"
#include "ui/platform/ResidualPlot.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

using sc::uitest::TModalBoxReader;
using sc::uitest::TWindowFixture;
using sc::uitest::TypeText;

namespace {

const QString HallFile = QStringLiteral(SC_TEST_DATA_DIR "/../../docs/examples/hall-n-type.txt");
const QString SecondHallFile = QStringLiteral(SC_TEST_DATA_DIR "/../../docs/examples/hall-si-p.txt");
// Long enough to wait for a worker that runs for seconds.
constexpr int FitTimeoutMs = 120000;
// The parameters the synthetic data are made with, and a large set's size.
const sc::TDopingParams Truth{44.0, 45.0, 2.3e15, 4.1e13};
constexpr int LargeSetSize = 5000;
constexpr double RelativeUncertainty = 0.03;

// The window's default texts as the fit's setup: electrons, DeltaEd1, Nd1 and Na1 free from the user's starts.
sc::TFitSetup DefaultSetup(std::array<bool, sc::FitParameterCount> free = {true, false, true, true})
{
    sc::TFitSetup setup;
    setup.Carrier = sc::TCarrier::Electrons;
    setup.Values = {39.0, 45.0, 1e16, 1e10};
    setup.Free = free;
    setup.StartGiven = free;
    return setup;
}

// n(T) of the model at count temperatures from firstT to 480 K, with a 3 % uncertainty.
std::vector<sc::TMeasuredPoint> ModelPoints(int count, double firstT = 30.0)
{
    constexpr double LastT = 480.0;
    std::vector<sc::TMeasuredPoint> points;
    for (int i = 0; i < count; ++i) {
        const double T = firstT + (LastT - firstT) * i / (count - 1);
        const double n = std::exp(sc::ModelLogDensity(T, Truth, sc::TCarrier::Electrons));
        points.push_back({T, n, RelativeUncertainty * n, i + 1});
    }
    return points;
}

// n(T) of heavily doped silicon, whose intrinsic range begins above 1000 K.
std::vector<sc::TMeasuredPoint> HeavilyDopedPoints()
{
    const sc::TDopingParams heavy{44.0, 45.0, 1e18, 1e14};
    std::vector<sc::TMeasuredPoint> points;
    for (int T = 40; T <= 600; T += 20) {
        const double n = std::exp(sc::ModelLogDensity(T, heavy, sc::TCarrier::Electrons));
        points.push_back({double(T), n, RelativeUncertainty * n, T});
    }
    return points;
}

// Opens the fit dialog through the window's command.
TFitDialog* OpenFitDialog(TForm1& form)
{
    form.Fit1->trigger();
    return form.FitDialog();
}

// Clicks フィット and waits until the dialog has shown how the fit ended.
void FitAndWait(TFitDialog& dialog)
{
    QSignalSpy ended(&dialog, &TFitDialog::FitEnded);
    QTest::mouseClick(dialog.FitButton, Qt::LeftButton);
    QVERIFY(ended.wait(FitTimeoutMs));
}

QString Cell(const TFitDialog& dialog, sc::TFitParameter parameter, int column)
{
    return dialog.ResultTable->item(int(sc::ParameterIndex(parameter)), column)->text();
}

double CellValue(const TFitDialog& dialog, sc::TFitParameter parameter, int column)
{
    return dialog.ResultTable->item(int(sc::ParameterIndex(parameter)), column)->data(Qt::UserRole).toDouble();
}

QString Shown(double value) { return QString::fromStdString(sc::FormatGeneralNumber(value, 6)); }

// A double's exact text, so that QCOMPARE tells equal doubles from close ones.
QString Exact(double value) { return QString::fromStdString(sc::FormatShortestNumber(value)); }

} // namespace

class TFitDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { sc::uitest::QuietOffscreenWarnings(); }
    void fitShowsTheLibrarysResultAndFeedsTheWindow();
    void dialogFollowsTheMeasuredDataShown();
    void startKeepsTheMeasuredPointsAndFits();
    void undoRestoresTheTextsBeforeApply_data();
    void undoRestoresTheTextsBeforeApply();
    void probabilityBelowTheDoublesShowsAsABound_data();
    void probabilityBelowTheDoublesShowsAsABound();
    void tableCopiesWholeAndReportIsNamedBesideTheData();
    void regimesOfTheFittedValues_data();
    void regimesOfTheFittedValues();
    void savedReportsAreTheCommandLinesBytes_data();
    void savedReportsAreTheCommandLinesBytes();
    void illPosedFitWarnsAndAsksBeforeApplying();
    void falseLevelIsWordedAsTheReportsNoteIt();
    void guiThreadStaysFreeDuringALargeFit();
    void cancelAndCloseDuringALargeFit();
    void errorsReachTheWindowsErrorBox();
};

void TFitDialogTest::fitShowsTheLibrarysResultAndFeedsTheWindow()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    form.AskMeasuredFileName = [] { return std::optional<QString>(HallFile); };
    TFitDialog* dialog = OpenFitDialog(form);
    QVERIFY(dialog);
    QCOMPARE(OpenFitDialog(form), dialog);                                        // one at a time
    QCOMPARE(form.MainMenu1->actions().indexOf(form.Analysis1->menuAction()), 1); // after ファイル
    // Started from the parameter boxes, the measured carrier's defaults free.
    QCOMPARE(dialog->StartEdits[0]->text(), form.Edit1->text());
    QCOMPARE(dialog->StartEdits[3]->text(), form.Edit4->text());
    for (std::size_t i = 0; i < 4; ++i)
        QCOMPARE(dialog->FreeBoxes[i]->isChecked(), i != 1);
    // The other carrier frees its own dopant's depth instead.
    QTest::mouseClick(dialog->HolesButton, Qt::LeftButton);
    QVERIFY(!dialog->FreeBoxes[0]->isChecked() && dialog->FreeBoxes[1]->isChecked());
    QTest::mouseClick(dialog->ElectronsButton, Qt::LeftButton);
    QVERIFY(dialog->FreeBoxes[0]->isChecked() && !dialog->FreeBoxes[1]->isChecked());
    QVERIFY(!dialog->ApplyButton->isEnabled());
    const int runsBefore = form.Series2().RunCount();

    FitAndWait(*dialog);

    const std::vector<sc::TMeasuredPoint> points = sc::LoadMeasuredFile(HallFile.toStdString());
    const sc::TFitResult expected = sc::FitCarrierDensity(points, DefaultSetup());
    QVERIFY(expected.Converged());
    QVERIFY(dialog->StatusLabel->text().startsWith(QStringLiteral("状態: 収束")));
    for (std::size_t k = 0; k < expected.FreeIndices.size(); ++k) {
        const auto parameter = static_cast<sc::TFitParameter>(expected.FreeIndices[k]);
        const double value = sc::ParameterValue(expected.Best, parameter);
        QCOMPARE(Exact(CellValue(*dialog, parameter, TFitDialog::ValueColumn)), Exact(value));
        QCOMPARE(Cell(*dialog, parameter, TFitDialog::ValueColumn), Shown(value));
        QCOMPARE(Exact(CellValue(*dialog, parameter, TFitDialog::ErrorColumn)), Exact(expected.StdError[k]));
        QCOMPARE(Cell(*dialog, parameter, TFitDialog::IntervalColumn),
                 Shown(*expected.Interval[k].Lo) + QStringLiteral(" 〜 ") + Shown(*expected.Interval[k].Hi));
        QCOMPARE(Cell(*dialog, parameter, TFitDialog::StartColumn),
                 expected.StartSource[std::size_t(expected.FreeIndices[k])] == sc::TStartSource::Given
                     ? QStringLiteral("入力値")
                     : QStringLiteral("自動推定"));
    }
    QCOMPARE(Cell(*dialog, sc::TFitParameter::DeltaEa1, TFitDialog::ValueColumn), QStringLiteral("45"));
    QCOMPARE(Cell(*dialog, sc::TFitParameter::DeltaEa1, TFitDialog::StartColumn), QStringLiteral("固定"));
    QVERIFY(dialog->StatisticsLabel->text().contains(Shown(expected.ReducedChiSquare)));
    QVERIFY(dialog->StatisticsLabel->text().contains(QStringLiteral("p = ") + Shown(expected.PValue)));
    QCOMPARE(dialog->WarningsText->toPlainText(), QStringLiteral("警告はありません。"));
    QCOMPARE(dialog->ResidualPlot->Points().size(), qsizetype(points.size()));
    QCOMPARE(Exact(dialog->ResidualPlot->Points()[0].y()), Exact(expected.Points[0].WeightedResidual));

    // The fitted curve is a run of its own on n(T), named by the fitted values.
    QCOMPARE(form.Series2().RunCount(), runsBefore + 1);
    const int run = form.Series2().RunCount() - 1;
    QVERIFY(form.Series2().RunLabel(run).startsWith(QStringLiteral("fit: ⊿Ed1=") + Shown(expected.Best.DeltaEd1) +
                                                    QStringLiteral(" Nd1=")));
    const sc::TResultTable curve = sc::FittedCurveTable(expected.Best);
    int curvePoints = 0;
    for (const sc::TChartPoint& p : form.Series2().Points())
        if (p.run == run) {
            QCOMPARE(Exact(p.y), Exact(curve.Row(int(p.T) - 9).n));
            ++curvePoints;
        }
    QCOMPARE(curvePoints, sc::TResultTable::RowCount);
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet2);

    // Apply: texts that read back as the fitted doubles, then START runs on them.
    QLineEdit* const edits[] = {form.Edit1, form.Edit2, form.Edit3, form.Edit4};
    for (QLineEdit* edit : edits) // the default texts show as typed
        QCOMPARE(static_cast<sc::TParameterEdit*>(edit)->ShownText(), edit->text());
    QTest::mouseClick(dialog->ApplyButton, Qt::LeftButton);
    const std::string separator = form.DecimalSeparator().toStdString();
    for (const sc::TFitParameter parameter : sc::FitParameters)
        QCOMPARE(Exact(sc::ParseParameterText(edits[sc::ParameterIndex(parameter)]->text().toStdString(), separator)),
                 Exact(sc::ParameterValue(expected.Best, parameter)));
    // A concentration's whole text is wider than its box: it shows its leading digits and its exponent.
    for (QLineEdit* edit : {form.Edit3, form.Edit4}) {
        const QString whole = edit->text();
        const QString shown = static_cast<sc::TParameterEdit*>(edit)->ShownText();
        QVERIFY2(edit->fontMetrics().horizontalAdvance(whole) > edit->width(), qPrintable(whole));
        QVERIFY2(whole.contains(QLatin1Char('e')) && shown.startsWith(whole.left(3)) && shown.contains(QChar(0x2026)) &&
                     shown.endsWith(whole.mid(whole.indexOf(QLatin1Char('e')))),
                 qPrintable(shown));
        QVERIFY(edit->fontMetrics().horizontalAdvance(shown) < edit->width());
    }
    TModalBoxReader reader;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(reader.boxes.empty());
    QCOMPARE(form.Edit5->text(), QStringLiteral(" n-type"));
    QCOMPARE(form.ComputedTable.Row(1).T, 10.0);
}

// Opening another measured file while the dialog is open: the dialog fits
// the new file's points, says which file in a line that elides a long name
// instead of widening the dialog, and drops the result of the old data.
void TFitDialogTest::dialogFollowsTheMeasuredDataShown()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QString opened = HallFile;
    form.AskMeasuredFileName = [&] { return std::optional<QString>(opened); };
    TFitDialog* dialog = OpenFitDialog(form);
    FitAndWait(*dialog);
    QVERIFY(dialog->LastFit().has_value());
    QTRY_VERIFY(dialog->isVisible());
    const QSize smallest = dialog->minimumSizeHint();
    const int width = dialog->width();

    opened = SecondHallFile;
    TModalBoxReader reader;
    form.OpenMeasured1->trigger();
    QCOMPARE(OpenFitDialog(form), dialog);
    const std::vector<sc::TMeasuredPoint> second = sc::LoadMeasuredFile(SecondHallFile.toStdString());
    QCOMPARE(dialog->MeasuredFileName(), SecondHallFile);
    QCOMPARE(dialog->MeasuredPoints().size(), second.size());
    QCOMPARE(dialog->DataLabel->text(),
             QStringLiteral("測定データ: hall-si-p.txt（%1 点、不確かさつき）").arg(second.size()));
    QVERIFY(!dialog->LastFit() && !dialog->ApplyButton->isEnabled() && !dialog->SaveButton->isEnabled());
    QVERIFY(dialog->ResultTable->item(0, TFitDialog::ValueColumn) == nullptr);
    FitAndWait(*dialog);
    QCOMPARE(dialog->LastFit()->Result.Points.size(), second.size());
    QCOMPARE(dialog->LastFit()->Result.Points.front().T, second.front().T);

    // A long name is elided in the middle; the whole path is the tooltip.
    QTemporaryDir dir;
    const QString longName = QStringLiteral("hall-") + QString(200, QLatin1Char('x')) + QStringLiteral("-end.txt");
    const QString longPath = dir.filePath(longName);
    QVERIFY(QFile::copy(SecondHallFile, longPath));
    opened = longPath;
    form.OpenMeasured1->trigger();
    QCOMPARE(dialog->minimumSizeHint(), smallest);
    QCOMPARE(dialog->width(), width);
    const QString shown = dialog->DataLabel->text();
    QVERIFY2(shown.startsWith(QStringLiteral("測定データ: hall-")) && shown.contains(QChar(0x2026)) &&
                 shown.endsWith(QStringLiteral("-end.txt（%1 点、不確かさつき）").arg(second.size())),
             qPrintable(shown));
    QVERIFY(dialog->DataLabel->fontMetrics().horizontalAdvance(shown) <= dialog->DataLabel->contentsRect().width());
    QCOMPARE(dialog->DataLabel->toolTip(), longPath);
}

// The runs of a series as (label, points) in order, to compare before and after.
QVector<QPair<QString, QVector<QPointF>>> RunsOf(const sc::TFastLineSeries& series)
{
    QVector<QPair<QString, QVector<QPointF>>> runs(series.RunCount());
    for (int r = 0; r < series.RunCount(); ++r)
        runs[r].first = series.RunLabel(r);
    for (const sc::TChartPoint& p : series.Points())
        runs[p.run].second.append({p.x, p.y});
    return runs;
}

// パラメータに適用 then START: the model's new run meets the measured points
// and the fit on n(T), which a second same fit does not double; START replaces only its own run, the other charts
// show START alone; an opened results file and CLEAR take the data off.
void TFitDialogTest::startKeepsTheMeasuredPointsAndFits()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    form.AskMeasuredFileName = [] { return std::optional<QString>(HallFile); };
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    TFitDialog* dialog = OpenFitDialog(form);
    FitAndWait(*dialog);
    sc::TFastLineSeries& n = form.Series2();
    const auto before = RunsOf(n);
    QCOMPARE(before.size(), 3); // START, the measured points, the fit
    FitAndWait(*dialog);
    QCOMPARE(RunsOf(n), before); // the same fit again replaces its curve
    QTest::mouseClick(dialog->ApplyButton, Qt::LeftButton);

    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    const auto after = RunsOf(n);
    QCOMPARE(after.size(), 3);
    QVERIFY(after[0].first.startsWith(QStringLiteral("START ⊿Ed1=") + form.Edit1->text()));
    QCOMPARE(after[0].second.size(), sc::TResultTable::RowCount);
    QCOMPARE(after.mid(1), before.mid(1));
    QCOMPARE(n.RunStyle(1), sc::TRunStyle::Markers);
    QCOMPARE(n.RunStyle(2), sc::TRunStyle::Line);
    for (sc::TFastLineSeries* other : {&form.Series1(), &form.Series3(), &form.Series4()})
        QCOMPARE(other->RunCount(), 1);
    // A START that fails keeps them as well.
    TypeText(form.Edit3, QStringLiteral("abc"));
    TModalBoxReader reader;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(int(reader.boxes.size()), 1);
    QCOMPARE(RunsOf(n), before.mid(1));
    form.Button3->click();

    // An opened results file leaves the computed runs alone.
    QTemporaryDir dir;
    const QString results = dir.filePath(QStringLiteral("results.txt"));
    form.AskSaveFileName = [&] { return std::optional<QString>(results); };
    form.AskOpenFileName = [&] { return std::optional<QString>(results); };
    form.SaveAs1->trigger();
    form.N1->trigger();
    QCOMPARE(n.RunCount(), 1);
    QCOMPARE(n.RunLabel(0), QStringLiteral("results.txt"));
    form.OpenMeasured1->trigger();
    form.Button2->click();
    QCOMPARE(n.RunCount(), 0);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(n.RunCount(), 1);
}

QStringList TextsOf(const std::array<QLineEdit*, sc::FitParameterCount>& edits)
{
    QStringList texts;
    for (const QLineEdit* edit : edits)
        texts << edit->text();
    return texts;
}

void TFitDialogTest::undoRestoresTheTextsBeforeApply_data()
{
    QTest::addColumn<bool>("byKey"); // Ctrl+Z in the main window, else the dialog's button
    QTest::newRow("Ctrl+Z") << true;
    QTest::newRow("the dialog's button") << false;
}

// Undo puts back the texts before the last apply, in the main window and
// in the dialog's start boxes, which follow each apply; once the user has
// changed a box there is nothing to undo.
void TFitDialogTest::undoRestoresTheTextsBeforeApply()
{
    QFETCH(bool, byKey);
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    form.AskMeasuredFileName = [] { return std::optional<QString>(HallFile); };
    TypeText(form.Edit1, QStringLiteral("40"));
    TFitDialog* dialog = OpenFitDialog(form);
    FitAndWait(*dialog);
    const std::array<QLineEdit*, sc::FitParameterCount> edits = {form.Edit1, form.Edit2, form.Edit3, form.Edit4};
    const QStringList before = TextsOf(edits);
    QVERIFY(!form.UndoApply1->isEnabled() && !dialog->UndoApplyButton->isEnabled());

    QTest::mouseClick(dialog->ApplyButton, Qt::LeftButton);
    const QStringList applied = TextsOf(edits);
    QVERIFY(applied[0] != before[0] && applied[2] != before[2]);
    QCOMPARE(TextsOf(dialog->StartEdits), applied);
    QVERIFY(form.UndoApply1->isEnabled() && dialog->UndoApplyButton->isEnabled());
    if (byKey) {
        form.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
    } else {
        QTest::mouseClick(dialog->UndoApplyButton, Qt::LeftButton);
    }
    QCOMPARE(TextsOf(edits), before);
    QCOMPARE(TextsOf(dialog->StartEdits), before);
    QVERIFY(!form.UndoApply1->isEnabled() && !dialog->UndoApplyButton->isEnabled());

    // The user's own change ends what apply did.
    QTest::mouseClick(dialog->ApplyButton, Qt::LeftButton);
    TypeText(form.Edit2, QStringLiteral("46"));
    QVERIFY(!form.UndoApply1->isEnabled() && !dialog->UndoApplyButton->isEnabled());
    form.UndoApply1->trigger();
    QCOMPARE(form.Edit1->text(), applied[0]);
    QCOMPARE(form.Edit2->text(), QStringLiteral("46"));
}

void TFitDialogTest::probabilityBelowTheDoublesShowsAsABound_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<QString>("shown"); // after "p"
    QTest::newRow("ordinary") << 0.398399 << QStringLiteral("= 0.398399");
    QTest::newRow("rejected") << 2.5e-7 << QStringLiteral("= 2.5e-07");
    QTest::newRow("the bound itself") << 1e-300 << QStringLiteral("= 1e-300");
    QTest::newRow("subnormal") << 4.9e-324 << QStringLiteral("< 1e-300");
    QTest::newRow("underflowed to zero") << 0.0 << QStringLiteral("< 1e-300");
}

// The statistics line and the rejection warning say "p < 1e-300" where the
// probability underflows, never "p = 0".
void TFitDialogTest::probabilityBelowTheDoublesShowsAsABound()
{
    QFETCH(double, p);
    QFETCH(QString, shown);
    sc::TFitResult r;
    r.Outcome = sc::TFitOutcome::Converged;
    r.UncertaintiesGiven = true;
    r.ChiSquare = 26.0;
    r.Dof = 25;
    r.ReducedChiSquare = r.ChiSquare / r.Dof;
    r.PValue = p;
    const QString dot = QStringLiteral(".");
    QVERIFY2(sc::FitStatisticsText(r, dot).contains(QStringLiteral("\nχ² の確率 p ") + shown + QStringLiteral("（")),
             qPrintable(sc::FitStatisticsText(r, dot)));
    const QStringList warnings = sc::FitWarningTexts(r, {}, dot);
    const bool rejected = p < sc::ModelRejectionProbability;
    QCOMPARE(warnings.size(), rejected ? 1 : 0);
    if (rejected)
        QVERIFY2(warnings[0].contains(QStringLiteral("（p ") + shown + QStringLiteral(" < 0.001）")),
                 qPrintable(warnings[0]));
}

// Ctrl+C on any cell copies the whole table, tab-separated, each number the
// fitted double itself; the report's save dialog offers "<data>-fit.txt"
// beside the data.
void TFitDialogTest::tableCopiesWholeAndReportIsNamedBesideTheData()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    form.AskMeasuredFileName = [] { return std::optional<QString>(HallFile); };
    TFitDialog* dialog = OpenFitDialog(form);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(dialog->ResultTable, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before")); // nothing fitted yet
    FitAndWait(*dialog);
    dialog->ResultTable->setCurrentCell(2, TFitDialog::ErrorColumn);
    QTest::keyClick(dialog->ResultTable, Qt::Key_C, Qt::ControlModifier);

    const sc::TFitResult expected = sc::FitCarrierDensity(sc::LoadMeasuredFile(HallFile.toStdString()), DefaultSetup());
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + sc::FitParameterCount);
    QCOMPARE(lines[0], QStringLiteral("パラメータ\t値\t標準誤差\t区間の下端\t区間の上端\t開始値\t単位"));
    QCOMPARE(lines[2], QStringLiteral("⊿Ea1\t45\t—\t—\t—\t固定\tmeV"));
    for (std::size_t k = 0; k < expected.FreeIndices.size(); ++k) {
        const auto parameter = static_cast<sc::TFitParameter>(expected.FreeIndices[k]);
        const QStringList cells = lines[1 + expected.FreeIndices[k]].split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 7);
        QCOMPARE(cells[0], sc::FitParameterLabel(parameter));
        QCOMPARE(cells[1], Exact(sc::ParameterValue(expected.Best, parameter)));
        QCOMPARE(cells[2], Exact(expected.StdError[k]));
        QCOMPARE(cells[3], Exact(*expected.Interval[k].Lo));
        QCOMPARE(cells[4], Exact(*expected.Interval[k].Hi));
        QCOMPARE(cells[6], sc::FitParameterUnit(parameter));
    }
    // The table's menu copies the same.
    QGuiApplication::clipboard()->clear();
    dialog->ResultTable->findChild<QAction*>(QStringLiteral("CopyTableAction"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), dialog->ResultTableText());

    const QString suggested = QDir(QFileInfo(HallFile).absolutePath()).filePath(QStringLiteral("hall-n-type-fit.txt"));
    QCOMPARE(QFileInfo(dialog->SuggestedReportFileName()).absoluteFilePath(), suggested);
    QStringList offered;
    QTimer::singleShot(0, dialog, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(files);
        offered = files->selectedFiles();
        files->reject();
    });
    QTest::mouseClick(dialog->SaveButton, Qt::LeftButton);
    QCOMPARE(offered.size(), 1);
    QCOMPARE(QFileInfo(offered[0]).absoluteFilePath(), suggested);
    QVERIFY(!QFile::exists(suggested));
}

void TFitDialogTest::regimesOfTheFittedValues_data()
{
    QTest::addColumn<bool>("heavilyDoped");
    QTest::newRow("both changes in range") << false;
    QTest::newRow("intrinsic range beyond 1000 K") << true;
}

void TFitDialogTest::regimesOfTheFittedValues()
{
    QFETCH(bool, heavilyDoped);
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    const std::vector<sc::TMeasuredPoint> points =
        heavilyDoped ? HeavilyDopedPoints() : sc::LoadMeasuredFile(HallFile.toStdString());
    form.SetMeasuredData(points, QStringLiteral("measured.txt"), sc::TCarrier::Electrons);
    TFitDialog* dialog = OpenFitDialog(form);
    QCOMPARE(dialog->RegimesLabel->text(), QStringLiteral("温度領域（フィット値）: —"));
    FitAndWait(*dialog);

    // The regimes of the library's fit, under the window's default model.
    const sc::TDopingParams fitted = sc::FitCarrierDensity(points, DefaultSetup()).Best;
    const sc::TRegimes regimes = sc::FindRegimes(sc::RunGeneralSweep(fitted, {}), sc::ModelOf(fitted, {}));
    QVERIFY(regimes.FreezeOutEnd.has_value());
    QCOMPARE(regimes.IntrinsicStart.has_value(), !heavilyDoped);
    const QString separator = form.DecimalSeparator();
    const auto kelvin = [&](const std::optional<double>& T) {
        return T ? QString::number(*T, 'f', 2).replace(u'.', separator) + QStringLiteral(" K") : QStringLiteral("なし");
    };
    QCOMPARE(dialog->RegimesLabel->text(), QStringLiteral("温度領域（フィット値）: 凍結領域の終わり ") +
                                               kelvin(regimes.FreezeOutEnd) + QStringLiteral("、真性領域の始まり ") +
                                               kelvin(regimes.IntrinsicStart));

    // Markers on the residuals only while 温度領域を表示 is checked, at 1000/T.
    QVERIFY(!form.Regimes1->isChecked());
    QVERIFY(dialog->ResidualPlot->Markers().isEmpty());
    form.Regimes1->trigger();
    const QVector<sc::TChartMarker> markers = dialog->ResidualPlot->Markers();
    QCOMPARE(markers.size(), heavilyDoped ? 1 : 2);
    QCOMPARE(Exact(markers[0].x), Exact(1000.0 / *regimes.FreezeOutEnd));
    QCOMPARE(markers[0].label, QStringLiteral("凍結領域の終わり ") + kelvin(regimes.FreezeOutEnd));
    if (!heavilyDoped)
        QCOMPARE(Exact(markers[1].x), Exact(1000.0 / *regimes.IntrinsicStart));
    // A new fit clears them until it has its own; closed and opened again, the dialog shows them at once.
    QTest::mouseClick(dialog->FitButton, Qt::LeftButton);
    QVERIFY(dialog->ResidualPlot->Markers().isEmpty());
    QSignalSpy ended(dialog, &TFitDialog::FitEnded);
    QVERIFY(ended.wait(FitTimeoutMs));
    QCOMPARE(dialog->ResidualPlot->Markers().size(), markers.size());
    form.Regimes1->trigger();
    QVERIFY(dialog->ResidualPlot->Markers().isEmpty());
    form.Regimes1->trigger();
    dialog->close();
    QTRY_VERIFY(form.FitDialog() == nullptr);
    TFitDialog* again = OpenFitDialog(form);
    FitAndWait(*again);
    QCOMPARE(again->ResidualPlot->Markers().size(), markers.size());
}

void TFitDialogTest::savedReportsAreTheCommandLinesBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("text") << "report.txt" << int(sc::TReportFormat::Text);
    QTest::newRow("csv") << "report.csv" << int(sc::TReportFormat::Csv);
    QTest::newRow("json") << "report.json" << int(sc::TReportFormat::Json);
    QTest::newRow("other suffix as text") << "report.out" << int(sc::TReportFormat::Text);
}

void TFitDialogTest::savedReportsAreTheCommandLinesBytes()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    form.AskMeasuredFileName = [] { return std::optional<QString>(HallFile); };
    TFitDialog* dialog = OpenFitDialog(form);
    QVERIFY(!dialog->SaveButton->isEnabled());
    FitAndWait(*dialog);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    dialog->AskReportFileName = [&] { return std::optional<QString>(path); };
    QTest::mouseClick(dialog->SaveButton, Qt::LeftButton);

    const std::vector<sc::TMeasuredPoint> points = sc::LoadMeasuredFile(HallFile.toStdString());
    const sc::TFitSetup setup = DefaultSetup();
    const std::string expected = sc::FormatFitReport(sc::FitCarrierDensity(points, setup), setup, points,
                                                     HallFile.toStdString(), sc::TReportFormat(format));
    QCOMPARE(sc::uitest::ReadFileBytes(path), QByteArray::fromStdString(expected));
}

void TFitDialogTest::illPosedFitWarnsAndAsksBeforeApplying()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    // Data above the freeze-out, which cannot tell the donors' depth, one
    // point off by a factor of two and one beyond the curve's temperatures.
    std::vector<sc::TMeasuredPoint> points = ModelPoints(30, 150.0);
    points[10].Density *= 2;
    points.back().T = 1200.0;
    points.back().Density = std::exp(sc::ModelLogDensity(1200.0, Truth, sc::TCarrier::Electrons));
    points.back().Uncertainty = RelativeUncertainty * points.back().Density;
    form.SetMeasuredData(points, QStringLiteral("synthetic.txt"), sc::TCarrier::Electrons);
    TFitDialog* dialog = OpenFitDialog(form);
    FitAndWait(*dialog);

    const sc::TFitResult expected = sc::FitCarrierDensity(points, DefaultSetup());
    QCOMPARE(expected.Outcome, sc::TFitOutcome::Undetermined);
    QCOMPARE(dialog->StatusLabel->text(), QStringLiteral("状態: 収束せず: データから決まらないパラメータがあります"));
    const QString warnings = dialog->WarningsText->toPlainText();
    // The reason in Japanese, naming the parameter as the window does; no English left.
    QVERIFY(!expected.ReasonParts.Parameters.empty());
    QVERIFY2(warnings.contains(QStringLiteral("決まらない")) &&
                 warnings.contains(sc::FitParameterLabel(expected.ReasonParts.Parameters.front())) &&
                 !warnings.contains(QString::fromStdString(expected.Reason)),
             qPrintable(warnings));
    QVERIFY2(warnings.contains(QStringLiteral("説明できていません")) &&
                 warnings.contains(QStringLiteral("T = ") + Shown(points[10].T) + QStringLiteral(" K")),
             qPrintable(warnings));
    QVERIFY2(warnings.contains(QStringLiteral("1 点が 10–1000 K の外")), qPrintable(warnings));

    // Not converged: applying asks first, and No leaves the boxes alone.
    QVERIFY(dialog->ApplyButton->isEnabled());
    const QString edit1 = form.Edit1->text();
    TModalBoxReader reader;
    QTest::mouseClick(dialog->ApplyButton, Qt::LeftButton);
    QCOMPARE(int(reader.boxes.size()), 1);
    QVERIFY(reader.boxes[0].text.contains(QStringLiteral("収束していません")));
    QCOMPARE(form.Edit1->text(), edit1);
}

// A freed acceptor level on compensated n-type data: its fit near Ec is not
// determined, the interval's second region and the level above Ec are
// warned of in the window's words.
void TFitDialogTest::falseLevelIsWordedAsTheReportsNoteIt()
{
    const std::vector<sc::TMeasuredPoint> points =
        sc::testing::SyntheticPoints({45, 60, 1e16, 1e15}, sc::TCarrier::Electrons, 20, 1000, 40, 0.01, 4, true);
    sc::TFitSetup setup = DefaultSetup();
    setup.Free = {true, true, true, true};
    const sc::TFitResult r = sc::FitCarrierDensity(points, setup);
    QCOMPARE(r.ReasonParts.Kind, sc::TFitReasonKind::FarProfile);
    QCOMPARE(sc::FitStatusText(r), QStringLiteral("収束せず: データから決まらないパラメータがあります"));
    const QString dot = QStringLiteral(".");
    const std::vector<sc::TValueRange>& regions = r.Interval[1].Regions;
    QCOMPARE(int(regions.size()), 2);
    const QStringList warnings = sc::FitWarningTexts(r, points, dot);
    QCOMPARE(int(warnings.size()), 3);
    QVERIFY2(warnings[0].contains(
                 QStringLiteral("⊿Ea1 をフィット値から遠く離しても χ² が最小値の近くまで下がるところがあります")),
             qPrintable(warnings[0]));
    auto region = [&](const sc::TValueRange& v) {
        return sc::FitNumberText(*v.Lo, dot) + QStringLiteral(" 〜 ") + sc::FitNumberText(*v.Hi, dot);
    };
    QCOMPARE(warnings[1],
             QStringLiteral("⊿Ea1 の 68.3 % 区間はつながっていません。χ² が最小値から 1 以内にあるのは ") +
                 region(regions[0]) + QStringLiteral("、") + region(regions[1]) +
                 QStringLiteral(" meV で、その間では χ² がそれより上がります。表の区間は両端を示します。"));
    const std::vector<sc::TLevelOutsideGap> outside = sc::LevelsOutsideGap(r);
    QCOMPARE(int(outside.size()), 1);
    QCOMPARE(
        warnings[2],
        QStringLiteral("フィットしたアクセプタ準位 ⊿Ea1 = ") + sc::FitNumberText(r.Best.DeltaEa1, dot) +
            QStringLiteral(" meV は、測定温度 ") + sc::FitNumberText(outside[0].Temperatures.front(), dot) +
            QStringLiteral("〜1000 K（40 点中 ") + QString::number(outside[0].Temperatures.size()) +
            QStringLiteral(" 点）では Ec より上にあります。そこではバンドギャップがその深さより狭くなっています。"));
}

void TFitDialogTest::guiThreadStaysFreeDuringALargeFit()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    form.SetMeasuredData(ModelPoints(LargeSetSize), QStringLiteral("large.txt"), sc::TCarrier::Electrons);
    TFitDialog* dialog = OpenFitDialog(form);
    // A timer of the GUI thread counts its ticks while the worker computes, the busy bar shown.
    int ticksWhileFitting = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] {
        if (dialog->IsComputing() && dialog->BusyBar->isVisible() && dialog->CancelButton->isEnabled())
            ++ticksWhileFitting;
    });
    int ticksAtEnd = -1;
    connect(dialog, &TFitDialog::FitEnded, [&] { ticksAtEnd = ticksWhileFitting; });
    ticker.start(0);
    FitAndWait(*dialog);
    QVERIFY(ticksAtEnd > 0);
    QVERIFY(dialog->LastFit().has_value());
    QVERIFY(!dialog->BusyBar->isVisible());
}

void TFitDialogTest::cancelAndCloseDuringALargeFit()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    form.SetMeasuredData(ModelPoints(LargeSetSize), QStringLiteral("large.txt"), sc::TCarrier::Electrons);
    TFitDialog* dialog = OpenFitDialog(form);
    const int runsBefore = form.Series2().RunCount();

    // Cancel: a neutral status, no box, nothing to apply, ready for the next fit.
    TModalBoxReader reader;
    QSignalSpy ended(dialog, &TFitDialog::FitEnded);
    QTest::mouseClick(dialog->FitButton, Qt::LeftButton);
    QVERIFY(dialog->IsFitting());
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    QVERIFY(ended.wait(FitTimeoutMs));
    QCOMPARE(dialog->StatusLabel->text(), QStringLiteral("状態: キャンセルしました"));
    QVERIFY(reader.boxes.empty());
    QVERIFY(!dialog->LastFit().has_value());
    QVERIFY(!dialog->ApplyButton->isEnabled());
    QVERIFY(dialog->FitButton->isEnabled());
    QCOMPARE(form.Series2().RunCount(), runsBefore);

    // Closed while fitting: the dialog goes away, the window stays and opens a new one.
    QTest::mouseClick(dialog->FitButton, Qt::LeftButton);
    QVERIFY(dialog->IsFitting());
    dialog->close();
    QTRY_VERIFY_WITH_TIMEOUT(form.FitDialog() == nullptr, FitTimeoutMs);
    QVERIFY(reader.boxes.empty());
    TFitDialog* again = OpenFitDialog(form);
    QVERIFY(again && again->isVisible());
    // The window destroyed with a fit running waits for it too.
    QTest::mouseClick(again->FitButton, Qt::LeftButton);
    QVERIFY(again->IsFitting());
}

void TFitDialogTest::errorsReachTheWindowsErrorBox()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    // A measured file that cannot be read opens no dialog.
    form.AskMeasuredFileName = [] { return std::optional<QString>(QStringLiteral("/nonexistent/n.txt")); };
    {
        TModalBoxReader reader;
        form.Fit1->trigger();
        QCOMPARE(int(reader.boxes.size()), 1);
        QCOMPARE(
            reader.boxes[0].text,
            QStringLiteral("測定データ '/nonexistent/n.txt' を開けません: ファイルまたはフォルダが見つかりません."));
        QVERIFY(!form.FitDialog());
    }

    form.SetMeasuredData(ModelPoints(30), QStringLiteral("synthetic.txt"), sc::TCarrier::Electrons);
    TFitDialog* dialog = OpenFitDialog(form);
    // A start text the boxes' rule rejects: the box START shows for it, and no fit.
    TypeText(form.Edit2, "4,5x");
    TypeText(dialog->StartEdits[1], "4,5x");
    TModalBoxReader reader;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTest::mouseClick(dialog->FitButton, Qt::LeftButton);
    QCOMPARE(int(reader.boxes.size()), 2);
    QCOMPARE(reader.boxes[1].text, reader.boxes[0].text);
    QCOMPARE(reader.boxes[1].icon, QMessageBox::Critical);
    QVERIFY(!dialog->IsFitting());

    // A setup the library refuses on the worker: its error in the window's box.
    TypeText(dialog->StartEdits[1], "45");
    for (QCheckBox* box : dialog->FreeBoxes)
        box->setChecked(false);
    QSignalSpy ended(dialog, &TFitDialog::FitEnded);
    QTest::mouseClick(dialog->FitButton, Qt::LeftButton);
    QVERIFY(ended.wait(FitTimeoutMs));
    QTRY_COMPARE(int(reader.boxes.size()), 3);
    QCOMPARE(reader.boxes[2].text,
             QStringLiteral(
                 "フィットを始められません: 求めるパラメータがありません（「求める」の列で 1 つ以上選んでください）."));
    QCOMPARE(dialog->StatusLabel->text(), QStringLiteral("状態: フィットできませんでした"));
}

int RunFitDialogTests(int argc, char* argv[])
{
    TFitDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FitDialogTest.moc"
