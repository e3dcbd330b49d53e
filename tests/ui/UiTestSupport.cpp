// SPDX-License-Identifier: GPL-3.0-or-later
// Window test helpers.
#include "tests/ui/UiTestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace sc::uitest {

namespace {

QtMessageHandler chainedHandler = nullptr;

void FilterOffscreenWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (chainedHandler)
        chainedHandler(type, context, message);
}

} // namespace

void QuietOffscreenWarnings() { chainedHandler = qInstallMessageHandler(FilterOffscreenWarnings); }

TWindowFixture::TWindowFixture()
{
    TForm1& form = windows_.MainWindow();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qWarning("main window not exposed");
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        qWarning("main window not active");
}

QString ExpectedGridText(double value, const QString& decimalSeparator)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0)
        text = text.left(e) + QLatin1Char('E') + QString::number(text.mid(e + 1).toInt());
    return text.replace(QLatin1Char('.'), decimalSeparator);
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList ResultsFileRowTokens(const QString& path, int row)
{
    const QList<QByteArray> lines = ReadFileBytes(path).split('\n');
    if (row >= lines.size())
        return {};
    return QString::fromLatin1(lines[row].trimmed()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void TypeText(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace sc::uitest
