// The least a Qt 6 Widgets program does to show a picture: a QApplication, a QLabel holding the
// decoded PNG, shown. The launch row runs it beside the program and feh, so the reader sees what
// any Qt program costs on this machine before a line of the program's own runs (the floor under
// its launch figure).
//   qt_floor picture.png
#include <QApplication>
#include <QLabel>
#include <QPixmap>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QLabel label;
    label.setPixmap(QPixmap(QString::fromLocal8Bit(argv[1])));
    label.show();
    return app.exec();
}
