// SPDX-License-Identifier: GPL-3.0-or-later
// The about box TAboutBox: the application's name, version and maker, shown
// modally by the version-information command; created once, hidden.
#pragma once

#include <QDialog>
#include <QFrame>

class QLabel;
class QPushButton;

namespace sc {

// A panel drawn with a lowered outer and a raised inner one-pixel bevel.
class TBevelPanel : public QFrame {
public:
    // A frameless panel; children start at its corner.
    explicit TBevelPanel(QWidget* parent);

protected:
    // Draws the two bevels over the panel's background.
    void paintEvent(QPaintEvent* event) override;
};

} // namespace sc

// The version-information dialog: Enter or OK or the title bar's close
// button closes it; Esc does not. Centred on the screen whenever shown.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    // Builds the dialog hidden.
    explicit TAboutBox(QWidget* parent = nullptr);

    // Closes the dialog with the OK result.
    void OKButtonClick();

    sc::TBevelPanel* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    // Swallows Esc, which would otherwise reject the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    // Moves the dialog to the centre of its screen.
    void showEvent(QShowEvent* event) override;
};

// The one about box, created hidden at start-up.
extern TAboutBox* AboutBox;
