#pragma once

#include "platform/KeyGrabber.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class QSocketNotifier;

/// Key grabs on the X server's root window, over a connection of its own that is read on the
/// main thread. Each combination is grabbed with every Caps Lock / Num Lock variant, so that the
/// lock keys don't defeat it; a combination another client holds makes the whole grab fail.
class X11KeyGrabber final : public QObject, public KeyGrabber {
    Q_OBJECT
public:
    /// Connects to `displayName`, or to $DISPLAY when it is empty. Without a usable X server
    /// every grab fails.
    explicit X11KeyGrabber(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11KeyGrabber() override;

    bool isConnected() const;

    [[nodiscard]] std::unique_ptr<KeyGrab> grab(const QList<KeyCombination>& combinations,
                                                PressHandler onPress) override;

private:
    struct Connection;
    class Grab;

    void readEvents();
    void readEventsSoon();

    std::shared_ptr<Connection> m_connection;
    QSocketNotifier* m_notifier = nullptr;
};
