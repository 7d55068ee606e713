/*
 * Tests that SettingsModel reads typed settings from a UserDefaults domain and falls back to
 * registered defaults, writes storage only when a setting is assigned, and stores the widget order
 * and the widget on/off map as compact JSON data. It also covers resetAll, which rewrites every
 * key in a fixed order, and launchAtLogin, which drives a login item service and never touches
 * storage. Each test builds a fresh in-memory or JSON-file domain, a fake login item service and a
 * fake log, and presets stored values before constructing the model over them. Expected values are
 * compared through valuesByKey and the describe helpers, which turn whole collections into one
 * comparable value.
 */
#include "core/JsonFileUserDefaults.h"
#include "core/UserDefaults.h"
#include "model/SettingsModel.h"
#include "platform/fake/FakeLoginItemService.h"
#include "platform/fake/FakeSystemLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Every scalar setting key, 31 in all, in the exact order resetAll must write them.
// resetAllAssignsEveryDefaultInOrder compares the recorded write sequence to this list followed by
// widgetOrder and widgetEnabled, so reordering it changes what that test demands.
const QStringList registeredKeys{
    "expandOnHover", "hoverDelay", "autoCollapse", "peekDuration", "showSongPeek", "showChargingPeek",
    "springResponse", "springDamping", "accentHex", "showAura", "showShadow", "displayTarget", "showMenuBarIcon",
    "clipboardEnabled", "clipboardHistorySize", "clipboardPollInterval", "clipboardIgnoreSensitive",
    "clipboardClearOnQuit", "fileTrayEnabled", "fileTrayMaxItems", "fileTrayRemoveAfterDrop", "fileTrayPersist",
    "quickNoteEnabled", "quickNoteHotkey", "quickNoteHotkeyKeyCode", "quickNoteHotkeyModifiers", "quickNoteFormat",
    "quickNoteTimestamp", "quickNoteAutosave", "quickNoteSaveLocation", "quickNoteReopenLast"};

/// Remembers the order in which keys are written.
class RecordingDefaults : public MemoryUserDefaults {
public:
    // One entry per persist call, in call order, with repeats kept, so a test can check both which
    // keys were written and in what sequence.
    QStringList written;

protected:
    // Records the key before handing the write to the base class, so values still land in memory
    // storage and reads keep working after the write.
    void persist(const QVariantMap& stored, const QString& changedKey) override
    {
        written << changedKey;
        MemoryUserDefaults::persist(stored, changedKey);
    }
};

/// Every stored setting's current value by key, so a test can compare them all at once.
QVariantMap valuesByKey(const SettingsModel& s)
{
    // The keys must match expectedDefaults exactly, because the two maps are compared whole.
    // Integer settings come back as qint64, which is why expectedDefaults spells its integers as
    // qint64.
    return {{"expandOnHover", s.expandOnHover()},
            {"hoverDelay", s.hoverDelay()},
            {"autoCollapse", s.autoCollapse()},
            {"peekDuration", s.peekDuration()},
            {"showSongPeek", s.showSongPeek()},
            {"showChargingPeek", s.showChargingPeek()},
            {"springResponse", s.springResponse()},
            {"springDamping", s.springDamping()},
            {"accentHex", s.accentHex()},
            {"showAura", s.showAura()},
            {"showShadow", s.showShadow()},
            {"displayTarget", s.displayTarget()},
            {"showMenuBarIcon", s.showMenuBarIcon()},
            {"clipboardEnabled", s.clipboardEnabled()},
            {"clipboardHistorySize", s.clipboardHistorySize()},
            {"clipboardPollInterval", s.clipboardPollInterval()},
            {"clipboardIgnoreSensitive", s.clipboardIgnoreSensitive()},
            {"clipboardClearOnQuit", s.clipboardClearOnQuit()},
            {"fileTrayEnabled", s.fileTrayEnabled()},
            {"fileTrayMaxItems", s.fileTrayMaxItems()},
            {"fileTrayRemoveAfterDrop", s.fileTrayRemoveAfterDrop()},
            {"fileTrayPersist", s.fileTrayPersist()},
            {"quickNoteEnabled", s.quickNoteEnabled()},
            {"quickNoteHotkey", s.quickNoteHotkey()},
            {"quickNoteHotkeyKeyCode", s.quickNoteHotkeyKeyCode()},
            {"quickNoteHotkeyModifiers", s.quickNoteHotkeyModifiers()},
            {"quickNoteFormat", s.quickNoteFormat()},
            {"quickNoteTimestamp", s.quickNoteTimestamp()},
            {"quickNoteAutosave", s.quickNoteAutosave()},
            {"quickNoteSaveLocation", s.quickNoteSaveLocation()},
            {"quickNoteReopenLast", s.quickNoteReopenLast()}};
}

// The registered default for every scalar key, with value types chosen to match what the getters
// return. A fresh model and a model after resetAll must both equal this map.
const QVariantMap expectedDefaults{{"expandOnHover", true},
                                   {"hoverDelay", 0.12},
                                   {"autoCollapse", 0.35},
                                   {"peekDuration", 2.5},
                                   {"showSongPeek", true},
                                   {"showChargingPeek", true},
                                   {"springResponse", 0.42},
                                   {"springDamping", 0.68},
                                   {"accentHex", QString("#5E9EFF")},
                                   {"showAura", true},
                                   {"showShadow", true},
                                   {"displayTarget", QString("auto")},
                                   {"showMenuBarIcon", true},
                                   {"clipboardEnabled", true},
                                   {"clipboardHistorySize", qint64(8)},
                                   {"clipboardPollInterval", 0.8},
                                   {"clipboardIgnoreSensitive", true},
                                   {"clipboardClearOnQuit", false},
                                   {"fileTrayEnabled", true},
                                   {"fileTrayMaxItems", qint64(12)},
                                   {"fileTrayRemoveAfterDrop", false},
                                   {"fileTrayPersist", true},
                                   {"quickNoteEnabled", true},
                                   {"quickNoteHotkey", QString::fromUtf8("\u2325 Space")},
                                   {"quickNoteHotkeyKeyCode", qint64(49)},
                                   {"quickNoteHotkeyModifiers", qint64(524288)},
                                   {"quickNoteFormat", QString("markdown")},
                                   {"quickNoteTimestamp", true},
                                   {"quickNoteAutosave", 1.5},
                                   {"quickNoteSaveLocation", QString("icloud")},
                                   {"quickNoteReopenLast", false}};

// Renders each widget as id=on or id=off, joined by commas in the map's iteration order. Strings
// such as allOn therefore rely on that iteration being nowPlaying, controls, shelf, battery.
QString describe(const SettingsModel::WidgetEnabledMap& map)
{
    QStringList parts;
    for (const auto& [id, on] : map)
        parts << rawValue(id) + (on ? "=on" : "=off");
    return parts.join(',');
}

// Keeps both order and repeats, so a decoded order like shelf,shelf,battery stays visibly
// different from a deduplicated one.
QString describe(const SettingsModel::WidgetOrder& order)
{
    QStringList parts;
    for (WidgetID id : order)
        parts << rawValue(id);
    return parts.join(',');
}

// The enabled map a model reports when widgetEnabled is absent or cannot be decoded.
const QString allOn = "nowPlaying=on,controls=on,shelf=on,battery=on";
// The order a model reports when widgetOrder is absent or rejected.
const QString defaultOrder = "nowPlaying,controls,shelf,battery";
} // namespace

class SettingsModelTest : public QObject {
    Q_OBJECT
private slots:
    // With nothing stored, every getter must return its registered default and the login item
    // reads false. Construction must neither write to the domain nor call the login item service.
    void emptyDomainGivesDefaultsAndStoresNothing()
    {
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        FakeSystemLog log;
        SettingsModel settings(defaults, login, log);
        QCOMPARE(valuesByKey(settings), expectedDefaults);
        QCOMPARE(settings.launchAtLogin(), false);
        QCOMPARE(describe(settings.enabled()), allOn);
        QCOMPARE(describe(settings.order()), defaultOrder);
        QVERIFY(defaults.storedKeys().isEmpty());
        // Reading defaults never writes them back, so an untouched domain stays empty.
        QCOMPARE(defaults.totalWrites(), 0);
        QVERIFY(login.calls().isEmpty());
        // Registered defaults answer direct reads of the domain too.
        QCOMPARE(defaults.doubleForKey("hoverDelay"), 0.12);
    }

    // A stored value overrides the default. After the key is removed, a newly constructed model
    // falls back to the registered value again.
    void storedValueIsReadAndRemovingItRestoresTheDefault()
    {
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        FakeSystemLog log;
        defaults.preset("hoverDelay", 0.5);
        QCOMPARE(SettingsModel(defaults, login, log).hoverDelay(), 0.5);
        defaults.remove("hoverDelay");
        QCOMPARE(SettingsModel(defaults, login, log).hoverDelay(), 0.12);
    }

    // Each row stores a value whose type differs from the setting's type. Some cases convert: the
    // bool and double cases give false or 0.0 on unreadable input, not the registered default.
    // Others fall back: the string cases reject data and bool and return the default.
    void wrongTypeValuesConvertOrFallBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        // Unreadable text gives false, not the registered default true.
        QTest::newRow("bool from unreadable text") << "expandOnHover" << QVariant("blue") << QVariant(false);
        QTest::newRow("bool from number") << "clipboardClearOnQuit" << QVariant(qint64(1)) << QVariant(true);
        QTest::newRow("double from data") << "hoverDelay" << QVariant(QByteArray("x")) << QVariant(0.0);
        QTest::newRow("double from numeric text") << "peekDuration" << QVariant("4.25") << QVariant(4.25);
        // 3.9 is truncated to 3, not rounded to 4.
        QTest::newRow("integer from double") << "clipboardHistorySize" << QVariant(3.9) << QVariant(qint64(3));
        QTest::newRow("integer from bool") << "fileTrayMaxItems" << QVariant(true) << QVariant(qint64(1));
        // Data holding valid text is still not accepted as a string, so the default #5E9EFF is
        // returned.
        QTest::newRow("string from data") << "accentHex" << QVariant(QByteArray("#FFFFFF"))
                                          << QVariant(QString("#5E9EFF"));
        QTest::newRow("string from bool") << "quickNoteSaveLocation" << QVariant(true) << QVariant(QString("icloud"));
        // A number converts to its decimal text: 12 reads as "12".
        QTest::newRow("string from number") << "displayTarget" << QVariant(qint64(12)) << QVariant(QString("12"));
        // No range check is applied, so a negative delay is returned unchanged.
        QTest::newRow("negative kept as is") << "hoverDelay" << QVariant(-3.0) << QVariant(-3.0);
    }
    void wrongTypeValuesConvertOrFallBack()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        FakeSystemLog log;
        defaults.preset(key, stored);
        SettingsModel settings(defaults, login, log);
        QCOMPARE(valuesByKey(settings).value(key), expected);
        QCOMPARE(defaults.object(key), stored); // nothing is repaired in storage
    }

    // Every assignment writes storage, fires the property's subscribers and emits the object-wide
    // changed signal, even when the value is equal to the current one. The subscriber reads
    // storage while it is being notified, which proves the write happens before the notification.
    void everyAssignmentStoresPersistsThenNotifies()
    {
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        FakeSystemLog log;
        SettingsModel settings(defaults, login, log);
        QSignalSpy changed(&settings, &ObservableObject::changed);
        QList<double> seen;
        // Starts at -1 so that a missed callback cannot accidentally match the expected 0.3.
        double storedDuringNotification = -1;
        // subscribeLater does not deliver the current value: seen holds only 0.12 after the first
        // assignment.
        auto sub = settings.hoverDelay.subscribeLater([&](const double& value) {
            seen << value;
            storedDuringNotification = defaults.doubleForKey("hoverDelay");
        });

        settings.hoverDelay = 0.12; // unchanged
        QCOMPARE(seen, QList<double>{0.12});
        QCOMPARE(changed.count(), 1);
        // The equal assignment still counts as one write, and the key now has an explicit stored
        // value instead of relying on the registered default.
        QCOMPARE(defaults.writeCount("hoverDelay"), 1);
        QVERIFY(defaults.hasStoredValue("hoverDelay"));

        settings.hoverDelay = 0.3;
        QCOMPARE(storedDuringNotification, 0.3);
        QCOMPARE(settings.hoverDelay(), 0.3);
        QCOMPARE(defaults.writeCount("hoverDelay"), 2);
        QCOMPARE(changed.count(), 2);
    }

    // Each setter stores its native type: a bool as Bool, an integer as LongLong, a double as
    // Double and text as QString. This keeps later reads from going through the conversion paths.
    void typedWritesKeepTheirTypes()
    {
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        FakeSystemLog log;
        SettingsModel settings(defaults, login, log);
        settings.showAura = false;
        settings.clipboardHistorySize = 20;
        settings.springDamping = 0.9;
        settings.accentHex = "#FF0000";
        QCOMPARE(defaults.object("showAura").typeId(), int(QMetaType::Bool));
        QCOMPARE(defaults.object("clipboardHistorySize").typeId(), int(QMetaType::LongLong));
        QCOMPARE(defaults.object("springDamping").typeId(), int(QMetaType::Double));
        QCOMPARE(defaults.object("accentHex"), QVariant(QString("#FF0000")));
    }

    // subscribe delivers the current value at once and then every assignment, giving 1 + 4 = 5
    // calls. subscribeLaterDistinct skips the initial value and any value equal to the previous
    // one, so "auto" and the repeated "main" are dropped.
    void changeStreamDeliversCurrentValueThenDistinctChanges()
    {
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        FakeSystemLog log;
        SettingsModel settings(defaults, login, log);
        QStringList all, distinct;
        auto a = settings.displayTarget.subscribe([&](const QString& v) { all << v; });
        auto b = settings.displayTarget.subscribeLaterDistinct([&](const QString& v) { distinct << v; });
        QCOMPARE(all, QStringList{"auto"});
        for (const char* value : {"auto", "main", "main", "4C4F2D1E-0000-5000-8000-000000000001"})
            settings.displayTarget = value;
        QCOMPARE(all.size(), 5);
        QCOMPARE(distinct, (QStringList{"main", "4C4F2D1E-0000-5000-8000-000000000001"}));
    }

    // widgetOrder must be stored as data holding a JSON array of exact lowercase widget ids. Any
    // bad element rejects the whole array and the default order is used. Valid ids keep their
    // order and repeats, and widgets they don't mention are appended in default order. For
    // example, ["battery"] decodes to battery,nowPlaying,controls,shelf.
    void widgetOrderDecoding_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one id") << QVariant(QByteArray(R"(["battery"])")) << "battery,nowPlaying,controls,shelf";
        // Repeats are kept, and shelf is not appended again because it already appears.
        QTest::newRow("repeats kept") << QVariant(QByteArray(R"(["shelf","shelf"])"))
                                      << "shelf,shelf,nowPlaying,controls,battery";
        QTest::newRow("full custom") << QVariant(QByteArray(R"(["battery","shelf","controls","nowPlaying"])"))
                                     << "battery,shelf,controls,nowPlaying";
        QTest::newRow("unknown id fails whole") << QVariant(QByteArray(R"(["shelf","dock"])")) << defaultOrder;
        QTest::newRow("wrong case") << QVariant(QByteArray(R"(["Battery"])")) << defaultOrder;
        QTest::newRow("number element") << QVariant(QByteArray(R"(["shelf",1])")) << defaultOrder;
        QTest::newRow("empty array") << QVariant(QByteArray("[]")) << defaultOrder;
        QTest::newRow("object") << QVariant(QByteArray(R"({"0":"shelf"})")) << defaultOrder;
        QTest::newRow("not json") << QVariant(QByteArray("[\"shelf\"")) << defaultOrder;
        // The same JSON held as a string rather than data is rejected.
        QTest::newRow("string value, not data") << QVariant(QString(R"(["battery"])")) << defaultOrder;
    }
    void widgetOrderDecoding()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        FakeSystemLog log;
        defaults.preset("widgetOrder", stored);
        SettingsModel settings(defaults, login, log);
        QCOMPARE(describe(settings.order()), expected);
        // A rejected stored value is left in place; decoding never rewrites storage.
        QCOMPARE(defaults.totalWrites(), 0);
    }

    // widgetEnabled is a flat JSON array of alternating id and bool. Ids that are not listed stay
    // on. Any structural fault, such as an odd length, a non-bool flag, an unknown id or a flag in
    // an id slot, rejects the whole array and gives allOn.
    void widgetEnabledDecoding_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one pair") << QVariant(QByteArray(R"(["shelf",false])"))
                                  << "nowPlaying=on,controls=on,shelf=off,battery=on";
        QTest::newRow("pairs in any order")
            << QVariant(QByteArray(R"(["battery",false,"nowPlaying",false,"shelf",true,"controls",true])"))
            << "nowPlaying=off,controls=on,shelf=on,battery=off";
        // When an id appears twice, the later pair decides, so shelf ends up on.
        QTest::newRow("later pair wins") << QVariant(QByteArray(R"(["shelf",false,"shelf",true])")) << allOn;
        QTest::newRow("empty array") << QVariant(QByteArray("[]")) << allOn;
        QTest::newRow("object") << QVariant(QByteArray(R"({"shelf":false})")) << allOn;
        // The odd length discards even the valid shelf,false pair before it.
        QTest::newRow("odd length") << QVariant(QByteArray(R"(["shelf",false,"battery"])")) << allOn;
        QTest::newRow("number flag") << QVariant(QByteArray(R"(["shelf",0])")) << allOn;
        QTest::newRow("text flag") << QVariant(QByteArray(R"(["shelf","false"])")) << allOn;
        // The unknown id discards the valid shelf,false pair as well.
        QTest::newRow("unknown id") << QVariant(QByteArray(R"(["shelf",false,"dock",false])")) << allOn;
        QTest::newRow("flag first") << QVariant(QByteArray(R"([false,"shelf"])")) << allOn;
        QTest::newRow("not json") << QVariant(QByteArray("garbage")) << allOn;
    }
    void widgetEnabledDecoding()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        FakeSystemLog log;
        defaults.preset("widgetEnabled", stored);
        SettingsModel settings(defaults, login, log);
        QCOMPARE(describe(settings.enabled()), expected);
    }

    // Assigning order writes a compact JSON array of ids. Assigning enabled writes a flat list of
    // id and bool pairs, which must read back into the same order and map.
    void widgetKeysAreWrittenAsCompactJsonAndReadBack()
    {
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        FakeSystemLog log;
        {
            SettingsModel settings(defaults, login, log);
            settings.order = SettingsModel::defaultWidgetOrder();
            QCOMPARE(defaults.dataForKey("widgetOrder"),
                     std::optional<QByteArray>(R"(["nowPlaying","controls","shelf","battery"])"));

            settings.enabled = SettingsModel::defaultWidgetEnabled();
            // value_or turns a missing key into empty data, so the checks below fail instead of
            // throwing.
            const QByteArray written = defaults.dataForKey("widgetEnabled").value_or(QByteArray());
            QVERIFY(!written.contains(' '));
            const QJsonArray array = QJsonDocument::fromJson(written).array();
            // Four widgets, each written as an id followed by its flag, gives 8 elements.
            QCOMPARE(array.size(), 8);
            QStringList ids;
            for (qsizetype i = 0; i < array.size(); i += 2) {
                ids << array.at(i).toString();
                QCOMPARE(array.at(i + 1), QJsonValue(true));
            }
            // Sorted because the order in which pairs are written is not fixed; only the set of
            // ids is checked.
            ids.sort();
            QCOMPARE(ids, (QStringList{"battery", "controls", "nowPlaying", "shelf"}));

            // An order with a repeat and two missing widgets; on re-read, nowPlaying and controls
            // are appended after it.
            settings.order = {WidgetID::shelf, WidgetID::shelf, WidgetID::battery};
            auto map = settings.enabled();
            map[WidgetID::controls] = false;
            settings.enabled = map;
        }
        // Built after the first model's scope has ended, so only what reached the domain can be
        // read back.
        SettingsModel reread(defaults, login, log);
        QCOMPARE(describe(reread.order()), QString("shelf,shelf,battery,nowPlaying,controls"));
        QCOMPARE(describe(reread.enabled()), QString("nowPlaying=on,controls=off,shelf=on,battery=on"));
    }

    // resetAll writes each registered key in list order, then widgetOrder, then widgetEnabled. It
    // unregisters the login item, emits changed 34 times and leaves every key stored with its
    // default value explicitly rather than removed.
    void resetAllAssignsEveryDefaultInOrder()
    {
        RecordingDefaults defaults;
        for (const QString& key : registeredKeys)
            defaults.preset(key, QVariant(QByteArray("junk")));
        defaults.preset("widgetOrder", QVariant(QByteArray(R"(["battery"])")));
        FakeLoginItemService login;
        login.setStatus(LoginItemService::Status::enabled);
        FakeSystemLog log;
        SettingsModel settings(defaults, login, log);
        QCOMPARE(settings.launchAtLogin(), true);
        QSignalSpy changed(&settings, &ObservableObject::changed);

        settings.resetAll();

        QCOMPARE(defaults.written, registeredKeys + QStringList({"widgetOrder", "widgetEnabled"}));
        // 34 lines up with one change for each of the 31 scalar keys, the two widget keys and
        // launchAtLogin.
        QCOMPARE(changed.count(), 34);
        QCOMPARE(login.calls(), QStringList{"unregister"});
        QCOMPARE(settings.launchAtLogin(), false);
        QCOMPARE(valuesByKey(settings), expectedDefaults);
        QStringList stored = defaults.storedKeys();
        stored.sort();
        QStringList expectedKeys = registeredKeys + QStringList{"widgetEnabled", "widgetOrder"};
        expectedKeys.sort();
        QCOMPARE(stored, expectedKeys);
        // Storage itself now holds the defaults, with the same types as expectedDefaults.
        for (const QString& key : registeredKeys)
            QCOMPARE(defaults.object(key), expectedDefaults.value(key));
        QVERIFY(log.lines().isEmpty());
    }

    // resetAll asks to unregister even when the status was never enabled. A failure is logged with
    // the service's message, launchAtLogin stays false, and the setting is never written to the
    // domain.
    void resetAllUnregistersEvenWhenNotALoginItem()
    {
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        login.failUnregister(QString("The operation couldn't be completed."));
        FakeSystemLog log;
        SettingsModel settings(defaults, login, log);
        settings.resetAll();
        QCOMPARE(login.calls(), QStringList{"unregister"});
        // The log line is the prefix "LoginItem: failed to unregister", an em dash, and the error
        // text verbatim.
        const QString expected = QString::fromUtf8("LoginItem: failed to unregister \u2014 The operation couldn't be completed.");
        QCOMPARE(log.lines(), QStringList{expected});
        QCOMPARE(settings.launchAtLogin(), false);
        QVERIFY(!defaults.hasStoredValue("launchAtLogin"));
    }

    // Each assignment calls register or unregister straight away, including a repeated true, and
    // the setting never goes into storage.
    void launchAtLoginDrivesTheLoginItem()
    {
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        FakeSystemLog log;
        SettingsModel settings(defaults, login, log);
        // The fake then reports enabled, which is the only status that reads back as true.
        settings.launchAtLogin = true;
        QCOMPARE(login.status(), LoginItemService::Status::enabled);
        settings.launchAtLogin = true; // unchanged still asks again
        settings.launchAtLogin = false;
        QCOMPARE(login.calls(), (QStringList{"register", "register", "unregister"}));
        QCOMPARE(login.status(), LoginItemService::Status::notRegistered);
        QVERIFY(defaults.storedKeys().isEmpty());
        QVERIFY(log.lines().isEmpty());
    }

    // Only the enabled status maps to true; requiresApproval and notFound both read false.
    void loginItemStatusOtherThanEnabledReadsFalse_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("expected");
        QTest::newRow("not registered") << int(LoginItemService::Status::notRegistered) << false;
        QTest::newRow("enabled") << int(LoginItemService::Status::enabled) << true;
        QTest::newRow("requires approval") << int(LoginItemService::Status::requiresApproval) << false;
        QTest::newRow("not found") << int(LoginItemService::Status::notFound) << false;
    }
    void loginItemStatusOtherThanEnabledReadsFalse()
    {
        QFETCH(int, status);
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        login.setStatus(LoginItemService::Status(status));
        FakeSystemLog log;
        // QTEST compares the result against the current row's "expected" column.
        QTEST(SettingsModel(defaults, login, log).launchAtLogin(), "expected");
    }

    void failedLoginItemChangeIsLoggedAndCorrected_data()
    {
        QTest::addColumn<bool>("initiallyRegistered");
        QTest::addColumn<bool>("assigned");
        QTest::addColumn<QString>("expectedLine");
        // The error text is hostile on purpose: it must reach the log verbatim.
        QTest::newRow("register fails") << false << true
                                        << QString::fromUtf8("LoginItem: failed to register \u2014 denied %s %n %1");
        QTest::newRow("unregister fails") << true << false
                                          << QString::fromUtf8("LoginItem: failed to unregister \u2014 denied %s %n %1");
    }
    // When the service call fails, the error is logged verbatim and the setting reverts to the
    // real registration state without a second service call. Subscribers last see that real state
    // and never the value that was assigned.
    void failedLoginItemChangeIsLoggedAndCorrected()
    {
        QFETCH(bool, initiallyRegistered);
        QFETCH(bool, assigned);
        QFETCH(QString, expectedLine);
        MemoryUserDefaults defaults;
        FakeLoginItemService login;
        login.setStatus(initiallyRegistered ? LoginItemService::Status::enabled
                                            : LoginItemService::Status::notRegistered);
        login.failRegister(QString("denied %s %n %1"));
        login.failUnregister(QString("denied %s %n %1"));
        FakeSystemLog log;
        SettingsModel settings(defaults, login, log);
        QList<bool> seen;
        auto sub = settings.launchAtLogin.subscribeLater([&](const bool& v) { seen << v; });

        settings.launchAtLogin = assigned;

        QCOMPARE(log.lines(), QStringList{expectedLine});
        QCOMPARE(login.calls().size(), 1); // the correction does not call the service again
        QCOMPARE(settings.launchAtLogin(), initiallyRegistered);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), initiallyRegistered);
        QVERIFY(!seen.contains(assigned)); // observers never see the switch in a state that does not exist
    }

    // Settings written through a JSON file domain survive a new domain and model on the same path.
    // Construction alone must not create the file, and settings that were never assigned still
    // read their defaults.
    void jsonFileDomainKeepsSettingsAcrossStarts()
    {
        QTemporaryDir dir;
        // The subdirectory does not exist inside the fresh temporary directory, so the first write
        // has to produce it for the second domain to read anything back.
        const QString path = dir.filePath("Quillhaven/defaults.json");
        FakeLoginItemService login;
        FakeSystemLog log;
        {
            JsonFileUserDefaults defaults(path);
            SettingsModel settings(defaults, login, log);
            QVERIFY(!QFile::exists(path)); // construction writes nothing
            settings.hoverDelay = 0.5;
            settings.quickNoteHotkeyModifiers = 0x120000;
            settings.order = {WidgetID::battery};
        }
        JsonFileUserDefaults defaults(path);
        SettingsModel settings(defaults, login, log);
        QCOMPARE(settings.hoverDelay(), 0.5);
        QCOMPARE(settings.quickNoteHotkeyModifiers(), qint64(0x120000));
        // The stored order holds only battery, so the other three widgets are appended in default
        // order.
        QCOMPARE(describe(settings.order()), QString("battery,nowPlaying,controls,shelf"));
        QCOMPARE(settings.autoCollapse(), 0.35);
    }
};

// Runs the test class without a GUI application. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(SettingsModelTest)
#include "tst_settingsmodel.moc"
