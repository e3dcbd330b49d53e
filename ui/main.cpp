// Application entry: font substitutes, the main window and the about box,
// then the event loop until the main window closes.
#include "Unit1.h"
#include "Unit2.h"

#include "AppPlatform.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// Qt's own dialog texts (file dialogs, message box buttons) in the user's language.
void InstallQtTranslations(QApplication& app, QTranslator& translator)
{
    if (translator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTranslator qtTranslator;
    std::unique_ptr<TForm1> mainWindow;
    std::unique_ptr<TAboutBox> aboutBox;
    bool created = false;
    sc::RunGuarded([&] {
        sc::RegisterFontSubstitutes();
        InstallQtTranslations(app, qtTranslator);
        QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
        font.setPixelSize(12);
        QApplication::setFont(font);
        QApplication::setWindowIcon(sc::ApplicationIcon());
        mainWindow = std::make_unique<TForm1>();
        Form1 = mainWindow.get();
        aboutBox = std::make_unique<TAboutBox>();
        AboutBox = aboutBox.get();
        created = true;
    });
    if (!created)
        return 0;
    Form1->show();
    QApplication::exec();
    // The about box goes first, then the main window with its tables.
    AboutBox = nullptr;
    aboutBox.reset();
    Form1 = nullptr;
    mainWindow.reset();
    return 0;
}
