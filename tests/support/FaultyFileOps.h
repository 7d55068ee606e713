#pragma once

#include "platform/linux/PosixFileOps.h"

#include <QHash>
#include <QStringList>

#include <functional>

/// The real file system with failures a test can inject: each hook, when set, is asked first
/// and its answer replaces the real call. Arrival times can be given per path.
class FaultyFileOps : public PosixFileOps {
public:
    using PathHook = std::function<std::optional<Result>(const QString& path)>;
    using PairHook = std::function<std::optional<Result>(const QString& from, const QString& to)>;

    PairHook onRename;
    /// Runs after the real copy, which has already written what it could, and before anything
    /// is done with it: what it changes in the source happened while the copy ran.
    PairHook afterCopy;
    PathHook onRemove;
    PathHook onTrash;
    PathHook onMakeDirectory;
    QHash<QString, std::optional<int64_t>> arrivalTimes;

    QStringList trashed;
    QStringList removed;

    std::optional<int64_t> arrivalTime(const QString& path) const override
    {
        if (arrivalTimes.contains(path))
            return arrivalTimes.value(path);
        return PosixFileOps::arrivalTime(path);
    }
    Result renameNoReplace(const QString& from, const QString& to) override
    {
        if (onRename)
            if (auto result = onRename(from, to))
                return *result;
        return PosixFileOps::renameNoReplace(from, to);
    }
    Result copyTree(const QString& from, const QString& to, CopyRecord* copied = nullptr,
                    const std::atomic_bool* stop = nullptr) override
    {
        const Result result = PosixFileOps::copyTree(from, to, copied, stop);
        if (afterCopy)
            if (auto forced = afterCopy(from, to))
                return *forced;
        return result;
    }
    Result removeTree(const QString& path) override
    {
        removed << path;
        if (onRemove)
            if (auto result = onRemove(path))
                return *result;
        return PosixFileOps::removeTree(path);
    }
    Result removeCopied(const QString& path, const CopyRecord& copied) override
    {
        removed << path;
        if (onRemove)
            if (auto result = onRemove(path))
                return *result;
        return PosixFileOps::removeCopied(path, copied);
    }
    Result moveToTrash(const QString& path) override
    {
        trashed << path;
        if (onTrash)
            if (auto result = onTrash(path))
                return *result;
        return PosixFileOps::moveToTrash(path);
    }
    Result makeDirectory(const QString& path) override
    {
        if (onMakeDirectory)
            if (auto result = onMakeDirectory(path))
                return *result;
        return PosixFileOps::makeDirectory(path);
    }
};
