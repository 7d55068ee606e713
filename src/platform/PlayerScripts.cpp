/*
 * Builds AppleScript source as text for the two players: a poll of what plays, commands, seeking
 * and artwork lookups. Each script is assembled from lines joined by newlines; the artwork path
 * enters its string literal through `quoted`, whose inverse `unquoted` reads such literals back.
 */
#include "platform/PlayerScripts.h"

namespace PlayerScripts {
namespace {

QString lines(std::initializer_list<QString> parts)
{
    QStringList list(parts);
    return list.join(QLatin1Char('\n'));
}

// While the player runs and is not stopped, this part returns seven newline-separated lines:
// player name, track, artist, album, state, the `duration` expression, and the position in whole
// seconds. Otherwise control falls through to the next part.
QString pollBlock(const QString& app, const QString& duration)
{
    return lines({
        QStringLiteral("if application \"%1\" is running then").arg(app),
        QStringLiteral("    tell application \"%1\"").arg(app),
        QStringLiteral("        if player state is not stopped then"),
        QStringLiteral("            set t to current track"),
        QStringLiteral("            return \"%1\" & linefeed & (name of t) & linefeed & (artist of t) & linefeed & "
                       "(album of t) & linefeed & (player state as string) & linefeed & %2 & linefeed & "
                       "(player position as integer)")
            .arg(app, duration),
        QStringLiteral("        end if"),
        QStringLiteral("    end tell"),
        QStringLiteral("end if"),
    });
}

// Only the first running player in `order` gets the action, and with neither running the script
// does nothing. For example, with musicFirst and both running, only Music is told.
QString tellEither(const QString& action, Order order)
{
    const QString& first = order == Order::musicFirst ? music : spotify;
    const QString& second = order == Order::musicFirst ? spotify : music;
    return lines({
        QStringLiteral("if application \"%1\" is running then").arg(first),
        QStringLiteral("    tell application \"%1\" to %2").arg(first, action),
        QStringLiteral("else if application \"%1\" is running then").arg(second),
        QStringLiteral("    tell application \"%1\" to %2").arg(second, action),
        QStringLiteral("end if"),
    });
}

} // namespace

QStringList commandWords() { return {playPauseWord, nextTrackWord, previousTrackWord}; }

// The first running, non-stopped player answers, Music before Spotify; the last line returns an
// empty string when neither does.
QString poll()
{
    // Spotify reports milliseconds.
    return lines({
        pollBlock(music, QStringLiteral("((duration of t) as integer)")),
        pollBlock(spotify, QStringLiteral("(((duration of t) / 1000) as integer)")),
        QStringLiteral("return \"\""),
    });
}

QString command(const QString& word, Order order) { return tellEither(word, order); }

// `seconds` goes in as a plain decimal number, so 90 gives "set player position to 90" for the
// first running player.
QString seek(qint64 seconds, Order order)
{
    return tellEither(QStringLiteral("set player position to ") + QString::number(seconds), order);
}

// Writes the first artwork to `path`, emptying an existing file first, and returns the path. With
// no artwork, or a failed write, it returns an empty string and closes the file if it was opened.
QString musicArtwork(const QString& path)
{
    return lines({
        QStringLiteral("tell application \"Music\""),
        QStringLiteral("    set t to current track"),
        QStringLiteral("    if (count of artworks of t) > 0 then"),
        QStringLiteral("        set d to data of artwork 1 of t"),
        QStringLiteral("        set p to ") + quoted(path),
        QStringLiteral("        try"),
        QStringLiteral("            set f to open for access (POSIX file p) with write permission"),
        QStringLiteral("            set eof f to 0"),
        QStringLiteral("            write d to f"),
        QStringLiteral("            close access f"),
        QStringLiteral("        on error"),
        QStringLiteral("            try"),
        QStringLiteral("                close access f"),
        QStringLiteral("            end try"),
        QStringLiteral("            return \"\""),
        QStringLiteral("        end try"),
        QStringLiteral("        return p"),
        QStringLiteral("    end if"),
        QStringLiteral("end tell"),
        QStringLiteral("return \"\""),
    });
}

// Returns the current track's artwork URL, or an empty string when Spotify is stopped.
QString spotifyArtwork()
{
    return lines({
        QStringLiteral("tell application \"Spotify\""),
        QStringLiteral("    if player state is not stopped then"),
        QStringLiteral("        return artwork url of current track"),
        QStringLiteral("    end if"),
        QStringLiteral("end tell"),
        QStringLiteral("return \"\""),
    });
}

// Backslashes are doubled before quotes are escaped, since the other order would also double the
// backslash added before each quote; a"b\c becomes "a\"b\\c".
QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

std::optional<QString> unquoted(QStringView literal)
{
    if (literal.size() < 2 || literal.front() != QLatin1Char('"') || literal.back() != QLatin1Char('"'))
        return std::nullopt;
    QString text;
    const QStringView body = literal.mid(1, literal.size() - 2);
    for (qsizetype i = 0; i < body.size(); ++i) {
        QChar c = body[i];
        if (c == QLatin1Char('"'))
            return std::nullopt; // an unescaped quote would end the literal early
        if (c == QLatin1Char('\\')) {
            // A backslash at the very end has nothing to escape.
            if (++i == body.size())
                return std::nullopt;
            c = body[i];
            if (c != QLatin1Char('\\') && c != QLatin1Char('"'))
                return std::nullopt;
        }
        text.append(c);
    }
    return text;
}

} // namespace PlayerScripts
