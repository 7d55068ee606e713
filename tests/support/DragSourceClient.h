#pragma once

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <utility>

/// Another program's file drag, for tests that start their own executable again as a second X
/// client: a frameless window over the lower part of the screen that, when pressed, drags the
/// files named on its command line (in that order), offering copy and move. It prints "ready"
/// once its window is exposed on the X server, so a press sent then meets it, and "done <action>"
/// with what the drag ended as.
///
/// In the test's `main`, before anything else: `if (isDragSourceClient(argc, argv)) return
/// runDragSourceClient(argc, argv);`, and start it with `dragSourceArguments(path)`.
class DragSourceClient : public QWidget {
public:
    /// Where the window lies, as fractions of the screen: press inside it to start the drag.
    static constexpr double top = 0.6;
    static constexpr double height = 0.3;

    explicit DragSourceClient(QStringList paths) : m_paths(std::move(paths))
    {
        setWindowFlags(Qt::FramelessWindowHint);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        setGeometry(0, int(screen.height() * top), screen.width(), int(screen.height() * height));
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : m_paths)
            urls.append(QUrl::fromLocalFile(path));
        mime->setUrls(urls);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("done %d\n", int(action));
        std::fflush(stdout);
    }
    // A window is painted first once the X server has exposed it: a press sent from then on meets it.
    void paintEvent(QPaintEvent*) override
    {
        if (std::exchange(m_saidReady, true))
            return;
        std::printf("ready\n");
        std::fflush(stdout);
    }

private:
    QStringList m_paths;
    bool m_saidReady = false;
};

inline QStringList dragSourceArguments(const QString& path) { return {QStringLiteral("--drag-source"), path}; }

inline bool isDragSourceClient(int argc, char** argv) { return argc > 2 && qstrcmp(argv[1], "--drag-source") == 0; }

inline int runDragSourceClient(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList paths;
    for (int i = 2; i < argc; ++i)
        paths.append(QString::fromLocal8Bit(argv[i]));
    DragSourceClient source(paths);
    source.show();
    return app.exec();
}
