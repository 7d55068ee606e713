// The settings window in the real program's set-up (the real services, the island running):
//
//   - the time from "Settings…" to the window's first painted frame, on the first opening (the
//     window and its first page are built then) and on a later one (the window is kept);
//   - the time to switch pages: the first visit of each page (built then) and later visits,
//     each up to the page painted;
//   - the process's resident memory before the window opens, with it open (every page visited)
//     and after it closes.
//
// Target: the first painted frame within 150 ms. Run it through bench/settings_window.sh, which
// builds it in Release and gives it a private X server and message bus.

#include "app/AppDelegate.h"
#include "app/LinuxServices.h"
#include "app/SettingsWindowController.h"
#include "paint/Fonts.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/// Notes when the watched window is first painted; the frame is complete (painted and flushed)
/// once control is back in the event loop after that paint.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

/// Milliseconds from calling `open` to the window's first frame.
double timeToFirstFrame(SettingsWindowController& controller)
{
    FirstPaint watcher;
    QElapsedTimer clock;
    clock.start();
    // The window does not exist before the first opening: watch every paint of the application.
    qApp->installEventFilter(&watcher);
    controller.show();
    QEventLoop loop;
    while (!watcher.painted && clock.elapsed() < 5000)
        loop.processEvents(QEventLoop::WaitForMoreEvents, 5);
    // What remains of the frame after the first paint event runs before the loop comes back.
    loop.processEvents(QEventLoop::ExcludeUserInputEvents);
    const double ms = clock.nsecsElapsed() / 1e6;
    qApp->removeEventFilter(&watcher);
    return watcher.painted ? ms : -1;
}

/// Milliseconds to show `section` and paint the view.
double timeToSwitch(SettingsView& view, SettingsSection section)
{
    QElapsedTimer clock;
    clock.start();
    view.setSection(section);
    view.repaint();
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillhaven"));
    QApplication::setQuitOnLastWindowClosed(false);
    Fonts::registerInter();

    LinuxServices services;
    AppDelegate delegate(services.appEnvironment([] { QCoreApplication::quit(); }));
    delegate.didFinishLaunching();
    runEventsFor(1500); // the island's start-up settles

    const long before = residentKilobytes();
    SettingsWindowController& controller = delegate.settingsWindowController();
    const double firstOpen = timeToFirstFrame(controller);
    runEventsFor(500);
    auto* view = controller.window() ? controller.window()->findChild<SettingsView*>() : nullptr;
    if (!view) {
        std::fprintf(stderr, "the settings window has no settings view\n");
        return 1;
    }

    const std::vector<SettingsSection> sections(allSettingsSections.begin(), allSettingsSections.end());
    std::printf("Settings window (release build, %s)\n", qPrintable(QGuiApplication::platformName()));
    std::printf("  first opening to first painted frame: %7.1f ms (target <= 150 ms)\n", firstOpen);

    std::printf("  page switch, first visit (page built):\n");
    for (SettingsSection section : sections) {
        if (section == view->section())
            continue;
        std::printf("    %-12s %7.2f ms\n", qPrintable(title(section)), timeToSwitch(*view, section));
    }
    std::vector<double> later;
    for (int round = 0; round < 20; ++round)
        for (SettingsSection section : sections)
            later.push_back(timeToSwitch(*view, section));
    std::printf("  page switch, later visits: median %.2f ms, worst %.2f ms (%zu switches)\n", median(later),
                *std::max_element(later.begin(), later.end()), later.size());

    runEventsFor(1000);
    const long open = residentKilobytes();
    controller.window()->close();
    runEventsFor(1500);
    const long closed = residentKilobytes();
    const double reopen = timeToFirstFrame(controller);
    std::printf("  later opening to first painted frame: %7.1f ms\n", reopen);
    std::printf("  resident memory: %.1f MB before opening, %.1f MB open (every page visited), %.1f MB after closing\n",
                before / 1024.0, open / 1024.0, closed / 1024.0);
    delegate.willTerminate();
    return 0;
}
