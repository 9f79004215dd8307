// A window of another program that takes dropped files, for the Wayland tests: it prints
// "ready" once shown, then "dropped URL" for each file of each drop, flushing every line.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTextStream>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DropTarget : public QWidget {
public:
    DropTarget() {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("drop target"));
        setStyleSheet(QStringLiteral("background: #3a6ea5"));
    }

protected:
    void dragEnterEvent(QDragEnterEvent *e) override {
        if (e->mimeData()->hasUrls())
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent *e) override {
        for (const QUrl &url : e->mimeData()->urls())
            std::printf("dropped %s\n", url.toEncoded().constData());
        std::fflush(stdout);
        e->acceptProposedAction();
    }
    void showEvent(QShowEvent *) override {
        std::printf("ready\n");
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    DropTarget target;
    target.resize(300, 300);
    target.show();
    return app.exec();
}
