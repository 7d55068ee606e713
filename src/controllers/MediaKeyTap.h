#pragma once

#include "controllers/MediaKey.h"
#include "platform/KeyGrabber.h"

#include <QMetaObject>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class AccessibilityTrust;

/// Catches the volume up, volume down, mute, brightness up and brightness down keys system-wide
/// before anything else acts on them, and reports each press, auto-repeats included, through
/// `onKey`. The keys are swallowed also while `onKey` is unset; every other key passes.
///
/// States: idle (no tap, no observer), waiting for the trust (observer), installed (tap, plus the
/// observer when it came through waiting). Main thread only.
class MediaKeyTap : public QObject {
    Q_OBJECT
public:
    /// The five keys by their X keysyms, with what each reports.
    static const std::pair<uint32_t, MediaKey> keyTable[5];

    MediaKeyTap(KeyGrabber* grabber, AccessibilityTrust* trust, QObject* parent = nullptr);
    ~MediaKeyTap() override;

    /// Called synchronously for every press of one of the five keys; set once by the owner.
    std::function<void(MediaKey)> onKey;

    /// Takes the five keys. When the system refuses (another program holds one of them, no X
    /// server), nothing changes and nothing is reported.
    void installTap();
    /// Installs the tap once the trust is granted. A second call while waiting does nothing.
    void observeGrant();
    /// Releases the keys and stops waiting; `onKey` stays set.
    void stop();

    bool isInstalled() const { return m_tap != nullptr; }
    bool isObservingGrant() const { return bool(m_grantObserver); }

private:
    void keyPressed(int index);

    KeyGrabber* m_grabber;
    AccessibilityTrust* m_trust;
    std::unique_ptr<KeyGrab> m_tap;
    QMetaObject::Connection m_grantObserver;
};
