// SPDX-License-Identifier: GPL-3.0-or-later
// Writes pictures of the running window after a default START: each of the
// five pages and the about box, as page1-ef.png ... page5-data.png, about.png,
// then the n(T) chart zoomed (chart-zoomed.png), with a second run opened
// from a file (chart-two-runs.png) and with the hover readout
// (chart-readout.png); with three runs on n(T) and Ef(T)
// (chart-three-runs.png, chart-three-runs-ef.png); with nine long-named runs
// (chart-long-names.png) and their readout (chart-readout-many.png); zoomed
// to the wheel's limit (chart-zoom-limit.png) and within a decade of the log
// axis (chart-log-decade.png); zoomed and panned with the keys
// (chart-keys.png); an empty chart's menu (chart-menu-empty.png); the
// picture's size dialog (export-size-dialog.png), the file dialog
// (file-dialog.png) and an error box (error-box.png); the example Hall
// measurement (with wider error bars) over a START of the parameters it was
// made from, zoomed to its points (measured-points.png), and the regime
// markers over both (regime-markers.png); the fit dialog after a fit of the
// Hall example, its regimes marked on the residuals (fit-dialog.png), and
// its fitted curve beside a default START
// on n(T) (fit-curve.png), in the folder given as the one argument.
#include "analysis/MeasuredData.h"
#include "bench/window/WindowDriver.h"
#include "resultsfile/ResultsFile.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/platform/Chart.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcustomplot.h>

#include <cstdio>
#include <functional>

namespace {

const char* const PageFiles[] = {"page1-ef.png", "page2-n.png", "page3-p.png", "page4-eg.png", "page5-data.png"};
constexpr const char* AboutFile = "about.png";
constexpr int FermiPage = 0;
constexpr int DensityPage = 1;
// The second run of the two-run picture: ten times the donors; the third of
// the three-run pictures: a tenth of them.
const QString SecondRunNd1 = QStringLiteral("1e17");
const QString SecondRunFile = QStringLiteral("Nd1-1e17.txt");
const QString ThirdRunNd1 = QStringLiteral("1e15");
const QString ThirdRunFile = QStringLiteral("Nd1-1e15.txt");
// The runs of the long-name pictures: donor densities of samples whose files
// carry long names.
const char* const LongNameNd1[] = {"2e15", "5e15", "2e16", "5e16", "2e17", "5e17", "1e18", "2e18"};
const QString LongNameFile = QStringLiteral("sample-B%1-annealed-at-450C-then-quenched-Nd1-%2.txt");
// Wheel notches that reach the zoom's limit.
constexpr int LimitNotches = 200;
// The parameters the example measurement was made from (its comment says so).
const QString ExampleEd1 = QStringLiteral("44");
const QString ExampleNd1 = QStringLiteral("2.3e15");
const QString ExampleNa1 = QStringLiteral("4.1e13");
// Its points pictured with wider uncertainties than its 3 % (too short to see
// on a log axis): a fifth of the value, two fifths below 40 K; and the view
// of them.
const QString MeasuredFile = QStringLiteral("hall-n-type-wide.txt");
constexpr double WideShare = 0.2;
constexpr double ColdWideShare = 0.4;
constexpr double ColdBelowK = 40;
const QCPRange MeasuredBottom(7, 40);
const QCPRange MeasuredLeft(1e10, 1e16);
constexpr int SettleMs = 200;
constexpr int FitTimeoutMs = 60000;

bool Save(const QPixmap& picture, const QDir& folder, const char* name)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void Settle()
{
    QTimer settle;
    settle.setSingleShot(true);
    settle.start(SettleMs);
    sc::ProcessEventsUntil([&] { return !settle.isActive(); });
}

// Runs command, which shows a modal window; pictures that window once shown
// and closes it with close.
bool PictureModal(const std::function<void()>& command, const QDir& folder, const char* name,
                  const std::function<void(QWidget*)>& close)
{
    bool ok = false;
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        grabber.stop();
        Settle();
        ok = Save(modal->grab(), folder, name);
        close(modal);
    });
    grabber.start(20);
    command();
    return ok;
}

void Reject(QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }

// Runs START with Nd1 text nd1 and saves the run as fileName.
void SaveRun(TForm1& form, const QString& nd1, const QString& fileName)
{
    form.Edit3->setText(nd1);
    form.Button1->click();
    sc::SaveResultsFile(QFile::encodeName(fileName).toStdString(), form.ComputedTable);
}

// Opens the results file fileName through the Open command.
void OpenRun(TForm1& form, const QString& fileName)
{
    form.AskOpenFileName = [fileName] { return std::optional<QString>(fileName); };
    form.N1->trigger();
}

// Writes the example measurement to fileName with the wider uncertainties.
void WriteWiderUncertainties(const QString& fileName)
{
    QString text = QStringLiteral("T_K,n_cm3,sigma_n_cm3\n");
    for (const sc::TMeasuredPoint& p : sc::LoadMeasuredFile(SC_EXAMPLE_MEASURED_FILE))
        text += QStringLiteral("%1,%2,%3\n")
                    .arg(p.T)
                    .arg(p.Density)
                    .arg(p.Density * (p.T < ColdBelowK ? ColdWideShare : WideShare));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
}

void ShowPage(TForm1& form, int page)
{
    form.PageControl1->setCurrentIndex(page);
    sc::ProcessEventsUntil([&] { return sc::ChartsSynced(form); });
    Settle();
}

void Hover(sc::TChart& chart, QPoint at)
{
    QMouseEvent hover(QEvent::MouseMove, at, chart.Plot()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart.Plot(), &hover);
    Settle();
}

// A point of the plot area at fractions fx, fy of its width and height.
QPoint PlotPoint(const sc::TChart& chart, double fx, double fy)
{
    const QRect area = chart.PlotArea();
    return QPoint(area.left() + int(area.width() * fx), area.top() + int(area.height() * fy));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    sc::SetUpApplicationLikeStartUp();
    sc::TRunningWindow window;
    TForm1& form = *window.form;

    form.Button1->click();
    sc::ProcessEventsUntil([&] { return sc::ChartsSynced(form); });
    bool ok = true;
    for (int page = 0; page < form.PageControl1->count(); ++page) {
        form.PageControl1->setCurrentIndex(page);
        Settle();
        ok = Save(form.grab(), folder, PageFiles[page]) && ok;
    }

    // The electron density zoomed into the freeze-out knee.
    form.PageControl1->setCurrentIndex(DensityPage);
    Settle();
    sc::TChart& chart = *form.Chart2;
    const QRect area = chart.Plot()->axisRect()->rect();
    chart.ZoomToPixels(QRect(area.left() + area.width() * 45 / 100, area.top() + area.height() * 15 / 100,
                             area.width() * 35 / 100, area.height() * 40 / 100));
    sc::ProcessEventsUntil([&] { return !chart.IsZooming(); });
    Settle();
    ok = Save(form.grab(), folder, "chart-zoomed.png") && ok;

    // Two runs: a saved run with more donors opened after a default START.
    QTemporaryDir scratch;
    const QString secondRun = scratch.filePath(SecondRunFile);
    const QString thirdRun = scratch.filePath(ThirdRunFile);
    SaveRun(form, SecondRunNd1, secondRun);
    SaveRun(form, ThirdRunNd1, thirdRun);
    form.Button3->click();
    form.Button1->click();
    OpenRun(form, secondRun);
    ShowPage(form, DensityPage);
    ok = Save(form.grab(), folder, "chart-two-runs.png") && ok;

    // The readout of the pointer's nearest points.
    Hover(chart, QPoint(area.left() + area.width() * 55 / 100, area.top() + area.height() / 2));
    ok = Save(form.grab(), folder, "chart-readout.png") && ok;
    chart.ForgetPointer();

    // Three runs: their legend, and the same colours on another chart.
    OpenRun(form, thirdRun);
    ShowPage(form, DensityPage);
    ok = Save(form.grab(), folder, "chart-three-runs.png") && ok;
    ShowPage(form, FermiPage);
    ok = Save(form.grab(), folder, "chart-three-runs-ef.png") && ok;

    // Nine runs, eight of them from files with long names, and their readout.
    QStringList longNamed;
    for (int i = 0; i < int(std::size(LongNameNd1)); ++i) {
        const QString nd1 = QString::fromLatin1(LongNameNd1[i]);
        longNamed << scratch.filePath(LongNameFile.arg(17 + i).arg(nd1));
        SaveRun(form, nd1, longNamed.last());
    }
    form.Button3->click();
    form.Button1->click();
    for (const QString& run : longNamed)
        OpenRun(form, run);
    ShowPage(form, DensityPage);
    ok = Save(form.grab(), folder, "chart-long-names.png") && ok;
    Hover(chart, PlotPoint(chart, 0.6, 0.3));
    ok = Save(form.grab(), folder, "chart-readout-many.png") && ok;
    chart.ForgetPointer();

    // One run again: the Fermi level zoomed by the wheel on its line until
    // the zoom stops, the electron density within a decade of its log axis,
    // and the keys.
    form.Button1->click();
    ShowPage(form, FermiPage);
    sc::TChart& fermi = *form.Chart1;
    const sc::TChartPoint onLine = fermi.Series().Point(fermi.Series().Count() / 2);
    const QPointF notchesAt(fermi.Plot()->xAxis->coordToPixel(onLine.x), fermi.Plot()->yAxis->coordToPixel(onLine.y));
    for (int i = 0; i < LimitNotches; ++i)
        fermi.ZoomAtPixel(notchesAt, 1);
    Settle();
    ok = Save(form.grab(), folder, "chart-zoom-limit.png") && ok;
    fermi.ShowFullView();
    ShowPage(form, DensityPage);
    chart.ZoomTo(QCPRange(1, 12), QCPRange(3e15, 2e16));
    sc::ProcessEventsUntil([&] { return !chart.IsZooming(); });
    Settle();
    ok = Save(form.grab(), folder, "chart-log-decade.png") && ok;
    chart.ShowFullView();
    sc::ProcessEventsUntil([&] { return !chart.IsZooming(); });
    form.activateWindow();
    chart.setFocus();
    for (const Qt::Key key : {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up})
        QTest::keyClick(&chart, key);
    Settle();
    ok = Save(form.grab(), folder, "chart-keys.png") && ok;
    QTest::keyClick(&chart, Qt::Key_Home);
    sc::ProcessEventsUntil([&] { return !chart.IsZooming(); });

    // The picture's size dialog, proposed for a PNG. Files are named from the
    // scratch folder, so that the pictures show no random folder name.
    QDir::setCurrent(scratch.path());
    chart.AskImageFileName = [&] { return std::optional<QString>(QStringLiteral("n.png")); };
    ok = PictureModal([&] { chart.SaveImageAs(); }, folder, "export-size-dialog.png", Reject) && ok;

    // Qt's file dialog in Japanese, and the error box of a file nobody may write.
    form.AskSaveFileName = [&] { return sc::RunFileDialog(&form, form.SaveDialog1); };
    ok = PictureModal([&] { form.SaveAs1->trigger(); }, folder, "file-dialog.png", Reject) && ok;
    const QString readOnly = QStringLiteral("read-only.txt");
    QFile(readOnly).open(QIODevice::WriteOnly);
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    form.AskSaveFileName = [&] { return std::optional<QString>(readOnly); };
    ok = PictureModal([&] { form.SaveAs1->trigger(); }, folder, "error-box.png",
                      [](QWidget* box) { static_cast<QDialog*>(box)->accept(); }) &&
         ok;

    // An empty chart's menu: nothing to act on. The menu is a window of its
    // own, so the screen is pictured where the page lies.
    form.Button2->click();
    ShowPage(form, DensityPage);
    chart.PopUpContextMenu(chart.Plot()->mapToGlobal(PlotPoint(chart, 0.45, 0.4)));
    Settle();
    const QRect shown(form.mapToGlobal(QPoint(0, 0)), form.size());
    ok = Save(QGuiApplication::primaryScreen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height()),
              folder, "chart-menu-empty.png") &&
         ok;
    chart.ContextMenu()->close();

    // The fit dialog on the Hall example after its fit, its regimes marked on
    // the residuals, and the fitted curve as a run of its own beside a
    // default START (the regimes no longer marked).
    form.Button3->click();
    form.Button1->click();
    form.AskMeasuredFileName = [] { return std::optional<QString>(QStringLiteral(SC_EXAMPLE_MEASURED_FILE)); };
    form.Fit1->trigger();
    TFitDialog* fit = form.FitDialog();
    form.Regimes1->trigger();
    fit->FitButton->click();
    sc::ProcessEventsUntil([&] { return !fit->IsFitting(); }, FitTimeoutMs);
    Settle();
    ok = Save(fit->grab(), folder, "fit-dialog.png") && ok;
    form.Regimes1->trigger();
    fit->close();
    ShowPage(form, DensityPage);
    ok = Save(form.grab(), folder, "fit-curve.png") && ok;

    // The example measurement over a START of its parameters, then the regimes marked.
    form.Edit1->setText(ExampleEd1);
    form.Edit3->setText(ExampleNd1);
    form.Edit4->setText(ExampleNa1);
    form.Button1->click();
    const QString measured = scratch.filePath(MeasuredFile);
    WriteWiderUncertainties(measured);
    form.AskMeasuredFileName = [&] { return std::optional<QString>(measured); };
    form.OpenMeasured1->trigger();
    ShowPage(form, DensityPage);
    chart.ZoomTo(MeasuredBottom, MeasuredLeft);
    sc::ProcessEventsUntil([&] { return !chart.IsZooming(); });
    Settle();
    ok = Save(form.grab(), folder, "measured-points.png") && ok;
    chart.ShowFullView();
    sc::ProcessEventsUntil([&] { return !chart.IsZooming(); });
    form.Regimes1->trigger();
    ShowPage(form, DensityPage);
    ok = Save(form.grab(), folder, "regime-markers.png") && ok;

    // The version-information command shows the about box modally.
    ok = PictureModal([&] { form.N2Click(); }, folder, AboutFile,
                      [](QWidget* box) { static_cast<TAboutBox*>(box)->OKButtonClick(); }) &&
         ok;
    return ok ? 0 : 1;
}
