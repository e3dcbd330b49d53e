// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialogs: a Save dialog of several file types lists them in order
// and appends the suffix of the type the user chooses to a name typed
// without one; its file list names types and dates in Japanese whatever
// the user's locale.
#include "ui/platform/FileDialogs.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class FileDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void typedNameTakesTheChosenTypesSuffix_data();
    void typedNameTakesTheChosenTypesSuffix();
    void listsTypesAndDatesInJapanese();
};

// Each row gives how many steps down the type list the user moves, the name typed, and the path
// the dialog should report. The suffix list in the settings lines up with the name filters by
// position.
void FileDialogsTest::typedNameTakesTheChosenTypesSuffix_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("first type, as opened") << 0 << "n"
                                           << "n.png";
    QTest::newRow("second type") << 1 << "n"
                                 << "n.svg";
    QTest::newRow("third type") << 2 << "n"
                                << "n.pdf";
    // A name that already has a suffix keeps it: choosing the SVG type still yields n.png.
    QTest::newRow("a typed suffix stays") << 1 << "n.png"
                                          << "n.png";
}

void FileDialogsTest::typedNameTakesTheChosenTypesSuffix()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    const sc::TFileDialogSettings settings{
        QFileDialog::AcceptSave,
        {QStringLiteral("PNG 画像 (*.png)"), QStringLiteral("SVG 画像 (*.svg)"), QStringLiteral("PDF 文書 (*.pdf)")},
        {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")}};
    QTemporaryDir dir;
    const std::unique_ptr<QFileDialog> dialog = sc::CreateFileDialog(nullptr, settings);
    // Only the widget-based dialog has the child combo box, line edit and tree view that the
    // lookups below find by object name.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(dir.path());
    dialog->show();
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), settings.nameFilters);
    // The user walks the list of types with the arrow key, then types a name.
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    // The combo opens on the first filter, so pressing Down once per step reaches index type; for
    // example, type 2 needs two presses to reach the PDF filter.
    for (int i = 0; i < type; ++i)
        QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(dialog->selectedNameFilter(), settings.nameFilters[type]);
    auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameEdit);
    QTest::keyClicks(nameEdit, typed);
    // selectedFiles returns a full path in the dialog's directory, so the expected value is built
    // with dir.filePath.
    QCOMPARE(dialog->selectedFiles(), QStringList{dir.filePath(chosen)});
}

void FileDialogsTest::listsTypesAndDatesInJapanese()
{
    // The tests run under LANG=C.UTF-8, where Qt's own list says "Folder" and "12/15/26 4:19 AM".
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("runs")));
    const QDateTime modified(QDate(2024, 3, 9), QTime(16, 5));
    // Two files, one with a suffix and one without, show both forms of the type column next to the
    // folder.
    for (const QString& name : {QStringLiteral("hall.txt"), QStringLiteral("README")}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("20 1.5e12\n");
        QVERIFY(file.flush()); // the write would date the file again
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // An open dialog with no filters or suffixes, so the list shows every entry.
    const std::unique_ptr<QFileDialog> dialog = sc::CreateFileDialog(nullptr, {QFileDialog::AcceptOpen, {}, {}});
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setDirectory(dir.path());
    dialog->show();
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(list);
    QAbstractItemModel* model = list->model();
    // The file system model fills in its rows asynchronously, so QTRY_COMPARE polls until the
    // folder and both files are listed.
    QTRY_COMPARE(model->rowCount(list->rootIndex()), 3);
    // Returns -1 for a missing name; the index built from it is then invalid, its data is an empty
    // string, and the comparison fails cleanly.
    const auto row = [&](const QString& name) {
        for (int i = 0; i < model->rowCount(list->rootIndex()); ++i)
            if (model->index(i, 0, list->rootIndex()).data().toString() == name)
                return i;
        return -1;
    };
    const auto shown = [&](const QString& name, int column) {
        return model->index(row(name), column, list->rootIndex()).data().toString();
    };
    // Column 1 is size, column 2 is type and column 3 is the modification date.
    QCOMPARE(shown(QStringLiteral("runs"), 2), QStringLiteral("フォルダ"));
    QCOMPARE(shown(QStringLiteral("hall.txt"), 2), QStringLiteral("txt ファイル"));
    QCOMPARE(shown(QStringLiteral("README"), 2), QStringLiteral("ファイル"));
    // The date is written year/month/day in 24-hour time, so 16:05 on 9 March 2024 reads
    // 2024/03/09 16:05.
    QTRY_COMPARE(shown(QStringLiteral("hall.txt"), 3), QStringLiteral("2024/03/09 16:05"));
    // A folder shows no size.
    QCOMPARE(shown(QStringLiteral("runs"), 1), QString());
}

QTEST_MAIN(FileDialogsTest)
#include "FileDialogsTest.moc"
