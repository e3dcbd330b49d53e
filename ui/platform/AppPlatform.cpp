// Application services of the window: names, error box, guarded handlers,
// critical boxes, fonts, decimal separator.
#include "AppPlatform.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <exception>

namespace sc {

namespace {

// Characters that need no final period: "." itself and everything below it.
constexpr char16_t LastQuietChar = u'.';

// Shown when something that is not a std::exception escapes a handler.
constexpr const char* UnknownErrorMessage = "Unknown error";

} // namespace

void ShowCriticalBox(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString ExecutableFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString ExecutableBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString ErrorBoxText(const QString& msg)
{
    if (!msg.isEmpty() && msg.back().unicode() <= LastQuietChar)
        return msg;
    return msg + u'.';
}

void ShowErrorBox(const QString& msg)
{
    ShowCriticalBox(QApplication::activeWindow(), ExecutableBaseName(), ErrorBoxText(msg));
}

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) { // sc::PlatformError and the library's own
        ShowErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(QString::fromLatin1(UnknownErrorMessage));
    }
}

void RegisterFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
}

QString UserDecimalSeparator()
{
    return QLocale::system().decimalPoint();
}

} // namespace sc
