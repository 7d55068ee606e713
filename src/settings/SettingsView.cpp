#include "settings/SettingsView.h"

#include "core/UserDefaults.h"
#include "model/IslandModel.h"
#include "model/SettingsModel.h"
#include "settings/AppearancePage.h"
#include "settings/BehaviorPage.h"
#include "settings/ClipboardPage.h"
#include "settings/FileTrayPage.h"
#include "settings/GeneralPage.h"
#include "settings/OverlayScrollArea.h"
#include "settings/QuickNotePage.h"
#include "settings/ResetConfirmation.h"
#include "settings/SettingsDetail.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsPageContext.h"
#include "settings/SettingsPermissions.h"
#include "settings/SettingsSidebar.h"
#include "settings/SettingsTheme.h"
#include "settings/SettingsToast.h"
#include "settings/ShortcutRecorder.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QPainter>

SettingsView::SettingsView(const ViewEnvironment& environment, ColorSchemeSource& scheme, QWidget* parent)
    : QWidget(parent), m_environment(environment)
{
    // Its full size where the screen has room; on a smaller screen the window holding it is
    // smaller, and the page column scrolls.
    const QSize full(static_cast<int>(SettingsMetrics::windowWidth), static_cast<int>(SettingsMetrics::windowHeight));
    setMaximumSize(full);
    resize(full);
    m_theme = new SettingsTheme(environment.settings, scheme, this);
    m_recorder = new ShortcutRecorder(
        environment.settings, environment.model.quickNoteHotkey(),
        [this](const QString& message) { showToast(message); }, this);
    m_permissions = new SettingsPermissions(
        m_environment, [this](const QString& message) { showToast(message); }, this);

    m_mainRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_mainRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new SettingsSidebar(*m_theme);
    m_detail = new SettingsDetail(*m_theme);
    row->addWidget(scrollingSidebar());
    row->addWidget(m_detail, 1);

    m_resetConfirmation = new ResetConfirmation(*m_theme, this);
    m_resetConfirmation->hide();
    m_toast = new SettingsToast(*m_theme, environment.scheduler, this);

    connect(m_sidebar, &SettingsSidebar::sectionChosen, this, &SettingsView::setSection);
    connect(m_resetConfirmation, &ResetConfirmation::cancelled, this, [this] { setConfirmReset(false); });
    connect(m_resetConfirmation, &ResetConfirmation::confirmed, this, &SettingsView::resetAllSettings);
    connect(m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
    // Coming back to the program (from the desktop's settings, say) shows the permissions as they are now.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_permissions->refresh();
    });

    m_sidebar->showSelected(m_section);
    m_detail->showPage(title(m_section), page(m_section));
    settings().defaults().writeFailure.subscribeLater(this, [this](const std::optional<QString>&) { tellWriteFailure(); });
}

SettingsView::~SettingsView() { m_recorder->stopRecording(); }

QWidget* SettingsView::scrollingSidebar()
{
    // In a window shorter than the sidebar (a small screen at a large scale), its last rows are
    // reached by scrolling.
    auto* scroll = new OverlayScrollArea(*m_theme);
    scroll->setFixedWidth(static_cast<int>(SettingsMetrics::sidebarWidth));
    // The rows take the focus, one by one; the area around them is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(m_sidebar);
    return scroll;
}

void SettingsView::setSection(SettingsSection section)
{
    if (section == m_section)
        return;
    m_section = section;
    m_sidebar->showSelected(section);
    m_detail->showPage(title(section), page(section));
    emit sectionChanged(section);
}

QWidget* SettingsView::page(SettingsSection section)
{
    auto it = m_pages.find(section);
    if (it == m_pages.end()) {
        QWidget* made = makePage(section);
        made->setObjectName(rawValue(section));
        made->hide();
        it = m_pages.insert(section, made);
    }
    return *it;
}

QWidget* SettingsView::makePage(SettingsSection section)
{
    const SettingsPageContext context{*m_theme, m_environment, [this](const QString& message) { showToast(message); }};
    switch (section) {
    case SettingsSection::general:
        return new GeneralPage(context, *m_permissions, [this] { setConfirmReset(true); });
    case SettingsSection::behavior:
        return new BehaviorPage(context);
    case SettingsSection::appearance:
        return new AppearancePage(context);
    case SettingsSection::clipboard:
        return new ClipboardPage(context);
    case SettingsSection::filetray:
        return new FileTrayPage(context);
    case SettingsSection::quicknote:
        return new QuickNotePage(context, *m_recorder);
    }
    return new QWidget;
}

void SettingsView::setConfirmReset(bool shown)
{
    if (shown == m_confirmReset)
        return;
    m_confirmReset = shown;
    if (shown)
        openResetConfirmation();
    else
        closeResetConfirmation();
    emit confirmResetChanged(shown);
}

void SettingsView::openResetConfirmation()
{
    m_focusBeforeReset = focusWidget();
    // The page beneath takes neither clicks nor keys while the confirmation is up. Disabling it
    // takes the focus from it without handing it on.
    m_mainRow->setEnabled(false);
    m_resetConfirmation->show();
    m_resetConfirmation->raise();
    m_toast->raise();
    m_resetConfirmation->setFocus(Qt::OtherFocusReason);
}

void SettingsView::closeResetConfirmation()
{
    // Closed with the keyboard, the focus goes back with its ring; closed with the mouse, without.
    const Qt::FocusReason reason = m_resetConfirmation->showsFocusRing() ? Qt::TabFocusReason : Qt::OtherFocusReason;
    m_mainRow->setEnabled(true);
    // The focus leaves the confirmation before it hides: hiding the focused widget would hand the
    // focus to the next control of the page as though Tab had been pressed.
    QWidget* previous = m_focusBeforeReset;
    if (previous && previous->isEnabled() && previous->isVisibleTo(this))
        previous->setFocus(reason);
    else if (QWidget* inside = m_resetConfirmation->focusWidget())
        inside->clearFocus();
    m_focusBeforeReset = nullptr;
    m_resetConfirmation->hide();
}

void SettingsView::resetAllSettings()
{
    settings().resetAll();
    setConfirmReset(false);
    showToast(QStringLiteral("All settings reset to defaults"));
}

void SettingsView::showToast(const QString& message) { m_toast->showToast(message); }

void SettingsView::stopRecording() { m_recorder->stopRecording(); }

void SettingsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_theme->palette().pageBg);
}

void SettingsView::resizeEvent(QResizeEvent*)
{
    m_mainRow->setGeometry(rect());
    m_resetConfirmation->setGeometry(rect());
    m_toast->setGeometry(rect());
    m_toast->raise();
}

void SettingsView::tellWriteFailure()
{
    if (!isVisible())
        return;
    if (const auto notice = settings().defaults().takeFailureNotice())
        showToast(*notice);
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tellWriteFailure();
}

void SettingsView::hideEvent(QHideEvent* event)
{
    // The window was closed (minimising hides it spontaneously, and keeps a recording going).
    if (!event->spontaneous())
        stopRecording();
    QWidget::hideEvent(event);
}
