/*
 * Declares the Linux FileOps implementation, with the queries as const overrides and the changes
 * as non-const ones; copyTree's record and stop flag default to none.
 */
#pragma once

#include "platform/FileOps.h"

/// The real file system, through POSIX calls that never follow links.
class PosixFileOps : public FileOps {
public:
    QStringList entryNames(const QString& folder) const override;
    bool exists(const QString& path) const override;
    std::optional<Identity> identity(const QString& path) const override;
    std::optional<int64_t> arrivalTime(const QString& path) const override;
    bool isDirectory(const QString& path) const override;
    std::optional<int64_t> fileSize(const QString& path) const override;
    Room roomIn(const QString& path) const override;

    Result renameNoReplace(const QString& from, const QString& to) override;
    // A record filled here lets removeCopied later delete exactly what this copy made; the stop
    // flag is polled between entries and between 64 KiB chunks.
    Result copyTree(const QString& from, const QString& to, CopyRecord* copied = nullptr,
                    const std::atomic_bool* stop = nullptr) override;
    Result removeTree(const QString& path) override;
    Result removeCopied(const QString& path, const CopyRecord& copied) override;
    Result moveToTrash(const QString& path) override;
    void removeUnfinishedTrashing(const QString& folder) override;
    Result makeDirectory(const QString& path) override;
    Result syncDirectory(const QString& path) override;
    Result makePrivatePath(const QString& path) override;
    QString canonicalPath(const QString& path) const override;
};
