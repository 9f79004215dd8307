// Another process's window for drag tests: it takes any drop carrying URLs, prints each URL on
// its own line, then exits. "ready" on its first line says the window is on screen, followed by
// its global geometry as "x y w h".
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Receiver : public QWidget {
public:
    Receiver() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *e) override {
        if (e->mimeData()->hasUrls())
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent *e) override {
        for (const QUrl &u : e->mimeData()->urls())
            std::printf("%s\n", qPrintable(u.toString()));
        std::fflush(stdout);
        e->acceptProposedAction();
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }
    void showEvent(QShowEvent *) override {
        QTimer::singleShot(200, this, [this] {
            const QRect g = geometry();
            std::printf("ready %d %d %d %d\n", g.x(), g.y(), g.width(), g.height());
            std::fflush(stdout);
        });
    }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Receiver w;
    w.setGeometry(700, 150, 300, 200);
    w.show();
    QTimer::singleShot(20000, &app, &QApplication::quit); // never outlive a failed test
    return app.exec();
}
