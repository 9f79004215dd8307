#include "../CanvasTestSupport.h"
#include "canvas/CanvasView.h"
#include "canvas/chrome/HandleChromeView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "document/text/ParagraphLayoutCache.h"
#include "document/text/TextLineSetting.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace pictavo {
namespace {

// Records the device rectangle of every path the painter fills, drawing nothing.
class KeystrokeFillRecorder : public QPaintEngine {
public:
    std::vector<QRectF> fills;
    // Every feature, so that the painter hands paths over instead of emulating them.
    KeystrokeFillRecorder() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath &path) override {
        fills.push_back(state->transform().mapRect(path.controlPointRect()));
    }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return User; }
};

class KeystrokeFillDevice : public QPaintDevice {
public:
    KeystrokeFillRecorder engine;
    QPaintEngine *paintEngine() const override {
        return const_cast<KeystrokeFillRecorder *>(&engine);
    }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 1000;
        case PdmHeight:
            return 800;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0;
        default:
            return 0;
        }
    }
};

// Collects, in the canvas widget's coordinates, every area painted by the canvas and the
// widgets laid over it.
class RepaintedArea : public QObject {
public:
    QWidget *root = nullptr;
    QRegion area;
    bool eventFilter(QObject *o, QEvent *e) override {
        auto *w = qobject_cast<QWidget *>(o);
        if (e->type() == QEvent::Paint && w && (w == root || root->isAncestorOf(w))) {
            const QRegion r = static_cast<QPaintEvent *>(e)->region();
            area += r.translated(w->mapTo(root, QPoint()));
            ++paints;
            if (w == root)
                canvasPaints.push_back(r);
        }
        return false;
    }
    std::vector<QRegion> canvasPaints; // the canvas's own paints, in order
    int paints = 0;                    // of the canvas and the widgets over it
};

struct KeystrokeCanvas {
    CanvasView view{CapturedImage{[] {
                                      QImage image(560, 340, QImage::Format_ARGB32_Premultiplied);
                                      image.fill(QColor(236, 240, 244));
                                      return image;
                                  }(),
                                  QSizeF(560, 340), false}};
    RepaintedArea painted;
    DecoTextView *deco = nullptr;

    explicit KeystrokeCanvas(const Annotation &text) {
        view.document().framing = test::bareFraming();
        view.document().framing.bgPadding = 40;
        Annotation box(Tool::rect, {20, 20}, {400, 300}, Color::rgba(0.8, 0.2, 0.1));
        box.filled = true;
        view.document().setAnnotations({box, text});
        view.resize(640, 420);
        view.applyWorkspaceFrame();
        view.show();
        painted.root = &view;
        qApp->installEventFilter(&painted);
        if (view.textEditor().session().beginTextEditing(1))
            deco = view.textEditor().textView();
        settle();
    }
    ~KeystrokeCanvas() { qApp->removeEventFilter(&painted); }
    // Until nothing paints any more: lines a key re-wrapped come in paints of their own.
    void settle() {
        for (int quiet = 0, turn = 0; quiet < 5 && turn < 500; ++turn) {
            const int paints = painted.paints;
            QApplication::processEvents();
            quiet = painted.paints == paints ? quiet + 1 : 0;
        }
    }
    QImage full() {
        QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        view.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    }
    // The area one key press repaints.
    QRegion type(const QString &ch) {
        settle();
        painted.area = QRegion();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, ch);
        QApplication::sendEvent(deco, &press);
        settle();
        return painted.area;
    }
    // The band of laid-out line `line` in the canvas widget (its caret: no width).
    QRectF lineBand(int line) const {
        const DecoTextLayout l = deco->layout();
        const QRectF r = l.caretRect(l.lineStart(line));
        const QPointF at = QPointF(deco->pos()) + deco->originOffset;
        return QRectF(at + r.topLeft() * deco->zoom, r.size() * deco->zoom);
    }
};

Annotation keystrokeText(const QString &s, int align) {
    Annotation a(Tool::text, {60, 40}, {60, 40}, Color::rgba(0.1, 0.1, 0.3));
    a.text = s;
    a.fontFamily = QStringLiteral("DejaVu Sans");
    a.fontSize = 18;
    a.textAlign = align;
    return a;
}

// `count` words of several lengths wrapped at 260 points: a key typed into one of them moves
// words onto the lines below.
Annotation wrappedWords(int count) {
    const QStringList kinds = {QStringLiteral("a"), QStringLiteral("quick"),
                               QStringLiteral("jumping"), QStringLiteral("of"),
                               QStringLiteral("somewhat"), QStringLiteral("over"),
                               QStringLiteral("the"), QStringLiteral("long")};
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << kinds[(i * 5) % kinds.size()];
    Annotation text = keystrokeText(words.join(' '), 0);
    text.textWrapWidth = 260;
    return text;
}

// What a canvas shows that opens `text` with the text typed into `typed` afresh, every layout,
// face and outline forgotten, the caret where it stands in `typed`.
QImage openedAfresh(const Annotation &text, KeystrokeCanvas &typed) {
    const int at = typed.deco->cursorPosition();
    TextLineSetting::clearCaches();
    Annotation again = text;
    again.text = typed.deco->committedText();
    KeystrokeCanvas fresh(again);
    if (!fresh.deco)
        return QImage();
    fresh.deco->setSelection(at, at);
    fresh.settle();
    return fresh.full();
}

// A key typed into one line of a long text repaints that line and the caret: every pixel the
// key changed lies in the repainted area, and the canvas then shows what a repaint of the
// whole widget shows.
TEST(TextKeystrokeRepaint, PartialRepaintCoversEveryChangedPixel) {
    const QString lines = QStringLiteral("first line of text\nsecond line here\nthird one\n"
                                         "fourth line of it\nand a fifth");
    struct Case {
        const char *name;
        int align;
        int caretAt; // where the key goes
        int line;    // the line it lands in
        bool narrow; // whether the box keeps its size, so that only that line repaints
    };
    for (const Case c :
         {Case{"left, middle line", 0, 40, 2, true}, Case{"centred, middle line", 1, 40, 2, true},
          Case{"right, longest line grows the box", 2, 3, 0, false},
          Case{"left, last line", 0, 77, 4, true}}) {
        SCOPED_TRACE(c.name);
        KeystrokeCanvas k(keystrokeText(lines, c.align));
        ASSERT_NE(k.deco, nullptr);
        k.deco->setSelection(c.caretAt, c.caretAt);
        k.settle();
        const QImage before = k.full();
        const QRegion repainted = k.type(QStringLiteral("W"));
        const QImage after = k.full();
        ASSERT_FALSE(repainted.isEmpty());
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    ++changed;
                    EXPECT_TRUE(repainted.contains(QPoint(x, y)))
                        << "pixel " << x << "," << y << " changed but was not repainted";
                }
        EXPECT_GT(changed, 0);
        // The repainted area drawn over the old frame. Where the area's edge cuts through an
        // antialiased glyph the rasterizer's clipping may round its coverage one level apart,
        // as with any partial repaint of the canvas.
        QImage patched = before;
        for (const QRect &r : repainted)
            k.view.render(&patched, r.topLeft(), QRegion(r), QWidget::DrawChildren);
        EXPECT_LE(test::largestChannelGap(patched, after), 1);
        if (!c.narrow)
            continue;
        // Only the typed line: the lines two away are not touched.
        for (int other = 0; other < 5; ++other) {
            if (std::abs(other - c.line) < 2)
                continue;
            const QRect band = k.lineBand(other).adjusted(2, 2, -2, -2).toAlignedRect();
            EXPECT_FALSE(repainted.intersects(band)) << "line " << other << " was repainted";
        }
    }
}

// A key that re-wraps the lines below its caret shows its own line first: the canvas's first
// paint after it leaves out the lines further down, which a later paint brings, and every pixel
// the key changed is painted.
TEST(TextKeystrokeRepaint, AKeyThatRewrapsShowsItsLineBeforeTheLinesBelow) {
    KeystrokeCanvas k(wrappedWords(60));
    ASSERT_NE(k.deco, nullptr);
    ASSERT_GE(k.deco->layout().lineCount(), 8);
    // The caret in the third line, so that the lines around keep the box's width.
    const int caretAt = k.deco->layout().lineStart(2) + 1;
    k.deco->setSelection(caretAt, caretAt);
    k.settle();
    const auto starts = [&k] {
        const DecoTextLayout l = k.deco->layout();
        std::vector<int> out;
        for (int i = 0; i < l.lineCount(); ++i)
            out.push_back(l.lineStart(i));
        return out;
    };
    const auto box = [&k] { return k.view.textEditor().session().editingChromeRect(); };
    // Keys into that word until one moves words on lines further down, the box kept.
    bool rewrapped = false;
    for (int key = 0; key < 60 && !rewrapped; ++key) {
        const std::vector<int> was = starts();
        const auto boxWas = box();
        const QImage before = k.full();
        k.settle();
        k.painted.canvasPaints.clear();
        const QRegion repainted = k.type(QStringLiteral("W"));
        const std::vector<int> now = starts();
        const DecoTextLayout layout = k.deco->layout();
        const int caret = layout.lineOf(k.deco->cursorPosition());
        if (box() != boxWas)
            continue;
        for (std::size_t i = std::size_t(caret) + 2; i < std::min(was.size(), now.size()); ++i)
            rewrapped = rewrapped || now[i] != was[i] + 1;
        if (!rewrapped)
            continue;
        SCOPED_TRACE(key);
        ASSERT_GE(k.painted.canvasPaints.size(), 2u);
        const QRegion first = k.painted.canvasPaints.front();
        EXPECT_TRUE(first.intersects(k.lineBand(caret).adjusted(0, 2, 0, -2).toAlignedRect()));
        for (int line = caret + 2; line < layout.lineCount(); ++line)
            EXPECT_FALSE(first.intersects(k.lineBand(line).adjusted(0, 2, 0, -2).toAlignedRect()))
                << "line " << line << " came with the first paint";
        const QImage after = k.full();
        int changedBelow = 0;
        const int belowTop = int(k.lineBand(caret + 2).top());
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    changedBelow += y >= belowTop;
                    ASSERT_TRUE(repainted.contains(QPoint(x, y)))
                        << "pixel " << x << "," << y << " changed but was not repainted";
                }
        EXPECT_GT(changedBelow, 0);
        // The paints laid over the old frame in their order give the new one.
        QImage patched = before;
        const std::vector<QRegion> paints = k.painted.canvasPaints; // rendering adds paints
        for (const QRegion &paint : paints)
            for (const QRect &r : paint)
                k.view.render(&patched, r.topLeft(), QRegion(r), QWidget::DrawChildren);
        EXPECT_LE(test::largestChannelGap(patched, after), 1);
    }
    EXPECT_TRUE(rewrapped);
}

// Keys typed faster than the lines they re-wrap below the caret are painted: a key typed while
// those lines are still to come is on screen before the last of them, and once the keys stop the
// canvas shows, to the pixel, what a canvas that lays out and draws the same text from nothing
// shows, and the paints laid over the old frame in their order give it.
TEST(TextKeystrokeRepaint, KeysTypedWhileTheLinesBelowArePendingComeFirst) {
    const Annotation text = wrappedWords(70);
    KeystrokeCanvas k(text);
    ASSERT_NE(k.deco, nullptr);
    ASSERT_GE(k.deco->layout().lineCount(), 10);
    const int caretAt = k.deco->layout().lineStart(1) + 1;
    k.deco->setSelection(caretAt, caretAt);
    k.settle();
    const auto press = [&k](const QString &ch) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, ch);
        QApplication::sendEvent(k.deco, &key);
    };
    // A line well below the caret's, beyond the first rows painted after a key.
    const auto farLine = [&k] {
        const int line = k.deco->layout().lineOf(k.deco->cursorPosition()) + 7;
        return k.lineBand(line).adjusted(0, 2, 0, -2).toAlignedRect();
    };
    // A key whose re-wrap reaches that line, let to paint its own line only, and a second
    // key typed at once.
    bool pending = false;
    QImage before;
    std::vector<QRegion> paints;
    for (int key = 0; key < 60 && !pending; ++key) {
        k.settle();
        before = k.full();
        k.painted.canvasPaints.clear();
        press(QStringLiteral("W"));
        for (int turn = 0; turn < 20 && k.painted.canvasPaints.empty(); ++turn)
            QApplication::processEvents();
        ASSERT_FALSE(k.painted.canvasPaints.empty());
        const std::size_t firstPaints = k.painted.canvasPaints.size();
        bool farPainted = false;
        for (const QRegion &paint : k.painted.canvasPaints)
            farPainted = farPainted || paint.intersects(farLine());
        press(QStringLiteral("y"));
        const QRect typedLine = k.lineBand(k.deco->layout().lineOf(k.deco->cursorPosition()))
                                    .adjusted(0, 2, 0, -2)
                                    .toAlignedRect();
        k.settle();
        paints = k.painted.canvasPaints; // rendering adds paints
        const QImage after = k.full();
        const QRect last = farLine();
        bool farChanged = false;
        for (int y = last.top(); y <= last.bottom() && !farChanged; ++y)
            for (int x = 0; x < after.width() && !farChanged; ++x)
                farChanged = before.pixel(x, y) != after.pixel(x, y);
        if (farPainted || !farChanged)
            continue;
        pending = true;
        SCOPED_TRACE(key);
        std::size_t secondKey = paints.size(), farRows = 0;
        for (std::size_t i = firstPaints; i < paints.size(); ++i) {
            if (paints[i].intersects(typedLine))
                secondKey = std::min(secondKey, i);
            if (paints[i].intersects(last))
                farRows = i;
        }
        ASSERT_LT(secondKey, paints.size()) << "the second key was not painted";
        EXPECT_LT(secondKey, farRows) << "the second key waited for every line below it";
    }
    ASSERT_TRUE(pending) << "no key re-wrapped the text far enough down";
    const QImage typed = k.full();
    QImage patched = before;
    for (const QRegion &paint : paints)
        for (const QRect &r : paint)
            k.view.render(&patched, r.topLeft(), QRegion(r), QWidget::DrawChildren);
    EXPECT_LE(test::largestChannelGap(patched, typed), 1);
    const QImage fresh = openedAfresh(text, k);
    ASSERT_EQ(fresh.size(), typed.size()) << "the text did not open afresh";
    EXPECT_EQ(test::largestChannelGap(typed, fresh), 0);
}

// A key that widens, lengthens or narrows the text's box repaints the lines it changed and the
// box's chrome along its old and new edges, not the inside of the box: every pixel the key
// changed is repainted, the paints in their order give the new frame, and the chrome's picture
// is made again once the key's paint is shown.
TEST(TextKeystrokeRepaint, AKeyThatResizesTheBoxRepaintsItsEdgesNotItsInside) {
    const QString text = QStringLiteral("a\nbb\nthe longest line of them all\ncc\ndd\nee\nff");
    const int longestEnd = int(text.indexOf(QStringLiteral("all")) + 3);
    struct Case {
        const char *name;
        int caret;
        Qt::Key key;
        const char *typed;
    };
    const Case cases[] = {
        {"widened", longestEnd, Qt::Key_W, "W"},
        {"narrowed", longestEnd, Qt::Key_Backspace, ""},
        {"lengthened", int(text.size()), Qt::Key_Return, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeystrokeCanvas k(keystrokeText(text, 0));
        ASSERT_NE(k.deco, nullptr);
        k.deco->setSelection(c.caret, c.caret);
        k.settle();
        const auto box = [&k] { return *k.view.textEditor().session().editingChromeRect(); };
        const QRectF boxWas = box();
        // The middle of the box, on a line the key leaves alone.
        const QPoint inside = k.lineBand(5).center().toPoint() +
                              QPoint(int(k.view.canvasToWidget().mapRect(boxWas).width() / 2), 0);
        const QImage before = k.full();
        k.painted.area = QRegion();
        k.painted.canvasPaints.clear();
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.typed));
        QApplication::sendEvent(k.deco, &key);
        k.settle();
        ASSERT_NE(box(), boxWas) << "the key kept the box";
        const QRegion repainted = k.painted.area;
        const std::vector<QRegion> paints = k.painted.canvasPaints;
        EXPECT_FALSE(repainted.contains(inside)) << "the inside of the box was repainted";
        const QImage after = k.full();
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    ASSERT_TRUE(repainted.contains(QPoint(x, y)))
                        << "pixel " << x << "," << y << " changed but was not repainted";
                }
        QImage patched = before;
        for (const QRegion &paint : paints)
            for (const QRect &r : paint)
                k.view.render(&patched, r.topLeft(), QRegion(r), QWidget::DrawChildren);
        EXPECT_LE(test::largestChannelGap(patched, after), 1);
        // The chrome shows its picture again: a repaint of all of it reuses it.
        const std::uint64_t reuses = k.view.chrome()->pictureReuses();
        k.view.chrome()->update();
        k.settle();
        EXPECT_GT(k.view.chrome()->pictureReuses(), reuses);
    }
}

// The repaint of a key typed into one line fills the glyphs of that line and of the lines
// whose ink its area reaches, never those further away.
TEST(TextKeystrokeRepaint, AKeyOnOneLineLeavesTheOtherLinesUnfilled) {
    KeystrokeCanvas k(keystrokeText(QStringLiteral("alpha beta\ngamma delta\nepsilon zeta\n"
                                                   "eta theta\niota kappa"),
                                    0));
    ASSERT_NE(k.deco, nullptr);
    k.deco->setSelection(37, 37); // in "eta theta", not the longest line: the box keeps its size
    const QRegion repainted = k.type(QStringLiteral("x"));
    const auto filledPerLine = [&](const std::optional<QRegion> &clip) {
        KeystrokeFillDevice device;
        {
            QPainter p(&device);
            if (clip)
                p.setClipRegion(*clip);
            p.setTransform(k.view.canvasToWidget());
            k.view.textEditor().drawEditingDecor(p);
        }
        std::vector<int> count(5, 0);
        for (const QRectF &f : device.engine.fills)
            for (int line = 0; line < 5; ++line)
                if (f.center().y() >= k.lineBand(line).top() &&
                    f.center().y() < k.lineBand(line).bottom())
                    ++count[std::size_t(line)];
        return count;
    };
    const std::vector<int> whole = filledPerLine(std::nullopt);
    const std::vector<int> typed = filledPerLine(repainted);
    for (int line = 0; line < 5; ++line)
        EXPECT_GT(whole[std::size_t(line)], 0) << "line " << line << " unfilled in a full paint";
    EXPECT_GT(typed[3], 0) << "the typed line was not filled";
    EXPECT_EQ(typed[0], 0) << "the first line was filled";
    EXPECT_EQ(typed[1], 0) << "the second line was filled";
}

// While text is typed the canvas keeps the picture under it: a key lays the text over that
// picture and draws no annotation, and what it shows is what a paint of everything from nothing
// shows, to the pixel.
TEST(TextKeystrokeRepaint, AKeyLaysTheTextOverTheKeptPicture) {
    KeystrokeCanvas k(keystrokeText(QStringLiteral("first line of text\nsecond line here\n"
                                                   "third one"),
                                    0));
    ASSERT_NE(k.deco, nullptr);
    k.deco->setSelection(41, 41); // in the short last line: the box keeps its size
    k.settle();
    const std::int64_t drawn = k.view.annotationsDrawn();
    const std::uint64_t composed = k.view.typedTextRepaints();
    const std::uint64_t chromeShown = k.view.chrome()->pictureReuses();
    k.settle();
    k.painted.canvasPaints.clear();
    ASSERT_FALSE(k.type(QStringLiteral("W")).isEmpty());
    ASSERT_FALSE(k.type(QStringLiteral("y")).isEmpty());
    // The caret's marks come in the same pass as the glyphs, not in a second one that blends
    // the canvas below them again.
    EXPECT_EQ(k.painted.canvasPaints.size(), 2u) << "the two keys took more passes than two";
    const QImage typed = k.full();
    EXPECT_EQ(k.view.annotationsDrawn(), drawn) << "a key drew the annotations under the text";
    EXPECT_GE(k.view.typedTextRepaints() - composed, 3u);
    // The box kept its size: its chrome was shown from its picture, not drawn again.
    EXPECT_GE(k.view.chrome()->pictureReuses() - chromeShown, 3u);
    // The same canvas painted afresh: the box under the text drawn again, the text over it.
    k.view.refresh();
    const QImage fresh = k.full();
    EXPECT_EQ(k.view.annotationsDrawn() - drawn, 1);
    EXPECT_EQ(test::largestChannelGap(typed, fresh), 0);
    ASSERT_EQ(k.deco->committedText(), QStringLiteral("first line of text\nsecond line here\n"
                                                      "thirdWy one"));
}

// What changes under the typed text while it is typed shows at once, however the change asks
// for its repaint: the kept picture is not used where it may be out of date.
TEST(TextKeystrokeRepaint, TheKeptPictureGivesWayToChangesUnderTheText) {
    struct Case {
        const char *name;
        std::function<void(CanvasView &)> change;
    };
    const auto recolourBox = [](CanvasView &v) {
        std::vector<Annotation> list = v.document().annotations();
        list[0].color = Color::rgba(0.1, 0.6, 0.2);
        v.document().setAnnotations(list);
    };
    const Case cases[] = {
        {"a style edit repainting its annotation's area",
         [&](CanvasView &v) {
             recolourBox(v);
             v.refreshEditedAnnotations();
         }},
        {"a change that asks for the whole widget",
         [&](CanvasView &v) {
             recolourBox(v);
             v.update();
         }},
        {"a refresh after a change of the card",
         [](CanvasView &v) {
             v.document().framing.bgPadding = 60;
             v.refresh();
         }},
        {"a zoom", [](CanvasView &v) { v.sizer().setMagnification(1.5); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeystrokeCanvas k(keystrokeText(QStringLiteral("alpha beta\ngamma delta"), 0));
        ASSERT_NE(k.deco, nullptr);
        ASSERT_FALSE(k.type(QStringLiteral("x")).isEmpty());
        const QImage before = k.full();
        const std::int64_t drawn = k.view.annotationsDrawn();
        c.change(k.view);
        k.settle();
        const QImage changed = k.full();
        EXPECT_GT(k.view.annotationsDrawn(), drawn) << "the change was not drawn";
        EXPECT_GT(test::largestChannelGap(before, changed), 0);
        k.view.refresh();
        EXPECT_EQ(test::largestChannelGap(changed, k.full()), 0);
    }
}

// A key typed into one paragraph of a long wrapped text lays out that paragraph alone, however
// often the editor, its text view and the canvas ask for the layout, and the canvas then shows
// exactly what a canvas that lays the whole text out from nothing shows.
TEST(TextKeystrokeRepaint, AKeyRelaysOutOnlyItsParagraph) {
    QStringList paragraphs;
    for (int i = 0; i < 6; ++i)
        paragraphs << QStringLiteral("Paragraph %1 runs on for long enough to wrap over more "
                                     "than one line of the box.")
                          .arg(i);
    Annotation text = keystrokeText(paragraphs.join('\n'), 0);
    text.textWrapWidth = 260;
    KeystrokeCanvas k(text);
    ASSERT_NE(k.deco, nullptr);
    const int inFourth = int(text.text.indexOf(QStringLiteral("Paragraph 3")) + 12);
    k.deco->setSelection(inFourth, inFourth);
    k.settle();
    const std::uint64_t before = ParagraphLayoutCache::laidOutOnThisThread();
    ASSERT_FALSE(k.type(QStringLiteral("W")).isEmpty());
    k.view.repaint(); // the whole canvas as well: still the one paragraph
    EXPECT_EQ(ParagraphLayoutCache::laidOutOnThisThread() - before, 1u);
    ASSERT_EQ(k.deco->committedText().size(), text.text.size() + 1);
    const QImage typed = k.full();
    // The typed text opened afresh, with every layout, face and outline forgotten.
    TextLineSetting::clearCaches();
    Annotation retyped = text;
    retyped.text = k.deco->committedText();
    const std::uint64_t cleared = ParagraphLayoutCache::laidOutOnThisThread();
    KeystrokeCanvas fresh(retyped);
    ASSERT_NE(fresh.deco, nullptr);
    fresh.deco->setSelection(inFourth + 1, inFourth + 1);
    fresh.settle();
    EXPECT_GE(ParagraphLayoutCache::laidOutOnThisThread() - cleared, 6u);
    EXPECT_EQ(test::largestChannelGap(typed, fresh.full()), 0);
}

// After any run of edits, in wrapped and unwrapped text, at its start, middle and end, the
// canvas being typed into shows, to the pixel, what a canvas that lays out and draws the same
// text from nothing shows: the lines a key kept, the lines it set again and the lines it moved
// all stand where a whole layout puts them.
TEST(TextKeystrokeRepaint, AnyRunOfEditsShowsWhatAFreshLayoutShows) {
    QString prose;
    while (prose.size() < 420)
        prose += QStringLiteral("Wave after wave of typed words runs on, To AV fi, and on. ");
    // A key: text typed, or a named key with its modifiers.
    struct Key {
        QString text;
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    const auto typed = [](const QString &s) {
        std::vector<Key> keys;
        for (const QChar c : s)
            keys.push_back({QString(c)});
        return keys;
    };
    const Key backspace{QString(), Qt::Key_Backspace};
    const Key del{QString(), Qt::Key_Delete};
    const Key newline{QString(), Qt::Key_Return};
    const Key paste{QString(), Qt::Key_V, Qt::ControlModifier};
    const Key undo{QString(), Qt::Key_Z, Qt::ControlModifier};
    const auto plus = [](std::vector<Key> a, const std::vector<Key> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char *name;
        QString text;
        double wrap;
        int caret; // -1: the end
        std::vector<Key> keys;
    };
    const std::vector<Case> cases = {
        {"wrapped, middle: a long word typed", prose, 260, 200,
         typed("mmmmmmmmmmmmmmmmmmmmmmmmmmmmm")},
        {"wrapped, middle: words typed and rubbed out", prose, 260, 210,
         plus(typed("quick brown "), {backspace, backspace, backspace, del, del})},
        {"wrapped, a line's space taken out and put back",
         prose,
         260,
         236,
         {backspace, backspace, {QStringLiteral(" ")}, {QStringLiteral(" ")}}},
        {"wrapped, start", prose, 260, 0, plus(typed("Start "), {del, del})},
        {"wrapped, end", prose, 260, -1, plus(typed(" the end."), {backspace})},
        {"wrapped, a newline in the middle", prose, 260, 180, {newline, {QStringLiteral("x")}}},
        {"wrapped, pasted and undone", prose, 260, 150, {paste, paste, undo}},
        {"wrapped, typing undone and a key typed", prose, 260, 150,
         plus(typed("abc def "), {undo, {QStringLiteral("z")}})},
        {"unwrapped lines, middle", QStringLiteral("first line\nsecond line of it\nthird"), 0, 20,
         plus(typed("AV To "), {backspace, newline})},
        {"wrapped, right to left", QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD ").repeated(30), 260,
         60, plus(typed(QStringLiteral(u"\u05D0\u05D1 ")), {backspace})},
        {"wrapped, combining marks", prose, 260, 200,
         plus(typed(QStringLiteral(u"e\u0301a\u0308 ")), {backspace})},
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted words, some of them "));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Annotation text = keystrokeText(c.text, 0);
        text.textWrapWidth = c.wrap;
        KeystrokeCanvas k(text);
        ASSERT_NE(k.deco, nullptr);
        const int caret = c.caret < 0 ? int(c.text.size()) : c.caret;
        k.deco->setSelection(caret, caret);
        k.settle();
        for (const Key &key : c.keys) {
            QKeyEvent press(QEvent::KeyPress, key.key == Qt::Key_unknown ? Qt::Key_A : key.key,
                            key.modifiers, key.text);
            QApplication::sendEvent(k.deco, &press);
            k.settle();
        }
        EXPECT_NE(k.deco->committedText(), c.text) << "the keys changed nothing";
        const QImage typedImage = k.full();
        const QImage fresh = openedAfresh(text, k);
        ASSERT_EQ(fresh.size(), typedImage.size()) << "the text did not open afresh";
        EXPECT_EQ(test::largestChannelGap(typedImage, fresh), 0);
    }
}

} // namespace
} // namespace pictavo
