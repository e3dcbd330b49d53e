// Application services: the error box's text rule, RunGuarded as the one
// catch, the overflow box, executable names and font substitutes.
#include <QFontInfo>
#include <QTest>
#include <stdexcept>

#include "AppPlatform.h"
#include "Errors.h"
#include "ModalBoxReader.h"

namespace {
const QString TestExecutable = QStringLiteral("uiplatform_appplatform_tests");
}

class AppPlatformTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void appendsPeriodByTheLastCharacter_data();
    void appendsPeriodByTheLastCharacter();
    void namesTheExecutable();
    void guardedHandlerErrorIsShownAndStops_data();
    void guardedHandlerErrorIsShownAndStops();
    void guardedHandlerWithoutErrorShowsNothing();
    void overflowBoxIsApplicationModal();
    void substitutesTheLayoutFonts_data();
    void substitutesTheLayoutFonts();
};

void AppPlatformTest::initTestCase()
{
    sc::RegisterFontSubstitutes();
}

void AppPlatformTest::appendsPeriodByTheLastCharacter_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain word") << "abc" << "abc.";
    QTest::newRow("ends with period") << "abc." << "abc.";
    QTest::newRow("ends with space") << "abc " << "abc ";
    QTest::newRow("ends with !") << "abc!" << "abc!";
    QTest::newRow("ends with comma") << "abc," << "abc,";
    QTest::newRow("ends with hyphen") << "abc-" << "abc-";
    QTest::newRow("ends with quote") << "'x'" << "'x'";
    QTest::newRow("ends with slash, above the period") << "a/" << "a/.";
    QTest::newRow("ends with colon") << "a:" << "a:.";
    QTest::newRow("ends with digit") << "exp 1" << "exp 1.";
    QTest::newRow("Japanese") << "0 による浮動小数点数除算" << "0 による浮動小数点数除算.";
    QTest::newRow("ideographic full stop is above") << "終了。" << "終了。.";
    QTest::newRow("empty") << "" << ".";
}

void AppPlatformTest::appendsPeriodByTheLastCharacter()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(sc::ErrorBoxText(message), expected);
}

void AppPlatformTest::namesTheExecutable()
{
    QCOMPARE(sc::ExecutableFileName(), TestExecutable);
    QCOMPARE(sc::ExecutableBaseName(), TestExecutable);
}

void AppPlatformTest::guardedHandlerErrorIsShownAndStops_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("platform error") << 0 << "'1e1x' は浮動小数点数ではありません.";
    QTest::newRow("division by zero") << 1 << "0 による浮動小数点数除算.";
    QTest::newRow("standard exception") << 2 << "bad thing!";
    QTest::newRow("not a std::exception") << 3 << "Unknown error.";
}

void AppPlatformTest::guardedHandlerErrorIsShownAndStops()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    TModalBoxReader reader;
    bool reachedAfterThrow = false;
    sc::RunGuarded([&] {
        switch (kind) {
        case 0: throw sc::ConversionError("1e1x");
        case 1: throw sc::FloatZeroDivideError();
        case 2: throw std::runtime_error("bad thing!");
        default: throw 42;
        }
        reachedAfterThrow = true;
    });
    QVERIFY(!reachedAfterThrow);
    QCOMPARE(reader.Seen().size(), 1);
    QCOMPARE(reader.Seen()[0].caption, TestExecutable);
    QCOMPARE(reader.Seen()[0].text, text);
    QCOMPARE(reader.Seen()[0].icon, QMessageBox::Critical);
    // The guarded call may run again: the first error left nothing behind.
    int runs = 0;
    sc::RunGuarded([&] { ++runs; });
    QCOMPARE(runs, 1);
}

void AppPlatformTest::guardedHandlerWithoutErrorShowsNothing()
{
    TModalBoxReader reader;
    int runs = 0;
    sc::RunGuarded([&] { ++runs; });
    QTest::qWait(3 * TModalBoxReader::PollMs);
    QCOMPARE(runs, 1);
    QVERIFY(reader.Seen().isEmpty());
}

void AppPlatformTest::overflowBoxIsApplicationModal()
{
    TModalBoxReader reader;
    QWidget owner;
    sc::TExpOverflowBox box(&owner);
    sc::TExpOverflowSink& sink = box;
    sink.ExpOverflowed();
    sink.ExpOverflowed();
    QCOMPARE(reader.Seen().size(), 2);
    for (const TSeenBox& seen : reader.Seen()) {
        QCOMPARE(seen.caption, TestExecutable);
        QCOMPARE(seen.text, QStringLiteral("exp: OVERFLOW error"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
    }
}

void AppPlatformTest::substitutesTheLayoutFonts_data()
{
    QTest::addColumn<QString>("layoutFace");
    QTest::addColumn<QString>("installedFace");
    QTest::newRow("gothic") << "ＭＳ Ｐゴシック" << "IPAPGothic";
    QTest::newRow("mincho") << "ＭＳ Ｐ明朝" << "IPAPMincho";
    QTest::newRow("serif") << "Times New Roman" << "Liberation Serif";
}

void AppPlatformTest::substitutesTheLayoutFonts()
{
    QFETCH(QString, layoutFace);
    QFETCH(QString, installedFace);
    QCOMPARE(QFont::substitute(layoutFace).toLower(), installedFace.toLower());
    QFont font(layoutFace);
    font.setPixelSize(12);
    QCOMPARE(QFontInfo(font).family(), installedFace);
}

QTEST_MAIN(AppPlatformTest)
#include "AppPlatformTest.moc"
