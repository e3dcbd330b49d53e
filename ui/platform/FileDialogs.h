// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialogs of the window and its charts: the settings of an Open or
// Save dialog (file types and the suffix a typed name gets), asking the
// user for a file name with it, and the name as the system takes it.
#pragma once

#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace sc {

// The settings of one file dialog.
struct TFileDialogSettings {
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QStringList nameFilters;     // each "description(pattern)"; the part in parentheses filters
    QStringList defaultSuffixes; // one per filter: appended to a typed name without one while that filter is chosen
};

// The locale of the file dialogs' dates and sizes: Japanese, the window's one
// language, whatever the user's locale.
QLocale FileDialogLocale();

// A file's type as the dialogs list it: "フォルダ", "txt ファイル" by its
// suffix, or "ファイル" without one.
QString FileTypeWords(const QFileInfo& file);

// The file dialog for these settings, configured but not shown: any typed
// name is accepted, overwriting asks first, the first filter is chosen, and
// its file list gives types, sizes and dates in Japanese (FileTypeWords,
// FileDialogLocale).
std::unique_ptr<QFileDialog> CreateFileDialog(QWidget* parent, const TFileDialogSettings& settings);

// Runs that dialog modally: the chosen file name, or nullopt when cancelled.
std::optional<QString> RunFileDialog(QWidget* parent, const TFileDialogSettings& settings);

// Asks the user for a file name: the chosen name, or nullopt when cancelled.
using TFileNameRequest = std::function<std::optional<QString>()>;

// A chosen name as the file functions take it: in the system's encoding of file names.
std::string LocalFileName(const QString& name);

} // namespace sc
