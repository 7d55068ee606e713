#pragma once

#include <QString>

/// Shows a file or folder selected in the user's file manager.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    /// Returns at once; failures are absorbed.
    virtual void reveal(const QString& path) = 0;
};
