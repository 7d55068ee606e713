#pragma once

#include <QByteArray>
#include <QHash>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <memory>

/// One X connection of its own that asks a selection's owner for its content, for one thread at
/// a time. Every wait for the owner is bounded and can be cut short from another thread, so an
/// owner that never answers holds up nothing but the thread that asked.
class X11SelectionSession {
public:
    using Clock = std::chrono::steady_clock;

    /// What the owner answered for one target.
    struct Answer {
        enum class Outcome {
            /// The content in `type`; `data` holds it (format 8, 16 or 32, as sent).
            converted,
            /// The owner cannot give that target, or there is no owner.
            refused,
            /// No answer in time, a transfer larger than allowed, a lost connection, or a cut.
            failed,
        };
        Outcome outcome = Outcome::failed;
        xcb_atom_t type = XCB_NONE;
        QByteArray data;
    };

    /// How long the owner may take to answer a request, and to send each part of a transfer in
    /// parts (INCR).
    static constexpr std::chrono::milliseconds answerTimeout{1000};
    /// Transfers beyond this are abandoned.
    static constexpr qsizetype maximumBytes = 64 * 1024 * 1024;

    /// Connects to `displayName`, or to $DISPLAY when it is empty, on first use.
    explicit X11SelectionSession(QByteArray displayName = {});
    ~X11SelectionSession();
    X11SelectionSession(const X11SelectionSession&) = delete;
    X11SelectionSession& operator=(const X11SelectionSession&) = delete;

    /// Cuts short the wait in progress, and every later one; callable from any thread.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    /// The atom of `name`, XCB_NONE when the server cannot be reached.
    xcb_atom_t atom(const QByteArray& name);
    /// The name of `atom`, empty when unknown.
    QByteArray atomName(xcb_atom_t atom);

    /// Asks the owner of `selection` for `target`, waiting until `deadline` at most for the whole
    /// transfer (and `answerTimeout` for each of its steps).
    Answer convert(xcb_atom_t selection, xcb_atom_t target, Clock::time_point deadline);

private:
    bool connected();
    void disconnect();
    void renewWindow();
    /// The next event for our window, or null when none came before `until`.
    xcb_generic_event_t* waitForEvent(Clock::time_point until);
    /// Reads and deletes the transfer property.
    Answer readProperty();
    Answer receiveInParts(Clock::time_point deadline);

    QByteArray m_displayName;
    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    QHash<xcb_atom_t, QByteArray> m_names;
    int m_wakeFd = -1;
    std::atomic<bool> m_cancelled{false};
};
