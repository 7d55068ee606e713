// Another X11 client for the clipboard tests: offers chosen formats on the clipboard and stays
// the owner until it loses the clipboard or its standard input closes.
//
//   clipboard_owner <text> [<format>=<value> ...]

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    auto* data = new QMimeData;
    data->setText(args.at(1));
    for (const QString& pair : args.mid(2)) {
        const qsizetype split = pair.indexOf(u'=');
        data->setData(pair.left(split), pair.mid(split + 1).toUtf8());
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
