// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StartUp.h"

#include "ui/AppIdentity.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/platform/AppPlatform.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace sc {

namespace {

// Qt's own dialog texts (file dialogs, message box buttons) in Japanese, the
// window's one language, whatever the user's locale. Without Qt's translation
// files (the package depends on them) those texts stay English.
void InstallQtTranslations(QApplication& app, QTranslator& translator)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                         folder)) {
        qWarning("Qt's Japanese translations (qtbase_ja.qm) are not installed in %s", qPrintable(folder));
        return;
    }
    app.installTranslator(&translator);
}

} // namespace

void PrepareApplication(QApplication& app, QTranslator& qtTranslator)
{
    RegisterFontSubstitutes();
    InstallQtTranslations(app, qtTranslator);
    QApplication::setFont(WindowFont());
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
