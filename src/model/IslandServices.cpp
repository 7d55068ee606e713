/*
 * Checks that every service an IslandServices carries has been set, handing each field to a
 * RequiredServices checker labelled with the struct's name, then has the shelf's own services
 * check themselves. artworkDirectory is not checked, since it may be empty.
 */
#include "model/IslandServices.h"

#include "core/RequiredServices.h"

void IslandServices::requireComplete() const
{
    const RequiredServices services("IslandServices");
    services.require(screenLock, "screenLock");
    services.require(bluetooth, "bluetooth");
    services.require(powerSource, "powerSource");
    services.require(keyGrabber, "keyGrabber");
    services.require(accessibilityTrust, "accessibilityTrust");
    services.require(audioOutput, "audioOutput");
    services.require(brightness, "brightness");
    services.require(systemStats, "systemStats");
    services.require(sensors, "sensors");
    services.require(random, "random");
    services.require(pasteboard, "pasteboard");
    // noteFolders is a shared pointer, so the pointer it holds is what gets checked.
    services.require(noteFolders.get(), "noteFolders");
    services.require(scripts, "scripts");
    services.require(playerNotifications, "playerNotifications");
    services.require(workspace, "workspace");
    services.require(http, "http");
    services.require(caches, "caches");
    // The shelf's services are checked after every direct field of this struct.
    shelf.requireComplete();
}
