/*
 * Finds and launches applications through freedesktop desktop entries and mimeapps.list defaults.
 * A bundle identifier maps to desktop ids, each id is resolved to an installed entry by
 * findDesktopEntry, and launch reads that entry's Exec line with readDesktopEntry. execArguments
 * then splits the line into a program and arguments for QProcess::startDetached. openUrl picks the
 * entry through defaultApplication for the URL's scheme handler type. All of these hold no state
 * and read the files again on each call.
 */
#include "platform/linux/XdgWorkspace.h"

#include "platform/DesktopSettingsApplication.h"
#include "platform/PlayerIdentifiers.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace {

/// Desktop ids under which each application is commonly installed, the preferred first.
QStringList desktopIdsFor(const QString& bundleIdentifier)
{
    // Each id is tried in order by applicationForBundleIdentifier, so the first one that is
    // installed and launchable wins.
    if (bundleIdentifier == PlayerIdentifiers::spotifyBundle)
        return {QStringLiteral("spotify.desktop"), QStringLiteral("com.spotify.Client.desktop")};
    if (bundleIdentifier == PlayerIdentifiers::musicBundle) {
        // The user's own choice of music player.
        const QString entry = XdgWorkspace::defaultApplication(QStringLiteral("audio/mpeg"));
        return entry.isEmpty() ? QStringList() : QStringList{QFileInfo(entry).fileName()};
    }
    if (bundleIdentifier == DesktopSettingsApplication::bundleIdentifier) {
        // GNOME's (under its current and its former name), KDE's, then Xfce's.
        return {QStringLiteral("org.gnome.Settings.desktop"), QStringLiteral("gnome-control-center.desktop"),
                QStringLiteral("systemsettings.desktop"), QStringLiteral("xfce-settings-manager.desktop")};
    }
    // An unknown identifier gives no ids, so applicationForBundleIdentifier returns nothing.
    return {};
}

/// Undoes the escapes of a desktop-entry string value.
QString unescapeValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone trailing backslash is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's': out.append(QLatin1Char(' ')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        case '\\': out.append(QLatin1Char('\\')); break;
        // For example a\sb\q becomes a b\q: the \q pair survives for execArguments to read as
        // quoting.
        default: out.append(QLatin1Char('\\')).append(next); break; // left for the Exec quoting rules
        }
    }
    return out;
}

QStringList mimeappsFiles()
{
    QStringList files;
    // Config folders come before application folders and each list runs from most to least
    // preferred, so defaultApplication, which stops at its first match, honours the earliest file.
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files.append(dir + QStringLiteral("/mimeapps.list"));
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        files.append(dir + QStringLiteral("/mimeapps.list"));
    return files;
}

} // namespace

std::optional<QString> XdgWorkspace::applicationForBundleIdentifier(const QString& bundleIdentifier) const
{
    for (const QString& id : desktopIdsFor(bundleIdentifier)) {
        const QString path = findDesktopEntry(id);
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

bool XdgWorkspace::openApplication(const QString& application) { return launch(application, {}); }

void XdgWorkspace::openUrl(const QUrl& url)
{
    // Relative or malformed URLs carry no scheme to look up, so they open nothing.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    const QString handler = defaultApplication(QStringLiteral("x-scheme-handler/") + url.scheme().toLower());
    if (!handler.isEmpty())
        launch(handler, url.toString(QUrl::FullyEncoded));
}

bool XdgWorkspace::launch(const QString& entryPath, const QString& url)
{
    const QHash<QString, QString> entry = readDesktopEntry(entryPath);
    const std::optional<QStringList> command = execArguments(entry.value(QStringLiteral("Exec")), url);
    // An unreadable entry yields no Exec value; execArguments then finds no words and returns
    // nothing, so launching fails.
    if (!command || command->isEmpty())
        return false;
    // The first word is run directly as the program, with the remaining words as its arguments.
    return QProcess::startDetached(command->first(), command->mid(1));
}

QString XdgWorkspace::findDesktopEntry(const QString& desktopId)
{
    // An id holding a slash is refused, so locate only searches the applications folders by plain
    // file name.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')))
        return {};
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    if (path.isEmpty())
        return {};
    const QHash<QString, QString> entry = readDesktopEntry(path);
    // Entries that are not applications, are hidden, or have nothing to run are treated as not
    // installed. Hidden is compared after unescaping and must be exactly true.
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Application") ||
        entry.value(QStringLiteral("Hidden")) == QLatin1String("true") || entry.value(QStringLiteral("Exec")).isEmpty())
        return {};
    return path;
}

QString XdgWorkspace::defaultApplication(const QString& mimeType)
{
    for (const QString& file : mimeappsFiles()) {
        QFile list(file);
        if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&list);
        bool inDefaults = false;
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                inDefaults = line == QLatin1String("[Default Applications]");
                continue;
            }
            // The line must begin with the type followed directly by =, so a space before the =
            // makes it miss.
            if (!inDefaults || !line.startsWith(mimeType + QLatin1Char('=')))
                continue;
            // Ids listed for one type are tried in order; one that is not installed falls through
            // to the next id, then to the next file.
            for (const QString& id : line.mid(mimeType.size() + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString path = findDesktopEntry(id.trimmed());
                if (!path.isEmpty())
                    return path;
            }
        }
    }
    return {};
}

QHash<QString, QString> XdgWorkspace::readDesktopEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QTextStream in(&file);
    bool inEntry = false;
    while (!in.atEnd()) {
        // The untrimmed line is kept so the key and value are cut at the first = of the raw text.
        const QString line = in.readLine();
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            // Other groups, such as desktop actions, are skipped so their keys cannot override the
            // main ones.
            inEntry = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line starting with = has no key and is skipped.
        if (!inEntry || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first occurrence of a key wins. Localised keys such as Name[de] are stored as their
        // own keys.
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    // Exec keeps its own quoting rules; its general escapes are undone when it is split.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        if (it.key() != QLatin1String("Exec"))
            it.value() = unescapeValue(it.value());
    return keys;
}

std::optional<QStringList> XdgWorkspace::execArguments(const QString& exec, const QString& url)
{
    // General string escapes first ("\\\\" becomes "\\"), then the Exec quoting rules.
    const QString line = unescapeValue(exec);
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    auto endWord = [&] {
        if (inWord)
            words.append(word);
        word.clear();
        inWord = false;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                // Inside quotes a backslash takes the next character literally; outside quotes
                // backslashes are kept as they are.
                word.append(line[++i]);
            } else {
                word.append(c);
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            endWord();
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // Setting inWord here lets "" stand for a word, though the empty result is dropped
            // further down.
            inWord = true;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    // An unterminated quote makes the whole line malformed.
    if (quoted)
        return std::nullopt;
    endWord();

    QStringList arguments;
    for (const QString& w : words) {
        // Only a word that is exactly one file or address code is replaced; with no url the code
        // simply disappears.
        if (w == QLatin1String("%f") || w == QLatin1String("%F") || w == QLatin1String("%u") ||
            w == QLatin1String("%U")) {
            if (!url.isEmpty())
                arguments.append(url);
            continue;
        }
        QString expanded;
        for (qsizetype i = 0; i < w.size(); ++i) {
            // A trailing percent sign is kept, e.g. 5% stays 5%.
            if (w[i] != QLatin1Char('%') || i + 1 == w.size()) {
                expanded.append(w[i]);
                continue;
            }
            // For example --name=%c becomes --name= and 50%% becomes 50%. A %f inside a longer
            // word is dropped the same way, not replaced by the url.
            const QChar code = w[++i];
            if (code == QLatin1Char('%'))
                expanded.append(QLatin1Char('%'));
            // Every other field code (%i, %c, %k and the deprecated ones) is dropped.
        }
        // A word that expands to nothing, such as a lone %i, adds no argument.
        if (!expanded.isEmpty())
            arguments.append(expanded);
    }
    // No words at all leaves no program to run.
    if (arguments.isEmpty())
        return std::nullopt;
    return arguments;
}
