/*
 * Runs the requestor side of the X selection protocol on a connection of its own. convert clears a
 * transfer property on a hidden input-only window, asks the owner to convert into it, waits for
 * the matching SelectionNotify, and reads the property in chunks, following INCR transfers part by
 * part. The connection, root, window and atom caches are set up on demand by connected and dropped
 * together by disconnect. Every wait goes through waitForEvent, which polls the X socket together
 * with an eventfd that cancel writes, so another thread can wake a blocked poll. Timeouts and
 * oversized transfers end as failed, and the window is replaced so a late answer cannot reach the
 * next request.
 */
#include "platform/linux/X11SelectionSession.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
/// Each request for a property's value asks for at most this many 32-bit units.
constexpr uint32_t propertyChunkUnits = 1024 * 1024;
/// Where owners put what we ask for; a name of our own so nobody else's property is touched.
constexpr char transferProperty[] = "_QUILLHAVEN_SELECTION";

// Milliseconds left, rounded up so a wait never ends just short of the deadline, and held between
// 0 and 60000 to fit poll's int timeout: 2.3 ms left gives 3, and a past deadline gives 0.
int millisecondsUntil(X11SelectionSession::Clock::time_point until)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - X11SelectionSession::Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
}

using Answer = X11SelectionSession::Answer;
// A default Answer is failed, with no type and no data.
Answer failed() { return {}; }
Answer refused() { return {Answer::Outcome::refused, XCB_NONE, {}}; }
} // namespace

// The eventfd is non-blocking and close-on-exec; when it cannot be created m_wakeFd stays -1, and
// waits then end only by their timeouts or the flag.
X11SelectionSession::X11SelectionSession(QByteArray displayName)
    : m_displayName(std::move(displayName)), m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

X11SelectionSession::~X11SelectionSession()
{
    disconnect();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

// The flag is set before the write, so a waiter woken by the eventfd sees it at the top of its
// loop. The counter is never read back, so once written it keeps every later poll returning at
// once.
void X11SelectionSession::cancel()
{
    m_cancelled = true;
    const uint64_t one = 1;
    if (m_wakeFd >= 0 && ::write(m_wakeFd, &one, sizeof one) < 0) {
        // The counter is already set; the wait wakes all the same.
    }
}

// A healthy connection is reused; a broken one is dropped along with its caches and replaced, so
// atoms learned on the old connection are never used on the new one.
bool X11SelectionSession::connected()
{
    if (m_xcb && !xcb_connection_has_error(m_xcb))
        return true;
    disconnect();
    int screenNumber = 0;
    // screenNumber receives the screen the display string names, used below to pick the root
    // window.
    m_xcb = xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(m_xcb)) {
        disconnect();
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        disconnect();
        return false;
    }
    m_root = screens.data->root;
    // m_xcb is set by now, so atom() does not call connected again.
    m_property = atom(transferProperty);
    m_incr = atom("INCR");
    renewWindow();
    // Also fails when the transfer property's atom could not be interned, since convert would have
    // nowhere to receive the answer.
    return m_property != XCB_NONE && !xcb_connection_has_error(m_xcb);
}

void X11SelectionSession::disconnect()
{
    if (m_xcb)
        xcb_disconnect(m_xcb);
    m_xcb = nullptr;
    // The window is not destroyed on its own: closing the connection frees every resource it
    // created.
    m_window = m_root = m_property = m_incr = XCB_NONE;
    m_atoms.clear();
    m_names.clear();
}

void X11SelectionSession::renewWindow()
{
    // A fresh window after every abandoned request: the owner's late answer then goes to a
    // window nobody waits on, never to the next request.
    if (m_window != XCB_NONE)
        xcb_destroy_window(m_xcb, m_window);
    m_window = xcb_generate_id(m_xcb);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // A 1x1 input-only window at -1,-1 is never shown; it asks only for property change events,
    // which INCR transfers need.
    xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, m_window, m_root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(m_xcb);
}

xcb_atom_t X11SelectionSession::atom(const QByteArray& name)
{
    if (!m_xcb && !connected())
        return XCB_NONE;
    // Both maps are filled together, so either direction is answered from the cache after the
    // first lookup.
    if (const auto it = m_atoms.constFind(name); it != m_atoms.cend())
        return *it;
    auto* reply = xcb_intern_atom_reply(m_xcb, xcb_intern_atom(m_xcb, 0, name.size(), name.constData()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    if (result != XCB_NONE) {
        m_atoms.insert(name, result);
        m_names.insert(result, name);
    }
    return result;
}

QByteArray X11SelectionSession::atomName(xcb_atom_t atom)
{
    // XCB_NONE has no name, so the server is not asked.
    if (atom == XCB_NONE || (!m_xcb && !connected()))
        return {};
    if (const auto it = m_names.constFind(atom); it != m_names.cend())
        return *it;
    auto* reply = xcb_get_atom_name_reply(m_xcb, xcb_get_atom_name(m_xcb, atom), nullptr);
    QByteArray name;
    if (reply)
        name = QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    if (!name.isEmpty()) {
        m_names.insert(atom, name);
        m_atoms.insert(name, atom);
    }
    return name;
}

xcb_generic_event_t* X11SelectionSession::waitForEvent(Clock::time_point until)
{
    for (;;) {
        // Checked on every pass, so a cancel that arrives during poll ends the wait as soon as
        // poll returns.
        if (m_cancelled || xcb_connection_has_error(m_xcb))
            return nullptr;
        // Events xcb has already queued are taken before polling, since the socket may be empty
        // while the queue is not.
        if (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb))
            return event;
        const int timeout = millisecondsUntil(until);
        if (timeout == 0)
            return nullptr;
        pollfd waits[2] = {{xcb_get_file_descriptor(m_xcb), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        // EINTR only loops and recomputes the time left. Events for any window come back through
        // here, and the callers filter them.
        if (::poll(waits, m_wakeFd >= 0 ? 2 : 1, timeout) < 0 && errno != EINTR)
            return nullptr;
    }
}

X11SelectionSession::Answer X11SelectionSession::convert(xcb_atom_t selection, xcb_atom_t target,
                                                         Clock::time_point deadline)
{
    if (m_cancelled || !connected() || target == XCB_NONE)
        return failed();
    // The property is cleared first so a stale value cannot be read as this answer.
    xcb_delete_property(m_xcb, m_window, m_property);
    xcb_convert_selection(m_xcb, m_window, selection, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_xcb);
    // The owner gets answerTimeout to reply, never past the overall deadline: with 800 ms of the
    // read left, it gets 800, not 1000.
    const Clock::time_point answerBy = std::min(deadline, Clock::now() + answerTimeout);
    for (;;) {
        xcb_generic_event_t* event = waitForEvent(answerBy);
        // After a timeout or cancel the window is replaced, so a SelectionNotify that comes later
        // lands on a window nobody waits on; a broken connection has nothing to renew.
        if (!event) {
            if (!xcb_connection_has_error(m_xcb))
                renewWindow();
            return failed();
        }
        // The high bit of response_type marks events sent by another client, as an owner's
        // SelectionNotify is, so it is masked off before comparing.
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
            std::free(event);
            continue;
        }
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        // A notify for another window, selection or target, such as a late answer to an earlier
        // request, is skipped and the wait goes on.
        const bool ours = notify->requestor == m_window && notify->selection == selection && notify->target == target;
        // A property of none is the owner's refusal.
        const bool answered = notify->property != XCB_NONE;
        std::free(event);
        if (!ours)
            continue;
        if (!answered)
            return refused();
        Answer answer = readProperty();
        // A property of type INCR announces a transfer in parts. readProperty has already deleted
        // it, which tells the owner to send the first part.
        if (answer.outcome == Answer::Outcome::converted && answer.type == m_incr)
            return receiveInParts(deadline);
        return answer;
    }
}

X11SelectionSession::Answer X11SelectionSession::readProperty()
{
    Answer answer{Answer::Outcome::converted, XCB_NONE, {}};
    uint32_t offset = 0;
    for (;;) {
        auto* reply = xcb_get_property_reply(
            m_xcb, xcb_get_property(m_xcb, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, offset, propertyChunkUnits),
            nullptr);
        if (!reply)
            return failed();
        // Type none means the property does not exist, because it was never written or has already
        // been deleted.
        if (reply->type == XCB_NONE) {
            std::free(reply);
            return refused();
        }
        answer.type = reply->type;
        const int length = xcb_get_property_value_length(reply);
        answer.data.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
        const uint32_t bytesAfter = reply->bytes_after;
        std::free(reply);
        // Checked after each chunk, so an oversized property is abandoned at most one chunk past
        // the limit.
        if (answer.data.size() > maximumBytes)
            return failed();
        // bytes_after is what remains past this chunk; a zero-length chunk also stops the loop so
        // it cannot spin without progress.
        if (bytesAfter == 0 || length == 0)
            break;
        // Offsets count 32-bit units: a first chunk of 4194304 bytes moves the offset by 1048576.
        offset += static_cast<uint32_t>(length) / 4;
    }
    // Deleting it tells an owner sending in parts that the next part may come.
    xcb_delete_property(m_xcb, m_window, m_property);
    xcb_flush(m_xcb);
    return answer;
}

X11SelectionSession::Answer X11SelectionSession::receiveInParts(Clock::time_point deadline)
{
    // Each part must come within answerTimeout of the previous one, and all of them before the
    // overall deadline.
    Answer whole{Answer::Outcome::converted, XCB_NONE, {}};
    for (;;) {
        xcb_generic_event_t* event = waitForEvent(std::min(deadline, Clock::now() + answerTimeout));
        if (!event) {
            if (!xcb_connection_has_error(m_xcb))
                renewWindow();
            return failed();
        }
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // Only a new value on our transfer property counts; the deletions readProperty makes raise
        // notifications too, and those are skipped here.
        const bool newPart = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == m_window
                             && notify->atom == m_property && notify->state == XCB_PROPERTY_NEW_VALUE;
        std::free(event);
        if (!newPart)
            continue;
        Answer part = readProperty();
        // A part that fails, or that would take the total past maximumBytes, abandons the
        // transfer, and the new window leaves the owner's remaining parts with no reader.
        if (part.outcome != Answer::Outcome::converted || whole.data.size() + part.data.size() > maximumBytes) {
            renewWindow();
            return failed();
        }
        // An empty part ends the transfer.
        if (part.data.isEmpty())
            return whole;
        // The whole answer takes the type of its latest part.
        whole.type = part.type;
        whole.data += part.data;
    }
}
