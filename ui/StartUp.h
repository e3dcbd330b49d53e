// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up shared by the application entry and the programs that drive the
// window (screenshots, benchmarks): application set-up and the two windows.
#pragma once

#include <QTranslator>

#include <memory>

class QApplication;
class TForm1;
class TAboutBox;

namespace sc {

// Font substitutes, Qt's own dialog texts in Japanese whatever the locale,
// the window font and the application icon.
void PrepareApplication(QApplication& app, QTranslator& qtTranslator);

// The application's two windows: the main window (Form1) and the about box
// (AboutBox, hidden), created in that order; the about box goes first again
// when they are destroyed.
class TApplicationWindows {
public:
    TApplicationWindows();
    ~TApplicationWindows();
    TApplicationWindows(const TApplicationWindows&) = delete;
    TApplicationWindows& operator=(const TApplicationWindows&) = delete;

    TForm1& MainWindow() { return *mainWindow_; }

private:
    std::unique_ptr<TForm1> mainWindow_;
    std::unique_ptr<TAboutBox> aboutBox_;
};

} // namespace sc
