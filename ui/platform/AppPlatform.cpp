// SPDX-License-Identifier: GPL-3.0-or-later
// Application services of the window: names, error box, guarded handlers,
// critical boxes, fonts, decimal separator.
#include "ui/platform/AppPlatform.h"

#include "base/Errors.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QLocale>
#include <QMessageBox>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace sc {

namespace {

// Characters that need no final period: "." itself and everything below it.
constexpr char16_t LastQuietChar = u'.';

// Whitespace controls the error box shows as a space, as the library's
// escapes ("\x09": the Japanese fonts draw the backslash as a yen sign, so
// it would read "¥x09") and as themselves. Line breaks and every other
// control stay escaped: they could make the message seem to say something else.
constexpr QLatin1StringView SpacedEscapes[] = {QLatin1StringView("\\x09"), QLatin1StringView("\\x0B"),
                                               QLatin1StringView("\\x0C")};
constexpr char16_t SpacedControls[] = {u'\t', u'\v', u'\f'};

// Shown when something that is not a std::exception escapes a handler.
constexpr const char* UnknownErrorMessage = "Unknown error";

// The window's words for the system's common reasons.
struct TReasonWords {
    int errorNumber;
    const char* words;
};
constexpr TReasonWords ReasonWords[] = {
    {ENOENT, "ファイルまたはフォルダが見つかりません"},
    {EACCES, "アクセスが許可されていません"},
    {EPERM, "アクセスが許可されていません"},
    {EROFS, "読み取り専用の場所には書き込めません"},
    {ENOSPC, "ディスクに空きがありません"},
    {EISDIR, "その名前はフォルダです"},
};

} // namespace

void ShowCriticalBox(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString ExecutableFileName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

QString ExecutableBaseName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

QString WithSpacedWhitespace(QString text)
{
    for (const QLatin1StringView escape : SpacedEscapes)
        text.replace(escape, QStringLiteral(" "));
    for (const char16_t control : SpacedControls)
        text.replace(QChar(control), u' ');
    return text;
}

QString ErrorBoxText(const QString& msg)
{
    const QString text = WithSpacedWhitespace(msg);
    if (!text.isEmpty() && text.back().unicode() <= LastQuietChar)
        return text;
    return text + u'.';
}

QString SystemReasonText(int errorNumber)
{
    const auto known = std::find_if(std::begin(ReasonWords), std::end(ReasonWords),
                                    [&](const TReasonWords& r) { return r.errorNumber == errorNumber; });
    if (known != std::end(ReasonWords))
        return QStringLiteral(": ") + QString::fromUtf8(known->words);
    return QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errorNumber)) + u')';
}

QString FileErrorText(const FileError& error)
{
    if (error.ErrorNumber() == 0)
        return QString::fromUtf8(error.what());
    return QString::fromUtf8(error.Subject()) + SystemReasonText(error.ErrorNumber()) + QString::fromUtf8(error.Note());
}

void ShowErrorBox(const QString& msg)
{
    ShowCriticalBox(QApplication::activeWindow(), ExecutableBaseName(), ErrorBoxText(msg));
}

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const FileError& e) {
        ShowErrorBox(FileErrorText(e));
    } catch (const std::exception& e) { // sc::UserVisibleError and the library's own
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

QString InstalledFace(const QString& layoutFace)
{
    // Asking fontconfig about a missing face costs about a millisecond, and
    // the layout names its few faces many times: remember each answer, keyed
    // by the face and its substitutes.
    static QHash<QString, QString> answers;
    const QStringList substitutes = QFont::substitutes(layoutFace);
    const QString key = substitutes.join(u'\n') + u'\n' + layoutFace;
    if (const auto known = answers.constFind(key); known != answers.constEnd())
        return *known;
    QString face = layoutFace;
    if (!QFontDatabase::hasFamily(layoutFace)) {
        const auto installed = std::find_if(substitutes.begin(), substitutes.end(),
                                            [](const QString& s) { return QFontDatabase::hasFamily(s); });
        if (installed != substitutes.end())
            face = *installed;
    }
    answers.insert(key, face);
    return face;
}

QFont PixelFont(const QString& layoutFace, int pixelSize, bool bold, bool italic)
{
    QFont font(InstalledFace(layoutFace));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QString UserDecimalSeparator() { return QLocale::system().decimalPoint(); }

} // namespace sc
