/*
 * Checks that every service in IslandServices was supplied, handing each pointer with the struct's
 * name and its field name to requireService, then letting the nested shelf services check their
 * own.
 */
#include "app/IslandServices.h"

#include "core/RequiredService.h"

void IslandServices::requireComplete() const
{
    const auto require = [](const void* service, const char* field) {
        requireService(service, "IslandServices", field);
    };
    require(screenLock, "screenLock");
    require(bluetooth, "bluetooth");
    require(powerSource, "powerSource");
    require(keyGrabber, "keyGrabber");
    require(accessibilityTrust, "accessibilityTrust");
    require(audioOutput, "audioOutput");
    require(brightness, "brightness");
    require(systemStats, "systemStats");
    require(sensors, "sensors");
    require(random, "random");
    require(pasteboard, "pasteboard");
    // The shared pointer is checked through its raw pointer, so an empty shared_ptr counts as
    // absent.
    require(noteFolders.get(), "noteFolders");
    require(scripts, "scripts");
    require(playerNotifications, "playerNotifications");
    require(workspace, "workspace");
    require(http, "http");
    shelf.requireComplete();
}
