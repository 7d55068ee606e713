#pragma once

#include <QObject>

/// Whether this program may intercept system-wide keys (the media keys, the quick-note hotkey).
class AccessibilityTrust : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Asks without prompting.
    virtual bool isTrusted() const = 0;
    /// Lets the system ask the user to trust this program, when it can; returns at once.
    virtual void requestTrust() = 0;

signals:
    /// The trust may have changed; re-ask `isTrusted`, as anyone may send this.
    void trustChanged();
};
