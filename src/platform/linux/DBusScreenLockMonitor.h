#pragma once

#include "platform/ScreenLockMonitor.h"
#include "platform/linux/DBusNameOwner.h"
#include "platform/linux/DBusSignalMatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <optional>

/// The session's lock state from logind (the session's `LockedHint`) on the system bus, or,
/// when there is no system bus or logind cannot name this process's session, from the
/// screensaver's `ActiveChanged` signal on the session bus. One source is chosen per start so no lock is reported twice.
/// Signals are believed only from the current owner of the service's bus name.
class DBusScreenLockMonitor : public ScreenLockMonitor {
    Q_OBJECT
public:
    /// Either connection may be a private bus (tests pass one standing in for the system bus).
    DBusScreenLockMonitor(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent = nullptr);
    ~DBusScreenLockMonitor() override;

    enum class Source { none, logind, screenSaver };
    /// The source chosen at the last start; `none` until one answered.
    Source source() const { return m_source; }
    /// True once a source is chosen and the owner of its bus name is known: from then on its
    /// signals are heard.
    bool isListening() const;

signals:
    /// A source was chosen (for tests and diagnostics).
    void sourceChosen(DBusScreenLockMonitor::Source source);

protected:
    void startWatching() override;
    void stopWatching() override;

private slots:
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated, const QDBusMessage& message);
    void onScreenSaverActiveChanged(bool active, const QDBusMessage& message);

private:
    void askLogindForSession();
    void askLogindForUserDisplay();
    void useLogindSession(const QString& path);
    void readLockedHint();
    void applyLockedHint(bool locked);
    void useScreenSaver();
    void choose(Source source);
    void callAsync(const QDBusConnection& bus, const QDBusMessage& call,
                   std::function<void(const QDBusMessage&)> onReply);

    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    DBusNameOwner m_logindOwner;
    DBusNameOwner m_screenSaverOwner;
    DBusSignalMatch m_sessionSignals;
    DBusSignalMatch m_screenSaverSignals;
    Source m_source = Source::none;
    QString m_sessionPath;
    std::optional<bool> m_lockedHint;
    quint64 m_generation = 0;
};
