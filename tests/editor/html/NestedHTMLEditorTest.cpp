// The nested editor of an animated HTML object, with the real HTML renderer and the real bake:
// opening and converting, bringing the open child forward, the fallback to the HTML edit sheet,
// applying back into the parent with its refusals, and the close question.
#include "editor/window/NestedHTMLEditor.h"

#include "../window/EditorWindowFixture.h"
#include "EventuallyTrue.h"
#include "LookGrab.h"
#include "canvas/CanvasView.h"
#include "editor/html/HTMLEditSheet.h"
#include "editor/video/VideoMode.h"
#include "html/HTMLRenderer.h"
#include "kit/feedback/CanvasLoadingCover.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoTimelineView.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <iostream>

namespace pictavo::test {
namespace {

// Three boxes, each moving 40 px to the right and back over a second.
const QString threeParts = QStringLiteral(
    "<style>@keyframes m{from{transform:translateX(0)}to{transform:translateX(40px)}}"
    ".b{position:absolute;top:10px;width:30px;height:30px;animation:m 1s linear infinite "
    "alternate}</style>"
    "<div style=\"position:relative;width:200px;height:60px\">"
    "<div class=\"b\" style=\"left:0;background:#e33\"></div>"
    "<div class=\"b\" style=\"left:60px;background:#3a3\"></div>"
    "<div class=\"b\" style=\"left:120px;background:#33e\"></div></div>");
const QString gradient =
    QStringLiteral("<style>@keyframes f{from{opacity:1}to{opacity:0.2}}</style>"
                   "<div style=\"width:120px;height:40px;animation:f 1s infinite;"
                   "background:linear-gradient(to top right, red, blue)\"></div>");

Annotation htmlObject(const QString &source, double duration = 1, double fps = 10) {
    Annotation a(Tool::object, {40, 40}, {240, 100}, Color::rgba(0, 0, 0));
    a.htmlSource = source;
    a.htmlScale = 1;
    a.htmlDuration = duration;
    a.htmlFPS = fps;
    a.htmlRenderW = 200;
    a.htmlRenderH = 60;
    return a;
}

class NestedHTMLEditorTest : public EditorWindowTest {
protected:
    static void TearDownTestSuite() { HTMLRenderer::shared().shutdown(); }

    void SetUp() override {
        EditorWindowTest::SetUp();
        NestedHTMLEditor::services() = {};
        NestedHTMLEditor::services().toast = [this](const QString &t) { toasts.push_back(t); };
        NestedHTMLEditor::services().showError = [this](const QString &t, const QString &,
                                                        QWidget *) { errors.push_back(t); };
        // Every bake is seen: its result and how many ran.
        NestedHTMLEditor::services().bake = [this](CanvasBake::Source s, CanvasBake::Options o,
                                                   std::function<void(CanvasBake::Result)> done) {
            ++bakes;
            if (afterFrame)
                o.afterFrame = afterFrame;
            CanvasBake::bake(std::move(s), std::move(o), [this, done](CanvasBake::Result r) {
                if (const auto *p = std::get_if<std::filesystem::path>(&r))
                    baked.push_back(*p);
                done(std::move(r));
            });
        };
        parent = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(parent);
        parent->bringToFront();
    }
    void TearDown() override {
        NestedHTMLEditor::services() = {};
        EditorWindowTest::TearDown();
        for (const auto &p : baked)
            std::filesystem::remove(p);
    }

    void setObjects(std::vector<Annotation> list) {
        parent->canvas()->document().setAnnotations(std::move(list));
    }
    const Annotation &object(std::size_t i = 0) const {
        return parent->canvas()->document().annotations().at(i);
    }

    static std::vector<NestedHTMLEditor *> children() {
        std::vector<NestedHTMLEditor *> out;
        for (RegisteredEditor *e : EditorRegistry::shared().candidates())
            if (AnnotationEditor *ed = AnnotationEditor::from(e))
                if (NestedHTMLEditor *n = NestedHTMLEditor::of(*ed); n && n->context())
                    out.push_back(n);
        return out;
    }

    // Opens object `index` and waits for the conversion; the child.
    NestedHTMLEditor *openLoaded(int index = 0) {
        NestedHTMLEditor::open(*parent, index);
        NestedHTMLEditor *child = nullptr;
        const bool loaded = eventuallyTrue(
            [&] {
                for (NestedHTMLEditor *n : children())
                    if (n->context()->target.find(parent->canvas()->document()) ==
                            std::size_t(index) &&
                        !n->loading())
                        child = n;
                return child != nullptr;
            },
            30000);
        EXPECT_TRUE(loaded) << "toasts: " << (toasts.empty() ? "" : toasts.back().toStdString());
        return child;
    }

    void waitApplied(NestedHTMLEditor *child) {
        QPointer<NestedHTMLEditor> c(child);
        ASSERT_TRUE(eventuallyTrue([&] { return !c || !c->applying(); }, 60000));
        settle();
    }

    static void pressCtrlS(AnnotationEditor &e) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
        e.canvas()->performKeyEquivalent(&key);
    }

    // Moves annotation `i` of the child and all its keyframes by `dx` points.
    static void moveMember(AnnotationEditor &e, std::size_t i, double dx) {
        CanvasDocument &doc = e.canvas()->document();
        doc.recordUndo();
        Annotation a = doc.annotations().at(i);
        a.start.rx() += dx;
        a.end.rx() += dx;
        for (AnimKeyframe &k : a.animKeys)
            k.cx += dx;
        doc.replaceAnnotation(i, a);
        e.document().refreshUnsavedState();
    }

    AnnotationEditor *parent = nullptr;
    std::vector<QString> toasts;
    std::vector<QString> errors;
    std::vector<std::filesystem::path> baked;
    int bakes = 0;
    std::function<void(int)> afterFrame;
};

// The child opens over a transparent video canvas of the object's size, titled as the object's
// editor, with the loading overlay until the boxes are native keyframed annotations; opening
// again brings the same window forward.
TEST_F(NestedHTMLEditorTest, OpensConvertedAndComesForwardOnce) {
    Annotation shortOne = htmlObject(threeParts, 0.05, 0);
    setObjects({htmlObject(threeParts), shortOne});
    const int windowsBefore = int(QApplication::topLevelWidgets().size());

    NestedHTMLEditor::open(*parent, 0);
    ASSERT_EQ(children().size(), 1u);
    NestedHTMLEditor *child = children().front();
    EXPECT_TRUE(child->loading());
    EXPECT_EQ(child->child().window()->windowTitle(),
              LE(QStringLiteral("HTMLオブジェクトを編集")) + "[*]");
    CanvasLoadingCover *overlay = child->child().videoMode().loadingOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->text(), LE(QStringLiteral("ネイティブ注釈に変換中…")));
    ASSERT_TRUE(eventuallyTrue([&] { return !child->loading(); }, 30000));
    settle();

    AnnotationEditor &ed = child->child();
    ASSERT_TRUE(ed.isVideoMode());
    EXPECT_EQ(ed.videoMode().track()->size, QSizeF(200, 60));
    EXPECT_EQ(child->context()->fps, 10);
    const auto &list = ed.canvas()->document().annotations();
    ASSERT_EQ(list.size(), 3u);
    for (const Annotation &a : list)
        EXPECT_GE(a.animKeys.size(), 2u);
    ASSERT_TRUE(ed.videoMode().timelineView());
    EXPECT_EQ(ed.videoMode().timelineView()->rows().size(), 3u) << "one timeline row per part";
    EXPECT_FALSE(ed.hasUnsavedEdits());
    EXPECT_FALSE(child->changedSinceApply());
    EXPECT_TRUE(ed.canvas()->document().selection().empty());
    EXPECT_FALSE(ed.videoMode().loadingOverlay());
    EXPECT_EQ(ed.window()->windowTitle(), LE(QStringLiteral("HTMLオブジェクトを編集")) + "[*]");

    const int windowsOpen = int(QApplication::topLevelWidgets().size());
    EXPECT_GT(windowsOpen, windowsBefore);
    NestedHTMLEditor::open(*parent, 0);
    settle();
    EXPECT_EQ(children().size(), 1u);
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsOpen);

    // A very short object gets a 0.1 s track; no rate means 30 frames a second.
    NestedHTMLEditor *second = openLoaded(1);
    ASSERT_TRUE(second);
    EXPECT_NE(second, child);
    EXPECT_NEAR(second->child().videoMode().track()->timeline.durationSafe(), 0.1, 1e-9);
    EXPECT_EQ(second->context()->fps, 30);
}

// HTML that cannot become native annotations closes the child and opens the sheet on the same
// object instead.
TEST_F(NestedHTMLEditorTest, UnconvertibleHTMLFallsBackToTheSheet) {
    setObjects({htmlObject(threeParts, 0), htmlObject(gradient)});
    NestedHTMLEditor::open(*parent, 1);
    ASSERT_TRUE(eventuallyTrue([&] { return !toasts.empty(); }, 30000));
    settle();
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(toasts.back(), LE(QStringLiteral("ネイティブ変換不可: %@"),
                                QStringLiteral("unsupported background-image (only a single "
                                               "linear-gradient converts)")));
    HTMLEditSheet *sheet = HTMLEditSheet::openOn(parent->window());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->animated()) << "the sheet edits the animated object, not the still one";
    sheet->close();
    settle();
}

// Ctrl+S, the video project save and the control server's leaving step, in a child whose
// annotations did not change, only mark it clean. After an edit Ctrl+S writes a ProRes 4444 movie
// and the regenerated HTML into the object as one undo step; Done then only closes the child.
TEST_F(NestedHTMLEditorTest, ApplyWritesTheMovieAndTheHTMLBackAsOneUndoStep) {
    setObjects({htmlObject(threeParts)});
    const Annotation before = object();
    NestedHTMLEditor *child = openLoaded();
    ASSERT_TRUE(child);
    AnnotationEditor &ed = child->child();
    const std::size_t undoDepth = parent->canvas()->document().undoStack.size();

    const std::vector<std::pair<const char *, std::function<void()>>> savers = {
        {"Ctrl+S", [&] { pressCtrlS(ed); }},
        {"video project save",
         [&] { EXPECT_TRUE(ed.videoSaveProjectReporting().value("appliedToParent", false)); }},
        {"prepare to leave", [&] { ed.debugPrepareLeaveContent(); }},
    };
    for (const auto &[name, save] : savers) {
        SCOPED_TRACE(name);
        ed.videoMode().noteEdit(); // edited, yet the annotations are those applied
        ed.document().refreshUnsavedState();
        ASSERT_TRUE(ed.hasUnsavedEdits());
        save();
        settle();
        EXPECT_FALSE(ed.hasUnsavedEdits());
        EXPECT_EQ(bakes, 0);
        EXPECT_TRUE(toasts.empty());
        EXPECT_FALSE(ed.videoMode().blankAutoSaveURL()) << "no project of its own";
        EXPECT_EQ(object(), before);
    }

    moveMember(ed, 1, 15);
    ASSERT_TRUE(ed.hasUnsavedEdits());
    const auto serialized = child->serialize();
    ASSERT_TRUE(serialized.res);
    const QString html = QString::fromStdString((*serialized.res)["html"].get<std::string>());
    pressCtrlS(ed);
    EXPECT_TRUE(child->applying());
    EXPECT_EQ(toasts.back(), LE(QStringLiteral("親のオブジェクトへ反映中…")));
    // A second apply while the bake runs is refused.
    ed.donePressed();
    EXPECT_EQ(toasts.back(), LE(QStringLiteral("親のオブジェクトへ反映中…")));
    waitApplied(child);
    EXPECT_EQ(bakes, 1);
    EXPECT_FALSE(ed.hasUnsavedEdits());
    EXPECT_EQ(children().size(), 1u);

    const Annotation &a = object();
    EXPECT_EQ(a.htmlSource, html);
    EXPECT_NE(a.htmlSource, before.htmlSource);
    EXPECT_EQ(a.htmlRenderW, 200);
    EXPECT_EQ(a.htmlRenderH, 60);
    EXPECT_EQ(a.htmlFPS, 10);
    EXPECT_EQ(a.htmlDuration, 1);
    ASSERT_FALSE(a.videoObjectPath.isEmpty());
    EXPECT_EQ(std::filesystem::path(a.videoObjectPath.toStdString()).parent_path(),
              HTMLRenderer::animClipDirectory());
    const QString probe =
        run("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,profile,width,height",
                        "-of", "default=nw=1", a.videoObjectPath});
    EXPECT_TRUE(probe.contains("codec_name=prores")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("profile=4444")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("width=200\nheight=60")) << probe.toStdString();
    EXPECT_EQ(toasts.back(), LE(QStringLiteral("親のオブジェクトへ反映しました")));

    // Done with nothing new: the child closes without another bake.
    QPointer<AnnotationEditor> edRef(&ed);
    ed.donePressed();
    ASSERT_TRUE(eventuallyTrue([&] { return !edRef || !edRef->window()->isVisible(); }, 10000));
    settle();
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(bakes, 1);

    EXPECT_EQ(parent->canvas()->document().undoStack.size(), undoDepth + 1);
    parent->canvas()->undo();
    EXPECT_EQ(object(), before);
}

// The refusals: nothing HTML can say, the parent object changed during the bake (its movie is
// deleted) or gone before it (no bake); edits made during a bake keep the child edited.
TEST_F(NestedHTMLEditorTest, RefusalsLeaveTheParentAndTheChildAsTheyWere) {
    setObjects({htmlObject(threeParts)});
    NestedHTMLEditor *child = openLoaded();
    ASSERT_TRUE(child);
    AnnotationEditor &ed = child->child();

    // Every layer hidden: refused, also from Done, and the child stays.
    {
        auto list = ed.canvas()->document().annotations();
        for (Annotation &a : list)
            a.timelineHidden = true;
        ed.canvas()->document().setAnnotations(list);
        ed.donePressed();
        settle();
        EXPECT_EQ(toasts.back(), LE(QStringLiteral("HTMLに書き戻せない編集があります: %@"),
                                    QStringLiteral("all layers are hidden")));
        EXPECT_EQ(bakes, 0);
        EXPECT_EQ(children().size(), 1u);
        EXPECT_TRUE(ed.window()->isVisible());
        for (Annotation &a : list)
            a.timelineHidden = false;
        ed.canvas()->document().setAnnotations(list);
    }

    // The parent's HTML edited while the bake runs: refused, the movie deleted.
    const QString original = object().htmlSource;
    moveMember(ed, 0, 10);
    afterFrame = [this](int k) {
        if (k != 2)
            return;
        Annotation a = object();
        a.htmlSource += QStringLiteral("<!-- edited in the parent -->");
        parent->canvas()->document().replaceAnnotation(0, a);
    };
    child->apply(false);
    waitApplied(child);
    ASSERT_EQ(bakes, 1);
    ASSERT_EQ(baked.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(baked.back()));
    EXPECT_EQ(toasts.back(),
              LE(QStringLiteral("親側でオブジェクトが変更されたため反映できません")));
    EXPECT_TRUE(object().videoObjectPath.isEmpty());
    EXPECT_EQ(children().size(), 1u);

    // Edits during a bake that goes through: applied, the child still edited.
    afterFrame = [&ed](int k) {
        if (k == 2)
            moveMember(ed, 2, 5);
    };
    child->apply(false);
    waitApplied(child);
    EXPECT_EQ(toasts.back(), LE(QStringLiteral("親のオブジェクトへ反映しました")));
    EXPECT_FALSE(object().videoObjectPath.isEmpty());
    EXPECT_TRUE(ed.hasUnsavedEdits());
    EXPECT_TRUE(child->changedSinceApply());
    EXPECT_EQ(children().size(), 1u);
    afterFrame = nullptr;

    // The object deleted in the parent: refused before any bake.
    parent->canvas()->document().setAnnotations({});
    const int bakesBefore = bakes;
    child->apply(true);
    settle();
    EXPECT_EQ(bakes, bakesBefore);
    EXPECT_EQ(toasts.back(),
              LE(QStringLiteral("親側でオブジェクトが変更されたため反映できません")));
    EXPECT_EQ(children().size(), 1u);
}

// Closing a changed child asks whether to apply, with its three answers in order; a child still
// loading closes without a question.
TEST_F(NestedHTMLEditorTest, ClosingAChangedChildAsksAndALoadingOneDoesNot) {
    setObjects({htmlObject(threeParts), htmlObject(threeParts)});
    NestedHTMLEditor *child = openLoaded();
    ASSERT_TRUE(child);
    AnnotationEditor &ed = child->child();
    moveMember(ed, 0, 10);

    QStringList asked;
    AnnotationEditor::shellHooks().questionShown = [&](QMessageBox &box) {
        asked << box.text();
        for (QAbstractButton *b : box.buttons())
            asked << b->text();
        for (QAbstractButton *b : box.buttons())
            if (b->text() == LE(QStringLiteral("キャンセル")))
                b->click();
    };
    ed.window()->close();
    settle();
    EXPECT_EQ(asked, QStringList({LE(QStringLiteral("変更を親のオブジェクトへ反映しますか？")),
                                  LE(QStringLiteral("反映して閉じる")),
                                  LE(QStringLiteral("反映せず閉じる")),
                                  LE(QStringLiteral("キャンセル"))}));
    EXPECT_TRUE(ed.window()->isVisible());
    EXPECT_EQ(children().size(), 1u);

    // Apply and close: the child goes once the parent has the movie.
    answerQuestions(QStringLiteral("反映して閉じる"));
    QPointer<AnnotationEditor> edRef(&ed);
    ed.window()->close();
    ASSERT_TRUE(eventuallyTrue([&] { return !edRef || !edRef->window()->isVisible(); }, 60000));
    settle();
    EXPECT_FALSE(object(0).videoObjectPath.isEmpty());

    // A loading child closes at once.
    AnnotationEditor::shellHooks().questionShown = [&](QMessageBox &) {
        ADD_FAILURE() << "a loading child asks nothing";
    };
    NestedHTMLEditor::open(*parent, 1);
    ASSERT_EQ(children().size(), 1u);
    NestedHTMLEditor *loading = children().front();
    ASSERT_TRUE(loading->loading());
    QPointer<AnnotationEditor> loadingRef(&loading->child());
    loading->child().window()->close();
    settle();
    EXPECT_TRUE(!loadingRef || !loadingRef->window()->isVisible());
    EXPECT_TRUE(children().empty());
    // The conversion finishing afterwards writes nothing anywhere.
    settle(1500);
    EXPECT_TRUE(children().empty());
}

} // namespace
} // namespace pictavo::test

namespace pictavo::test {
namespace {

// The window manager's view: one child window under the object editor's title, with the loading
// overlay over its canvas until the boxes are converted. The window's pictures are written
// beside the test's temporary files for a look.
using NestedHTMLEditorX = NestedHTMLEditorTest;

TEST_F(NestedHTMLEditorX, OneTitledWindowOnTheRealServer) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (xcb)";
    setObjects({htmlObject(threeParts)});
    NestedHTMLEditor::open(*parent, 0);
    ASSERT_EQ(children().size(), 1u);
    AnnotationEditor &ed = children().front()->child();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ed.window()));
    // Video mode is ready at once on its blank track; the overlay stays while converting.
    bool ready = false;
    ed.awaitVideoReady(10, [&](bool r) { ready = r; });
    ASSERT_TRUE(eventuallyTrue([&] { return ready; }, 10000));
    const QString topic = QStringLiteral("NestedHTMLEditor");
    if (children().front()->loading()) {
        CanvasLoadingCover *overlay = ed.videoMode().loadingOverlay();
        ASSERT_TRUE(overlay);
        EXPECT_TRUE(overlay->isVisible());
        test::saveLookGrab(ed.window()->grab(), topic, QStringLiteral("nested-loading"));
    }
    ASSERT_TRUE(eventuallyTrue([&] { return !children().front()->loading(); }, 30000));
    settle(300);
    test::saveLookGrab(ed.window()->grab(), topic, QStringLiteral("nested-converted"));
    if (const QString dir = test::lookGrabFolder(topic); !dir.isEmpty())
        std::cout << "window pictures: " << dir.toStdString()
                  << "/nested-{loading,converted}.png\n";
    const QString wmName = run("xprop", {"-id", QString::number(ed.window()->winId()), "WM_NAME"});
    EXPECT_TRUE(wmName.endsWith(QLatin1Char('"') + LE(QStringLiteral("HTMLオブジェクトを編集")) +
                                QLatin1Char('"')))
        << wmName.toStdString();
    EXPECT_EQ(visibleEditorWindows(), 2);
}

} // namespace
} // namespace pictavo::test
