/*
 * Keeps the app's login item as an XDG autostart desktop entry, a file placed in the autostart
 * folder under the config home. The constructor fixes the entry path once. registerItem writes the
 * whole entry through entryText and execValue, status reads it back, and unregisterItem deletes
 * it. The three escaping helpers are chained so that any executable path becomes one literal Exec
 * argument. status only reads the file, so an entry changed by hand is reported as it stands on
 * disk.
 */
#include "platform/linux/XdgAutostartLoginItemService.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Wraps the path in double quotes so spaces and other separators stay inside one argument, e.g.
// a"b becomes "a\"b".
QString quoteArgument(const QString& argument)
{
    // Inside a quoted argument these four must be escaped with a backslash.
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

// Doubles every percent sign so that a launcher reads no field code in the path, e.g. 50% becomes
// 50%%.
QString escapeFieldCodes(const QString& text)
{
    QString escaped = text;
    return escaped.replace(u'%', QStringLiteral("%%"));
}

// Backslashes are doubled here, so the ones added by quoteArgument reach the file as two
// characters.
QString escapeStringValue(const QString& text)
{
    // The general escapes of a desktop entry string value, applied after the Exec rules.
    QString escaped;
    for (QChar c : text) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

// Whitespace around the value is ignored; any other spelling or case counts as neither true nor
// false.
bool isFalse(const QString& value) { return value.trimmed() == u"false"; }
bool isTrue(const QString& value) { return value.trimmed() == u"true"; }
} // namespace

XdgAutostartLoginItemService::XdgAutostartLoginItemService(QString executablePath, QString configHome)
    : m_executablePath(std::move(executablePath))
{
    // An empty configHome falls back to Qt's generic config location, so tests can pass their own
    // folder instead.
    if (configHome.isEmpty())
        configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    m_entryPath = configHome + QStringLiteral("/autostart/quillhaven.desktop");
}

QString XdgAutostartLoginItemService::execValue(const QString& executablePath)
{
    // The order matters: quoting, then field codes, then general escapes. For example /opt/a
    // b/50%$x becomes "/opt/a b/50%$x" with a backslash before the $, then %% replaces %, then
    // that backslash is doubled. Escaping in another order would escape the escapes wrongly.
    return escapeStringValue(escapeFieldCodes(quoteArgument(executablePath)));
}

LoginItemService::Status XdgAutostartLoginItemService::status() const
{
    QFile file(m_entryPath);
    // A missing or unreadable file counts as not registered.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Status::notRegistered;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Only keys in the [Desktop Entry] group count; any other group header switches
            // matching off until that group header appears again.
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1);
        // Any single disabling line is enough, even if the same key appears again later with
        // another value.
        if ((key == u"Hidden" && isTrue(value)) || (key == u"X-GNOME-Autostart-enabled" && isFalse(value)))
            return Status::notRegistered;
    }
    // An existing entry that disables nothing is enabled, whatever else it holds.
    return Status::enabled;
}

QString XdgAutostartLoginItemService::entryText() const
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Nimbrel\nExec=") + execValue(m_executablePath)
        + QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
}

LoginItemService::Failure XdgAutostartLoginItemService::registerItem()
{
    const QString folder = QFileInfo(m_entryPath).absolutePath();
    // mkpath also succeeds when the folder already exists, so registering twice only rewrites the
    // file.
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(folder);
    // The file is fully replaced, so any hand-made edit of the entry, such as Hidden=true, is
    // dropped on registering.
    return writeFileAtomically(m_entryPath, entryText().toUtf8());
}

LoginItemService::Failure XdgAutostartLoginItemService::unregisterItem()
{
    QFile file(m_entryPath);
    // A missing file already means not registered, so unregistering twice is not a failure.
    if (!file.exists())
        return std::nullopt;
    if (!file.remove())
        return file.errorString();
    return std::nullopt;
}
