#include "controllers/ShelfServices.h"

#include "core/RequiredService.h"

void ShelfServices::requireComplete() const
{
    const auto require = [](const void* service, const char* field) {
        requireService(service, "ShelfServices", field);
    };
    require(fileOps, "fileOps");
    require(thumbnailer, "thumbnailer");
    require(revealer, "revealer");
    require(log, "log");
    require(watcherFactory ? &watcherFactory : nullptr, "watcherFactory");
    require(trayDir.isEmpty() ? nullptr : &trayDir, "trayDir");
}
