// Another process's window that starts one drag when pressed, for drops that come from outside
// the application. Its arguments are what the drag carries: "--text WORDS" for plain text, else
// each argument a local file for a text/uri-list. "ready x y w h" on its first line says the
// window is on screen with that global geometry; "done N" follows the drag, N the action taken
// (0 when the drop was refused). The program stays a while after the drag, as an application
// would: the target asks the source for the dropped data only after the drop.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class Source : public QWidget {
public:
    explicit Source(QStringList args) : args_(std::move(args)) {}

protected:
    void mousePressEvent(QMouseEvent *) override {
        auto *mime = new QMimeData;
        if (args_.size() >= 2 && args_[0] == QStringLiteral("--text")) {
            mime->setText(args_.mid(1).join(' '));
        } else {
            QList<QUrl> urls;
            for (const QString &file : args_)
                urls << QUrl::fromLocalFile(file);
            mime->setUrls(urls);
        }
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("done %d\n", int(action));
        std::fflush(stdout);
        QTimer::singleShot(5000, qApp, &QApplication::quit);
    }
    void showEvent(QShowEvent *) override {
        QTimer::singleShot(200, this, [this] {
            const QRect g = geometry();
            std::printf("ready %d %d %d %d\n", g.x(), g.y(), g.width(), g.height());
            std::fflush(stdout);
        });
    }

private:
    QStringList args_;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Source w(app.arguments().mid(1));
    w.setGeometry(60, 500, 200, 120);
    w.show();
    QTimer::singleShot(20000, &app, &QApplication::quit); // never outlive a failed test
    return app.exec();
}
