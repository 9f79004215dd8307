#include "../../support/XdotoolDrag.h"
#include "EditorWindowFixture.h"
#include "editor/window/EditorToolPills.h"
#include "kit/controls/EditorButtons.h"
#include "kit/pills/HoverPill.h"

#include "EventuallyTrue.h"
#include "LookGrab.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace pictavo;
using namespace pictavo::test;

namespace {
// Where the layout puts the pills, Done and the canvas centre in a window opened on a capture of
// this size: an editor made in this process lays out exactly as the program's.
struct WindowSpots {
    QPoint shapePill, done, canvasCentre;
};

QPoint centreIn(QWidget *w, QWidget *window) {
    return w->mapTo(window, w->rect().center());
}

QString xdo(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The program's window `id` as the X server shows it (read by ImageMagick's import), kept to be
// looked at.
void keepWindowPicture(const QString &id, const QString &name) {
    const QString dir = lookGrabFolder(QStringLiteral("EditorEndToEndX"));
    if (dir.isEmpty())
        return;
    QProcess p;
    p.start(QStringLiteral("import"), {"-window", id, dir + QLatin1Char('/') + name + ".png"});
    p.waitForFinished(20000);
}
} // namespace

using EditorEndToEndX = EditorWindowTest;

TEST_F(EditorEndToEndX, ShapeDrawnAndDoneThenReopenedFromTheLibrary) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (xcb)";
    QTemporaryDir dir;
    QImage img(800, 500, QImage::Format_RGBA8888);
    img.fill(QColor(240, 240, 245));
    img.setDotsPerMeterX(2835);
    img.setDotsPerMeterY(2835);
    const QString input = dir.filePath(QStringLiteral("f.png"));
    ASSERT_TRUE(img.save(input));

    WindowSpots spots;
    {
        auto *probe = new AnnotationEditor(shot(input.toStdString()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(probe->window()));
        settle(100);
        QWidget *win = probe->window();
        spots.shapePill = centreIn(probe->toolPills().pills().at(Tool::rect), win);
        spots.done = centreIn(reinterpret_cast<QWidget *>(probe->doneButton()), win);
        spots.canvasCentre = centreIn(probe->canvas()->parentWidget(), win);
        probe->closeForReal();
        settle();
        EditorRegistry::shared().reset();
    }

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PICTAVO_CONTROL_PORT"), QStringLiteral("0"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(PICTAVO_PROGRAM), {input});
    ASSERT_TRUE(app.waitForStarted());
    // Other tests open and close windows on the same server meanwhile: a window that goes away
    // while xdotool walks the tree ends its search with an X error, so it is asked again.
    QString id;
    ASSERT_EVENTUALLY(
        !(id = xdo({"search", "--sync", "--onlyvisible", "--name", "Pictavo"}).section('\n', 0, 0))
             .isEmpty(),
        20000);
    QTest::qWait(800);
    const QString geometry = xdo({"getwindowgeometry", "--shell", id});
    const auto field = [&](const char *name) {
        const int at = geometry.indexOf(QString::fromLatin1(name) + '=');
        return geometry.mid(at + int(strlen(name)) + 1).section('\n', 0, 0).toInt();
    };
    const QPoint origin(field("X"), field("Y"));
    const auto at = [&](QPoint p) { return origin + p; };

    xdo({"mousemove", QString::number(at(spots.shapePill).x()),
         QString::number(at(spots.shapePill).y()), "sleep", "0.2", "click", "1"});
    QTest::qWait(300);
    const QPoint from = at(spots.canvasCentre) - QPoint(80, 50);
    const QPoint to = at(spots.canvasCentre) + QPoint(80, 50);
    xdo(xdotoolDragArgs(from, to, 8, "0.2"));
    QTest::qWait(300);
    keepWindowPicture(id, QStringLiteral("editor-e2e-drawn"));
    xdo({"mousemove", QString::number(at(spots.done).x()), QString::number(at(spots.done).y()),
         "sleep", "0.2", "click", "1"});
    // Done writes the library file and parks the only editor; the program stays in the tray
    // until it is ended.
    const QDir doneLibrary(QString::fromStdString(library().string()));
    ASSERT_EVENTUALLY(!doneLibrary.entryList({"*.png"}, QDir::Files).isEmpty(), 15000);
    ASSERT_EVENTUALLY(run("xwininfo", {"-id", id}).contains("IsUnMapped"), 15000);
    app.terminate();
    EXPECT_TRUE(app.waitForFinished(15000));

    // The library holds the document with the rectangle.
    QDir lib(QString::fromStdString(library().string()));
    const QStringList pngs = lib.entryList({"*.png"}, QDir::Files, QDir::Time);
    ASSERT_FALSE(pngs.isEmpty());
    const QString saved = lib.filePath(pngs.front());
    EXPECT_EQ(
        run("sh", {"-c", "exiftool -b -Description \"$0\" | base64 -d | jq '.annotations | length'",
                   saved}),
        QStringLiteral("1"));
    const auto sha = [](const QString &path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = sha(saved);
    {
        // The document reopened here draws exactly the picture the library file holds.
        AnnotationEditor *reopened =
            AnnotationEditor::makeEditorRestoring(shot(saved.toStdString()), saved.toStdString());
        EXPECT_FALSE(reopened->hasUnsavedEdits());
        ASSERT_EQ(reopened->canvas()->document().annotations().size(), 1u);
        EXPECT_EQ(reopened->canvas()->document().annotations()[0].tool, Tool::rect);
        const auto rep = reopened->canvas()->exportRep();
        ASSERT_TRUE(rep.has_value());
        const QImage file = QImage(saved).convertToFormat(QImage::Format_RGBA8888);
        const QImage drawn = rep->convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(file.size(), drawn.size());
        int differing = 0;
        for (int y = 0; y < file.height(); ++y)
            for (int x = 0; x < file.width(); ++x) {
                const QColor a = file.pixelColor(x, y), b = drawn.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) > 2 || std::abs(a.green() - b.green()) > 2 ||
                    std::abs(a.blue() - b.blue()) > 2 || std::abs(a.alpha() - b.alpha()) > 2)
                    ++differing;
            }
        EXPECT_EQ(differing, 0);
        reopened->closeForReal();
        settle();
        EditorRegistry::shared().reset();
    }

    // Reopened from the library: it shows with its annotation and is not modified.
    QProcess again;
    again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    again.setProcessEnvironment(env);
    again.start(QStringLiteral(PICTAVO_PROGRAM), {saved});
    ASSERT_TRUE(again.waitForStarted());
    // Asked again as above: an empty id would send import and xwininfo into choosing a window
    // by a click, which never comes.
    QString id2;
    ASSERT_EVENTUALLY(
        !(id2 = xdo({"search", "--sync", "--onlyvisible", "--name", "Pictavo"}).section('\n', 0, 0))
             .isEmpty(),
        20000);
    QTest::qWait(800);
    keepWindowPicture(id2, QStringLiteral("editor-e2e-reopened"));
    EXPECT_FALSE(xdo({"getwindowname", id2}).contains('*'));
    // Ctrl-W closes the clean document's window: parked, nothing asked.
    const QString geometry2 = xdo({"getwindowgeometry", "--shell", id2});
    const auto field2 = [&](const char *name) {
        const int i = geometry2.indexOf(QString::fromLatin1(name) + '=');
        return geometry2.mid(i + int(strlen(name)) + 1).section('\n', 0, 0).toInt();
    };
    const QPoint inside = QPoint(field2("X"), field2("Y")) + spots.canvasCentre;
    xdo({"mousemove", QString::number(inside.x()), QString::number(inside.y()), "click", "1",
         "sleep", "0.3", "key", "ctrl+w"});
    ASSERT_EVENTUALLY(run("xwininfo", {"-id", id2}).contains("IsUnMapped"), 15000);
    again.terminate();
    EXPECT_TRUE(again.waitForFinished(15000));
    if (again.state() != QProcess::NotRunning)
        again.kill();
    EXPECT_EQ(sha(saved), before);
}
