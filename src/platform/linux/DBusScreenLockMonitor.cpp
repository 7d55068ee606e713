/*
 * Reports lock and unlock from one source chosen per start. With a system bus, it asks logind for
 * this process's session and, failing that, for the user's display session. If neither is found,
 * it falls back to the screensaver's `ActiveChanged` signal. On logind, it subscribes to the
 * session's `PropertiesChanged` and reads `LockedHint` once as a baseline; later values go through
 * `applyLockedHint`, which reports only real changes. Every call goes through `callAsync`, which
 * drops replies from before the latest start or stop.
 */
#include "platform/linux/DBusScreenLockMonitor.h"

#include "platform/linux/DBusAsyncCall.h"
#include "platform/linux/DBusValue.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

#include <sys/types.h>
#include <unistd.h>

namespace {
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kLogindSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kLogindUser = QStringLiteral("org.freedesktop.login1.User");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

/// The object path of a logind `(so)` pair such as `User.Display`; empty when malformed.
QString pathOfPair(const QVariant& value)
{
    // After the caller unwraps the variant, a `(so)` pair arrives as a D-Bus structure. The id
    // string is read and discarded.
    if (!value.canConvert<QDBusArgument>())
        return {};
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return {};
    QString id;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> id >> path;
    argument.endStructure();
    return path.path();
}
} // namespace

DBusScreenLockMonitor::DBusScreenLockMonitor(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent)
    : ScreenLockMonitor(parent),
      m_systemBus(std::move(systemBus)),
      m_sessionBus(std::move(sessionBus)),
      m_logindOwner(m_systemBus, kLogindService),
      m_screenSaverOwner(m_sessionBus, kScreenSaverService)
{
}

DBusScreenLockMonitor::~DBusScreenLockMonitor() = default;

void DBusScreenLockMonitor::callAsync(const QDBusConnection& bus, const QDBusMessage& call,
                                      std::function<void(const QDBusMessage&)> onReply)
{
    // Answers to a start that was since stopped are stale.
    const quint64 generation = m_generation;
    // The generation is compared when the reply arrives; until then, the call keeps running.
    callDBusAsync(bus, call, this, [this, generation, onReply = std::move(onReply)](const QDBusMessage& reply) {
        if (generation == m_generation)
            onReply(reply);
    });
}

bool DBusScreenLockMonitor::isListening() const
{
    switch (m_source) {
    case Source::logind:
        // logind also needs its baseline hint, because changes are judged against it. The
        // screensaver signal carries the whole state, so its owner is enough.
        return !m_logindOwner.owner().isEmpty() && m_lockedHint.has_value();
    case Source::screenSaver:
        return !m_screenSaverOwner.owner().isEmpty();
    case Source::none:
        break;
    }
    return false;
}

void DBusScreenLockMonitor::startWatching()
{
    ++m_generation;
    m_source = Source::none;
    // Clearing the hint makes the first read of this start a baseline rather than a report.
    m_lockedHint.reset();
    // Without a system bus (a container, a nested or remote session) logind never answers.
    if (!m_systemBus.isConnected()) {
        useScreenSaver();
        return;
    }
    // Following logind's owner starts before the session query, so its owner can be known by the
    // time session signals arrive.
    m_logindOwner.start();
    askLogindForSession();
}

void DBusScreenLockMonitor::stopWatching()
{
    ++m_generation;
    m_sessionSignals.reset();
    m_screenSaverSignals.reset();
    m_logindOwner.stop();
    m_screenSaverOwner.stop();
    m_sessionPath.clear();
    m_source = Source::none;
}

void DBusScreenLockMonitor::askLogindForSession()
{
    auto call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager,
                                               QStringLiteral("GetSessionByPID"));
    call << static_cast<quint32>(::getpid());
    callAsync(m_systemBus, call, [this](const QDBusMessage& reply) {
        const auto args = reply.arguments();
        if (reply.type() == QDBusMessage::ReplyMessage && !args.isEmpty())
            useLogindSession(args.first().value<QDBusObjectPath>().path());
        else
            // A process started outside a session scope (a user service) has no session of its
            // own; the user's display session is the one whose screen locks.
            askLogindForUserDisplay();
    });
}

void DBusScreenLockMonitor::askLogindForUserDisplay()
{
    auto call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, QStringLiteral("GetUser"));
    call << static_cast<quint32>(::getuid());
    callAsync(m_systemBus, call, [this](const QDBusMessage& reply) {
        const auto args = reply.arguments();
        // If logind cannot name the user either, the screensaver is used.
        if (reply.type() != QDBusMessage::ReplyMessage || args.isEmpty()) {
            useScreenSaver();
            return;
        }
        const QString userPath = args.first().value<QDBusObjectPath>().path();
        // `User.Display` is a (session id, object path) pair.
        auto get = QDBusMessage::createMethodCall(kLogindService, userPath, kProperties, QStringLiteral("Get"));
        get << kLogindUser << QStringLiteral("Display");
        callAsync(m_systemBus, get, [this](const QDBusMessage& answer) {
            const auto values = answer.arguments();
            const QString path = answer.type() == QDBusMessage::ReplyMessage && !values.isEmpty()
                                     ? pathOfPair(plainDBusValue(values.first()))
                                     : QString();
            // A path of "/" names no session, so it is treated like a missing answer.
            if (path.isEmpty() || path == QLatin1String("/"))
                useScreenSaver();
            else
                useLogindSession(path);
        });
    });
}

void DBusScreenLockMonitor::useLogindSession(const QString& path)
{
    // A reply whose first argument is not an object path yields an empty path here.
    if (path.isEmpty()) {
        useScreenSaver();
        return;
    }
    m_sessionPath = path;
    // Subscribing before reading, so that no change falls in the gap between the read and the
    // listening.
    m_sessionSignals.connect(m_systemBus,
                             {kLogindService, m_sessionPath, kProperties, QStringLiteral("PropertiesChanged")}, this,
                             SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    // The source is announced before the baseline is read; `isListening` stays false until the
    // read succeeds.
    choose(Source::logind);
    readLockedHint();
}

void DBusScreenLockMonitor::readLockedHint()
{
    auto get = QDBusMessage::createMethodCall(kLogindService, m_sessionPath, kProperties, QStringLiteral("Get"));
    get << kLogindSession << QStringLiteral("LockedHint");
    callAsync(m_systemBus, get, [this](const QDBusMessage& reply) {
        const auto args = reply.arguments();
        // A failed baseline read leaves the hint unset. A later signal then always counts as a
        // change: with no hint, a locked value of true reports a lock.
        if (reply.type() != QDBusMessage::ReplyMessage || args.isEmpty())
            return;
        const QVariant value = plainDBusValue(args.first());
        if (value.typeId() != QMetaType::Bool)
            return;
        // The first answer is the baseline; later answers follow an invalidation and count.
        if (!m_lockedHint)
            m_lockedHint = value.toBool();
        else
            applyLockedHint(value.toBool());
    });
}

void DBusScreenLockMonitor::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                       const QStringList& invalidated, const QDBusMessage& message)
{
    // Only the chosen source's session, interface and path are accepted, and only from logind's
    // current owner.
    if (m_source != Source::logind || interface != kLogindSession || message.path() != m_sessionPath
        || !m_logindOwner.sentByOwner(message))
        return;
    const auto it = changed.find(QStringLiteral("LockedHint"));
    if (it != changed.end()) {
        const QVariant value = plainDBusValue(*it);
        if (value.typeId() == QMetaType::Bool)
            applyLockedHint(value.toBool());
    } else if (invalidated.contains(QStringLiteral("LockedHint"))) {
        readLockedHint();
    }
}

void DBusScreenLockMonitor::applyLockedHint(bool locked)
{
    // logind states the hint; only a change of it is a lock or an unlock.
    const bool changed = !m_lockedHint || *m_lockedHint != locked;
    m_lockedHint = locked;
    if (!changed)
        return;
    if (locked)
        reportLocked();
    else
        reportUnlocked();
}

void DBusScreenLockMonitor::useScreenSaver()
{
    // Also reached after logind was tried and gave no session.
    m_screenSaverOwner.start();
    const DBusSignalMatch::Signal activeChanged{kScreenSaverService, kScreenSaverPath, kScreenSaverInterface,
                                                QStringLiteral("ActiveChanged")};
    m_screenSaverSignals.connect(m_sessionBus, activeChanged, this,
                                 SLOT(onScreenSaverActiveChanged(bool, QDBusMessage)));
    choose(Source::screenSaver);
}

void DBusScreenLockMonitor::onScreenSaverActiveChanged(bool active, const QDBusMessage& message)
{
    // Here "active" is taken to mean locked.
    if (m_source != Source::screenSaver || message.path() != kScreenSaverPath
        || !m_screenSaverOwner.sentByOwner(message))
        return;
    // A repeated state is no new lock or unlock.
    applyLockedHint(active);
}

void DBusScreenLockMonitor::choose(Source source)
{
    // The source is set before the signal, so a listener that asks `source()` already sees the new
    // one.
    m_source = source;
    emit sourceChosen(source);
}
