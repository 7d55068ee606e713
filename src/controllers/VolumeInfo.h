#pragma once

#include <QString>

/// One mounted local volume as the System facet lists it; identified by its mount path.
struct VolumeInfo {
    QString id;      // the mount path
    QString name;    // the volume's label, else the last component of its path
    double totalGB = 0; // capacity in gigabytes of 10^9 bytes
    double freeGB = 0;  // what an unprivileged user may still write, same unit; 0 when unknown
    bool isInternal = true;

    bool operator==(const VolumeInfo&) const = default;
};
