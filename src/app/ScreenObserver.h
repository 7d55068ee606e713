#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>

class ScreenProvider;

/// Reports changes of the display configuration (displays added or removed, moved, resized, or
/// another main display) between `start` and `stop`. Main thread only.
class ScreenObserver : public QObject {
    Q_OBJECT
public:
    explicit ScreenObserver(ScreenProvider& screens, QObject* parent = nullptr);
    ~ScreenObserver() override;

    std::function<void()> onChange;

    virtual void start();
    virtual void stop();
    bool isStarted() const { return static_cast<bool>(m_token); }

private:
    ScreenProvider& m_screens;
    QMetaObject::Connection m_token;
};
