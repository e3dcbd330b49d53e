#include "StartUp.h"

#include "AppPlatform.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>

namespace sc {

namespace {

constexpr int WindowFontPixelSize = 12;

// Qt's own dialog texts (file dialogs, message box buttons) in the user's language.
void InstallQtTranslations(QApplication& app, QTranslator& translator)
{
    if (translator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
}

} // namespace

void PrepareApplication(QApplication& app, QTranslator& qtTranslator)
{
    RegisterFontSubstitutes();
    InstallQtTranslations(app, qtTranslator);
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(WindowFontPixelSize);
    QApplication::setFont(font);
    QApplication::setWindowIcon(ApplicationIcon());
}

TApplicationWindows::TApplicationWindows()
{
    mainWindow_ = std::make_unique<TForm1>();
    Form1 = mainWindow_.get();
    aboutBox_ = std::make_unique<TAboutBox>();
    AboutBox = aboutBox_.get();
}

TApplicationWindows::~TApplicationWindows()
{
    AboutBox = nullptr;
    aboutBox_.reset();
    Form1 = nullptr;
    mainWindow_.reset();
}

} // namespace sc
