// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's number text: every form of the general 15-digit writer.
#include "ui/platform/NumberText.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <limits>

class NumberTextTest : public QObject {
    Q_OBJECT
private slots:
    void formatsLikeTheGrid_data();
    void formatsLikeTheGrid();
};

void NumberTextTest::formatsLikeTheGrid_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    const QString dot = QStringLiteral(".");
    const double inf = std::numeric_limits<double>::infinity();
    // The documented forms.
    QTest::newRow("ten") << 10.0 << dot << "10";
    QTest::newRow("thousand") << 1000.0 << dot << "1000";
    QTest::newRow("zero") << 0.0 << dot << "0";
    QTest::newRow("negative zero") << -0.0 << dot << "0";
    QTest::newRow("minus half") << -0.5 << dot << "-0.5";
    QTest::newRow("one third") << 1.0 / 3 << dot << "0.333333333333333";
    QTest::newRow("two thirds rounds up") << 2.0 / 3 << dot << "0.666666666666667";
    QTest::newRow("carry to one") << 0.9999999999999999 << dot << "1";
    QTest::newRow("smallest fixed") << 0.0001 << dot << "0.0001";
    QTest::newRow("below fixed") << 0.00001 << dot << "1E-5";
    QTest::newRow("below fixed, two digits") << 0.000025 << dot << "2.5E-5";
    QTest::newRow("1e10") << 1e10 << dot << "10000000000";
    QTest::newRow("1e14") << 1e14 << dot << "100000000000000";
    QTest::newRow("1e15") << 1e15 << dot << "1E15";
    QTest::newRow("1e16") << 1e16 << dot << "1E16";
    QTest::newRow("1.5e16") << 1.5e16 << dot << "1.5E16";
    QTest::newRow("18 digits") << 123456789012345678.0 << dot << "1.23456789012346E17";
    QTest::newRow("1e-30") << 1e-30 << dot << "1E-30";
    // Specials.
    QTest::newRow("inf") << inf << dot << "INF";
    QTest::newRow("-inf") << -inf << dot << "-INF";
    QTest::newRow("nan") << std::nan("") << dot << "NAN";
    // An exact half rounds up (round-half-even would keep ...0).
    QTest::newRow("exact half up, fixed") << 100000000000000.5 << dot << "100000000000001";
    QTest::newRow("exact half up, scientific") << 1000000000000005.0 << dot << "1.00000000000001E15";
    // Just below a half stays down: 2^-24 = 5.9604644775390625e-8.
    QTest::newRow("quarter tail down") << std::ldexp(1.0, -24) << dot << "5.96046447753906E-8";
    // Exact digits 16 on read "4999999..." and "5000000...1": printed to a
    // few more digits both look like an exact half.
    QTest::newRow("hidden just below half") << 6.639932827696855 << dot << "6.63993282769685";
    QTest::newRow("hidden just below half, small") << 0.06730453903564175 << dot << "0.0673045390356417";
    QTest::newRow("hidden just above half") << 5.410765025469325e-17 << dot << "5.41076502546933E-17";
    // Rounding that moves the number across the fixed/scientific limits.
    QTest::newRow("rounds up to 1e15") << 999999999999999.9 << dot << "1E15";
    QTest::newRow("15 nines below 1e-4") << 9.99999999999999e-5 << dot << "9.99999999999999E-5";
    QTest::newRow("rounds up to 1e-4") << 9.999999999999999e-5 << dot << "0.0001";
    // Range ends and result-table values.
    QTest::newRow("largest double") << DBL_MAX << dot << "1.79769313486232E308";
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << dot << "4.94065645841247E-324";
    QTest::newRow("negative scientific") << -2.5e-7 << dot << "-2.5E-7";
    QTest::newRow("integer with fraction") << 123.456 << dot << "123.456";
    QTest::newRow("digits beyond the 15 kept") << 1.1245192307692307 << dot << "1.12451923076923";
    QTest::newRow("fill zeros before the point") << 4.5e13 << dot << "45000000000000";
    // The user's separator is used in both notations.
    QTest::newRow("comma, fixed") << 0.5 << QStringLiteral(",") << "0,5";
    QTest::newRow("comma, scientific") << 1.5e16 << QStringLiteral(",") << "1,5E16";
    QTest::newRow("comma, integer") << 300.0 << QStringLiteral(",") << "300";
}

void NumberTextTest::formatsLikeTheGrid()
{
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(sc::FormatGridNumber(value, separator), expected);
}

QTEST_APPLESS_MAIN(NumberTextTest)
#include "NumberTextTest.moc"
