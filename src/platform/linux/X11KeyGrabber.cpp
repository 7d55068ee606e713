/*
 * Grabs keys on the root window over an xcb connection the grabber owns, and delivers presses to
 * handlers on the main thread. grab resolves each combination into keycodes with X modifier bits
 * and rejects keys this grabber already holds. It then asks the server for every Caps Lock and Num
 * Lock variant at once, and the Connection keeps the granted entries. A QSocketNotifier on the xcb
 * socket runs readEvents, which matches each press to an entry and calls its handler with the
 * combination's position. Each returned Grab holds a weak reference and an id, and destroying it
 * ungrabs that entry's keys.
 */
#include "platform/linux/X11KeyGrabber.h"

#include "platform/KeyModifierTable.h"

#include <QPointer>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t numLockKeysym = 0xff7f;
constexpr uint16_t modifierBits = 0xff; // Shift, Lock, Control, Mod1 to Mod5; the rest are buttons

/// One physical key with the exact modifiers the X server must see held with it.
struct PhysicalKey {
    xcb_keycode_t keycode = 0;
    uint16_t modifiers = 0;

    bool operator==(const PhysicalKey&) const = default;
};

// One successful grab call. id ties the entry to its Grab handle, and the handler is shared so
// that a press being handled keeps it alive.
struct GrabEntry {
    uint64_t id = 0;
    std::vector<std::pair<PhysicalKey, int>> keys; // with the position of their combination
    std::shared_ptr<const KeyGrabber::PressHandler> onPress;
};

// The table's X11 masks must equal xcb's bits, because xModifiers output goes straight into grab
// requests and is compared with event state.
static_assert(keyModifierRow(KeyModifier::shift).x11Mask == XCB_MOD_MASK_SHIFT
              && keyModifierRow(KeyModifier::control).x11Mask == XCB_MOD_MASK_CONTROL
              && keyModifierRow(KeyModifier::alt).x11Mask == XCB_MOD_MASK_1
              && keyModifierRow(KeyModifier::super).x11Mask == XCB_MOD_MASK_4);

uint16_t xModifiers(KeyModifiers modifiers) { return keyModifierBits(modifiers, &KeyModifierBits::x11Mask); }

} // namespace

struct X11KeyGrabber::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    uint16_t numLockMask = 0;
    std::vector<GrabEntry> grabs;
    uint64_t nextId = 1;

    explicit Connection(const QByteArray& displayName)
    {
        int screenNumber = 0;
        // An empty name passes null so that xcb uses $DISPLAY. On any failure below, root stays
        // XCB_NONE and usable is false.
        xcb = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
        if (xcb_connection_has_error(xcb))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(xcb));
        // Skipping screenNumber entries of the setup's screen list reaches the requested screen; a
        // number beyond the list leaves the connection unusable.
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return;
        root = screens.data->root;
        symbols = xcb_key_symbols_alloc(xcb);
        // This needs symbols, so it runs after the keysym table has been allocated.
        numLockMask = findNumLockMask();
    }

    ~Connection()
    {
        // Grabs still held when the grabber goes away are given back and flushed before the
        // disconnect.
        if (usable()) {
            for (const GrabEntry& entry : grabs)
                for (const auto& [key, index] : entry.keys)
                    ungrab(key);
            xcb_flush(xcb);
        }
        if (symbols)
            xcb_key_symbols_free(symbols);
        xcb_disconnect(xcb);
    }

    bool usable() const { return root != XCB_NONE && symbols && !xcb_connection_has_error(xcb); }

    /// The modifier bit that Num Lock sets, 0 when no modifier carries it.
    uint16_t findNumLockMask() const
    {
        // Gets every keycode that produces Num Lock, as a list ended by XCB_NO_SYMBOL; if there is
        // none, there is no mask.
        xcb_keycode_t* numLockCodes = xcb_key_symbols_get_keycode(symbols, numLockKeysym);
        if (!numLockCodes)
            return 0;
        uint16_t mask = 0;
        if (xcb_get_modifier_mapping_reply_t* reply =
                xcb_get_modifier_mapping_reply(xcb, xcb_get_modifier_mapping(xcb), nullptr)) {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
            const int perModifier = reply->keycodes_per_modifier;
            // The mapping has 8 rows (Shift, Lock, Control, Mod1 to Mod5), each with
            // keycodes_per_modifier keycodes, where 0 marks an empty slot. The first row holding a
            // Num Lock keycode gives the mask; for example, row 4 gives 0x10, and the outer loop
            // stops there.
            for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
                for (int i = 0; i < perModifier; ++i) {
                    const xcb_keycode_t code = codes[modifier * perModifier + i];
                    for (const xcb_keycode_t* n = numLockCodes; code != 0 && *n != XCB_NO_SYMBOL; ++n)
                        if (*n == code)
                            mask = uint16_t(1u << modifier);
                }
            }
            free(reply);
        }
        free(numLockCodes);
        return mask;
    }

    std::vector<uint16_t> lockVariants() const
    {
        // Each variant is OR-ed onto a key's modifiers so the grab fires whatever the lock states
        // are. Example: with Num Lock on 0x10 the list is 0, 0x02, 0x10, 0x12. With no Num Lock
        // mask, or with Num Lock on Lock itself, the list is only 0 and 0x02.
        std::vector<uint16_t> variants{0, XCB_MOD_MASK_LOCK};
        if (numLockMask && numLockMask != XCB_MOD_MASK_LOCK) {
            variants.push_back(numLockMask);
            variants.push_back(uint16_t(numLockMask | XCB_MOD_MASK_LOCK));
        }
        return variants;
    }

    /// The physical keys of `combination`; empty when the keyboard has no such key.
    std::vector<PhysicalKey> resolve(const KeyCombination& combination) const
    {
        const uint16_t modifiers = xModifiers(combination.modifiers);
        std::vector<PhysicalKey> keys;
        if (combination.kind == KeyCombination::Kind::keycode) {
            // A raw keycode needs no lookup, but it must lie in X's keycode range 8–255, or
            // nothing resolves.
            if (combination.key >= 8 && combination.key <= 255)
                keys.push_back({xcb_keycode_t(combination.key), modifiers});
            return keys;
        }
        if (combination.key == XCB_NO_SYMBOL)
            return keys;
        // A keysym may sit on several keys; each key becomes its own entry with the same
        // modifiers.
        if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, combination.key)) {
            for (const xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code)
                keys.push_back({*code, modifiers});
            free(codes);
        }
        return keys;
    }

    // The server lets this client grab its own keys again, so this check is what keeps each
    // physical key in a single entry; match could not tell two owners apart.
    bool heldByUs(const PhysicalKey& key) const
    {
        return std::any_of(grabs.begin(), grabs.end(), [&](const GrabEntry& entry) {
            return std::any_of(entry.keys.begin(), entry.keys.end(), [&](const auto& held) { return held.first == key; });
        });
    }

    /// Grabs every variant of every key, or none of them. The X server answers BadAccess for a
    /// combination another client holds; nothing it granted meanwhile is kept.
    bool grabAll(const std::vector<PhysicalKey>& keys)
    {
        // All grab requests are sent before any answer is awaited, so the round trips overlap; the
        // cookies are then checked one by one.
        std::vector<xcb_void_cookie_t> cookies;
        for (const PhysicalKey& key : keys)
            for (uint16_t variant : lockVariants())
                cookies.push_back(xcb_grab_key_checked(xcb, 0, root, uint16_t(key.modifiers | variant), key.keycode,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        bool refused = false;
        for (xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(xcb, cookie)) {
                refused = true;
                free(error);
            }
        }
        if (refused) {
            // Ungrabbing a variant we never got leaves the other client's grab alone.
            for (const PhysicalKey& key : keys)
                ungrab(key);
            xcb_flush(xcb);
        }
        // A connection that broke during the grab also counts as a refusal.
        return !refused && !xcb_connection_has_error(xcb);
    }

    void ungrab(const PhysicalKey& key)
    {
        for (uint16_t variant : lockVariants())
            xcb_ungrab_key(xcb, key.keycode, root, uint16_t(key.modifiers | variant));
    }

    void release(uint64_t id)
    {
        auto entry = std::find_if(grabs.begin(), grabs.end(), [id](const GrabEntry& e) { return e.id == id; });
        // An unknown id, such as one already released, does nothing. On a dead connection the
        // entry is only removed.
        if (entry == grabs.end())
            return;
        if (usable()) {
            for (const auto& [key, index] : entry->keys)
                ungrab(key);
            xcb_flush(xcb);
        }
        grabs.erase(entry);
    }

    /// The handler and position of the combination a key press belongs to.
    std::pair<std::shared_ptr<const KeyGrabber::PressHandler>, int> match(const xcb_key_press_event_t& press) const
    {
        // Button, Caps Lock and Num Lock bits are stripped so the state compares with the
        // modifiers stored at grab time. Example: Control with Caps Lock on gives state 0x06,
        // which reduces to 0x04.
        const uint16_t held = press.state & modifierBits & ~(XCB_MOD_MASK_LOCK | numLockMask);
        const PhysicalKey key{press.detail, held};
        for (const GrabEntry& entry : grabs)
            for (const auto& [grabbed, index] : entry.keys)
                if (grabbed == key)
                    return {entry.onPress, index};
        return {nullptr, -1};
    }

    void keyboardMappingChanged(xcb_mapping_notify_event_t* event)
    {
        xcb_refresh_keyboard_mapping(symbols, event);
        // The keysym table is refreshed on every mapping notice, but the Num Lock mask is
        // recomputed only for modifier or keyboard changes.
        if (event->request == XCB_MAPPING_MODIFIER || event->request == XCB_MAPPING_KEYBOARD)
            numLockMask = findNumLockMask();
    }
};

class X11KeyGrabber::Grab final : public KeyGrab {
public:
    // The weak reference lets a Grab outlive the grabber; its destructor then finds no connection
    // and does nothing.
    Grab(std::weak_ptr<Connection> connection, uint64_t id) : m_connection(std::move(connection)), m_id(id) {}
    ~Grab() override
    {
        if (auto connection = m_connection.lock())
            connection->release(m_id);
    }

private:
    std::weak_ptr<Connection> m_connection;
    uint64_t m_id;
};

X11KeyGrabber::X11KeyGrabber(const QByteArray& displayName, QObject* parent)
    : QObject(parent), m_connection(std::make_shared<Connection>(displayName))
{
    if (!m_connection->usable())
        return;
    // Without a usable connection no notifier is created, so readEvents is never triggered by the
    // socket.
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection->xcb), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11KeyGrabber::readEvents);
}

X11KeyGrabber::~X11KeyGrabber() = default;

bool X11KeyGrabber::isConnected() const { return m_connection->usable(); }

std::unique_ptr<KeyGrab> X11KeyGrabber::grab(const QList<KeyCombination>& combinations, PressHandler onPress)
{
    Connection& connection = *m_connection;
    // A combination with no key on this keyboard, or a key another grab already holds, fails the
    // whole call before anything is sent.
    if (!connection.usable() || combinations.isEmpty())
        return nullptr;
    GrabEntry entry;
    std::vector<PhysicalKey> keys;
    for (int index = 0; index < combinations.size(); ++index) {
        const std::vector<PhysicalKey> resolved = connection.resolve(combinations[index]);
        if (resolved.empty())
            return nullptr;
        for (const PhysicalKey& key : resolved) {
            if (connection.heldByUs(key))
                return nullptr;
            // When two combinations resolve to the same key and modifiers, the key is grabbed once
            // and keeps the first combination's index.
            if (std::find(keys.begin(), keys.end(), key) != keys.end())
                continue;
            keys.push_back(key);
            entry.keys.emplace_back(key, index);
        }
    }
    const bool granted = connection.grabAll(keys);
    // Waiting for the answers may have queued events that the socket will not announce again.
    readEventsSoon();
    if (!granted)
        return nullptr;
    // Ids start at 1 and only grow, so a released id is never given to a later grab.
    entry.id = connection.nextId++;
    entry.onPress = std::make_shared<const PressHandler>(std::move(onPress));
    connection.grabs.push_back(std::move(entry));
    return std::make_unique<Grab>(m_connection, connection.grabs.back().id);
}

void X11KeyGrabber::readEventsSoon()
{
    // The call is queued, so readEvents runs after grab has returned and never calls a handler
    // from inside grab.
    QMetaObject::invokeMethod(this, &X11KeyGrabber::readEvents, Qt::QueuedConnection);
}

void X11KeyGrabber::readEvents()
{
    // The local shared pointer keeps the connection alive while handlers run, even if a handler
    // destroys the grabber.
    const std::shared_ptr<Connection> connection = m_connection;
    if (!connection->usable()) {
        if (m_notifier)
            m_notifier->setEnabled(false);
        return;
    }
    QPointer<X11KeyGrabber> self(this);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection->xcb)) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, &free);
        // The top bit of response_type marks events sent by another client; masking it off handles
        // those events the same way.
        switch (event->response_type & ~0x80) {
        case XCB_KEY_PRESS: {
            // Releases are swallowed by the grab and need nothing; an auto-repeat arrives as a
            // release and a press, so each repeat is reported once here.
            const auto [onPress, index] = connection->match(*reinterpret_cast<xcb_key_press_event_t*>(event));
            if (onPress && *onPress)
                (*onPress)(index);
            break;
        }
        case XCB_MAPPING_NOTIFY:
            connection->keyboardMappingChanged(reinterpret_cast<xcb_mapping_notify_event_t*>(event));
            break;
        default:
            break;
        }
        // A handler may have deleted the grabber; the loop then stops before it touches this
        // object again.
        if (!self)
            return;
    }
}
