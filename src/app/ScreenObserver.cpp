/*
 * Passes ScreenProvider's `changed` signal on to `onChange` while started. The stored connection
 * makes a repeated `start` do nothing, and `stop` disconnects it.
 */
#include "app/ScreenObserver.h"

#include "platform/ScreenProvider.h"

ScreenObserver::ScreenObserver(ScreenProvider& screens, QObject* parent) : QObject(parent), m_screens(screens) {}

ScreenObserver::~ScreenObserver() { stop(); }

void ScreenObserver::start()
{
    if (m_token)
        return;
    m_token = connect(&m_screens, &ScreenProvider::changed, this, [this] {
        if (onChange)
            onChange();
    });
}

void ScreenObserver::stop()
{
    if (m_token)
        disconnect(m_token);
    m_token = {};
}
