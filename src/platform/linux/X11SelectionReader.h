#pragma once

#include "core/WorkerPool.h"
#include "platform/Pasteboard.h"

#include <QByteArray>

#include <chrono>
#include <memory>

class QObject;
class X11SelectionSession;

/// Reads the X11 clipboard (the CLIPBOARD selection) in a thread of its own, over an X
/// connection of its own: its formats, then its text from a text format, then its image. A read
/// ends within `readDeadline`, however the owner behaves; one that did not finish hands back
/// none. Reads run one after another; the program's end cuts short a read in progress.
class X11SelectionReader {
public:
    /// The longest a whole read may take; each step gets less (see X11SelectionSession).
    static constexpr std::chrono::milliseconds readDeadline{3000};

    /// Connects to `displayName`, or to $DISPLAY when it is empty, on the first read.
    explicit X11SelectionReader(QByteArray displayName = {});
    /// Cuts short a read in progress; nothing more is handed back.
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    /// Reads as `Pasteboard::read` describes, and hands the result to `done` on the main thread
    /// unless `context` is gone by then.
    void read(QObject* context, const QStringList& stopAt, Pasteboard::ContentHandler done);

    /// What the clipboard's owner gives now; runs on the calling thread.
    static std::optional<PasteboardContent> readClipboard(X11SelectionSession& session, const QStringList& stopAt);
    /// The formats named by these targets, as Qt names them: the text targets as "text/plain".
    static QStringList typesOf(const QList<QByteArray>& targets);

private:
    std::shared_ptr<X11SelectionSession> m_session;
    WorkerPool m_pool;
};
