// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialogs: a Save dialog of several file types lists them in order
// and appends the suffix of the type the user chooses to a name typed
// without one.
#include "ui/platform/FileDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

class FileDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void typedNameTakesTheChosenTypesSuffix_data();
    void typedNameTakesTheChosenTypesSuffix();
};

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
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(dir.path());
    dialog->show();
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), settings.nameFilters);
    // The user walks the list of types with the arrow key, then types a name.
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    for (int i = 0; i < type; ++i)
        QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(dialog->selectedNameFilter(), settings.nameFilters[type]);
    auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameEdit);
    QTest::keyClicks(nameEdit, typed);
    QCOMPARE(dialog->selectedFiles(), QStringList{dir.filePath(chosen)});
}

QTEST_MAIN(FileDialogsTest)
#include "FileDialogsTest.moc"
