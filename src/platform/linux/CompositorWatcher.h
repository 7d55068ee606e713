#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

/// Tells when a compositing manager starts or stops on the default screen, from the X server's
/// own notice that the manager's selection changed hands. A desktop that starts its compositor
/// after this program would otherwise leave the panel cut to the island until the next move.
/// Does nothing on a platform other than xcb.
class CompositorWatcher final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit CompositorWatcher(QObject* parent = nullptr);
    ~CompositorWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    /// The selection got a new owner or lost its owner; ask `X11PanelHints::hasCompositingManager`.
    void compositingChanged();

private:
    std::uint32_t m_selection = 0;
    std::uint8_t m_selectionNotify = 0;
};
