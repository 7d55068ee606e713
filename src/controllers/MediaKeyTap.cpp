/*
 * Grabs the five keys of `keyTable` through the key grabber and maps each grab callback's index
 * back to its `MediaKey` for `onKey`. The grab is taken at once by `installTap`, or through
 * `observeGrant` once the trust reports a grant.
 */
#include "controllers/MediaKeyTap.h"

#include "platform/AccessibilityTrust.h"

#include <QPointer>

const std::pair<uint32_t, MediaKey> MediaKeyTap::keyTable[5] = {
    {0x1008FF13, MediaKey::volumeUp},       // XF86AudioRaiseVolume
    {0x1008FF11, MediaKey::volumeDown},     // XF86AudioLowerVolume
    {0x1008FF02, MediaKey::brightnessUp},   // XF86MonBrightnessUp
    {0x1008FF03, MediaKey::brightnessDown}, // XF86MonBrightnessDown
    {0x1008FF12, MediaKey::mute},           // XF86AudioMute
};

MediaKeyTap::MediaKeyTap(KeyGrabber* grabber, AccessibilityTrust* trust, QObject* parent)
    : QObject(parent), m_grabber(grabber), m_trust(trust)
{
}

MediaKeyTap::~MediaKeyTap() { stop(); }

void MediaKeyTap::installTap()
{
    // Returns early when already installed, so the keys are never grabbed twice.
    if (!m_grabber || m_tap)
        return;
    QList<KeyCombination> keys;
    for (const auto& [keysym, key] : keyTable)
        keys.append(KeyCombination::fromKeysym(keysym));
    // Guards against a grab callback arriving after this object is destroyed.
    QPointer<MediaKeyTap> self(this);
    auto tap = m_grabber->grab(keys, [self](int index) {
        if (self)
            self->keyPressed(index);
    });
    // A refused grab leaves `m_tap` empty, so a later call can try again.
    if (tap)
        m_tap = std::move(tap);
}

void MediaKeyTap::observeGrant()
{
    if (m_grantObserver || !m_trust)
        return;
    // Anyone may announce a change, so the trust is asked again before installing.
    m_grantObserver = connect(m_trust, &AccessibilityTrust::trustChanged, this, [this] {
        if (!m_tap && m_trust->isTrusted())
            installTap();
    });
}

void MediaKeyTap::stop()
{
    m_tap.reset();
    disconnect(m_grantObserver);
    m_grantObserver = {};
}

void MediaKeyTap::keyPressed(int index)
{
    // The index is the key's position in the grabbed list, which follows `keyTable`'s order;
    // indexes outside it are ignored.
    if (index < 0 || index >= int(std::size(keyTable)))
        return;
    if (onKey)
        onKey(keyTable[index].second);
}
