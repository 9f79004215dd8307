// The least a Qt 6 Widgets program does to show a picture: a QApplication, a QLabel holding the
// decoded PNG, shown. The launch row runs it beside the program and feh, so the reader sees what
// any Qt program costs on this machine before a line of the program's own runs (the floor under
// its launch figure).
//   qt_floor picture.png
// Started without a picture (bench/run-all starts every program of the benchmark build, with
// Google Benchmark's flags only) it has nothing to show and ends at once.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    if (argc < 2 || std::strncmp(argv[1], "--", 2) == 0) {
        std::printf("qt_floor: outside_bench's launch row starts it with a picture; none named\n");
        return 0;
    }
    QApplication app(argc, argv);
    QLabel label;
    const QPixmap picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "qt_floor: cannot read %s as a picture\n", argv[1]);
        return 2;
    }
    label.setPixmap(picture);
    label.show();
    return app.exec();
}
