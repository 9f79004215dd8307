/*
 * Checks that the in-canvas text editor and the canvas agree on where glyphs stand, and that the
 * editor draws just its own share: selected glyphs, their highlight, the caret and the underline
 * of composing text. Editor opens one annotation on a framed canvas; canvasPens works out glyph
 * positions from the text layout, and caretAt reads the editor's caret in widget pixels for
 * comparison. Other tests send mouse, key and input method events to the view and compare the
 * session's draft with the document, which keeps its old text until the session commits.
 */
#include "../InteractionTestSupport.h"
#include "canvas/CanvasView.h"
#include "canvas/interaction/text/DecoTextLayout.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/style/PresetStyle.h"
#include "document/paint/GradientSpecOps.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"
#include "document/transform/HandleGeometry.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

CapturedImage capture() {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 210, 220));
    return CapturedImage{image, QSizeF(400, 300), false};
}

// A canvas widget with one text opened for editing at a content scale.
struct Editor {
    CanvasView view{capture()};
    Editor(const Annotation &text, double scale) {
        // Replaces the whole framing, so the scale and padding must follow it.
        view.document().framing = test::bareFraming();
        view.document().framing.bgScale = scale;
        view.document().framing.bgPadding = 20; // the card is framed: its scale applies
        view.resize(1000, 800);
        view.applyWorkspaceFrame();
        view.document().setAnnotations({text});
        // EXPECT and not ASSERT: gtest's ASSERT macros contain a return statement that a
        // constructor cannot hold.
        EXPECT_TRUE(view.textEditor().session().beginTextEditing(0));
    }
    DecoTextView &deco() { return *view.textEditor().textView(); }
    // A document point in the canvas widget's pixels.
    QPointF widgetPoint(QPointF doc) const {
        // The point is scaled before the anchor is added, so document (0, 0) falls on the anchor
        // at any scale; the canvas position then goes through the view's own mapping, which brings
        // in the zoom.
        const BGLayout layout = view.document().layout();
        return view.canvasToWidget().map(
            layout.documentAnchor(view.document().effectiveContentRect()) +
            doc * layout.contentScale);
    }
    // Moves the real caret: an empty selection at `index` replaces the one the editor had.
    QRectF caretAt(int index) {
        deco().setSelection(index, index);
        // The input method query answers in the text view's own coordinates, so adding the view's
        // position in its parent gives the canvas widget's pixels that widgetPoint also returns.
        const QRectF r = deco().inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        return r.translated(QPointF(deco().pos()));
    }
};

// The pen position of every character as the canvas sets the text (document units from the
// text's origin): per line, its alignment offset plus each glyph's position.
std::vector<std::pair<int, QPointF>> canvasPens(const Annotation &a) {
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    std::vector<std::pair<int, QPointF>> out;
    // Rich text brings its lines with their style runs. Plain text gets an empty run list, and its
    // kerning comes in through the attributes instead.
    const bool rich = m.attrLines.has_value();
    int at = 0;
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        const StyledLine line = rich ? (*m.attrLines)[i] : StyledLine{m.lines[i], {}};
        const SetLine set = TextLineSetting::setLine(
            line, rich ? TextLayout::textAttrs(m.font) : TextLayout::textAttrs(m.font, m.kern));
        const double w = m.lineWidths[i];
        const double x0 = a.textAlign == 2   ? m.blockW - w
                          : a.textAlign == 1 ? (m.blockW - w) / 2
                                             : 0;
        // Counts glyphs across the runs of one line and uses the count as a character index, so
        // the texts tested here need one glyph per character, in reading order. A ligature would
        // shift the indices after it.
        int k = 0;
        for (const SetGlyphRun &run : set.runs)
            for (const QPointF &p : run.positions)
                out.emplace_back(at + k++, QPointF(x0 + p.x(), m.lineH * double(i)));
        // A line's text does not hold its newline, so that is stepped over apart; a line ended by
        // wrapping has none to skip. For "Hi there\nlonger second line" the first line ends at 8,
        // where the newline stands, and the second starts at 9. Wrapped lines must keep their
        // trailing spaces for the sum to stay right.
        at += int(m.lines[i].size());
        if (at < a.text.size() && a.text.at(at) == QLatin1Char('\n'))
            ++at;
    }
    // The position after the last character is not in the list, as no glyph starts there.
    return out;
}

TEST(DecoTextView, CaretSitsOnTheCanvasLayoutsPens) {
    struct Case {
        const char *name;
        QString text;
        std::int64_t align = 0;
        double wrap = 0;
        double letterSpacing = 0;
        bool italic = false;
        bool runs = false;
        double scale = 1;
    };
    // Fields left out keep their defaults: alignment 0, no wrap width, no letter spacing, upright,
    // no runs, content scale 1.
    const Case cases[] = {
        {"left", "Hello world", 0},
        {"centred", "Hi there\nlonger second line", 1},
        {"right", "Right\nedge text", 2},
        {"wrapped", "the quick brown fox jumps over", 0, 90},
        {"kerned and spaced", "AVATAR To WAVE", 0, 0, 0.08},
        {"italic", "Slanted words", 0, 0, 0, true},
        {"runs", "small BIG small", 0, 0, 0, false, true},
        {"at content scale two", "Hello world", 1, 0, 0, false, false, 2},
        {"at half scale", "Hello\nworld", 2, 0, 0, false, false, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Annotation a(Tool::text, {40, 30}, {40, 30}, Color::rgba(0.1, 0.2, 0.8));
        a.text = c.text;
        a.fontSize = 28;
        a.textAlign = c.align;
        a.textWrapWidth = c.wrap;
        a.letterSpacing = c.letterSpacing;
        a.isItalic = c.italic;
        // The run lengths 6 + 3 + 6 cover the 15 characters of "small BIG small", with the middle
        // run on "BIG".
        if (c.runs)
            a.textRuns = {TextStyleRun{6, {}, {}, {}, {}}, TextStyleRun{3, 44.0, {}, 0.8, {}},
                          TextStyleRun{6, {}, {}, {}, {}}};
        Editor e(a, c.scale);
        const double scale = e.view.document().layout().contentScale;
        // The tolerances and positions below build on this scale, so a framing that did not apply
        // it must stop the test here.
        ASSERT_NEAR(scale, c.scale, 1e-9);
        const auto pens = canvasPens(a);
        // With no pens the loop would check nothing and the test would still pass.
        ASSERT_FALSE(pens.empty());
        for (const auto &[index, pen] : pens) {
            SCOPED_TRACE(index);
            const QRectF caret = e.caretAt(index);
            const QPointF expected = e.widgetPoint(a.start + pen);
            // The tolerance is a hundredth of a document unit, so it shrinks and grows with the
            // scale: 0.005 pixels at scale 0.5, 0.02 at scale 2.
            EXPECT_NEAR(caret.x(), expected.x(), 0.01 * scale);
            EXPECT_NEAR(caret.y(), expected.y(), 0.01 * scale + 1e-6);
        }
    }
}

// A zoom (what Ctrl+= does to the canvas: a new magnification, then the workspace laid out
// again) or a new framing moves the text under the open editor; the caret must follow the
// glyphs the canvas draws there.
TEST(DecoTextView, CaretStaysOnTheGlyphsThroughZoomAndLayoutChanges) {
    struct Case {
        const char *name;
        double magnification;
        double padding;
        double contentScale;
    };
    const Case cases[] = {
        {"zoomed in", 2, 20, 1},
        {"zoomed out", 0.5, 20, 1},
        {"wider framing", 1, 90, 1},
        {"zoomed in at content scale 2 in a wider framing", 3, 60, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Annotation a(Tool::text, {40, 30}, {40, 30}, Color::rgba(0.1, 0.2, 0.8));
        a.text = "Hello\nzoomed world";
        a.fontSize = 28;
        a.textAlign = 1;
        Editor e(a, c.contentScale);
        // The editor is already open at this point, so the zoom and the padding reach it as
        // changes and not as its starting state.
        e.view.sizer().setMagnification(c.magnification);
        e.view.document().framing.bgPadding = c.padding;
        e.view.applyWorkspaceFrame();
        const double scale = e.view.document().layout().contentScale;
        // Neither magnification nor padding may alter the content scale; the zoom is a separate
        // factor.
        ASSERT_NEAR(scale, c.contentScale, 1e-9);
        // Pixels per document unit: magnification 3 at content scale 2 makes 6.
        const double zoom = c.magnification * scale;
        // A widget stands on whole pixels, so its position can match just to within one. The far
        // tighter caret checks below hold because the caret rectangle carries the remaining
        // fraction.
        EXPECT_NEAR(e.deco().pos().x(), e.widgetPoint(a.start).x(), 1) << "placed over the text";
        for (const auto &[index, pen] : canvasPens(a)) {
            SCOPED_TRACE(index);
            const QRectF caret = e.caretAt(index);
            const QPointF expected = e.widgetPoint(a.start + pen);
            EXPECT_NEAR(caret.x(), expected.x(), 0.01 * zoom);
            EXPECT_NEAR(caret.y(), expected.y(), 0.01 * zoom + 1e-6);
            EXPECT_NEAR(caret.height(), TextLayout::computeTextMetrics(a).lineH * zoom, 1)
                << "the caret is as tall as a drawn line";
        }
    }
}

// The text box lies over the right half of its own chrome: a press on a handle there drags the
// handle (the editor takes the new wrap width and stays open, nothing is committed), while a
// press on the glyphs places the caret.
TEST(DecoTextView, APressOnAHandleUnderTheEditorDragsTheHandle) {
    Annotation a(Tool::text, {40, 30}, {40, 30}, Color::rgba(0, 0, 0));
    a.text = "Hello wide world";
    a.fontSize = 28;
    Editor e(a, 1);
    DecoTextView &v = e.deco();
    TextEditingSession &session = e.view.textEditor().session();
    // The chrome is in document units, hence widgetPoint for its handles.
    const QRectF chrome = *session.editingChromeRect();
    const QPoint handle = e.widgetPoint(HandleGeometry::handles(chrome)[7]).toPoint();
    // If the handle lay outside the editor, the press below would not test who gets it.
    ASSERT_TRUE(v.geometry().contains(handle)) << "the right-edge handle lies under the editor";

    // A press on the glyphs still places the caret.
    const QPoint glyphs = e.widgetPoint(a.start + QPointF(20, 10)).toPoint();
    // The event goes to the text view, so the point must be in that view's coordinates.
    QTest::mouseClick(&v, Qt::LeftButton, {}, v.mapFrom(&e.view, glyphs));
    // The press is 20 units into the line at font size 28, which is within the first letters of
    // "Hello".
    EXPECT_LT(v.cursorPosition(), 4);
    EXPECT_FALSE(e.view.pointer().editHandleIndex());

    QTest::mousePress(&v, Qt::LeftButton, {}, v.mapFrom(&e.view, handle));
    EXPECT_EQ(e.view.pointer().editHandleIndex(), 7);
    // Move and release go to the canvas itself, so their points need no mapping.
    QTest::mouseMove(&e.view, handle - QPoint(80, 0));
    QTest::mouseRelease(&e.view, Qt::LeftButton, {}, handle - QPoint(80, 0));
    ASSERT_TRUE(session.mainOpen()) << "the press did not commit";
    // At content scale 1 and no zoom a pixel is a document unit: a chrome 220 wide, dragged 80 to
    // the left, would give 140. The tolerance of 1 takes up the rounding of the handle to a whole
    // pixel.
    EXPECT_NEAR(session.editingSpec.textWrapWidth, chrome.width() - 80, 1);
    EXPECT_EQ(session.text(), a.text);
    EXPECT_EQ(e.view.document().annotations()[0].text, a.text);
    EXPECT_GT(e.view.textEditor().currentLayout().lineCount(), 1)
        << "the text wraps to the new width";
}

TEST(DecoTextView, LayoutUnitsOfTheEditor) {
    // A centred line 100 wide in a block 160 wide, at display scale 2, starts at 2 x 30.
    Annotation a(Tool::text, {0, 0}, {0, 0}, Color::rgba(0, 0, 0));
    a.text = "x";
    a.textAlign = 1;
    TextMetrics m = TextLayout::computeTextMetrics(a);
    // Measured values are overwritten so that the expected offset does not depend on the font.
    m.lineWidths = {100};
    m.blockW = 160;
    EXPECT_DOUBLE_EQ(DecoTextLayout(a, m, 2, 40, {}).caretRect(0).x(), 60);
    // Without a fixed pitch and with no line spacing, lines are 4 high.
    a.lineSpacingMul = 0;
    a.text = "one\ntwo\nthree";
    const DecoTextLayout zero(a, TextLayout::computeTextMetrics(a), 1, 0, {});
    EXPECT_DOUBLE_EQ(zero.lineHeight(), 4);
    // Index 9 is the "h" of "three", as that line starts at 8; it stands two lines down, 2 x 4 =
    // 8.
    EXPECT_DOUBLE_EQ(zero.caretRect(9).y() - zero.caretRect(0).y(), 8);
    EXPECT_EQ(zero.lineOf(9), 2);
}

// The view's own drawing alone, on transparent pixels.
QImage drawn(DecoTextView &v) {
    QImage img(v.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the tests count those with alpha.
    img.fill(Qt::transparent);
    // The empty flags turn off Qt's defaults, which would also draw the window background and
    // child widgets.
    v.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

TEST(DecoTextView, SelectionShowsJustTheSelectedGlyphs) {
    Annotation a(Tool::text, {40, 30}, {40, 30}, Color::rgba(0.9, 0.1, 0.1));
    a.text = "abcd";
    a.fontSize = 60;
    Editor e(a, 1);
    DecoTextView &v = e.deco();
    v.setSelection(1, 3);
    const QImage img = drawn(v);
    const DecoTextLayout l = e.view.textEditor().currentLayout();
    // Selected glyphs take the black or white that contrasts with the highlight, not the text's
    // own colour.
    const QColor ink = toQColor(
        PresetStyle::contrastBW(Color::rgba(v.palette().color(QPalette::Highlight).redF(),
                                            v.palette().color(QPalette::Highlight).greenF(),
                                            v.palette().color(QPalette::Highlight).blueF())));
    // Counts fully opaque pixels between two layout positions, shifted by the view's origin
    // offset. Two pixels are left out at either end to keep clear of neighbouring edges: with
    // offset 0, 10.3 to 30.7 scans columns 13 to 27. With inkOnly the colour must match exactly,
    // so blended edge pixels drop out.
    const auto countIn = [&](double x1, double x2, bool inkOnly) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = int(std::ceil(x1 + v.originOffset.x())) + 2;
                 x < int(x2 + v.originOffset.x()) - 2; ++x) {
                const QColor px = img.pixelColor(x, y);
                if (px.alpha() == 255 && (!inkOnly || px.rgb() == ink.rgb()))
                    ++n;
            }
        return n;
    };
    // Carets 0, 1, 3 and 4 bound "a", the selected "bc" and "d".
    const double xa = l.caretRect(0).x(), xb = l.caretRect(1).x(), xd = l.caretRect(3).x(),
                 xe = l.caretRect(4).x();
    EXPECT_GT(countIn(xb, xd, true), 60);     // "bc" filled solid
    EXPECT_EQ(countIn(xa, xb, false), 0);     // "a" left to the canvas
    EXPECT_EQ(countIn(xd + 2, xe, false), 0); // "d" too (past the caret after "c")
    // Under the solid glyphs the band is the selection highlight.
    const QColor highlight = v.palette().color(QPalette::Highlight);
    // Sampled one pixel below the band's top, where the glyphs leave most of the highlight
    // visible.
    const QRectF band = l.textSelectionRects(v.displayText(), {{1, 3}}, false).at(0);
    int highlighted = 0;
    for (int x = int(band.left() + v.originOffset.x()) + 2;
         x < int(band.right() + v.originOffset.x()) - 2; ++x)
        highlighted +=
            img.pixelColor(x, int(band.top() + v.originOffset.y()) + 1).rgb() == highlight.rgb();
    // The 4 is the two margins of the loop: a band 70 wide has 66 columns, of which more than 52
    // must show the highlight.
    EXPECT_GT(highlighted, int(0.8 * (band.width() - 4)));
}

TEST(DecoTextView, ComposingTextIsDrawnByTheCanvasAndUnderlinedUntilItsCommit) {
    Annotation a(Tool::text, {40, 30}, {40, 30}, Color::rgba(0.1, 0.6, 0.2));
    a.text = "ab";
    a.fontSize = 40;
    Editor e(a, 2);
    DecoTextView &v = e.deco();
    // A copy, so that later changes to the document would show in the comparison.
    const std::vector<Annotation> before = e.view.document().annotations();
    v.setSelection(2, 2);
    // The cursor attribute puts the caret after both composing characters, at index 4 of the whole
    // text.
    QInputMethodEvent compose(QStringLiteral("にほ"),
                              {{QInputMethodEvent::Cursor, 2, 1, QVariant()}});
    QCoreApplication::sendEvent(&v, &compose);
    TextEditingSession &session = e.view.textEditor().session();
    EXPECT_EQ(session.editingDraftAnnotation().text, "abにほ"); // the canvas draws it
    EXPECT_EQ(v.committedText(), "ab");
    EXPECT_EQ(e.view.document().annotations(), before);

    const QImage img = drawn(v);
    // This layout includes the composing text, which holds indices 2 to 4 after "ab".
    const DecoTextLayout l = e.view.textEditor().currentLayout();
    // Matches the content scale the editor was opened with.
    const double d = 2;
    const QRectF line = l.selectionRects(2, 4).front();
    // 1.5 document units above the line's bottom, so 3 pixels at this scale.
    const double y = line.bottom() - 1.5 * d + v.originOffset.y();
    QColor expected = toQColor(a.color);
    int under = 0;
    for (int x = int(line.left() + 3); x < int(line.right() - 3); ++x) {
        const QColor px = img.pixelColor(x, int(std::floor(y)));
        if (px.alpha() > 0) {
            ++under;
            // The underline is the text's colour at 0.9 opacity. pixelColor undoes the
            // premultiplied alpha, so the colour channels compare directly with the annotation's.
            EXPECT_NEAR(px.alphaF(), 0.9, 0.02);
            EXPECT_NEAR(px.redF(), expected.redF(), 0.03);
            EXPECT_NEAR(px.greenF(), expected.greenF(), 0.03);
        }
    }
    EXPECT_GT(under, int(line.width()) - 8);
    // Nothing above the underline's band on the composing stretch but the caret.
    for (int x = int(line.left() + 3); x < int(line.right() - 3); ++x)
        if (std::abs(x - (l.caretRect(4).x() + v.originOffset.x())) > 3) {
            // A pixel here would mean that the editor draws the composing glyphs over the canvas's
            // own.
            EXPECT_EQ(img.pixelColor(x, int(line.top() + 4)).alpha(), 0) << x;
        }

    // The event has no preedit text, so it ends the composition as it inserts the commit string.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QCoreApplication::sendEvent(&v, &commit);
    EXPECT_EQ(v.committedText(), "ab日本");
    EXPECT_TRUE(v.preeditText().isEmpty());
    EXPECT_EQ(v.inputMethodQuery(Qt::ImSurroundingText).toString(), "ab日本");
    EXPECT_EQ(e.view.document().annotations(), before); // written at the commit only
    // Ending a composition changes just the session's text; this call writes it to the document.
    EXPECT_TRUE(session.commitTextField());
    EXPECT_EQ(e.view.document().annotations()[0].text, "ab日本");
}

TEST(DecoTextView, KeysTypeBreakLinesUndoAndCancel) {
    Annotation a(Tool::text, {40, 30}, {40, 30}, Color::rgba(0, 0, 0));
    a.text = "x";
    Editor e(a, 1);
    DecoTextView &v = e.deco();
    // Sends the press straight to the text view, so the test does not depend on keyboard focus.
    const auto key = [&](int k, const QString &t = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent ev(QEvent::KeyPress, k, m, t);
        QCoreApplication::sendEvent(&v, &ev);
    };
    key(Qt::Key_H, "H");
    key(Qt::Key_I, "i");
    key(Qt::Key_Return);
    key(Qt::Key_Tab, "\t");
    EXPECT_EQ(v.committedText(), "xHi\n\t");
    EXPECT_TRUE(e.view.textEditor().session().mainOpen()); // Return does not commit
    key(Qt::Key_Backspace);
    // The first undo brings back the tab that Backspace removed. The next two take away the tab
    // and then the line break, so those count as separate steps and "Hi" stays.
    key(Qt::Key_Z, {}, Qt::ControlModifier);
    EXPECT_EQ(v.committedText(), "xHi\n\t");
    key(Qt::Key_Z, {}, Qt::ControlModifier);
    key(Qt::Key_Z, {}, Qt::ControlModifier);
    EXPECT_EQ(v.committedText(), "xHi");
    key(Qt::Key_Escape);
    EXPECT_FALSE(e.view.textEditor().session().mainOpen());
    // Typing never reached the document, so cancelling leaves "x" there.
    EXPECT_EQ(e.view.document().annotations()[0].text, "x");
}

} // namespace
} // namespace pictavo
