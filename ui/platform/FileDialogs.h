// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialogs of the window and its charts: the settings of an Open or
// Save dialog (file types and the suffix a typed name gets), and asking the
// user for a file name with it.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace sc {

// The settings of one file dialog.
struct TFileDialogSettings {
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QStringList nameFilters;     // each "description(pattern)"; the part in parentheses filters
    QStringList defaultSuffixes; // one per filter: appended to a typed name without one while that filter is chosen
};

// The file dialog for these settings, configured but not shown: any typed
// name is accepted, overwriting asks first, the first filter is chosen.
std::unique_ptr<QFileDialog> CreateFileDialog(QWidget* parent, const TFileDialogSettings& settings);

// Runs that dialog modally: the chosen file name, or nullopt when cancelled.
std::optional<QString> RunFileDialog(QWidget* parent, const TFileDialogSettings& settings);

// Asks the user for a file name: the chosen name, or nullopt when cancelled.
using TFileNameRequest = std::function<std::optional<QString>()>;

} // namespace sc
