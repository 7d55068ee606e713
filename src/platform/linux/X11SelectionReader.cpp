/*
 * Reads the CLIPBOARD selection through an X11SelectionSession on a one-thread worker pool and
 * hands the result back through runInBackground. readClipboard asks first for TARGETS, turns them
 * into Qt-style type names, and stops there when any of the caller's stopAt types is offered.
 * Otherwise it tries the text targets in textTargets order and, only when that gives no non-blank
 * text, the readable image targets. Every conversion shares one deadline taken at the start; any
 * failed step makes the whole read none, while a refusal only skips that target.
 */
#include "platform/linux/X11SelectionReader.h"

#include "core/MainThread.h"
#include "platform/linux/X11SelectionSession.h"

#include <QImageReader>

#include <algorithm>

namespace {
using Answer = X11SelectionSession::Answer;
using Outcome = X11SelectionSession::Answer::Outcome;

/// The targets text is read from, in the order tried: text formats only, never a URL list.
const QList<QByteArray> textTargets{"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain"};

// The TARGETS answer is a packed array of 32-bit atoms: 12 bytes give 3 names, and a trailing
// partial atom is dropped by the integer division. Atoms without a name and repeated names are
// left out.
QList<QByteArray> targetNames(X11SelectionSession& session, const Answer& targets)
{
    QList<QByteArray> names;
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targets.data.constData());
    const qsizetype count = targets.data.size() / qsizetype(sizeof(xcb_atom_t));
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray name = session.atomName(atoms[i]);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

/// The text of an answer, by the encoding its type names; none for an encoding we cannot read.
std::optional<QString> decodedText(X11SelectionSession& session, const Answer& answer)
{
    if (answer.outcome != Outcome::converted)
        return std::nullopt;
    QByteArray bytes = answer.data;
    // Some owners send the C string's terminator along.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    // The type is the one the owner reports, not the one asked for, so a TEXT request answered as
    // STRING decodes as Latin-1; any type not named here gives none.
    const QByteArray type = session.atomName(answer.type);
    if (type == "UTF8_STRING" || type == "text/plain;charset=utf-8" || type == "text/plain")
        return QString::fromUtf8(bytes);
    if (type == "STRING")
        return QString::fromLatin1(bytes);
    return std::nullopt;
}

/// The image targets worth asking for, PNG first.
QList<QByteArray> imageTargets(const QList<QByteArray>& names)
{
    // Only types Qt's image readers can decode are kept, so QImage::fromData has a chance;
    // image/png goes first when offered, then the others in the owner's order.
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    QList<QByteArray> targets;
    if (names.contains("image/png"))
        targets << "image/png";
    for (const QByteArray& name : names) {
        if (name != "image/png" && name.startsWith("image/") && readable.contains(name))
            targets << name;
    }
    return targets;
}
} // namespace

// The pool has one thread, so reads run one at a time; the callback handed to it cancels the
// shared session, which wakes any wait in progress.
X11SelectionReader::X11SelectionReader(QByteArray displayName)
    : m_session(std::make_shared<X11SelectionSession>(std::move(displayName))),
      m_pool(1, WorkerPool::AtEnd::abandon, [session = m_session] { session->cancel(); })
{
    // Kept while the program runs: an idle thread waits without waking.
    m_pool.setExpiryTimeout(-1);
}

// The pool cancels the session and waits for the read as it goes.
X11SelectionReader::~X11SelectionReader() = default;

void X11SelectionReader::read(QObject* context, const QStringList& stopAt, Pasteboard::ContentHandler done)
{
    // The task holds its own shared_ptr to the session, so the session stays alive while a task
    // still runs.
    std::shared_ptr<X11SelectionSession> session = m_session;
    runInBackground<std::optional<PasteboardContent>>(
        context, [session, stopAt] { return readClipboard(*session, stopAt); }, std::move(done), &m_pool);
}

// Several targets can give one type, listed once: UTF8_STRING, STRING and TEXT all become
// text/plain. PIXMAP becomes image/ppm, text/x-moz-url becomes text/uri-list, and any other target
// keeps its own name.
QStringList X11SelectionReader::typesOf(const QList<QByteArray>& targets)
{
    QStringList types;
    for (const QByteArray& target : targets) {
        QString type = QString::fromLatin1(target);
        if (target == "UTF8_STRING" || target == "STRING" || target == "TEXT")
            type = QStringLiteral("text/plain");
        else if (target == "PIXMAP")
            type = QStringLiteral("image/ppm");
        else if (target == "text/x-moz-url")
            type = QStringLiteral("text/uri-list");
        if (!types.contains(type))
            types << type;
    }
    return types;
}

std::optional<PasteboardContent> X11SelectionReader::readClipboard(X11SelectionSession& session,
                                                                   const QStringList& stopAt)
{
    // One deadline for the whole read; each convert below gets what remains of it, capped by the
    // session's per-step timeout.
    const auto deadline = X11SelectionSession::Clock::now() + readDeadline;
    const xcb_atom_t clipboard = session.atom("CLIPBOARD");
    // XCB_NONE here means no connection could be made, which is a failure, not an empty clipboard.
    if (clipboard == XCB_NONE)
        return std::nullopt;
    const Answer targets = session.convert(clipboard, session.atom("TARGETS"), deadline);
    if (targets.outcome == Outcome::failed)
        return std::nullopt;
    PasteboardContent content;
    // No owner, or one that cannot list its formats: nothing to read.
    if (targets.outcome == Outcome::refused)
        return content;
    const QList<QByteArray> names = targetNames(session, targets);
    content.types = typesOf(names);
    // When the caller names a type that is offered, the read ends with only the types filled in,
    // before any content is transferred.
    if (std::any_of(stopAt.begin(), stopAt.end(), [&](const QString& type) { return content.types.contains(type); }))
        return content;

    for (const QByteArray& target : textTargets) {
        if (!names.contains(target))
            continue;
        const Answer answer = session.convert(clipboard, session.atom(target), deadline);
        if (answer.outcome == Outcome::failed)
            return std::nullopt;
        // content.text is overwritten on each attempt, so it ends as none when every offered text
        // target fails to decode, and the first one that decodes ends the loop.
        if ((content.text = decodedText(session, answer)))
            break;
    }
    // Text that is only whitespace does not end the read; the image is tried next, with the text
    // kept in content.
    if (content.text && !content.text->trimmed().isEmpty())
        return content;

    for (const QByteArray& target : imageTargets(names)) {
        const Answer answer = session.convert(clipboard, session.atom(target), deadline);
        if (answer.outcome == Outcome::failed)
            return std::nullopt;
        if (answer.outcome != Outcome::converted)
            continue;
        // A converted answer that is not a decodable image leaves the image null, and the next
        // target is tried.
        content.image = QImage::fromData(answer.data);
        if (!content.image.isNull())
            break;
    }
    return content;
}
