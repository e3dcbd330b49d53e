// Reads and dismisses the modal message boxes a call raises: a timer finds
// QApplication::activeModalWidget(), records what it shows and presses OK.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QVector>

struct TSeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowModality modality = Qt::NonModal;
};

class TModalBoxReader {
public:
    static constexpr int PollMs = 10;

    TModalBoxReader()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(PollMs);
    }
    const QVector<TSeenBox>& Seen() const { return seen_; }

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen_.append({box->windowTitle(), box->text(), box->icon(), box->windowModality()});
        box->button(QMessageBox::Ok)->click();
    }

    QTimer timer_;
    QVector<TSeenBox> seen_;
};
