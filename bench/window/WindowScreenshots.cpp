// SPDX-License-Identifier: GPL-3.0-or-later
// Writes pictures of the running window after a default START: each of the
// five pages and the about box, as page1-ef.png ... page5-data.png, about.png,
// then the n(T) chart zoomed (chart-zoomed.png), with a second run opened
// from a file (chart-two-runs.png) and with the hover readout
// (chart-readout.png), in the folder given as the one argument.
#include "bench/window/WindowDriver.h"
#include "resultsfile/ResultsFile.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/platform/Chart.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <qcustomplot.h>

#include <cstdio>

namespace {

const char* const PageFiles[] = {"page1-ef.png", "page2-n.png", "page3-p.png", "page4-eg.png", "page5-data.png"};
constexpr const char* AboutFile = "about.png";
constexpr int DensityPage = 1;
// The second run of the two-run picture: ten times the donors.
const QString SecondRunNd1 = QStringLiteral("1e17");
const QString SecondRunFile = QStringLiteral("Nd1-1e17.txt");
constexpr int SettleMs = 200;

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
    form.Edit3->setText(SecondRunNd1);
    form.Button1->click();
    sc::SaveResultsFile(QFile::encodeName(secondRun).toStdString(), form.ComputedTable);
    form.Button3->click();
    form.Button1->click();
    form.AskOpenFileName = [secondRun] { return std::optional<QString>(secondRun); };
    form.N1->trigger();
    sc::ProcessEventsUntil([&] { return sc::ChartsSynced(form); });
    Settle();
    ok = Save(form.grab(), folder, "chart-two-runs.png") && ok;

    // The readout of the pointer's nearest points.
    const QPoint at(area.left() + area.width() * 55 / 100, area.top() + area.height() / 2);
    QMouseEvent hover(QEvent::MouseMove, at, chart.Plot()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart.Plot(), &hover);
    Settle();
    ok = Save(form.grab(), folder, "chart-readout.png") && ok;

    // The version-information command shows the about box modally: picture
    // and close it from a timer while it runs.
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        grabber.stop();
        Settle();
        ok = Save(box->grab(), folder, AboutFile) && ok;
        box->OKButtonClick();
    });
    grabber.start(20);
    form.N2Click();
    return ok ? 0 : 1;
}
