#pragma once

#include <QFile>
#include <QString>

#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>

/// Removes `path` and everything under it by their bytes. Qt's own removal skips names that are
/// not UTF-8, and with them the folders that hold them; tests that make such names clean up with
/// this.
inline void removeTreeByBytes(const QString& path)
{
    const auto removeEntry = [](const char* entry, const struct stat*, int, struct FTW*) {
        ::remove(entry);
        return 0;
    };
    ::nftw(QFile::encodeName(path).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}
