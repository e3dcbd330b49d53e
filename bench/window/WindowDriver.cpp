// SPDX-License-Identifier: GPL-3.0-or-later
// Driving the main window from screenshot and benchmark programs.
#include "bench/window/WindowDriver.h"

#include "ui/StartUp.h"
#include "ui/Unit1.h"
#include "ui/platform/Chart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace sc {

void SetUpApplicationLikeStartUp()
{
    // Static, so the translator lives on after this call returns.
    static QTranslator qtTranslator;
    PrepareApplication(*qApp, qtTranslator);
}

// windows is declared before form, so it is built first and form can point into it.
TRunningWindow::TRunningWindow() : windows(std::make_unique<TApplicationWindows>()), form(&windows->MainWindow())
{
    form->show();
    // Only warns on timeout; construction goes on.
    if (!QTest::qWaitForWindowExposed(form))
        std::fprintf(stderr, "warning: the main window was not exposed\n");
}

TRunningWindow::~TRunningWindow() = default;

bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // done is checked before any events run, so a condition already true returns at once.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

bool ChartsSynced(const TForm1& form)
{
    for (const TChart* chart : {form.Chart1, form.Chart2, form.Chart3, form.Chart4})
        if (chart->IsDirty())
            return false;
    return true;
}

TPaintWatcher::TPaintWatcher(QWidget* within) : within_(within) { qApp->installEventFilter(this); }

TPaintWatcher::~TPaintWatcher() { qApp->removeEventFilter(this); }

bool TPaintWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The watched widget itself or any widget inside it counts; returning false lets every
        // event go on to its target.
        if (widget && (widget == within_ || within_->isAncestorOf(widget)))
            ++paints;
    }
    return false;
}

bool ProcessUntilShownPagePainted(const TForm1& form, const TPaintWatcher& watcher, int timeoutMs)
{
    // Both must hold together: every chart synced and at least one paint seen.
    return ProcessEventsUntil([&] { return ChartsSynced(form) && watcher.paints > 0; }, timeoutMs);
}

} // namespace sc
