// The other program of a drop benchmark: a small window that, when pressed, drags the files named
// on its command line (in that order) as file URLs, offering copy and move, as a file manager's
// drag does. It prints "ready" once shown and "done <action>" when the drag has ended.
//
//   drag_files <x> <y> <path>…     the window's top-left corner on the screen, then the files

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragFilesWindow : public QWidget {
public:
    DragFilesWindow(QList<QUrl> urls, QPoint corner) : m_urls(std::move(urls))
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(QRect(corner, QSize(200, 80)));
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls(m_urls);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("done %d\n", int(action));
        std::fflush(stdout);
    }
    void showEvent(QShowEvent*) override
    {
        std::printf("ready\n");
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: drag_files <x> <y> <path>…\n");
        return 2;
    }
    QList<QUrl> urls;
    for (int i = 3; i < argc; ++i)
        urls.append(QUrl::fromLocalFile(QFile::decodeName(argv[i])));
    DragFilesWindow window(urls, QPoint(atoi(argv[1]), atoi(argv[2])));
    window.show();
    return app.exec();
}
