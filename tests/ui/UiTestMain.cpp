// Runs the window test classes in one application object.
#include <QApplication>

#include "AppPlatform.h"

int RunMainWindowTests(int argc, char* argv[]);
int RunAboutBoxTests(int argc, char* argv[]);

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    sc::RegisterFontSubstitutes();
    int failures = 0;
    for (int (*run)(int, char**) : {RunMainWindowTests, RunAboutBoxTests})
        failures += run(argc, argv);
    return failures == 0 ? 0 : 1;
}
