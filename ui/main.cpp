// SPDX-License-Identifier: GPL-3.0-or-later
// Application entry: set-up, the main window and the about box, then the
// event loop until the main window closes.
#include "ui/StartUp.h"
#include "ui/Unit1.h"
#include "ui/platform/AppPlatform.h"

#include <QApplication>

#include <optional>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTranslator qtTranslator;
    std::optional<sc::TApplicationWindows> windows;
    // An error while the windows are created is shown; the window then never opens.
    sc::RunGuarded([&] {
        sc::PrepareApplication(app, qtTranslator);
        windows.emplace();
    });
    if (!windows)
        return 0;
    windows->MainWindow().show();
    QApplication::exec();
    windows.reset();
    return 0;
}
