// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real main window from a program of its own (screenshots and
// benchmarks): the application set up as at start-up, commands clicked, the
// event loop run until the views have caught up.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QApplication;
class QWidget;
class TForm1;
class TAboutBox;

namespace sc {

class TApplicationWindows;

// The application set up as its start-up does it.
void SetUpApplicationLikeStartUp();

// The main window and the about box, created as at start-up (Form1 and
// AboutBox point at them) and the main window shown and exposed.
struct TRunningWindow {
    TRunningWindow();
    ~TRunningWindow();
    std::unique_ptr<TApplicationWindows> windows;
    TForm1* form;
};

// Runs the event loop until done() holds or timeoutMs passed; false on timeout.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Whether no shown chart waits for a rebuild of its drawn copy (hidden charts
// catch up when shown).
bool ChartsSynced(const TForm1& form);

// Counts paint events of the widgets inside one widget (the shown page).
class TPaintWatcher : public QObject {
public:
    explicit TPaintWatcher(QWidget* within);
    ~TPaintWatcher() override;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* within_;
};

// Runs the event loop until the charts have caught up and the shown page has
// painted since watcher was reset; false on timeout.
bool ProcessUntilShownPagePainted(const TForm1& form, const TPaintWatcher& watcher, int timeoutMs = 5000);

} // namespace sc
