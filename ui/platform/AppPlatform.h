// SPDX-License-Identifier: GPL-3.0-or-later
// The window's application services: executable names, the error box and the
// words it gives the system's reasons, the one place where a handler's
// exception is caught and the wiring of handlers through it, critical boxes,
// font substitutes, the layout's fonts and the user's decimal separator.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace sc {

class FileError;

// The running executable's file name without its directory ("si-carriers").
QString ExecutableFileName();

// The executable's file name without its extension: the error box's caption.
QString ExecutableBaseName();

// text with its tabs, vertical tabs and form feeds as spaces, both as the
// characters and as the escapes "\x09", "\x0B" and "\x0C" that messages
// quote them by; every other escape (a line break's too) stays as it is.
QString WithSpacedWhitespace(QString text);

// WithSpacedWhitespace(msg) with "." appended unless its last character is
// "." or sorts below "." (space, "!", ",", "-" ...); an empty message becomes ".".
QString ErrorBoxText(const QString& msg);

// The window's words for a file error: for one the system reported, its
// subject, then ": " and Japanese words for the common reasons (no such file
// or folder, no permission, read-only, no space, a folder), else the
// system's own text in parentheses; then the error's note. Any other: what().
QString FileErrorText(const FileError& error);

// The system's reason for errorNumber as the window words it after a subject:
// ": " and Japanese words for the common reasons, else " (the system's text)".
QString SystemReasonText(int errorNumber);

// Shows the application-modal error box: caption ExecutableBaseName(), text
// ErrorBoxText(msg), critical icon, OK; returns when the user dismisses it.
void ShowErrorBox(const QString& msg);

// Runs handler; any exception leaving it is shown with ShowErrorBox (a
// FileError in FileErrorText's words) and swallowed there, so nothing ever unwinds into Qt. The one catch of the
// window.
void RunGuarded(const std::function<void()>& handler);

// Connects sender's signal to receiver's handler, run through RunGuarded:
// how every command of the window and its dialogs is wired. The handler gets
// the signal's leading arguments it declares (none, or all of a signal's).
template <typename Sender, typename Signal, typename Receiver, typename... Args>
void ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)(Args...))
{
    QObject::connect(sender, signal, receiver, [receiver, handler](Args... args) {
        RunGuarded([&] { (receiver->*handler)(std::forward<Args>(args)...); });
    });
}

// Shows an application-modal box with the critical icon and OK, placed over
// parent (which may be null); returns when the user dismisses it.
void ShowCriticalBox(QWidget* parent, const QString& caption, const QString& text);

// Maps the layout's font faces to installed ones: "ＭＳ Ｐゴシック" → IPAPGothic,
// "ＭＳ Ｐ明朝" → IPAPMincho, "Times New Roman" → Liberation Serif.
void RegisterFontSubstitutes();

// The face to ask for in place of layoutFace: layoutFace itself when it is
// installed, else its first installed substitute, else layoutFace (Qt's own
// fallback then chooses). Naming an installed face spares the font matcher
// its fallback search for a missing one.
QString InstalledFace(const QString& layoutFace);

// A font of the layout: InstalledFace(layoutFace) at pixelSize pixels.
QFont PixelFont(const QString& layoutFace, int pixelSize, bool bold = false, bool italic = false);

// The decimal separator of the user's locale (QLocale::system()).
QString UserDecimalSeparator();

} // namespace sc
