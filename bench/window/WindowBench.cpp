// SPDX-License-Identifier: GPL-3.0-or-later
// Window benchmark (run it under xvfb-run): prints medians over repeated runs
// of START click -> every view updated and painted, Open of a saved file ->
// painted, and process start -> first picture of the window beside a bare Qt
// window started the same way. Figures only; nothing is asserted.
#include "bench/window/WindowDriver.h"
#include "resultsfile/ResultsFile.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int DefaultRuns = 15;
constexpr int DefaultStartUpRuns = 9;
constexpr int StartUpTimeoutMs = 20000;
constexpr int DataPage = 4;    // the page shown at start
constexpr int DensityPage = 1; // a chart page: n(T)
// The label of the second yardstick: Japanese text as the window shows.
constexpr const char* BareWindowText = "シリコンキャリア統計";

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Report(const char* what, const std::vector<double>& ms)
{
    std::printf("%-52s median %8.2f ms  min %8.2f ms  max %8.2f ms  (%zu runs)\n", what, Median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size());
    std::fflush(stdout);
}

// --- start-up: a child process stamped by the preloaded probe -------------

// Milliseconds from spawning program to its first picture on the X server;
// negative when it did not show one in time.
double StartUpMs(const char* program, const char* argument, const std::string& stampFile)
{
    std::remove(stampFile.c_str());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("SC_FIRST_PICTURE_FILE=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back(std::string("LD_PRELOAD=") + SC_FIRST_PICTURE_PROBE);
    env.push_back("SC_FIRST_PICTURE_FILE=" + stampFile);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};

    const double startedAt = NowMs();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    double result = -1;
    while (NowMs() - startedAt < StartUpTimeoutMs) {
        std::ifstream stamp(stampFile);
        long long mappedNs = 0, pictureNs = 0;
        if (stamp >> mappedNs >> pictureNs) {
            result = pictureNs / 1e6 - startedAt;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

void MeasureStartUp(const QString& folder, int runs)
{
    const std::string stampFile = (folder + QStringLiteral("/first-picture")).toStdString();
    std::vector<double> bare, labelled, window;
    for (int i = 0; i < runs; ++i) {
        const double b = StartUpMs(SC_BARE_WINDOW_EXECUTABLE, nullptr, stampFile);
        const double l = StartUpMs(SC_BARE_WINDOW_EXECUTABLE, BareWindowText, stampFile);
        const double w = StartUpMs(SC_WINDOW_EXECUTABLE, nullptr, stampFile);
        if (b < 0 || l < 0 || w < 0) {
            std::printf("start-up: no first picture seen (is DISPLAY an X server?)\n");
            return;
        }
        bare.push_back(b);
        labelled.push_back(l);
        window.push_back(w);
    }
    Report("start-up: bare Qt window, spawn -> first picture", bare);
    Report("start-up: bare window with one label (fonts set up)", labelled);
    Report("start-up: the window, spawn -> first picture", window);
    std::printf("start-up ratio window / bare (medians): %.2f; window / labelled bare: %.2f\n",
                Median(window) / Median(bare), Median(window) / Median(labelled));
}

// --- commands in the running window ------------------------------------------

// Runs command, then events until the charts caught up and the shown page
// painted; returns the wall time of the whole.
// commandMs, when given, receives the part spent inside the command itself.
double TimeUntilPainted(TForm1& form, const std::function<void()>& command, double* commandMs = nullptr)
{
    sc::TPaintWatcher watcher(form.PageControl1->currentWidget());
    const double startedAt = NowMs();
    command();
    if (commandMs)
        *commandMs = NowMs() - startedAt;
    if (!sc::ProcessUntilShownPagePainted(form, watcher))
        std::printf("warning: the page did not paint in time\n");
    return NowMs() - startedAt;
}

void SettleEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The first visit of each chart page builds its plot: tab switch -> painted.
void MeasureFirstChartVisits(TForm1& form)
{
    std::vector<double> ms;
    for (int page = 0; page < DataPage; ++page) {
        SettleEvents();
        sc::TPaintWatcher watcher(form.PageControl1->widget(page));
        const double startedAt = NowMs();
        form.PageControl1->setCurrentIndex(page);
        if (!sc::ProcessUntilShownPagePainted(form, watcher))
            std::printf("warning: the page did not paint in time\n");
        ms.push_back(NowMs() - startedAt);
    }
    form.PageControl1->setCurrentIndex(DataPage);
    SettleEvents();
    Report("first visit of a chart page (plot built) -> painted", ms);
}

void MeasureStart(TForm1& form, int page, const char* what, int runs)
{
    form.PageControl1->setCurrentIndex(page);
    SettleEvents();
    TimeUntilPainted(form, [&] { form.Button1->click(); }); // warm-up
    std::vector<double> ms, inClick;
    for (int i = 0; i < runs; ++i) {
        SettleEvents();
        double clickMs = 0;
        ms.push_back(TimeUntilPainted(
            form, [&] { form.Button1->click(); }, &clickMs));
        inClick.push_back(clickMs);
    }
    Report(what, ms);
    Report("  of which the run inside the click handler", inClick);
}

void MeasureOpen(TForm1& form, const QString& folder, int page, const char* what, int runs)
{
    const QString file = folder + QStringLiteral("/run.txt");
    form.Button1->click();
    sc::SaveResultsFile(file.toStdString(), form.ComputedTable);
    form.AskOpenFileName = [file] { return std::optional<QString>(file); };
    form.PageControl1->setCurrentIndex(page);
    std::vector<double> ms;
    for (int i = 0; i <= runs; ++i) {
        form.Button2->click(); // CLEAR, so each Open starts from empty curves
        SettleEvents();
        const double t = TimeUntilPainted(form, [&] { form.N1->trigger(); });
        if (i > 0) // the first is a warm-up
            ms.push_back(t);
    }
    Report(what, ms);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRuns;
    // A loaded machine needs more start-ups for a steady median.
    const int startUpRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : DefaultStartUpRuns;
    QTemporaryDir folder;
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        std::printf("note: platform %s; the figures are meant for Xvfb (xcb)\n",
                    qPrintable(QGuiApplication::platformName()));

    MeasureStartUp(folder.path(), startUpRuns);

    const double createdFrom = NowMs();
    sc::SetUpApplicationLikeStartUp();
    sc::TRunningWindow window;
    std::printf("in this process: fonts, main window and about box created, shown and exposed in %.1f ms\n",
                NowMs() - createdFrom);
    TForm1& form = *window.form;
    MeasureFirstChartVisits(form);
    MeasureStart(form, DataPage, "START -> views updated, data page painted", runs);
    MeasureStart(form, DensityPage, "START -> views updated, n(T) page painted", runs);
    MeasureOpen(form, folder.path(), DataPage, "Open -> views updated, data page painted", runs);
    MeasureOpen(form, folder.path(), DensityPage, "Open -> views updated, n(T) page painted", runs);
    return 0;
}
