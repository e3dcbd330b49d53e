// Driving the main window from screenshot and benchmark programs.
#include "WindowDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

#include "AppPlatform.h"
#include "Chart.h"
#include "Unit1.h"
#include "Unit2.h"

namespace sc {

namespace {
constexpr int WindowFontPixelSize = 12;
}

void SetUpApplicationLikeStartUp()
{
    RegisterFontSubstitutes();
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(WindowFontPixelSize);
    QApplication::setFont(font);
    QApplication::setWindowIcon(ApplicationIcon());
}

TRunningWindow::TRunningWindow()
{
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    about = std::make_unique<TAboutBox>();
    AboutBox = about.get();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        std::fprintf(stderr, "warning: the main window was not exposed\n");
}

TRunningWindow::~TRunningWindow()
{
    AboutBox = nullptr;
    about.reset();
    Form1 = nullptr;
    form.reset();
}

bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

bool ChartsSynced(const TForm1& form)
{
    for (const TChart* chart : {form.Chart1, form.Chart2, form.Chart3, form.Chart4})
        if (chart->IsDirty())
            return false;
    return true;
}

TPaintWatcher::TPaintWatcher(QWidget* within) : within_(within)
{
    qApp->installEventFilter(this);
}

TPaintWatcher::~TPaintWatcher()
{
    qApp->removeEventFilter(this);
}

bool TPaintWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == within_ || within_->isAncestorOf(widget)))
            ++paints;
    }
    return false;
}

bool ProcessUntilShownPagePainted(const TForm1& form, const TPaintWatcher& watcher, int timeoutMs)
{
    return ProcessEventsUntil([&] { return ChartsSynced(form) && watcher.paints > 0; }, timeoutMs);
}

} // namespace sc
