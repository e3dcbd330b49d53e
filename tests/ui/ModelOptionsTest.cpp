// SPDX-License-Identifier: GPL-3.0-or-later
// The model beyond the four parameters in the window: the model dialog reads
// its texts by the command line's rule and names a refused field in the error
// box, the choice lasts for the session and shows in the status bar, the
// general run adds the general model's sweep to every chart beside START's,
// and the fit dialog fits with the chosen model.
#include "analysis/CarrierFit.h"
#include "analysis/FitReport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/platform/Chart.h"
#include "ui/platform/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <optional>

using sc::uitest::TModalBoxReader;
using sc::uitest::TWindowFixture;

namespace {

const QString SiPFile = QStringLiteral(SC_TEST_DATA_DIR "/../../docs/examples/hall-si-p.txt");
constexpr int FitTimeoutMs = 60000;

// Fermi-Dirac statistics, g_D = 2, and a further donor and acceptor.
sc::TModelChoice NonDefaultChoice()
{
    sc::TModelChoice choice;
    choice.Statistics = sc::TCarrierStatistics::FermiDirac;
    choice.Gd = 2.0;
    choice.ExtraDonors = {{150.0, 3e15, 2.0}};
    choice.ExtraAcceptors = {{350.0, 1e14, 4.0}};
    return choice;
}

// The values of run r of series, in x order.
QVector<sc::TChartPoint> RunPoints(const sc::TFastLineSeries& series, int r)
{
    QVector<sc::TChartPoint> points;
    for (const sc::TChartPoint& p : series.Points())
        if (p.run == r)
            points.push_back(p);
    return points;
}

} // namespace

class TModelOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { sc::uitest::QuietOffscreenWarnings(); }
    void dialogShowsAndReadsBackAChoice();
    void refusedTextIsNamedAndTheDialogStaysOpen_data();
    void refusedTextIsNamedAndTheDialogStaysOpen();
    void choiceLastsAndShowsInTheStatusBar();
    void generalRunAddsTheGeneralSweepToEveryChart();
    void fitUsesTheChosenModel();
};

void TModelOptionsTest::dialogShowsAndReadsBackAChoice()
{
    const sc::TModelChoice choice = NonDefaultChoice();
    TModelDialog dialog(choice);
    QCOMPARE(dialog.objectName(), QStringLiteral("ModelDialog"));
    QCOMPARE(dialog.StatisticsBox->count(), 2);
    QCOMPARE(dialog.StatisticsBox->itemText(0), QStringLiteral("ボルツマン統計"));
    QCOMPARE(dialog.StatisticsBox->itemText(1), QStringLiteral("フェルミ–ディラック統計"));
    QCOMPARE(dialog.StatisticsBox->currentIndex(), 1);
    QCOMPARE(dialog.GdEdit->text(), QStringLiteral("2"));
    QCOMPARE(dialog.GaEdit->text(), QStringLiteral("1"));
    QCOMPARE(dialog.SpeciesGrid->rowCount(), 2);
    QVERIFY(dialog.ChoiceFromControls() == choice);

    // A row added and filled, with blanks as the command line allows and an
    // empty factor (1); the first row removed.
    QTest::mouseClick(dialog.AddButton, Qt::LeftButton);
    QCOMPARE(dialog.SpeciesGrid->rowCount(), 3);
    dialog.SpeciesGrid->item(2, TModelDialog::DepthColumn)->setText(QStringLiteral(" 54 "));
    dialog.SpeciesGrid->item(2, TModelDialog::ConcentrationColumn)->setText(QStringLiteral("1e15"));
    dialog.SpeciesGrid->item(2, TModelDialog::FactorColumn)->setText(QString());
    dialog.SpeciesGrid->setCurrentCell(0, TModelDialog::DepthColumn);
    QTest::mouseClick(dialog.RemoveButton, Qt::LeftButton);
    const sc::TModelChoice read = dialog.ChoiceFromControls();
    QCOMPARE(read.ExtraDonors.size(), std::size_t(1));
    QVERIFY(read.ExtraDonors[0] == (sc::TImpuritySpecies{54.0, 1e15, 1.0}));
    QVERIFY(read.ExtraAcceptors == choice.ExtraAcceptors);

    // Cancel keeps the choice shown at the start.
    dialog.GdEdit->setText(QStringLiteral("4"));
    dialog.ButtonBox->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.Choice() == choice);
}

void TModelOptionsTest::refusedTextIsNamedAndTheDialogStaysOpen_data()
{
    QTest::addColumn<QString>("gd");
    QTest::addColumn<QString>("concentration");
    QTest::addColumn<QString>("box");
    QTest::newRow("factor 0") << "0"
                              << "1e15"
                              << "縮退因子 gd の '0' は 0 より大きい数値ではありません.";
    QTest::newRow("factor not a number") << "two"
                                         << "1e15"
                                         << "縮退因子 gd の 'two' は数値ではありません.";
    QTest::newRow("factor overflow") << "1e400"
                                     << "1e15"
                                     << "縮退因子 gd の '1e400' は大きすぎます（浮動小数点数のオーバーフロー）.";
    QTest::newRow("negative concentration") << "2"
                                            << "-1e15"
                                            << "追加の不純物 1 行目の濃度 の '-1e15' は 0 以上の数値ではありません.";
    QTest::newRow("concentration overflow")
        << "2"
        << "1e400"
        << "追加の不純物 1 行目の濃度 の '1e400' は大きすぎます（浮動小数点数のオーバーフロー）.";
}

void TModelOptionsTest::refusedTextIsNamedAndTheDialogStaysOpen()
{
    QFETCH(QString, gd);
    QFETCH(QString, concentration);
    QFETCH(QString, box);
    TModelDialog dialog(sc::TModelChoice{});
    dialog.show();
    dialog.GdEdit->setText(gd);
    dialog.AddSpeciesRow(true, QStringLiteral("54"), concentration, QStringLiteral("2"));
    TModalBoxReader reader;
    dialog.ButtonBox->button(QDialogButtonBox::Ok)->click();
    QTRY_COMPARE(int(reader.boxes.size()), 1);
    QCOMPARE(reader.boxes[0].text, box);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.Choice() == sc::TModelChoice{});
}

void TModelOptionsTest::choiceLastsAndShowsInTheStatusBar()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QVERIFY(form.ModelChoice() == sc::TModelChoice{});
    QVERIFY(!form.ModelStatusLabel);
    const QSize before = form.size();
    const int clientHeight = form.centralWidget()->height();
    std::optional<sc::TModelChoice> shownToTheDialog;
    form.AskModelChoice = [&](const sc::TModelChoice& current) {
        shownToTheDialog = current;
        return std::optional<sc::TModelChoice>(NonDefaultChoice());
    };
    form.ModelOptions1->trigger();
    QVERIFY(shownToTheDialog == sc::TModelChoice{});
    QVERIFY(form.ModelChoice() == NonDefaultChoice());
    QVERIFY(form.ModelStatusLabel && !form.statusBar()->isHidden());
    QCOMPARE(form.ModelStatusLabel->text(),
             QStringLiteral("モデル: フェルミ–ディラック統計、gd = 2、追加ドナー 1 種、追加アクセプタ 1 種"));
    QTRY_COMPARE(form.centralWidget()->height(), clientHeight); // the window grew by the bar instead

    // Cancelled: the choice stays; back to the sweep's model: the bar goes and the window shrinks back.
    form.AskModelChoice = [&](const sc::TModelChoice& current) {
        shownToTheDialog = current;
        return std::optional<sc::TModelChoice>();
    };
    form.ModelOptions1->trigger();
    QVERIFY(shownToTheDialog == NonDefaultChoice());
    QVERIFY(form.ModelChoice() == NonDefaultChoice());
    form.AskModelChoice = [](const sc::TModelChoice&) { return std::optional<sc::TModelChoice>(sc::TModelChoice{}); };
    form.ModelOptions1->trigger();
    QVERIFY(form.statusBar()->isHidden());
    QTRY_COMPARE(form.size(), before);
}

void TModelOptionsTest::generalRunAddsTheGeneralSweepToEveryChart()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    QTest::mouseClick(form.Button1, Qt::LeftButton); // START first: its run and grid stay
    const QString gridCell = form.StringGrid1->Cell(2, 291);
    const double computedN = form.ComputedTable.Row(291).n;
    sc::TModelChoice choice;
    choice.Statistics = sc::TCarrierStatistics::FermiDirac;
    choice.Gd = 2.0;
    form.AskModelChoice = [&](const sc::TModelChoice&) { return std::optional<sc::TModelChoice>(choice); };
    form.ModelOptions1->trigger();
    sc::uitest::TypeText(form.Edit3, QStringLiteral("1e18"));
    form.GeneralRun1->trigger();

    const sc::TDopingParams params = sc::ConvertParameterTexts(
        {form.Edit1->text().toStdString(), form.Edit2->text().toStdString(), "1e18", form.Edit4->text().toStdString()},
        ".");
    const sc::TSweepOutcome expected = sc::RunGeneralSweep(params, choice);
    QCOMPARE(int(expected.Rows.size()), sc::TResultTable::RowCount);
    const QString label =
        QStringLiteral("FD gd=2 ⊿Ed1=%1 ⊿Ea1=%2 Nd1=1e18 Na1=%3")
            .arg(form.Edit1->text().trimmed(), form.Edit2->text().trimmed(), form.Edit4->text().trimmed());
    const std::pair<sc::TFastLineSeries*, double sc::TResultRow::*> charts[] = {{&form.Series1(), &sc::TResultRow::Ef},
                                                                                {&form.Series2(), &sc::TResultRow::n},
                                                                                {&form.Series3(), &sc::TResultRow::p},
                                                                                {&form.Series4(), &sc::TResultRow::Eg}};
    for (const auto& [series, column] : charts) {
        QCOMPARE(series->RunCount(), 2);
        QCOMPARE(series->RunLabel(1), label);
        const QVector<sc::TChartPoint> points = RunPoints(*series, 1);
        QCOMPARE(points.size(), qsizetype(expected.Rows.size()));
        // x ascends, so the rows appear from 1000 K down.
        for (qsizetype i = 0; i < points.size(); ++i) {
            const sc::TResultRow& row = expected.Rows[expected.Rows.size() - 1 - std::size_t(i)].Values;
            QCOMPARE(points[i].T, row.T);
            QCOMPARE(points[i].y, row.*column);
        }
    }
    // The grid and the computed table still hold START's values.
    QCOMPARE(form.StringGrid1->Cell(2, 291), gridCell);
    QCOMPARE(form.ComputedTable.Row(291).n, computedN);
}

void TModelOptionsTest::fitUsesTheChosenModel()
{
    TWindowFixture fixture;
    TForm1& form = fixture.form();
    sc::TModelChoice choice;
    choice.Statistics = sc::TCarrierStatistics::FermiDirac;
    choice.Gd = 2.0;
    form.AskModelChoice = [&](const sc::TModelChoice&) { return std::optional<sc::TModelChoice>(choice); };
    form.ModelOptions1->trigger();
    form.AskMeasuredFileName = [] { return std::optional<QString>(SiPFile); };
    form.Fit1->trigger();
    TFitDialog* dialog = form.FitDialog();
    QVERIFY(dialog);
    QVERIFY(!dialog->ModelLabel->isHidden());
    QCOMPARE(dialog->ModelLabel->text(), QStringLiteral("モデル: フェルミ–ディラック統計、gd = 2"));

    QSignalSpy ended(dialog, &TFitDialog::FitEnded);
    QTest::mouseClick(dialog->FitButton, Qt::LeftButton);
    QVERIFY(ended.wait(FitTimeoutMs));
    QVERIFY(dialog->LastFit());
    const sc::TFitSetup setup = dialog->SetupFromControls();
    QVERIFY(setup.Model == choice);
    const std::vector<sc::TMeasuredPoint> points = sc::LoadMeasuredFile(SiPFile.toStdString());
    const sc::TFitResult expected = sc::FitCarrierDensity(points, setup);
    QVERIFY(expected.Converged());
    QCOMPARE(dialog->LastFit()->Result.Best.Nd1, expected.Best.Nd1);
    QCOMPARE(dialog->LastFit()->Result.Best.DeltaEd1, expected.Best.DeltaEd1);
    // The report names the model as the command line's does.
    const std::string report = sc::FormatFitReport(dialog->LastFit()->Result, dialog->LastFit()->Setup, points,
                                                   SiPFile.toStdString(), sc::TReportFormat::Text);
    QVERIFY2(report.find("\nModel: Fermi-Dirac statistics, gd = 2, ga = 1\n") != std::string::npos, report.c_str());

    // A new choice reaches the open dialog.
    form.AskModelChoice = [](const sc::TModelChoice&) { return std::optional<sc::TModelChoice>(sc::TModelChoice{}); };
    form.ModelOptions1->trigger();
    QVERIFY(dialog->ModelLabel->isHidden());
    QVERIFY(dialog->SetupFromControls().Model == sc::TModelChoice{});
}

int RunModelOptionsTests(int argc, char* argv[])
{
    TModelOptionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ModelOptionsTest.moc"
