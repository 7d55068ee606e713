#pragma once

#include "platform/linux/PosixFileOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

/// Points HOME and the data home (tray folder, Trash) into a temporary folder for the whole test
/// program. Make it before the application object, which reads them once.
class TemporaryDataHome {
public:
    TemporaryDataHome()
    {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(".local/share")));
        QDir().mkpath(m_home.filePath(".local/share"));
    }
    // Qt's own removal skips names that are not UTF-8 and the folders holding them; the
    // program's removal goes by bytes.
    ~TemporaryDataHome() { PosixFileOps().removeTree(m_home.path()); }
    TemporaryDataHome(const TemporaryDataHome&) = delete;
    TemporaryDataHome& operator=(const TemporaryDataHome&) = delete;

private:
    QTemporaryDir m_home;
};
