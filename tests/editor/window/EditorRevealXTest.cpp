#include "EditorWindowFixture.h"
#include "TestMovie.h"

#include <QRegularExpression>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// A minimised editor is brought back by every way in: each entry, run while the window is
// iconic, ends with the window in the normal state and active, as the window manager sees it.
class EditorRevealX : public EditorWindowManagerTest {
protected:
    static QString wmState(QWidget *w) {
        return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                             QStringLiteral("WM_STATE")});
    }
    static bool iconic(QWidget *w) { return wmState(w).contains(QStringLiteral("Iconic")); }
    static bool normal(QWidget *w) { return wmState(w).contains(QStringLiteral("Normal")); }
    static bool active(QWidget *w) {
        const QString root = run(QStringLiteral("xprop"),
                                 {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("window id # (0x[0-9a-f]+)")).match(root);
        return m.hasMatch() && m.captured(1).toULongLong(nullptr, 16) == w->winId();
    }
    // Whether the program has taken the window's latest map or unmap from the server (it takes
    // them on its event loop, after the window manager has acted on them).
    static bool exposedToTheProgram(QWidget *w) {
        return w->windowHandle() && w->windowHandle()->isExposed();
    }
    template <class F> static bool waitFor(F &&done, int ms = 5000) {
        for (int waited = 0; !done() && waited < ms; waited += 50)
            settle(50);
        return done();
    }
};

} // namespace

TEST_F(EditorRevealX, EveryWayInRaisesAMinimisedEditor) {
    const auto first = writeShot("reveal-first.png", 500, 360, QColor(200, 60, 60));
    const auto second = writeShot("reveal-second.png", 420, 300, QColor(60, 160, 90));
    const auto movie = library() / "reveal-movie.mp4";
    ASSERT_TRUE(makeTestMovie(QString::fromStdString(movie.string()), 1.0));
    auto *e = new AnnotationEditor(shot(first));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e->window()));
    // Under load the window manager may take a while to manage a new window.
    ASSERT_TRUE(waitFor([&] { return normal(e->window()); }, 20000))
        << wmState(e->window()).toStdString();

    const struct {
        const char *what;
        std::function<void()> run;
    } entries[] = {
        // `pictavo FILE` from a second start, and the card's Annotate, present the file.
        {"another file presented", [&] { AnnotationEditor::present(shot(second)); }},
        {"the same file presented", [&] { AnnotationEditor::present(shot(second)); }},
        // The tray's Open Editor and a double click on the tray icon show the last editor.
        {"the last editor shown", [] { AnnotationEditor::showLast(); }},
        // A recording's card opens the movie in the front window.
        {"a movie presented", [&] { AnnotationEditor::presentVideo(movie); }},
    };
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.what);
        // Twice: the second minimise of an iconic window is where the toolkit loses track.
        for (int i = 0; i < 2; ++i) {
            run(QStringLiteral("xdotool"),
                {QStringLiteral("windowminimize"), QString::number(e->window()->winId())});
            ASSERT_TRUE(waitFor([&] { return iconic(e->window()); }))
                << wmState(e->window()).toStdString();
            EXPECT_TRUE(waitFor([&] { return !exposedToTheProgram(e->window()); }));
            settle(100);
        }
        // Qt's own state is not asked: after a second minimise its xcb plugin keeps reporting
        // the window active while the window manager has it iconic.
        entry.run();
        EXPECT_TRUE(waitFor([&] { return normal(e->window()); }))
            << wmState(e->window()).toStdString();
        EXPECT_TRUE(waitFor([&] { return active(e->window()); }));
        EXPECT_FALSE(e->window()->isMinimized());
        EXPECT_EQ(visibleEditorWindows(), 1);
        // A user minimises a window they see back; the program must have seen it back as well:
        // an activation it deferred until the window's map would otherwise reach the window
        // manager after the next minimise, and undo it.
        EXPECT_TRUE(waitFor([&] { return exposedToTheProgram(e->window()); }));
    }
}
