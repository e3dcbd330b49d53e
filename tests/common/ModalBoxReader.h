// SPDX-License-Identifier: GPL-3.0-or-later
// Reads and dismisses the modal boxes a call raises: a timer finds
// QApplication::activeModalWidget(); a message box is recorded as the user
// saw it and its OK pressed; any other modal dialog goes to onDialog, which
// must close it (the default accepts it).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace sc::testing {

// One modal message box as the user saw it.
struct TShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowModality modality = Qt::NonModal;
};

class TModalBoxReader : public QObject {
public:
    static constexpr int PollMs = 5;

    TModalBoxReader()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(PollMs);
    }

    std::vector<TShownBox> boxes;
    std::vector<QWidget*> dialogs;
    std::function<void(QDialog*)> onDialog;

    // The boxes whose text is text.
    int CountWithText(const QString& text) const
    {
        return int(std::count_if(boxes.begin(), boxes.end(), [&](const TShownBox& box) { return box.text == text; }));
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->windowModality()});
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->done(QMessageBox::Ok);
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialogs.push_back(dialog);
            if (onDialog)
                onDialog(dialog);
            else
                dialog->accept();
        }
    }

    QTimer timer_;
};

} // namespace sc::testing
