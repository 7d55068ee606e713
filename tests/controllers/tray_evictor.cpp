// The program that ends while its tray evicts, for tst_shelfcontroller: a tray over the folder
// given, told to keep one entry, on the real file system and the data home's Trash. Each move to
// the Trash takes a few milliseconds more, as on a slow disk, so the eviction is still under way
// when the program ends. It prints "evicting" once the eviction has begun, then:
//
//   tray_evictor <tray folder> kill    waits to be killed
//   tray_evictor <tray folder> quit    quits, as the program does, once 20 entries are in the
//                                      Trash; the worker is not waited for
//
// The services are never freed: the worker may still use them while the process ends.

#include "controllers/ShelfController.h"
#include "support/TrayServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    auto* services = new TrayServices;
    services->ops.onTrash = [](const QString&) -> std::optional<FileOps::Result> {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::nullopt;
    };
    auto shelf = std::make_unique<ShelfController>(services->over(args.at(1), QString()));
    shelf->maxItems = 1;
    shelf->start();
    shelf->enforceMaxItems();
    std::printf("evicting\n");
    std::fflush(stdout);

    if (args.at(2) == QLatin1String("quit")) {
        const QString trashed =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
        auto* watch = new QTimer(&app);
        QObject::connect(watch, &QTimer::timeout, &app, [&app, trashed] {
            if (QDir(trashed).count() >= 2 + 20)
                app.quit();
        });
        watch->start(1);
    }
    const int status = app.exec();
    // As at the program's quit: the tray stops and goes, and nothing waits for its worker.
    shelf->stop();
    shelf.reset();
    return status;
}
