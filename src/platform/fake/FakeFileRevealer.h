#pragma once

#include "platform/FileRevealer.h"

#include <QStringList>

/// Records what it was asked to show.
class FakeFileRevealer : public FileRevealer {
public:
    QStringList revealed;
    void reveal(const QString& path) override { revealed << path; }
};
