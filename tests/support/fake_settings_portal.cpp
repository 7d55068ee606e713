// A stand-in for the desktop's settings portal on the session bus, for looking at the program in
// light and dark: `fake_settings_portal <scheme> [--wrap-twice]` answers `scheme` (0 no
// preference, 1 dark, 2 light); every number read from standard input afterwards becomes the new
// scheme and is announced.

#include "support/FakeSettingsPortal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    FakeSettingsPortal portal({}, args.contains(QStringLiteral("--wrap-twice")));
    portal.setScheme(args.size() > 1 ? args[1].toUInt() : FakeSettingsPortal::noPreference, false);
    if (!portal.claimName()) {
        std::fprintf(stderr, "fake_settings_portal: the portal's name is taken or there is no session bus\n");
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[32] = {};
        const ssize_t read = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (read <= 0) {
            input.setEnabled(false);
            return;
        }
        portal.setScheme(QString::fromLatin1(line, read).trimmed().toUInt());
    });
    return app.exec();
}
