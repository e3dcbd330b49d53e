// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the window tests: a fresh main window and about box per test,
// the grid's expected number text built independently, and small file
// helpers.
#pragma once

#include "tests/common/ModalBoxReader.h"
#include "ui/StartUp.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace sc::uitest {

// The shared reader of modal boxes.
using sc::testing::TModalBoxReader;
using sc::testing::TShownBox;

// The application's windows made by start-up itself, the main window shown.
class TWindowFixture {
public:
    TWindowFixture();
    TForm1& form() { return windows_.MainWindow(); }

private:
    TApplicationWindows windows_;
};

// printf's %.15g rewritten in the grid's form ("1E16", "2.5E-5").
QString ExpectedGridText(double value, const QString& decimalSeparator);

// Whole file contents, and writing them.
QByteArray ReadFileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// The numbers of data line row (1..991) of a results file, as written.
QStringList ResultsFileRowTokens(const QString& path, int row);

// Drops the offscreen platform's "does not support" warnings in front of
// QtTest's own message handler (call from initTestCase).
void QuietOffscreenWarnings();

// Replaces an edit's text the way the user does: select all, type.
void TypeText(QLineEdit* edit, const QString& text);

} // namespace sc::uitest
