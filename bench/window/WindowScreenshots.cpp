// Writes pictures of the running window after a default START: each of the
// five pages and the about box, as page1-ef.png ... page5-data.png, about.png
// in the folder given as the one argument.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "Unit1.h"
#include "Unit2.h"
#include "WindowDriver.h"

namespace {

const char* const PageFiles[] = {"page1-ef.png", "page2-n.png", "page3-p.png", "page4-eg.png", "page5-data.png"};
constexpr const char* AboutFile = "about.png";
constexpr int SettleMs = 200;

bool Save(const QPixmap& picture, const QDir& folder, const char* name)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void Settle()
{
    QTimer settle;
    settle.setSingleShot(true);
    settle.start(SettleMs);
    sc::ProcessEventsUntil([&] { return !settle.isActive(); });
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    sc::SetUpApplicationLikeStartUp();
    sc::TRunningWindow window;
    TForm1& form = *window.form;

    form.Button1->click();
    sc::ProcessEventsUntil([&] { return sc::ChartsSynced(form); });
    bool ok = true;
    for (int page = 0; page < form.PageControl1->count(); ++page) {
        form.PageControl1->setCurrentIndex(page);
        Settle();
        ok = Save(form.grab(), folder, PageFiles[page]) && ok;
    }

    // The version-information command shows the about box modally: picture
    // and close it from a timer while it runs.
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        grabber.stop();
        Settle();
        ok = Save(box->grab(), folder, AboutFile) && ok;
        box->OKButtonClick();
    });
    grabber.start(20);
    form.N2Click();
    return ok ? 0 : 1;
}
