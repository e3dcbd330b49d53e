// SPDX-License-Identifier: GPL-3.0-or-later
// Application services: the error box's text rule and its words for file
// errors, RunGuarded as the one catch, critical boxes, executable names, font
// substitutes and the faces the layout's fonts ask for.
#include "ui/platform/AppPlatform.h"

#include "base/Errors.h"
#include "tests/common/ModalBoxReader.h"

#include <QFontInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <stdexcept>

using sc::testing::TModalBoxReader;
using sc::testing::TShownBox;

namespace {
const QString TestExecutable = QStringLiteral("uiplatform_appplatform_tests");

// An error class of the kind the calculator derives from std::runtime_error.
class TDerivedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
} // namespace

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
    void fileErrorsSayTheReasonInJapanese_data();
    void fileErrorsSayTheReasonInJapanese();
    void criticalBoxIsApplicationModal();
    void substitutesTheLayoutFonts_data();
    void substitutesTheLayoutFonts();
    void asksForAnInstalledFace_data();
    void asksForAnInstalledFace();
};

void AppPlatformTest::initTestCase() { sc::RegisterFontSubstitutes(); }

void AppPlatformTest::appendsPeriodByTheLastCharacter_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain word") << "abc"
                                << "abc.";
    QTest::newRow("ends with period") << "abc."
                                      << "abc.";
    QTest::newRow("ends with space") << "abc "
                                     << "abc ";
    QTest::newRow("ends with !") << "abc!"
                                 << "abc!";
    QTest::newRow("ends with comma") << "abc,"
                                     << "abc,";
    QTest::newRow("ends with hyphen") << "abc-"
                                      << "abc-";
    QTest::newRow("ends with quote") << "'x'"
                                     << "'x'";
    QTest::newRow("ends with slash, above the period") << "a/"
                                                       << "a/.";
    QTest::newRow("ends with colon") << "a:"
                                     << "a:.";
    QTest::newRow("ends with digit") << "exp 1"
                                     << "exp 1.";
    QTest::newRow("Japanese") << "0 による浮動小数点数除算"
                              << "0 による浮動小数点数除算.";
    QTest::newRow("ideographic full stop is above") << "終了。"
                                                    << "終了。.";
    QTest::newRow("empty") << ""
                           << ".";
    // A tab quoted in a file name or a field reads as a space, not as "¥x09";
    // a line break, a bidirectional override and a stray byte stay escaped.
    QTest::newRow("escaped tab, vertical tab and form feed") << "ファイル 'a\\x09b\\x0Bc\\x0Cd.txt' を開けません"
                                                             << "ファイル 'a b c d.txt' を開けません.";
    QTest::newRow("tab as itself") << "'1e15\tx' は数値ではありません"
                                   << "'1e15 x' は数値ではありません.";
    QTest::newRow("misleading controls stay escaped") << "'a\\x0Ab\\x0D\\xE2\\x80\\xAEc\\xFF\\x1B'"
                                                      << "'a\\x0Ab\\x0D\\xE2\\x80\\xAEc\\xFF\\x1B'";
    QTest::newRow("trailing escaped tab ends in a space") << "abc\\x09"
                                                          << "abc ";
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
    QTest::newRow("derived error, UTF-8 message") << 0 << "'1e1x' は浮動小数点数ではありません.";
    QTest::newRow("standard exception") << 1 << "bad thing!";
    QTest::newRow("not a std::exception") << 2 << "Unknown error.";
    QTest::newRow("file error from the system")
        << 3 << "ファイル 'x.txt' を書き込めません: 読み取り専用の場所には書き込めません.";
    QTest::newRow("file error naming a tab")
        << 4 << "ファイル 'a b.txt' を書き込めません: 読み取り専用の場所には書き込めません.";
}

void AppPlatformTest::guardedHandlerErrorIsShownAndStops()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    TModalBoxReader reader;
    bool reachedAfterThrow = false;
    sc::RunGuarded([&] {
        switch (kind) {
        case 0: throw TDerivedError("'1e1x' は浮動小数点数ではありません");
        case 1: throw std::runtime_error("bad thing!");
        case 3: throw sc::FileError("ファイル 'x.txt' を書き込めません", EROFS);
        case 4: throw sc::FileError("ファイル '" + sc::EscapedForMessage("a\tb.txt") + "' を書き込めません", EROFS);
        default: throw 42;
        }
        reachedAfterThrow = true;
    });
    QVERIFY(!reachedAfterThrow);
    QCOMPARE(reader.boxes.size(), 1u);
    QCOMPARE(reader.boxes[0].title, TestExecutable);
    QCOMPARE(reader.boxes[0].text, text);
    QCOMPARE(reader.boxes[0].icon, QMessageBox::Critical);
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
    QVERIFY(reader.boxes.empty());
}

void AppPlatformTest::fileErrorsSayTheReasonInJapanese_data()
{
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("shown");
    const QString subject = QStringLiteral("ファイル '/a/b.txt' を書き込めません");
    QTest::newRow("no such file") << ENOENT << "" << subject + ": ファイルまたはフォルダが見つかりません";
    QTest::newRow("access") << EACCES << "" << subject + ": アクセスが許可されていません";
    QTest::newRow("not permitted") << EPERM << "" << subject + ": アクセスが許可されていません";
    QTest::newRow("read-only") << EROFS << "" << subject + ": 読み取り専用の場所には書き込めません";
    QTest::newRow("no space, with the note")
        << ENOSPC << " (ファイルは不完全かもしれません)"
        << subject + ": ディスクに空きがありません (ファイルは不完全かもしれません)";
    QTest::newRow("a folder") << EISDIR << "" << subject + ": その名前はフォルダです";
    QTest::newRow("anything else") << EIO << "" << subject + " (" + QString::fromLocal8Bit(std::strerror(EIO)) + ")";
    QTest::newRow("worded, no system reason") << 0 << "" << subject + ": 名前がありません";
}

void AppPlatformTest::fileErrorsSayTheReasonInJapanese()
{
    QFETCH(int, errorNumber);
    QFETCH(QString, note);
    QFETCH(QString, shown);
    const std::string subject = "ファイル '/a/b.txt' を書き込めません";
    const sc::FileError error = errorNumber == 0 ? sc::FileError(subject + ": 名前がありません")
                                                 : sc::FileError(subject, errorNumber, note.toStdString());
    QCOMPARE(sc::FileErrorText(error), shown);
    // The message itself (the command line's) keeps the system's words.
    if (errorNumber != 0)
        QCOMPARE(QString::fromUtf8(error.what()),
                 QString::fromStdString(subject + ": " + std::strerror(errorNumber)) + note);
}

void AppPlatformTest::criticalBoxIsApplicationModal()
{
    TModalBoxReader reader;
    QWidget owner;
    sc::ShowCriticalBox(&owner, QStringLiteral("caption"), QStringLiteral("first"));
    sc::ShowCriticalBox(nullptr, QStringLiteral("caption"), QStringLiteral("second"));
    QCOMPARE(reader.boxes.size(), 2u);
    QCOMPARE(reader.boxes[0].text, QStringLiteral("first"));
    QCOMPARE(reader.boxes[1].text, QStringLiteral("second"));
    for (const TShownBox& seen : reader.boxes) {
        QCOMPARE(seen.title, QStringLiteral("caption"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
    }
}

void AppPlatformTest::substitutesTheLayoutFonts_data()
{
    QTest::addColumn<QString>("layoutFace");
    QTest::addColumn<QString>("installedFace");
    QTest::newRow("gothic") << "ＭＳ Ｐゴシック"
                            << "IPAPGothic";
    QTest::newRow("mincho") << "ＭＳ Ｐ明朝"
                            << "IPAPMincho";
    QTest::newRow("serif") << "Times New Roman"
                           << "Liberation Serif";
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

void AppPlatformTest::asksForAnInstalledFace_data()
{
    QTest::addColumn<QString>("layoutFace");
    QTest::addColumn<QString>("askedFace");
    QTest::newRow("missing: its substitute") << "ＭＳ Ｐゴシック"
                                             << "IPAPGothic";
    QTest::newRow("missing: serif substitute") << "Times New Roman"
                                               << "Liberation Serif";
    QTest::newRow("installed: itself") << "Liberation Sans Narrow"
                                       << "Liberation Sans Narrow";
    QTest::newRow("no installed substitute: itself") << "Layout Face Nowhere"
                                                     << "Layout Face Nowhere";
}

void AppPlatformTest::asksForAnInstalledFace()
{
    QFETCH(QString, layoutFace);
    QFETCH(QString, askedFace);
    QFont::insertSubstitution(QStringLiteral("Layout Face Nowhere"), QStringLiteral("Substitute Nowhere"));
    // Qt keeps substitutes in lower case; families match in any case.
    QCOMPARE(sc::InstalledFace(layoutFace).toLower(), askedFace.toLower());
    // Asked twice (the answer is remembered) and as a font: the same face.
    QCOMPARE(sc::InstalledFace(layoutFace).toLower(), askedFace.toLower());
    const QFont font = sc::PixelFont(layoutFace, 13, true, true);
    QCOMPARE(font.family().toLower(), askedFace.toLower());
    QCOMPARE(font.pixelSize(), 13);
    QVERIFY(font.bold() && font.italic());
    // What is drawn is what the substitution rule alone would draw.
    QFont bySubstitution(layoutFace);
    bySubstitution.setPixelSize(13);
    bySubstitution.setBold(true);
    bySubstitution.setItalic(true);
    QCOMPARE(QFontInfo(font).family(), QFontInfo(bySubstitution).family());
}

QTEST_MAIN(AppPlatformTest)
#include "AppPlatformTest.moc"
