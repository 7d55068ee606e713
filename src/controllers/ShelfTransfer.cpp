#include "controllers/ShelfTransfer.h"

#include <QUuid>

namespace {

// Numbered names tried before a transfer gives up.
constexpr int kMaxCandidates = 10000;

/// "name", then "base i.ext" (or "base i" without an extension): photo 1.png, archive.tar 1.gz, Notes 1.
QString candidateName(const QString& name, int index)
{
    if (index == 0)
        return name;
    const QString number = QString::number(index);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < name.size() - 1)
        return name.left(dot) + QLatin1Char(' ') + number + name.mid(dot);
    return name + QLatin1Char(' ') + number;
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

ShelfTransfer::ShelfTransfer(FileOps& fileOps, const std::atomic_bool* stop) : m_fileOps(fileOps), m_stop(stop) {}

bool ShelfTransfer::stopped() const { return m_stop && m_stop->load(); }

QString ShelfTransfer::store(const QString& source, const QString& name, bool move, bool alreadyInFolder,
                             const QString& folder)
{
    if (!move)
        return copyInto(source, folder, name, true);
    const QString destination = placeByRename(source, folder, name, true);
    if (!destination.isEmpty() || alreadyInFolder)
        return destination;
    // Across file systems (or whenever the rename fails).
    return moveByCopy(source, folder, name, true);
}

QString ShelfTransfer::moveByCopy(const QString& from, const QString& folder, const QString& name, bool numbered)
{
    // The source goes only once the copy is complete and in place, and then only what the copy
    // holds: whatever came in or changed while it ran stays, with the folders that hold it, as
    // do FIFOs, devices and sockets, which no copy carries. The move has still succeeded.
    FileOps::CopyRecord copied;
    const QString destination = copyInto(from, folder, name, numbered, &copied);
    if (!destination.isEmpty() && !stopped())
        m_fileOps.removeCopied(from, copied);
    return destination;
}

QString ShelfTransfer::placeByRename(const QString& from, const QString& folder, const QString& name, bool numbered)
{
    const int candidates = numbered ? kMaxCandidates : 1;
    for (int index = 0; index < candidates && !stopped(); ++index) {
        const QString candidate = joined(folder, candidateName(name, index));
        if (m_fileOps.exists(candidate))
            continue;
        switch (m_fileOps.renameNoReplace(from, candidate)) {
        case FileOps::Result::Ok:
            return candidate;
        case FileOps::Result::Exists:
            continue; // taken since we looked
        case FileOps::Result::CrossDevice:
        case FileOps::Result::Failed:
            return {};
        }
    }
    return {};
}

QString ShelfTransfer::copyInto(const QString& from, const QString& folder, const QString& name, bool numbered,
                                FileOps::CopyRecord* copied)
{
    if (stopped())
        return {};
    const QString partial = joined(folder, partialPrefix() + QUuid::createUuid().toString(QUuid::Id128));
    const bool complete = m_fileOps.copyTree(from, partial, copied, m_stop) == FileOps::Result::Ok;
    if (stopped())
        return {};
    const QString destination = complete ? placeByRename(partial, folder, name, numbered) : QString();
    if (destination.isEmpty()) {
        if (!stopped())
            m_fileOps.removeTree(partial);
        return {};
    }
    m_fileOps.syncDirectory(folder);
    return destination;
}
