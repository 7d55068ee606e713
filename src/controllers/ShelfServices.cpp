/*
 * Hands each required field of the tray's services to a RequiredServices check, in declaration
 * order, so a missing one is reported by name; `desktopDir` may stay empty.
 */
#include "controllers/ShelfServices.h"

#include "core/RequiredServices.h"

void ShelfServices::requireComplete() const
{
    const RequiredServices services("ShelfServices");
    services.require(fileOps, "fileOps");
    services.require(thumbnailer, "thumbnailer");
    services.require(revealer, "revealer");
    services.require(log, "log");
    services.require(screens, "screens");
    // The factory is not a pointer, so an empty one is passed as null and counts as unset.
    services.require(watcherFactory ? &watcherFactory : nullptr, "watcherFactory");
    services.require(caches, "caches");
    // An empty folder path counts as unset too.
    services.require(trayDir.isEmpty() ? nullptr : &trayDir, "trayDir");
}
