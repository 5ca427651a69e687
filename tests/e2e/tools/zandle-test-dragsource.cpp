// zandle-test-dragsource FILE...: a window that, when the pointer presses it, drags the given
// files (text/uri-list) as a file manager would. Prints "drag ended: <action>" when a drag ends.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
        setWindowTitle(QStringLiteral("zandle-test-dragsource"));
        setFixedSize(160, 120);
        setStyleSheet(QStringLiteral("background: #c84;"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls(urls_);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        const char* name = action == Qt::MoveAction     ? "move"
                           : action == Qt::CopyAction   ? "copy"
                           : action == Qt::IgnoreAction ? "ignore"
                                                        : "other";
        std::printf("drag ended: %s\n", name);
        std::fflush(stdout);
        // Stays up: the drop target fetches the data after the drag has ended here.
    }

private:
    QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls.push_back(QUrl::fromLocalFile(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath()));
    DragSource window(urls);
    window.move(40, 40);
    window.show();
    return app.exec();
}
