#pragma once

#include "platform/PanelWindow.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

/// A panel window that only records what it is asked to do. `log` (when set) receives one line per
/// call, so tests can check the order across several fakes.
class FakePanelWindow final : public PanelWindow {
public:
    explicit FakePanelWindow(std::function<void(const QString&)> log = {}) : m_log(std::move(log)) {}

    void setContentView(QWidget* view) override
    {
        m_content.reset(view);
        record("panel.setContentView");
    }
    void setFrame(const QRect& frame) override
    {
        m_frame = frame;
        frames << frame;
        record("panel.setFrame");
    }
    QRect frame() const override { return m_frame; }
    void orderFront() override
    {
        m_visible = true;
        ++orderFrontCount;
        record("panel.orderFront");
    }
    void orderOut() override
    {
        m_visible = false;
        ++orderOutCount;
        record("panel.orderOut");
    }
    bool isVisible() const override { return m_visible; }
    void setInputRegion(const QList<QRectF>& rects) override { inputRegions << rects; }
    void setIslandOutline(const QRectF& rect, double bottomRadius) override
    {
        outlineRect = rect;
        outlineRadius = bottomRadius;
    }

    void takeKeyboardFocus() override
    {
        hasKeyboardFocus = true;
        record("panel.takeKeyboardFocus");
    }
    void handBackKeyboardFocus() override
    {
        ++handBacks;
        hasKeyboardFocus = false;
        record("panel.handBackKeyboardFocus");
    }

    bool isShapedToIsland() const override { return shapedToIsland; }
    void setShapeChangedHandler(std::function<void()> handler) override { m_shapeChanged = std::move(handler); }

    /// Plays a compositing manager starting (`shaped` false) or stopping (true) while shown.
    void changeShape(bool shaped)
    {
        shapedToIsland = shaped;
        if (m_shapeChanged)
            m_shapeChanged();
    }

    QWidget* content() const { return m_content.get(); }

    QList<QRect> frames;
    QList<QList<QRectF>> inputRegions;
    /// What `isShapedToIsland` answers: set by a test that plays a display without a compositor.
    bool shapedToIsland = false;
    QRectF outlineRect;
    double outlineRadius = -1;
    int orderFrontCount = 0;
    int orderOutCount = 0;
    bool hasKeyboardFocus = false;
    int handBacks = 0;

private:
    void record(const QString& line)
    {
        if (m_log)
            m_log(line);
    }

    std::function<void(const QString&)> m_log;
    std::function<void()> m_shapeChanged;
    std::unique_ptr<QWidget> m_content;
    QRect m_frame;
    bool m_visible = false;
};
