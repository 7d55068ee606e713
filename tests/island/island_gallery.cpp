// Shows the island in one of its states on the current display, over fakes, for looking at it:
// a real window at the top centre of the screen, real time, the program's fonts and icon. Not a
// test; screenshots are taken from outside (for example with `import -window root`).
//
//   island_gallery <scene> [machine name]
//
// Scenes: playing, paused, expanded, empty, system, volume, muted, brightness, device, charging,
// lock, unlock, launch. "expanded" opens the island as a hover would; "system" opens it on the
// System facet of a machine without graphics statistics, temperature sensors or fans; the banner
// and indicator scenes are shown the way the model shows them, so they leave on their own after
// their time.

#include "app/ApplicationIcon.h"
#include "controllers/NowPlayingController.h"
#include "core/QtScheduler.h"
#include "island/Fonts.h"
#include "island/IslandView.h"
#include "support/IslandTestServices.h"
#include "support/PlayingSnapshot.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

QImage artwork()
{
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 300, 300);
    gradient.setColorAt(0, QColor(255, 170, 60));
    gradient.setColorAt(1, QColor(200, 40, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 20, 80));
    painter.drawEllipse(QPointF(150, 150), 90, 90);
    painter.setBrush(QColor(255, 230, 180));
    painter.drawEllipse(QPointF(150, 150), 24, 24);
    return image;
}

struct Gallery : TestSettings {
    QtScheduler scheduler;
    IslandTestServices fakes;
    IslandModel model{settings, scheduler, fakes.services()};
    FakeScreenProvider screens;
    FakeAutomationBackend automation;
    QString machineName;

    explicit Gallery(QString machine) : machineName(std::move(machine)) {}

    ViewEnvironment views()
    {
        return ViewEnvironment{model,          settings,   scheduler, fakes.pasteboard, fakes.workspace, fakes.revealer,
                               screens,        fakes.accessibilityTrust, automation, [] { QCoreApplication::quit(); },
                               machineName};
    }

    void play(bool playing)
    {
        NowPlayingController& nowPlaying = model.nowPlaying();
        nowPlaying.artwork = artwork();
        nowPlaying.artworkToken = nowPlaying.artworkToken() + 1;
        nowPlaying.snapshot = playingSnapshot(QStringLiteral("Harbour Lights (Extended Night Version)"),
                                              QStringLiteral("The Quiet Coast"), playing);
    }

    bool show(const QString& scene)
    {
        if (scene == "playing" || scene == "expanded") {
            play(true);
            if (scene == "expanded")
                model.setState(IslandState::expanded);
        } else if (scene == "paused") {
            play(false);
        } else if (scene == "empty") {
            model.setState(IslandState::expanded);
        } else if (scene == "system") {
            fakes.systemStats.cpu = CpuTimes{300, 0, 100, 600};
            fakes.systemStats.memoryFigures = MemoryFigures{3'000, 8'000};
            fakes.systemStats.received = 1'000'000;
            model.requestedFacet = IslandFacet::system;
            model.setState(IslandState::expanded);
        } else if (scene == "volume") {
            model.showHUD(HUDKind::volume, 0.62);
        } else if (scene == "muted") {
            model.showHUD(HUDKind::muted, 0);
        } else if (scene == "brightness") {
            model.showHUD(HUDKind::brightness, 0.35);
        } else if (scene == "device") {
            model.showActivity(LiveActivity::device(QStringLiteral("Sam's AirPods Pro"), DeviceKind::airpods));
        } else if (scene == "charging") {
            model.showActivity(LiveActivity::charging(76));
        } else if (scene == "lock") {
            model.showActivity(LiveActivity::lock());
        } else if (scene == "unlock") {
            model.showActivity(LiveActivity::unlock());
        } else if (scene == "launch") {
            model.showActivity(LiveActivity::launch());
        } else {
            return false;
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setWindowIcon(ApplicationIcon::icon());
    Fonts::registerInter();
    const QString scene = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("playing");
    Gallery gallery(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Computer"));

    IslandView view(gallery.views());
    view.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    view.setAttribute(Qt::WA_TranslucentBackground);
    const QSize panel = gallery.model.metrics().panelSize.toSize();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    view.setGeometry(screen.left() + (screen.width() - panel.width()) / 2, screen.top(), panel.width(), panel.height());
    view.show();

    // After the model's first poll of the (silent) players has come back.
    QTimer::singleShot(500, [&] {
        if (!gallery.show(scene)) {
            std::fprintf(stderr, "unknown scene\n");
            QCoreApplication::exit(2);
            return;
        }
        std::printf("showing %s\n", qPrintable(scene));
        std::fflush(stdout);
    });
    return app.exec();
}
