// zandle-test-droptarget: a window that takes drops of URLs (as a copy, so the source keeps its
// file) and prints "url: <url>" for each one it receives, then "drop done".
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <cstdio>

namespace {

class DropTarget : public QWidget {
public:
    DropTarget() {
        setWindowTitle(QStringLiteral("zandle-test-droptarget"));
        setAcceptDrops(true);
        setFixedSize(200, 160);
        setStyleSheet(QStringLiteral("background: #4a8;"));
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!event->mimeData()->hasUrls()) return;
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override {
        for (const QUrl& url : event->mimeData()->urls())
            std::printf("url: %s\n", url.toString(QUrl::FullyEncoded).toUtf8().constData());
        std::printf("drop done\n");
        std::fflush(stdout);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DropTarget window;
    window.move(40, 600);
    window.show();
    return app.exec();
}
