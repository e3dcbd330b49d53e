// SPDX-License-Identifier: GPL-3.0-or-later
// Creating and running the file dialogs; the local form of a chosen name.
#include "ui/platform/FileDialogs.h"

#include <QFile>

namespace sc {

std::unique_ptr<QFileDialog> CreateFileDialog(QWidget* parent, const TFileDialogSettings& settings)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(settings.acceptMode);
    // Any typed name is accepted; Open reports a missing file itself.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(settings.nameFilters);
    dialog->setDefaultSuffix(settings.defaultSuffixes.value(0));
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    // The suffix follows the file type the user chooses.
    QFileDialog* shown = dialog.get();
    QObject::connect(shown, &QFileDialog::filterSelected, shown, [shown, settings](const QString& filter) {
        const qsizetype i = settings.nameFilters.indexOf(filter);
        if (i >= 0 && i < settings.defaultSuffixes.size())
            shown->setDefaultSuffix(settings.defaultSuffixes[i]);
    });
    return dialog;
}

std::optional<QString> RunFileDialog(QWidget* parent, const TFileDialogSettings& settings)
{
    const std::unique_ptr<QFileDialog> dialog = CreateFileDialog(parent, settings);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

std::string LocalFileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

} // namespace sc
