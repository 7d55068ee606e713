#pragma once

#include "platform/PowerSource.h"

/// Power sources that a test sets by hand; `setSources` tells watchers like the system would.
class FakePowerSource : public PowerSource {
public:
    using PowerSource::PowerSource;

    std::optional<QList<QVariantMap>> sources() const override { return m_sources; }
    void startWatching() override { m_watching = true; }
    void stopWatching() override { m_watching = false; }

    void setSources(std::optional<QList<QVariantMap>> sources)
    {
        m_sources = std::move(sources);
        if (m_watching)
            emit changed();
    }
    bool isWatching() const { return m_watching; }

private:
    std::optional<QList<QVariantMap>> m_sources;
    bool m_watching = false;
};
