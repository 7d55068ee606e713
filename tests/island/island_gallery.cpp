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
// Hostile outside text: long-card (a megabyte title), marks-card (a letter under 100,000
// marks), long-notes (the Note facet with a 20,000-line note open), long-clipboard and
// long-files (the Clipboard and Files facets), disguised-device (a banner); each also holds
// names with direction controls that would reorder them.
// refused-files: the Files facet after a drop it could not store (a file in place of its folder).

#include "controllers/ClipboardController.h"
#include "controllers/NoteController.h"
#include "controllers/NowPlayingController.h"
#include "controllers/ShelfController.h"
#include "core/QtScheduler.h"
#include "island/IslandView.h"
#include "model/IslandFacet.h"
#include "paint/ApplicationIcon.h"
#include "paint/Fonts.h"
#include "support/IslandTestServices.h"
#include "support/PlayingSnapshot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <optional>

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

    void playTitled(const QString& title, const QString& artist)
    {
        play(true);
        model.nowPlaying().snapshot = playingSnapshot(title, artist);
    }

    void fillClipboard()
    {
        ClipboardController& clipboard = model.clipboard();
        clipboard.configure(30, true, 0.8);
        const QStringList texts{QString(1 << 20, u'W'), QStringLiteral("Z") + QString(100000, QChar(0x0301)),
                                QStringLiteral("invoice\u202Efdp.exe"), manyLines()};
        for (const QString& text : texts)
            clipboard.insert(ClipItem{QUuid::createUuid(), ClipKind::text, text, std::nullopt,
                                      QDateTime::currentDateTimeUtc(), false});
    }

    void fillNotes()
    {
        settings.quickNoteTimestamp = false;
        settings.quickNoteSaveLocation = QStringLiteral("onmymac");
        NoteController& notes = model.note();
        for (const QString& text : {QStringLiteral("pay \u202Eeulb\u202C invoice"),
                                    QStringLiteral("lorem ipsum dolor sit amet ").repeated(40000), manyLines()}) {
            notes.draft = text;
            notes.save();
        }
        model.expandedNoteID = notes.notes().first().id;
    }

    void fillTray()
    {
        ShelfController& shelf = model.shelf();
        QDir().mkpath(shelf.trayPath());
        for (const QString& name : {QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("\u2067report\u2069.pdf"),
                                    QString(250, u'W') + QStringLiteral(".txt")}) {
            QFile file(shelf.trayPath() + QLatin1Char('/') + name);
            if (file.open(QIODevice::WriteOnly))
                file.write("content");
        }
        shelf.start();
    }

    void refuseDrop()
    {
        ShelfController& shelf = model.shelf();
        for (const QString& name : {QStringLiteral("holiday.jpg"), QStringLiteral("notes.txt")}) {
            QFile file(shelf.trayPath() + QLatin1Char('/') + name);
            if (file.open(QIODevice::WriteOnly))
                file.write("content");
        }
        shelf.start();
        const QString path = shelf.trayPath();
        QDir().rename(path, path + QStringLiteral(" (moved)"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a folder");
        shelf.canStore({QUrl::fromLocalFile(path + QStringLiteral(" (moved)/notes.txt"))}, false);
    }

    static QString manyLines()
    {
        QString text;
        for (int line = 0; line < 20000; ++line)
            text += QStringLiteral("line %1 of a note pasted from a log file\n").arg(line);
        return text;
    }

    bool showHostile(const QString& scene)
    {
        std::optional<IslandFacet> facet;
        if (scene == "disguised-device") {
            model.showActivity(LiveActivity::device(QStringLiteral("Sam's \u202Esdopria"), DeviceKind::airpods));
            return true;
        }
        if (scene == "long-card") {
            playTitled(QStringLiteral("lorem ipsum dolor sit amet ").repeated(40000),
                       QStringLiteral("The Quiet \u202ECoast"));
        } else if (scene == "marks-card") {
            playTitled(QStringLiteral("Z") + QString(100000, QChar(0x0301)), QStringLiteral("\u2067DJ\u2069 Shadow"));
        } else if (scene == "long-notes") {
            fillNotes();
            facet = IslandFacet::note;
        } else if (scene == "long-clipboard") {
            fillClipboard();
            facet = IslandFacet::clipboard;
        } else if (scene == "long-files") {
            fillTray();
            facet = IslandFacet::files;
        } else if (scene == "refused-files") {
            refuseDrop();
            facet = IslandFacet::files;
        } else {
            return false;
        }
        model.setState(IslandState::expanded);
        if (facet)
            model.requestedFacet = *facet;
        return true;
    }

    bool show(const QString& scene)
    {
        if (showHostile(scene))
            return true;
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
