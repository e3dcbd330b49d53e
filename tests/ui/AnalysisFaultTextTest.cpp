// SPDX-License-Identifier: GPL-3.0-or-later
// The window's Japanese words for the measured-data reader's faults and for
// the fit setups the library refuses: each fault the reader or the fit
// raises, worded whole, with no English left in the sentence.
#include "ui/AnalysisFaultText.h"

#include "analysis/CarrierFit.h"
#include "analysis/MeasuredData.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

const QString EveryLineOrNone = QStringLiteral("（すべての行に書くか、どの行にも書かないでください）");

// The words the reader's fault for text comes to in the window.
QString WordsForText(const QByteArray& text)
{
    try {
        sc::ParseMeasuredText(std::string_view(text.constData(), std::size_t(text.size())), "m.txt");
    } catch (const sc::MeasuredDataError& e) {
        return sc::MeasuredFaultWords(e.Fault());
    }
    return QStringLiteral("(no fault)");
}

// The sentence with the file and the quoted field taken out holds no English word.
void VerifyNoEnglishWord(QString words)
{
    words.remove(QRegularExpression(QStringLiteral("'[^']*'")));
    const QRegularExpressionMatch english = QRegularExpression(QStringLiteral("[A-Za-z]{3,}")).match(words);
    QVERIFY2(!english.hasMatch(), qPrintable(english.captured()));
}

// Points the fit takes: a shallow donor's electrons from 20 K to 400 K.
std::vector<sc::TMeasuredPoint> FitPoints()
{
    std::vector<sc::TMeasuredPoint> points;
    for (int T = 20; T <= 400; T += 20)
        points.push_back({double(T), 1e16 / (1.0 + 400.0 / T), std::nullopt, T / 20});
    return points;
}

QString WordsForSetup(const sc::TFitSetup& setup)
{
    try {
        sc::FitCarrierDensity(FitPoints(), setup);
    } catch (const sc::FitSetupError& e) {
        return sc::FitSetupFaultWords(e);
    }
    return QStringLiteral("(no fault)");
}

} // namespace

class TAnalysisFaultTextTest : public QObject {
    Q_OBJECT

private slots:
    void malformedTextIsNamedByLineAndColumn_data();
    void malformedTextIsNamedByLineAndColumn();
    void unreadableFilesSayWhy();
    void refusedSetupsNameTheWindowsParameters();
};

void TAnalysisFaultTextTest::malformedTextIsNamedByLineAndColumn_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("words");
    const QString file = QStringLiteral("測定データ 'm.txt' を読み込めません: ");
    QTest::newRow("not a number") << QByteArray("T,n\n10,1e15\n20,abc\n")
                                  << file + QStringLiteral("3 行目: 2 列目（密度）の 'abc' は数値ではありません");
    QTest::newRow("not finite") << QByteArray("nan 1e15\n")
                                << file + QStringLiteral("1 行目: 1 列目（温度 T）の 'nan' は有限の数値ではありません");
    QTest::newRow("not above 0") << QByteArray("10,1e15,0\n")
                                 << file + QStringLiteral(
                                               "1 行目: 3 列目（不確かさ）の '0' は 0 より大きくなければなりません");
    QTest::newRow("empty") << QByteArray("10,,1e13\n") << file + QStringLiteral("1 行目: 2 列目（密度）が空です");
    QTest::newRow("four fields")
        << QByteArray("10,1e15,1e13,\n")
        << file + QStringLiteral("1 行目: 列は 2 つか 3 つ（温度 T、密度、省略できる不確かさ）のはずが、4 つあります");
    QTest::newRow("too cold")
        << QByteArray("1e-310 1e15\n")
        << file + QStringLiteral("1 行目: 1 列目（温度 T）の '1e-310' はモデルの範囲（0.01 K 以上）より低温です");
    QTest::newRow("too hot") << QByteArray("5000 1e15\n")
                             << file + QStringLiteral("1 行目: 1 列目（温度 T）の '5000' はモデルの範囲を超えています"
                                                      "（バンドギャップが 3000 K 付近で閉じます）");
    QTest::newRow("uncertainty missing") << QByteArray("10 1e15 1e13\n\n20 2e15\n")
                                         << file +
                                                QStringLiteral("3 行目: 不確かさがありませんが、1 行目にはあります") +
                                                EveryLineOrNone;
    QTest::newRow("uncertainty added") << QByteArray("10 1e15\n20 2e15 1e13\n")
                                       << file + QStringLiteral("2 行目: 不確かさがありますが、1 行目にはありません") +
                                              EveryLineOrNone;
    QTest::newRow("bytes shown escaped") << QByteArray("10 1e15\n20 \x01\xFF\n")
                                         << file + QStringLiteral(
                                                       "2 行目: 2 列目（密度）の '\\x01\\xFF' は数値ではありません");
    const QString eitherWay =
        QStringLiteral("（コンマは区切りとも小数点とも読めます。すべての行で列をセミコロンかタブで区切ってください）");
    QTest::newRow("comma separator after decimal comma")
        << QByteArray("20;1,5e15\n30,2e15\n")
        << file + QStringLiteral("2 行目: コンマで列を区切っていますが、1 行目ではコンマを小数点として読みました") +
               eitherWay;
    QTest::newRow("decimal comma after comma separator")
        << QByteArray("20,1.5e15\n30\t2,5e15\n")
        << file + QStringLiteral("2 行目: コンマを小数点として読みますが、1 行目ではコンマで列を区切っています") +
               eitherWay;
    QTest::newRow("no points") << QByteArray("# nothing\nT n\n") << file + QStringLiteral("データ点がありません");
}

void TAnalysisFaultTextTest::malformedTextIsNamedByLineAndColumn()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, words);
    const QString shown = WordsForText(text);
    QCOMPARE(shown, words);
    VerifyNoEnglishWord(shown);
}

void TAnalysisFaultTextTest::unreadableFilesSayWhy()
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath("missing.txt").toStdString();
    const std::string folder = dir.path().toStdString();
    const auto wordsFor = [](const std::string& fileName) {
        try {
            sc::LoadMeasuredSeries(fileName);
        } catch (const sc::MeasuredDataError& e) {
            return sc::MeasuredFaultWords(e.Fault());
        }
        return QStringLiteral("(no fault)");
    };
    QCOMPARE(wordsFor(missing), QStringLiteral("測定データ '%1' を開けません: ファイルまたはフォルダが見つかりません")
                                    .arg(QString::fromStdString(missing)));
    QCOMPARE(
        wordsFor(folder),
        QStringLiteral("測定データ '%1' を読み込めません: その名前はフォルダです").arg(QString::fromStdString(folder)));
    // A file name with a control character is shown escaped, as every message shows one.
    sc::TMeasuredDataFault fault;
    fault.Kind = sc::TMeasuredFault::CannotRead;
    fault.FileName = "a\nb.txt";
    fault.ErrorNumber = EIO;
    QCOMPARE(sc::MeasuredFaultWords(fault), QStringLiteral("測定データ 'a\\x0Ab.txt' を読み込めません (%1)")
                                                .arg(QString::fromLocal8Bit(std::strerror(EIO))));
}

void TAnalysisFaultTextTest::refusedSetupsNameTheWindowsParameters()
{
    struct TCase {
        const char* name;
        std::function<void(sc::TFitSetup&)> change;
        QString words;
    };
    const QString cannot = QStringLiteral("フィットを始められません: ");
    const TCase cases[] = {
        {"nothing free", [](sc::TFitSetup& s) { s.Free = {}; },
         cannot + QStringLiteral("求めるパラメータがありません（「求める」の列で 1 つ以上選んでください）")},
        {"energy start",
         [](sc::TFitSetup& s) {
             s.StartGiven = {true, false, false, false};
             s.Values.DeltaEd1 = -5.0;
         },
         cannot + QStringLiteral("⊿Ed1 の開始値は 0 〜 1170 meV の間にしてください")},
        {"concentration start",
         [](sc::TFitSetup& s) {
             s.StartGiven = {false, false, true, false};
             s.Values.Nd1 = 0.0;
         },
         cannot + QStringLiteral("Nd1 の開始値は 1 〜 5e+22 cm^-3 の間にしてください")},
        {"fixed negative", [](sc::TFitSetup& s) { s.Values.Na1 = -1.0; },
         cannot + QStringLiteral("固定する Na1 の値は 0 以上にしてください")},
        // Not the window's doing: the library's reason is kept.
        {"model", [](sc::TFitSetup& s) { s.Model.Gd = 0.0; },
         QStringLiteral("フィットを始められません (the degeneracy factors must be finite and above 0)")},
    };
    for (const TCase& c : cases) {
        sc::TFitSetup setup;
        setup.Values = sc::TDopingParams{39, 45, 1e16, 1e10};
        setup.Free = {true, false, true, false};
        c.change(setup);
        const QString shown = WordsForSetup(setup);
        QVERIFY2(shown == c.words, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), shown)));
    }
}

int RunAnalysisFaultTextTests(int argc, char* argv[])
{
    TAnalysisFaultTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AnalysisFaultTextTest.moc"
