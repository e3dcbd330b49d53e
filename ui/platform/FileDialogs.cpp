// SPDX-License-Identifier: GPL-3.0-or-later
// Creating and running the file dialogs; the local form of a chosen name.
#include "ui/platform/FileDialogs.h"

#include <QFile>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace sc {

namespace {

// The columns of the dialog's file list (QFileSystemModel's order).
enum TFileColumn { NameColumn, SizeColumn, TypeColumn, DateColumn };

const QString FolderWords = QStringLiteral("フォルダ");
const QString FileWords = QStringLiteral("ファイル");

// The file list in the window's Japanese whatever the user's locale: Qt
// words a type in the default locale's language ("Folder", "plain text
// document") and a size and a date in the system locale's form ("12/15/26
// 4:19 AM" under C.UTF-8).
class TJapaneseFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            return files->isDir(source) ? QString() : FileDialogLocale().formattedDataSize(files->size(source));
        case TypeColumn: return FileTypeWords(files->fileInfo(source));
        case DateColumn: return FileDialogLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default: return QIdentityProxyModel::data(index, role);
        }
    }
};

} // namespace

QLocale FileDialogLocale() { return QLocale(QLocale::Japanese, QLocale::Japan); }

QString FileTypeWords(const QFileInfo& file)
{
    if (file.isDir())
        return FolderWords;
    const QString suffix = file.suffix();
    return suffix.isEmpty() ? FileWords : suffix + u' ' + FileWords;
}

std::unique_ptr<QFileDialog> CreateFileDialog(QWidget* parent, const TFileDialogSettings& settings)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(settings.acceptMode);
    // Any typed name is accepted; Open reports a missing file itself.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(settings.nameFilters);
    dialog->setDefaultSuffix(settings.defaultSuffixes.value(0));
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    // Qt's own dialog (the one without a desktop's) lists files in Japanese too.
    dialog->setLocale(FileDialogLocale());
    dialog->setProxyModel(new TJapaneseFileList(dialog.get()));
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
