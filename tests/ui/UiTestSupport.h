// Helpers of the window tests: a fresh main window and about box per test,
// a reader that records and dismisses every modal box, the grid's expected
// number text built independently, and small file helpers.
#pragma once

#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace sc::uitest {

// One modal box as the user saw it.
struct TShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Polls for the active modal widget while a command runs: a message box is
// recorded and its OK clicked; any other modal dialog goes to onDialog,
// which must close it (the default accepts it).
class TModalBoxReader : public QObject {
public:
    TModalBoxReader();
    std::vector<TShownBox> boxes;
    std::vector<QWidget*> dialogs;
    std::function<void(QDialog*)> onDialog;

    // The boxes whose text is text.
    int CountWithText(const QString& text) const;

private:
    void Poll();
    QTimer timer_;
};

// A main window and about box created as start-up creates them, shown.
class TWindowFixture {
public:
    TWindowFixture();
    ~TWindowFixture();
    TForm1& form() { return *form_; }

private:
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TAboutBox> about_;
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
