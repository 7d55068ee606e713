/*
 * Backs SettingsModel with the defaults store. One table of key, Published member pointer and
 * default value drives four steps: registering defaults, reading stored values, installing write
 * hooks and resetting. Widget enablement and widget order are stored as compact JSON arrays under
 * their own keys. They are decoded strictly, then topped up with every WidgetID. launchAtLogin is
 * never stored: its hook drives the login item and follows the item's real state when a change
 * fails. The constructor's order matters: defaults first, then reading, then hooks.
 */
#include "model/SettingsModel.h"

#include "controllers/ClipboardController.h"
#include "controllers/HotkeyController.h"
#include "controllers/ShelfController.h"
#include "core/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <variant>
#include <vector>

namespace {

// One stored setting: its key in the store, the SettingsModel member it feeds, and the value
// registered as its default.
template <typename T>
struct Setting {
    const char* key;
    Published<T> SettingsModel::*property;
    T defaultValue;
};
using AnySetting = std::variant<Setting<bool>, Setting<double>, Setting<qint64>, Setting<QString>>;

/// The stored settings in the order they are registered, read and reset.
const std::vector<AnySetting>& storedSettings()
{
    using S = SettingsModel;
    // This is built on every call but only read on the first, while the static table below is
    // initialised.
    const NoteSettings note; // the quick note's defaults
    // A function-local static, built once. Each entry's key is its own stored key, and this order
    // is the order used for registering, reading, hooking and resetting.
    static const std::vector<AnySetting> settings{
        Setting<bool>{"expandOnHover", &S::expandOnHover, true},
        Setting<double>{"hoverDelay", &S::hoverDelay, SettingsDefaults::hoverDelay},
        Setting<double>{"autoCollapse", &S::autoCollapse, SettingsDefaults::autoCollapse},
        Setting<double>{"peekDuration", &S::peekDuration, SettingsDefaults::peekDuration},
        Setting<bool>{"showSongPeek", &S::showSongPeek, true},
        Setting<bool>{"showChargingPeek", &S::showChargingPeek, true},
        Setting<double>{"springResponse", &S::springResponse, SettingsDefaults::springResponse},
        Setting<double>{"springDamping", &S::springDamping, SettingsDefaults::springDamping},
        Setting<QString>{"accentHex", &S::accentHex, QStringLiteral("#5E9EFF")},
        Setting<bool>{"showAura", &S::showAura, true},
        Setting<bool>{"showShadow", &S::showShadow, true},
        Setting<QString>{"displayTarget", &S::displayTarget, QStringLiteral("auto")},
        Setting<bool>{"showMenuBarIcon", &S::showMenuBarIcon, true},
        Setting<bool>{"clipboardEnabled", &S::clipboardEnabled, true},
        Setting<qint64>{"clipboardHistorySize", &S::clipboardHistorySize, ClipboardController::kDefaultHistorySize},
        Setting<double>{"clipboardPollInterval", &S::clipboardPollInterval, ClipboardController::kDefaultPollInterval},
        Setting<bool>{"clipboardIgnoreSensitive", &S::clipboardIgnoreSensitive, true},
        Setting<bool>{"clipboardClearOnQuit", &S::clipboardClearOnQuit, false},
        Setting<bool>{"fileTrayEnabled", &S::fileTrayEnabled, true},
        Setting<qint64>{"fileTrayMaxItems", &S::fileTrayMaxItems, ShelfController::kDefaultMaxItems},
        Setting<bool>{"fileTrayRemoveAfterDrop", &S::fileTrayRemoveAfterDrop, false},
        Setting<bool>{"fileTrayPersist", &S::fileTrayPersist, true},
        Setting<bool>{"quickNoteEnabled", &S::quickNoteEnabled, true},
        Setting<QString>{"quickNoteHotkey", &S::quickNoteHotkey, QStringLiteral("\u2325 Space")},
        Setting<qint64>{"quickNoteHotkeyKeyCode", &S::quickNoteHotkeyKeyCode, HotkeyController::kDefaultKeyCode},
        Setting<qint64>{"quickNoteHotkeyModifiers", &S::quickNoteHotkeyModifiers, HotkeyController::kDefaultModifiers},
        Setting<QString>{"quickNoteFormat", &S::quickNoteFormat, note.format},
        Setting<bool>{"quickNoteTimestamp", &S::quickNoteTimestamp, note.prependTimestamp},
        Setting<double>{"quickNoteAutosave", &S::quickNoteAutosave, note.autosaveDelay},
        Setting<QString>{"quickNoteSaveLocation", &S::quickNoteSaveLocation, note.saveLocation},
        Setting<bool>{"quickNoteReopenLast", &S::quickNoteReopenLast, note.reopenLast},
    };
    return settings;
}

const QString widgetEnabledKey = QStringLiteral("widgetEnabled");
const QString widgetOrderKey = QStringLiteral("widgetOrder");

// The bool, double and integer readers take the store's value as it comes. Only the string reader
// falls back to the table default itself, because stringForKey yields an optional.
bool read(const UserDefaults& defaults, const Setting<bool>& s) { return defaults.boolForKey(s.key); }
double read(const UserDefaults& defaults, const Setting<double>& s) { return defaults.doubleForKey(s.key); }
qint64 read(const UserDefaults& defaults, const Setting<qint64>& s) { return defaults.integerForKey(s.key); }
QString read(const UserDefaults& defaults, const Setting<QString>& s)
{
    return defaults.stringForKey(s.key).value_or(s.defaultValue);
}

// Overloads picked by the hook's value type, so each Published<T> hook lands on the matching typed
// setter.
void write(UserDefaults& defaults, const QString& key, bool value) { defaults.setBool(key, value); }
void write(UserDefaults& defaults, const QString& key, double value) { defaults.setDouble(key, value); }
void write(UserDefaults& defaults, const QString& key, qint64 value) { defaults.setInteger(key, value); }
void write(UserDefaults& defaults, const QString& key, const QString& value) { defaults.setString(key, value); }

// Example: {nowPlaying: true, shelf: false} encodes as ["nowPlaying",true,"shelf",false]. std::map
// visits the keys in enum order.
QByteArray encodeEnabled(const SettingsModel::WidgetEnabledMap& map)
{
    // Alternating identifier and flag, one pair per entry.
    QJsonArray array;
    for (const auto& [id, on] : map) {
        array.append(rawValue(id));
        array.append(on);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QByteArray encodeOrder(const SettingsModel::WidgetOrder& order)
{
    QJsonArray array;
    for (WidgetID id : order)
        array.append(rawValue(id));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Yields nothing when no data is stored, when the bytes are not valid JSON, or when the top level
// is not an array; callers treat all three the same.
std::optional<QJsonArray> parseArray(const std::optional<QByteArray>& data)
{
    if (!data)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

std::optional<WidgetID> decodeID(const QJsonValue& value)
{
    return value.isString() ? widgetIDFromString(value.toString()) : std::nullopt;
}

std::optional<SettingsModel::WidgetEnabledMap> decodeEnabled(const std::optional<QByteArray>& data)
{
    const std::optional<QJsonArray> array = parseArray(data);
    // An odd length cannot be identifier/flag pairs, so the whole value is rejected. For example,
    // ["shelf",false,"battery"] gives nullopt.
    if (!array || array->size() % 2 != 0)
        return std::nullopt;
    SettingsModel::WidgetEnabledMap map;
    for (qsizetype i = 0; i < array->size(); i += 2) {
        const std::optional<WidgetID> id = decodeID(array->at(i));
        const QJsonValue flag = array->at(i + 1);
        // A single unknown name or non-bool flag rejects the whole map rather than just skipping
        // that pair.
        if (!id || !flag.isBool())
            return std::nullopt;
        map[*id] = flag.toBool(); // a repeated identifier: the later pair wins
    }
    return map;
}

std::optional<SettingsModel::WidgetOrder> decodeOrder(const std::optional<QByteArray>& data)
{
    const std::optional<QJsonArray> array = parseArray(data);
    if (!array)
        return std::nullopt;
    SettingsModel::WidgetOrder order;
    for (const QJsonValue& value : *array) {
        const std::optional<WidgetID> id = decodeID(value);
        // An unknown name rejects the whole list. Repeated identifiers are kept as they are.
        if (!id)
            return std::nullopt;
        order << *id;
    }
    return order;
}

} // namespace

SettingsModel::SettingsModel(UserDefaults& defaults, LoginItemService& loginItems, SystemLog& log, QObject* parent)
    : ObservableObject(parent), m_defaults(defaults), m_loginItem(loginItems, log)
{
    // Defaults are registered before reading, so keys never stored still read their defaults.
    // Hooks are installed last, so the reads store nothing.
    registerDefaults();
    readStoredValues();
    connectStorage();
}

SettingsModel::~SettingsModel() = default;

SettingsModel::WidgetEnabledMap SettingsModel::defaultWidgetEnabled()
{
    WidgetEnabledMap map;
    for (WidgetID id : allWidgetIDs)
        map[id] = true;
    return map;
}

SettingsModel::WidgetOrder SettingsModel::defaultWidgetOrder()
{
    return WidgetOrder(allWidgetIDs.begin(), allWidgetIDs.end());
}

void SettingsModel::registerDefaults()
{
    QVariantMap registered;
    for (const AnySetting& any : storedSettings())
        std::visit([&](const auto& s) { registered.insert(QString::fromLatin1(s.key), QVariant::fromValue(s.defaultValue)); },
                   any);
    m_defaults.registerDefaults(registered);
}

void SettingsModel::readStoredValues()
{
    // Nothing can observe the store yet and no storage hook is installed, so these assignments
    // only set the initial values: nothing is written.
    for (const AnySetting& any : storedSettings())
        std::visit([&](const auto& s) { (this->*s.property).set(read(m_defaults, s)); }, any);

    // Taken from the login item's real state, not from the store.
    launchAtLogin.set(m_loginItem.isEnabled());

    // A missing or malformed map falls back to all widgets on. try_emplace then adds only the
    // widgets that are absent, so a stored false survives. For example, {shelf:false} becomes
    // {nowPlaying:true, controls:true, shelf:false, battery:true}.
    WidgetEnabledMap map = decodeEnabled(m_defaults.dataForKey(widgetEnabledKey)).value_or(defaultWidgetEnabled());
    for (WidgetID id : allWidgetIDs)
        map.try_emplace(id, true);
    enabled.set(std::move(map));

    // A missing or malformed order starts empty. Widgets it lacks are appended in allWidgetIDs
    // order, so [battery, shelf] becomes [battery, shelf, nowPlaying, controls].
    WidgetOrder stored = decodeOrder(m_defaults.dataForKey(widgetOrderKey)).value_or(WidgetOrder{});
    for (WidgetID id : allWidgetIDs) {
        if (!stored.contains(id))
            stored << id;
    }
    order.set(std::move(stored));
}

void SettingsModel::connectStorage()
{
    for (const AnySetting& any : storedSettings()) {
        std::visit(
            [&](const auto& s) {
                // The key is copied by value into each hook. The generic lambda's parameter takes
                // the setting's own type, which selects the matching write overload.
                const QString key = QString::fromLatin1(s.key);
                (this->*s.property).setStoreHook([this, key](const auto& value) { write(m_defaults, key, value); });
            },
            any);
    }
    // Both collections are re-encoded in full and stored on every assignment.
    enabled.setStoreHook([this](const WidgetEnabledMap& map) { m_defaults.setData(widgetEnabledKey, encodeEnabled(map)); });
    order.setStoreHook([this](const WidgetOrder& list) { m_defaults.setData(widgetOrderKey, encodeOrder(list)); });
    // This hook goes to the login item, never to the store.
    launchAtLogin.setStoreHook([this](bool value) { applyLoginItem(value); });
}

void SettingsModel::applyLoginItem(bool wanted)
{
    // The corrective assignment below re-enters this hook; the flag makes that nested call return
    // without calling the service again.
    if (m_correctingLoginItem)
        return;
    if (m_loginItem.setEnabled(wanted))
        return;
    // The switch must not claim a login item that does not exist (or deny one that does): follow
    // the item's real state with an ordinary assignment that does not call the service again.
    // This runs before the failed assignment tells its observers, so they only ever hear the
    // corrected value.
    const bool actual = m_loginItem.isEnabled();
    // The service refused, but the item already matches the wanted value, so there is nothing to
    // correct.
    if (actual == wanted)
        return;
    m_correctingLoginItem = true;
    launchAtLogin.set(actual);
    m_correctingLoginItem = false;
}

NoteSettings SettingsModel::noteSettings() const
{
    // Starts from NoteSettings' defaults and overwrites the five stored fields with their current
    // values.
    NoteSettings note;
    note.prependTimestamp = quickNoteTimestamp();
    note.format = quickNoteFormat();
    note.autosaveDelay = quickNoteAutosave();
    note.saveLocation = quickNoteSaveLocation();
    note.reopenLast = quickNoteReopenLast();
    return note;
}

void SettingsModel::resetAll()
{
    for (const AnySetting& any : storedSettings())
        std::visit([&](const auto& s) { (this->*s.property).set(s.defaultValue); }, any);
    // This goes through the login-item hook. If unregistering fails, the value follows the item's
    // real state instead.
    launchAtLogin.set(false);
    order.set(defaultWidgetOrder());
    enabled.set(defaultWidgetEnabled());
}
