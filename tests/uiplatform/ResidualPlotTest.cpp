// SPDX-License-Identifier: GPL-3.0-or-later
// The residual plot: its left axis scaled to the residuals it shows, with
// the least range a caller asks for, whatever values it is given.
#include "ui/platform/ResidualPlot.h"

#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(QVector<double>)

class ResidualPlotTest : public QObject {
    Q_OBJECT
private slots:
    void leftAxisSpansTheResiduals_data();
    void leftAxisSpansTheResiduals();
};

void ResidualPlotTest::leftAxisSpansTheResiduals_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QVector<double>>("residuals");
    QTest::addColumn<double>("leastHalfRange");
    QTest::addColumn<double>("halfRange");
    // Unweighted residuals of a few hundredths fill the plot, not 3 % of it.
    QTest::newRow("unweighted hundredths") << QVector<double>{0.01, -0.03, 0.02} << 0.0 << 0.03 * 1.15;
    QTest::newRow("large") << QVector<double>{250, -40} << 0.0 << 250 * 1.15;
    // Weighted residuals inside one uncertainty, shown against -1..1 when asked.
    QTest::newRow("weighted, least 1") << QVector<double>{0.2, -0.1} << 1.0 << 1.0;
    QTest::newRow("weighted beyond 1") << QVector<double>{3, -2} << 1.0 << 3 * 1.15;
    // Nothing to scale to: -1..1.
    QTest::newRow("none") << QVector<double>{} << 0.0 << 1.0;
    QTest::newRow("all zero") << QVector<double>{0, -0.0} << 0.0 << 1.0;
    QTest::newRow("not finite left out") << QVector<double>{nan, 0.5, inf} << 0.0 << 0.5 * 1.15;
}

void ResidualPlotTest::leftAxisSpansTheResiduals()
{
    QFETCH(QVector<double>, residuals);
    QFETCH(double, leastHalfRange);
    QFETCH(double, halfRange);
    sc::TResidualPlot plot(QStringLiteral("1000/T"), QStringLiteral("残差"), nullptr);
    // One point shown before: the range follows the new points only.
    plot.SetPoints({{10, 40}});
    QVector<QPointF> points;
    for (int i = 0; i < residuals.size(); ++i)
        points.append(QPointF(10 + i, residuals[i]));
    plot.SetPoints(points, leastHalfRange);
    const QCPRange left = plot.Plot()->yAxis->range();
    QVERIFY2(std::fabs(left.upper - halfRange) <= 1e-12 * halfRange && left.lower == -left.upper,
             qPrintable(QStringLiteral("%1 %2").arg(left.lower).arg(left.upper)));
}

QTEST_MAIN(ResidualPlotTest)
#include "ResidualPlotTest.moc"
