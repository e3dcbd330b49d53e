// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: its keys, its close button, centring each time it is shown,
// and its picture.
#include "tests/ui/UiTestSupport.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using sc::uitest::TModalBoxReader;
using sc::uitest::TWindowFixture;

namespace {

QPoint ScreenCentredPosition(const QWidget& dialog)
{
    return dialog.screen()->geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2);
}

} // namespace

class TAboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { sc::uitest::QuietOffscreenWarnings(); }
    void layout();
    void keysAndCloseButton_data();
    void keysAndCloseButton();
    void centredEachTimeShown();
};

void TAboutBoxTest::layout()
{
    TWindowFixture fixture;
    QVERIFY(!AboutBox->isVisible());
    QCOMPARE(AboutBox->windowTitle(), QString("バージョン情報"));
    QCOMPARE(AboutBox->size(), QSize(298, 213));
    QCOMPARE(AboutBox->minimumSize(), AboutBox->maximumSize());
    QVERIFY(!(AboutBox->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(AboutBox->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(AboutBox->OKButton->isDefault());
    QCOMPARE(AboutBox->OKButton->geometry(), QRect(111, 180, 75, 25));
    QCOMPARE(AboutBox->Version->text(), QString("Version 1.0"));
    QCOMPARE(AboutBox->ProductName->text(), fixture.form().windowTitle());
    QVERIFY(AboutBox->Copyright->text().startsWith("Copyright"));
    QVERIFY(AboutBox->Comments->wordWrap());
    // The one-line labels show their whole text inside the panel.
    for (const QLabel* label : {AboutBox->ProductName, AboutBox->Version, AboutBox->Copyright}) {
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->objectName()));
        QVERIFY(label->geometry().right() < AboutBox->Panel1->width() - 2);
    }
    // A 32 x 32 picture in at most 16 colours, stretched over the image.
    const QImage icon = AboutBox->ProgramIcon->pixmap().toImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            colours.insert(icon.pixel(x, y));
    QVERIFY(colours.size() <= 16);
    QVERIFY(colours.size() >= 4);
    QVERIFY(AboutBox->ProgramIcon->hasScaledContents());
    QCOMPARE(AboutBox->ProgramIcon->size(), QSize(65, 57));
}

void TAboutBoxTest::keysAndCloseButton_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("keypad Enter") << "keypad enter";
    QTest::newRow("OK click") << "click";
    QTest::newRow("title bar close button") << "close";
}

void TAboutBoxTest::keysAndCloseButton()
{
    QFETCH(QString, way);
    TWindowFixture fixture;
    TModalBoxReader reader;
    bool stayedAfterEscape = false;
    reader.onDialog = [&](QDialog* dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        stayedAfterEscape = dialog->isVisible();
        if (way == "enter")
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (way == "keypad enter")
            QTest::keyClick(dialog, Qt::Key_Enter, Qt::KeypadModifier);
        else if (way == "click")
            QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
        else
            dialog->close();
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected); // keeps the test from hanging; the checks below fail
    };
    // Twice: the same instance each time.
    for (int shown = 1; shown <= 2; ++shown) {
        stayedAfterEscape = false;
        fixture.form().N2->trigger();
        QCOMPARE(int(reader.dialogs.size()), shown);
        QVERIFY(stayedAfterEscape);
        QVERIFY(!AboutBox->isVisible());
    }
    QCOMPARE(reader.dialogs[0], reader.dialogs[1]);
    QCOMPARE(reader.dialogs[0], static_cast<QWidget*>(AboutBox));
    QVERIFY(reader.boxes.empty());
    QVERIFY(fixture.form().isVisible());
}

void TAboutBoxTest::centredEachTimeShown()
{
    TWindowFixture fixture;
    TModalBoxReader reader;
    QList<QPoint> shownAt;
    reader.onDialog = [&](QDialog* dialog) {
        shownAt << dialog->pos();
        dialog->move(3, 5);
        QTest::keyClick(dialog, Qt::Key_Return);
    };
    fixture.form().N2->trigger();
    fixture.form().N2->trigger();
    QCOMPARE(shownAt.size(), 2);
    QCOMPARE(shownAt[0], ScreenCentredPosition(*AboutBox));
    QCOMPARE(shownAt[1], ScreenCentredPosition(*AboutBox));
}

int RunAboutBoxTests(int argc, char* argv[])
{
    TAboutBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AboutBoxTest.moc"
