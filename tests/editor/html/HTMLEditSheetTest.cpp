// The HTML edit sheet over a plain window and canvas, on the test platform: what it shows, and
// what Apply, Convert, Play and Cancel do to the object. The preview is a real page: text is
// typed into it by script, as the keys would leave it.
#include "editor/html/HTMLEditSheet.h"

#include "../EditorTestSupport.h"
#include "editor/html/HTMLEditPreviewPages.h"
#include "EventuallyTrue.h"
#include "canvas/CanvasView.h"
#include "document/Annotation.h"
#include "foundation/Localization.h"
#include "html/HTMLRenderer.h"
#include "kit/controls/EditorButtons.h"
#include "kit/theme/EditorTheme.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::eventuallyTrue;

// The page the sheet's preview shows (the view comes from the web engine's module).
QWebEnginePage *pageOf(const HTMLEditSheet *sheet) {
    auto *view = qobject_cast<QWebEngineView *>(sheet->preview());
    return view ? view->page() : nullptr;
}

Annotation htmlObject(const QString &source, QRectF rect, double duration = 0) {
    Annotation a(Tool::object, rect.topLeft(), rect.bottomRight(), Color::rgba(0, 0, 0));
    a.htmlSource = source;
    a.htmlScale = 1;
    a.htmlDuration = duration;
    a.htmlFPS = 10;
    a.htmlRenderW = rect.width();
    a.htmlRenderH = rect.height();
    QImage image(int(rect.width()), int(rect.height()), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    a.imagePNG = png;
    return a;
}

const QString still = QStringLiteral(
    "<div style=\"font:20px sans-serif;color:#fff;background:#2a6;padding:8px\">Hello</div>");
const QString moving = QStringLiteral(
    "<style>@keyframes m{from{transform:translateX(0)}to{transform:translateX(40px)}}"
    "#b{width:20px;height:20px;background:#e33;animation:m 1s linear infinite}</style>"
    "<div id=\"b\"></div><p id=\"t\" style=\"color:#fff;margin:0\">Moving</p>");

class HTMLEditSheetTest : public testing::Test {
protected:
    static void TearDownTestSuite() {
        HTMLEditPreviewPages::release();
        HTMLRenderer::shared().shutdown();
    }

    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        window->show();
        canvas = std::make_unique<CanvasView>(test::plainCapture(800, 600));
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    HTMLEditSheet::Host host() {
        HTMLEditSheet::Host h;
        h.canvas = canvas.get();
        h.window = window.get();
        h.refreshEditedMark = [this] { ++marks; };
        h.resetLiveObject = [this](std::int64_t i) { resets.push_back(i); };
        h.toast = [this](const QString &t) { toasts.push_back(t); };
        return h;
    }

    // Opens the sheet on object `index` and waits for its page.
    HTMLEditSheet *open(std::int64_t index) {
        HTMLEditSheet *sheet = HTMLEditSheet::present(host(), index);
        if (sheet) {
            EXPECT_TRUE(eventuallyTrue([&] { return sheet->previewReady(); }, 20000));
        }
        return sheet;
    }

    // The value of `script` run in the preview.
    static QVariant run(HTMLEditSheet *sheet, const QString &script) {
        QVariant value;
        bool done = false;
        pageOf(sheet)->runJavaScript(script, [&](const QVariant &v) {
            value = v;
            done = true;
        });
        EXPECT_TRUE(eventuallyTrue([&] { return done; }, 10000)) << script.toStdString();
        return value;
    }

    // Waits until the sheet has closed (and is gone).
    static bool closes(HTMLEditSheet *sheet, int ms = 30000) {
        QPointer<HTMLEditSheet> guard(sheet);
        return eventuallyTrue([&] { return guard.isNull(); }, ms);
    }

    const Annotation &object(std::size_t i) const { return canvas->document().annotations()[i]; }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<CanvasView> canvas;
    int marks = 0;
    std::vector<std::int64_t> resets;
    std::vector<QString> toasts;
};

// The row's widgets by name, labels by their text.
std::vector<std::string> names(const std::vector<QWidget *> &row) {
    std::vector<std::string> out;
    for (QWidget *w : row) {
        auto *label = qobject_cast<QLabel *>(w);
        out.push_back((label ? label->text() : w->objectName()).toStdString());
    }
    return out;
}

TEST_F(HTMLEditSheetTest, TheStillAndTheAnimatedSheetShowTheirTitlesRowsAndSizes) {
    canvas->document().setAnnotations({htmlObject(still, QRectF(10, 10, 1640, 300)),
                                       htmlObject(moving, QRectF(10, 400, 120, 60), 2.5)});
    HTMLEditSheet *sheet = open(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), LE(QStringLiteral("HTMLオブジェクトを編集")));
    EXPECT_EQ(sheet->findChild<QLabel *>("htmlEditTitle")->text(), sheet->windowTitle());
    EXPECT_EQ(sheet->statusLabel()->text(),
              LE(QStringLiteral("プレビューのテキストをクリックして直接編集できます")));
    EXPECT_EQ(names(sheet->buttonRow()),
              (std::vector<std::string>{"htmlEditConvert", "htmlEditSpinner", "htmlEditCancel",
                                        "htmlEditApply"}));
    EXPECT_EQ(sheet->preview()->size(), QSize(820, 150));
    EXPECT_DOUBLE_EQ(pageOf(sheet)->zoomFactor(), 0.5);
    EXPECT_EQ(sheet->applyButton()->text(), LE(QStringLiteral("適用")));
    EXPECT_EQ(sheet->cancelButton()->text(), LE(QStringLiteral("キャンセル")));
    EXPECT_EQ(sheet->convertButton()->text(), LE(QStringLiteral("ネイティブに変換")));
    // The root is editable as plain text and the document is the wrapped fragment.
    EXPECT_EQ(run(sheet, "document.getElementById('__pvroot').contentEditable").toString(),
              "plaintext-only");
    // One sheet per window.
    EXPECT_EQ(HTMLEditSheet::present(host(), 1), nullptr);
    sheet->close();
    ASSERT_TRUE(closes(sheet));

    sheet = open(1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), LE(QStringLiteral("HTMLアニメーションを編集")));
    EXPECT_EQ(names(sheet->buttonRow()),
              (std::vector<std::string>{
                  "htmlEditPlay", "htmlEditConvert", LE(QStringLiteral("長さ")).toStdString(),
                  "htmlEditDuration", LE(QStringLiteral("秒")).toStdString(), "FPS", "htmlEditFPS",
                  "htmlEditSpinner", "htmlEditCancel", "htmlEditApply"}));
    EXPECT_EQ(sheet->durationField()->text(), "2.5");
    EXPECT_EQ(sheet->fpsField()->text(), "10");
    EXPECT_EQ(sheet->preview()->size(), QSize(120, 100));
    EXPECT_EQ(sheet->playButton()->toolTip(), LE(QStringLiteral("再生")));
}

TEST_F(HTMLEditSheetTest, NothingOpensOnAnIndexOutOfRangeOrANonObject) {
    Annotation text(Tool::text, QPointF(0, 0), QPointF(10, 10), Color::rgba(0, 0, 0));
    canvas->document().setAnnotations({text});
    EXPECT_EQ(HTMLEditSheet::present(host(), 0), nullptr);
    EXPECT_EQ(HTMLEditSheet::present(host(), 1), nullptr);
    EXPECT_EQ(HTMLEditSheet::present(host(), -1), nullptr);
    EXPECT_EQ(HTMLEditSheet::openOn(window.get()), nullptr);
}

// A sheet's page is kept when it closes and the next sheet shows its own object in it: nothing
// of the last object, nor of what was typed there, is left.
TEST_F(HTMLEditSheetTest, TheNextSheetReusesTheClosedSheetsPageWithOnlyItsOwnObject) {
    const QString second = QStringLiteral(
        "<div style=\"font:20px sans-serif;color:#fff;background:#26a\">Second</div>");
    canvas->document().setAnnotations(
        {htmlObject(still, QRectF(0, 0, 200, 50)), htmlObject(second, QRectF(0, 100, 200, 50))});
    HTMLEditSheet *sheet = open(0);
    ASSERT_NE(sheet, nullptr);
    run(sheet, "document.querySelector('#__pvroot div').firstChild.data = 'Typed words'; 1");
    QPointer<QWebEnginePage> page = pageOf(sheet);
    sheet->close();
    ASSERT_TRUE(closes(sheet));
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(HTMLEditPreviewPages::hasKeptPage());

    sheet = open(1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(pageOf(sheet), page.data());
    EXPECT_FALSE(HTMLEditPreviewPages::hasKeptPage());
    EXPECT_EQ(run(sheet, "document.getElementById('__pvroot').textContent").toString(), "Second");
    EXPECT_EQ(run(sheet, "document.getElementById('__pvroot').isContentEditable").toBool(), true);
    sheet->close();
    ASSERT_TRUE(closes(sheet));
}

// The next sheet may take the kept page while it still loads its blank document. Asked for then,
// the sheet's own load could be lost when the blank one finished after it (the sheet then waited
// for a preview that never came): it is asked for once the blank one has ended, and the sheet is
// ready with its own object.
TEST_F(HTMLEditSheetTest, ASheetOnAKeptPageStillLoadingItsBlankDocumentLoadsItsOwnAfterIt) {
    const QString second = QStringLiteral(
        "<div style=\"font:20px sans-serif;color:#fff;background:#26a\">Second</div>");
    canvas->document().setAnnotations(
        {htmlObject(still, QRectF(0, 0, 200, 50)), htmlObject(second, QRectF(0, 100, 200, 50))});
    HTMLEditSheet *sheet = open(0);
    ASSERT_NE(sheet, nullptr);
    QPointer<QWebEnginePage> page = pageOf(sheet);
    sheet->close();
    ASSERT_TRUE(closes(sheet));
    ASSERT_TRUE(HTMLEditPreviewPages::hasKeptPage());
    // The kept page loading its blank document again, so that the sheet surely meets it loading.
    ASSERT_FALSE(page.isNull());
    const QUrl blank = page->url();
    std::vector<std::pair<QString, QWebEngineLoadingInfo::LoadStatus>> loads;
    QObject::connect(page, &QWebEnginePage::loadingChanged, page,
                     [&](const QWebEngineLoadingInfo &info) {
                         loads.emplace_back(info.url().fileName(), info.status());
                     });
    page->load(blank);
    ASSERT_TRUE(page->isLoading());
    sheet = open(1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(run(sheet, "document.getElementById('__pvroot').textContent").toString(), "Second");
    // The blank document's load ended as it would alone, before the sheet's began.
    const QString blankName = blank.fileName();
    std::vector<QWebEngineLoadingInfo::LoadStatus> blankEnds;
    std::size_t ownStart = loads.size(), blankEnd = loads.size();
    for (std::size_t i = 0; i < loads.size(); ++i) {
        const bool isBlank = loads[i].first == blankName;
        const bool started = loads[i].second == QWebEngineLoadingInfo::LoadStartedStatus;
        if (isBlank && !started) {
            blankEnds.push_back(loads[i].second);
            blankEnd = std::min(blankEnd, i);
        }
        if (!isBlank && started)
            ownStart = std::min(ownStart, i);
    }
    EXPECT_EQ(blankEnds, std::vector{QWebEngineLoadingInfo::LoadSucceededStatus});
    EXPECT_LT(blankEnd, ownStart) << "the sheet's load began before the blank one had ended";
    sheet->close();
    ASSERT_TRUE(closes(sheet));
}

// A page made ahead (the object was just selected) may still be loading its blank document when
// the sheet takes it: the sheet is ready only once its own preview has loaded.
TEST_F(HTMLEditSheetTest, ASheetOnAPageStillLoadingAheadIsReadyOnlyWithItsOwnPreview) {
    canvas->document().setAnnotations({htmlObject(still, QRectF(0, 0, 200, 50))});
    HTMLEditPreviewPages::release();
    HTMLEditPreviewPages::warm();
    ASSERT_TRUE(eventuallyTrue([] { return HTMLEditPreviewPages::hasKeptPage(); }, 2000));
    HTMLEditSheet *sheet = HTMLEditSheet::present(host(), 0);
    ASSERT_NE(sheet, nullptr);
    std::vector<bool> readyWhenTold;
    sheet->onPreviewReady = [&] { readyWhenTold.push_back(sheet->previewReady()); };
    ASSERT_TRUE(eventuallyTrue([&] { return !readyWhenTold.empty(); }, 20000));
    EXPECT_EQ(readyWhenTold, std::vector<bool>{true});
    EXPECT_EQ(run(sheet, "document.getElementById('__pvroot').textContent").toString(), "Hello");
    sheet->close();
    ASSERT_TRUE(closes(sheet));
}

// Two sheets open at once (two windows) each have a page; one page is kept after both close.
TEST_F(HTMLEditSheetTest, TwoSheetsAtOnceHaveTwoPagesAndOneIsKept) {
    canvas->document().setAnnotations({htmlObject(still, QRectF(0, 0, 200, 50))});
    auto otherWindow = std::make_unique<QWidget>();
    otherWindow->resize(800, 600);
    otherWindow->show();
    HTMLEditSheet *first = open(0);
    ASSERT_NE(first, nullptr);
    HTMLEditSheet::Host otherHost = host();
    otherHost.window = otherWindow.get();
    HTMLEditSheet *second = HTMLEditSheet::present(otherHost, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(eventuallyTrue([&] { return second->previewReady(); }, 20000));
    QPointer<QWebEnginePage> pages[] = {pageOf(first), pageOf(second)};
    EXPECT_NE(pages[0], pages[1]);
    QPointer<HTMLEditSheet> sheets[] = {first, second};
    first->close();
    second->close();
    ASSERT_TRUE(eventuallyTrue([&] { return sheets[0].isNull() && sheets[1].isNull(); }, 30000));
    EXPECT_TRUE(HTMLEditPreviewPages::hasKeptPage());
    EXPECT_EQ(int(pages[0].isNull()) + int(pages[1].isNull()), 1);
}

TEST(HTMLEditPreviewPages, OnlyASelectedHTMLObjectAsksForAPageAhead) {
    CanvasView canvas(test::plainCapture(400, 300));
    Annotation text(Tool::text, QPointF(0, 0), QPointF(10, 10), Color::rgba(0, 0, 0));
    Annotation picture(Tool::object, QPointF(0, 0), QPointF(10, 10), Color::rgba(0, 0, 0));
    Annotation html = picture;
    html.htmlSource = still;
    Annotation textWithHTML = text; // only an object is an HTML object
    textWithHTML.htmlSource = still;
    canvas.document().setAnnotations({text, picture, html, textWithHTML});
    const struct {
        std::set<std::int64_t> selection;
        bool holds;
    } cases[] = {{{}, false}, {{0, 1}, false}, {{3}, false}, {{9}, false}, {{1, 2}, true}};
    for (const auto &c : cases) {
        canvas.document().setSelection(c.selection);
        EXPECT_EQ(HTMLEditPreviewPages::selectionHoldsHTMLObject(canvas.document()), c.holds)
            << c.selection.size();
    }
}

TEST_F(HTMLEditSheetTest, AStillApplyWritesTheTypedTextAsOneUndoStep) {
    Annotation a = htmlObject(still, QRectF(100, 80, 300, 60));
    a.htmlPadX = 20; // an earlier movie's padding: the content began 20, 10 in
    a.htmlPadY = 10;
    a.videoObjectPath = "/nowhere/old.mov";
    canvas->document().setAnnotations({a});
    HTMLEditSheet *sheet = open(0);
    ASSERT_NE(sheet, nullptr);
    run(sheet, "document.querySelector('#__pvroot div').firstChild.data = 'Typed words'; 1");
    const auto undoBefore = canvas->document().undoStack.size();
    sheet->applyPressed();
    EXPECT_TRUE(sheet->busy());
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    EXPECT_FALSE(sheet->cancelButton()->isEnabled());
    ASSERT_TRUE(closes(sheet));

    const Annotation &now = object(0);
    EXPECT_TRUE(now.htmlSource.contains("Typed words")) << now.htmlSource.toStdString();
    EXPECT_FALSE(now.htmlSource.contains("Hello"));
    EXPECT_EQ(now.htmlPadX, 0);
    EXPECT_EQ(now.htmlPadY, 0);
    EXPECT_EQ(now.htmlDuration, 0);
    EXPECT_TRUE(now.videoObjectPath.isEmpty());
    // Rendered at the page width less the padding; the object as large as the render.
    EXPECT_EQ(now.htmlRenderW, 260);
    EXPECT_GT(now.htmlRenderH, 20);
    EXPECT_EQ(now.start, QPointF(120, 90));
    EXPECT_EQ(now.end, QPointF(120 + 260, 90 + now.htmlRenderH));
    const QImage image = QImage::fromData(*now.imagePNG);
    EXPECT_EQ(image.width(), 260);
    EXPECT_EQ(canvas->document().undoStack.size(), undoBefore + 1);
    EXPECT_EQ(marks, 1);
    ASSERT_TRUE(canvas->document().undo());
    EXPECT_EQ(object(0).htmlSource, still);
}

TEST_F(HTMLEditSheetTest, AnObjectDeletedWhileTheSheetIsOpenClosesItWithTheNotFoundToast) {
    canvas->document().setAnnotations({htmlObject(still, QRectF(0, 0, 200, 50))});
    HTMLEditSheet *sheet = open(0);
    ASSERT_NE(sheet, nullptr);
    canvas->document().setAnnotations({});
    sheet->applyPressed();
    ASSERT_TRUE(closes(sheet, 5000));
    EXPECT_EQ(toasts, (std::vector<QString>{"編集対象が見つかりません"}));
    EXPECT_EQ(marks, 0);
}

TEST_F(HTMLEditSheetTest, AnObjectDeletedDuringTheRenderIsNotWrittenAndTheSheetCloses) {
    canvas->document().setAnnotations(
        {htmlObject(still, QRectF(0, 0, 200, 50)), htmlObject(still, QRectF(0, 100, 200, 50))});
    HTMLEditSheet *sheet = open(1);
    ASSERT_NE(sheet, nullptr);
    sheet->applyPressed();
    auto list = canvas->document().annotations();
    list.erase(list.begin() + 1);
    canvas->document().setAnnotations(list);
    ASSERT_TRUE(closes(sheet));
    EXPECT_EQ(toasts, (std::vector<QString>{"編集対象が見つかりません"}));
    ASSERT_EQ(canvas->document().annotations().size(), 1u);
    EXPECT_EQ(object(0).htmlSource, still);
}

TEST_F(HTMLEditSheetTest, ConvertTurnsTheStoredSourceIntoNativeAnnotationsNotTheEditedText) {
    const QString card = QStringLiteral(
        "<div style=\"width:200px;height:60px;background:#36c;border-radius:8px\">"
        "<p style=\"margin:0;padding:10px;font:16px sans-serif;color:#fff\">Stored text</p></div>");
    canvas->document().setAnnotations({htmlObject(card, QRectF(50, 50, 200, 60))});
    HTMLEditSheet *sheet = open(0);
    ASSERT_NE(sheet, nullptr);
    run(sheet, "document.querySelector('#__pvroot p').firstChild.data = 'Edited only here'; 1");
    sheet->convertPressed();
    ASSERT_TRUE(closes(sheet));
    EXPECT_EQ(toasts, (std::vector<QString>{"ネイティブ注釈に変換しました"}));
    EXPECT_EQ(resets, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(marks, 1);
    bool storedText = false;
    for (const Annotation &n : canvas->document().annotations()) {
        EXPECT_NE(n.tool, Tool::object);
        storedText = storedText || n.text.contains("Stored text");
        EXPECT_FALSE(n.text.contains("Edited"));
    }
    EXPECT_TRUE(storedText);
}

TEST_F(HTMLEditSheetTest, AFailedConversionShowsTheReasonInTheErrorColourAndKeepsTheSheet) {
    // A lone text run: nothing to make plates of, so the scene cannot convert.
    canvas->document().setAnnotations({htmlObject(
        QStringLiteral("<canvas width=\"50\" height=\"50\"></canvas>"), QRectF(0, 0, 100, 50))});
    HTMLEditSheet *sheet = open(0);
    ASSERT_NE(sheet, nullptr);
    sheet->convertPressed();
    // The web engine's scene extraction can take long on a loaded machine: the wait is for its
    // outcome on the sheet, with room to spare.
    const QString prefix = LE(QStringLiteral("ネイティブ変換不可: %@"), QString());
    ASSERT_TRUE(eventuallyTrue(
        [&] { return !sheet->busy() && sheet->statusLabel()->text().startsWith(prefix); }, 90000))
        << sheet->statusLabel()->text().toStdString();
    EXPECT_TRUE(sheet->statusLabel()->text().startsWith(prefix))
        << sheet->statusLabel()->text().toStdString();
    EXPECT_GT(sheet->statusLabel()->text().size(), prefix.size());
    EXPECT_TRUE(
        sheet->statusLabel()->styleSheet().contains(EditorTheme::error().name(QColor::HexArgb)));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
    EXPECT_EQ(object(0).tool, Tool::object);
    sheet->close();
}

TEST_F(HTMLEditSheetTest, PlayTwiceLeavesEveryAnimationPausedAtZero) {
    canvas->document().setAnnotations({htmlObject(moving, QRectF(0, 0, 120, 60), 1)});
    HTMLEditSheet *sheet = open(0);
    ASSERT_NE(sheet, nullptr);
    const QString state = QStringLiteral(
        "JSON.stringify(document.getAnimations().map(a => [a.playState, a.currentTime]))");
    ASSERT_TRUE(
        eventuallyTrue([&] { return run(sheet, state).toString() == "[[\"paused\",0]]"; }, 5000))
        << run(sheet, state).toString().toStdString();
    sheet->playPressed();
    EXPECT_TRUE(sheet->playing());
    EXPECT_EQ(sheet->playButton()->toolTip(), LE(QStringLiteral("一時停止")));
    ASSERT_TRUE(eventuallyTrue(
        [&] { return run(sheet, state).toString().startsWith("[[\"running\""); }, 5000));
    QTest::qWait(150);
    sheet->playPressed();
    EXPECT_FALSE(sheet->playing());
    EXPECT_EQ(sheet->playButton()->toolTip(), LE(QStringLiteral("再生")));
    EXPECT_EQ(run(sheet, state).toString().toStdString(), "[[\"paused\",0]]");
    sheet->close();
}

TEST_F(HTMLEditSheetTest, AnAnimatedApplyRecordsAMovieAndTheClampedTiming) {
    canvas->document().setAnnotations({htmlObject(moving, QRectF(40, 40, 120, 60), 1)});
    HTMLEditSheet *sheet = open(0);
    ASSERT_NE(sheet, nullptr);
    sheet->durationField()->setText("0.05"); // kept to 0.1 s
    sheet->fpsField()->setText("120");       // kept to 60
    run(sheet, "document.getElementById('t').firstChild.data = 'Typed'; 1");
    sheet->applyPressed();
    ASSERT_TRUE(closes(sheet, 60000));
    const Annotation &now = object(0);
    EXPECT_TRUE(now.htmlSource.contains("Typed"));
    EXPECT_DOUBLE_EQ(now.htmlDuration, 0.1);
    EXPECT_DOUBLE_EQ(now.htmlFPS, 60);
    ASSERT_FALSE(now.videoObjectPath.isEmpty());
    const QFileInfo movie(now.videoObjectPath);
    EXPECT_TRUE(movie.exists());
    EXPECT_EQ(movie.absolutePath(),
              QString::fromStdString(HTMLRenderer::animClipDirectory().string()));
    // The box slides from 0 to 40 px on a 120 px page: it never leaves it, so no padding.
    EXPECT_EQ(now.htmlPadX, 0);
    EXPECT_EQ(now.htmlRenderW, 120);
    EXPECT_EQ(now.start, QPointF(40, 40));
    EXPECT_EQ(resets, (std::vector<std::int64_t>{0}));
    QFile::remove(now.videoObjectPath);
}

} // namespace
} // namespace pictavo
