// The canvas repaints only what an edit of annotations touched: which areas an edit damages,
// that patching the earlier picture with those areas gives the picture a full paint draws, and
// that a slider step draws the annotations it wrote, not the whole list.
#include "canvas/CanvasView.h"
#include "canvas/chrome/HandleChromeView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/painters/GlyphRingField.h"
#include "canvas/interaction/text/TextModel.h"
#include "canvas/render/RepaintDamage.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StyleEntries.h"

#include "CanvasTestSupport.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

Annotation repaintBox(double x, double y) {
    Annotation a(Tool::rect, {x, y}, {x + 40, y + 30}, Color::rgba(0.9, 0.2, 0.2));
    a.lineWidth = 3;
    return a;
}

// Six boxes `spacing` apart, an arrow below the first ones and a text after them.
std::vector<Annotation> repaintRow(double spacing) {
    std::vector<Annotation> list;
    for (int i = 0; i < 6; ++i)
        list.push_back(repaintBox(10 + i * spacing, 20 + (i % 2) * 60));
    Annotation arrow(Tool::arrow, {20, 170}, {200, 140}, Color::rgba(0.1, 0.3, 0.9));
    arrow.lineWidth = 6;
    arrow.headEnd = 1;
    list.push_back(arrow);
    const QPointF at(std::max(220.0, 6 * spacing + 20), 150);
    Annotation label(Tool::text, at, at, Color::rgba(0.1, 0.1, 0.1));
    label.text = QStringLiteral("Label");
    list.push_back(label);
    return list;
}

// A filled frame over `box` with a knockout ellipse over `hole` above it: a group whose layers
// span the frame.
void repaintKnockoutFrame(std::vector<Annotation> &list, QRectF box, QRectF hole) {
    Annotation frame(Tool::rect, box.topLeft(), box.bottomRight(), Color::rgba(0.2, 0.6, 0.3));
    frame.lineWidth = 10;
    frame.filled = true;
    frame.fillOpacity = 0.6;
    list.push_back(frame);
    Annotation knockout(Tool::ellipse, hole.topLeft(), hole.bottomRight(), Color::rgba(0, 0, 0));
    knockout.knockout = true;
    list.push_back(knockout);
}

// A canvas widget shown over a plain 320 x 200 capture on a yellow card with padding, holding
// `annotations`.
std::unique_ptr<CanvasView> repaintCardView(const std::vector<Annotation> &annotations) {
    QImage capture(320, 200, QImage::Format_ARGB32_Premultiplied);
    capture.fill(QColor(230, 230, 240));
    auto view = std::make_unique<CanvasView>(CapturedImage{capture, QSizeF(320, 200), false});
    view->document().framing = test::bareFraming();
    view->document().framing.bgKind = BGKind::solid;
    view->document().framing.bgColor = Color::rgba(0.95, 0.8, 0.3);
    view->document().framing.bgPadding = 24;
    view->document().setAnnotations(annotations);
    view->applyWorkspaceFrame();
    view->show();
    return view;
}

// One of the areas holds the whole box (an annotation's area holds its box; a text's box is
// its origin, grown here to a point).
bool repaintCovers(const std::vector<RepaintDamage::Area> &areas, QRectF box) {
    box = box.normalized().adjusted(0, 0, 1, 1);
    return std::any_of(areas.begin(), areas.end(),
                       [&](const RepaintDamage::Area &a) { return a.rect.contains(box); });
}

bool repaintMeets(const std::vector<RepaintDamage::Area> &areas, QRectF box) {
    box = box.normalized().adjusted(0, 0, 1, 1);
    return std::any_of(areas.begin(), areas.end(),
                       [&](const RepaintDamage::Area &a) { return a.rect.intersects(box); });
}

// Records the regions of the paint events a widget gets.
class RepaintRegions : public QObject {
public:
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint) {
            painted |= static_cast<QPaintEvent *>(e)->region();
            ++paints;
        }
        return false;
    }
};

bool repaintExposed(QWidget &w) {
    for (int i = 0; i < 200 && !(w.windowHandle() && w.windowHandle()->isExposed()); ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    return w.windowHandle() && w.windowHandle()->isExposed();
}

// Pixels whose colour differs at all.
int repaintDiffering(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            n += x.pixel(c, r) != y.pixel(c, r);
    return n;
}

// Waits until the widget has had `paints` more paint events than `before`.
bool repaintWaitForPaint(const RepaintRegions &regions, int before) {
    for (int i = 0; i < 200 && regions.paints == before; ++i) {
        QApplication::processEvents();
        if (regions.paints == before)
            QThread::msleep(5);
    }
    return regions.paints > before;
}

// A canvas widget shown over a plain light capture of `size` points, without framing, holding
// `annotations` with `selection` selected.
std::unique_ptr<CanvasView> repaintPlainView(QSize size, std::vector<Annotation> annotations,
                                             std::set<std::int64_t> selection) {
    QImage capture(size, QImage::Format_ARGB32_Premultiplied);
    capture.fill(QColor(230, 230, 240));
    auto view = std::make_unique<CanvasView>(CapturedImage{capture, QSizeF(size), false});
    view->document().framing = test::bareFraming();
    view->document().setAnnotations(std::move(annotations));
    view->document().setSelection(std::move(selection));
    view->applyWorkspaceFrame();
    view->show();
    return view;
}

// Pixels where what the window shows (its own pixels, as the partial paints left them) differs
// from a full paint of the document.
int repaintShownAgainstFull(CanvasView &view) {
    const QImage shown = view.screen()->grabWindow(view.winId()).toImage();
    return repaintDiffering(shown, view.grab().toImage());
}

// A slider drag on the canvas: values go through the slider table to the setters as a drag in
// progress, one undo step (the press) for the whole drag.
struct SliderDrag {
    CanvasDocument &doc;
    TextModel text;
    Color color = Color::rgba(0, 0, 0);
    double strokeWidth = 3, textSize = 24;
    StyleEntries::Targets targets;
    explicit SliderDrag(CanvasView &view)
        : doc(view.document()), text(doc, view.textEditor().session(), view.pointer().style),
          targets{view.styles(), text, {color, strokeWidth, textSize}} {
        doc.recordUndo();
        doc.coalescingEdit = true;
    }
    ~SliderDrag() { doc.coalescingEdit = false; }
    SliderDrag(const SliderDrag &) = delete;
    SliderDrag &operator=(const SliderDrag &) = delete;
    void move(const char *control, double value) { StyleEntries::run(targets, control, value); }
};

} // namespace

TEST(RepaintDamage, AreasOfTheWrittenAnnotationsOrEverything) {
    // Far apart: an area is generous (strokes, heads, default shadows), never a neighbour's.
    const std::vector<Annotation> base = repaintRow(200);
    struct Case {
        const char *name;
        std::function<void(std::vector<Annotation> &)> edit;
        bool everything;
        std::vector<std::size_t> damaged; // indices whose old and new boxes must be covered
        std::vector<std::size_t> untouched = {};
    };
    const Case cases[] = {
        {"nothing written", [](auto &) {}, false, {}},
        {"a wider stroke", [](auto &l) { l[2].lineWidth = 12; }, false, {2}, {0, 5, 7}},
        {"a moved box",
         [](auto &l) { l[1].start += QPointF(100, 50), l[1].end += QPointF(100, 50); },
         false,
         {1}},
        {"two boxes and the text",
         [](auto &l) {
             l[0].color = Color::rgba(0, 1, 0);
             l[4].color = Color::rgba(0, 1, 0);
             l[7].text = QStringLiteral("A longer label");
         },
         false,
         {0, 4, 7},
         {2}},
        {"a shadow grows the area",
         [](auto &l) {
             ShadowSpec s;
             s.blur = 30;
             s.offsetY = 20;
             l[3].shadows = {s};
         },
         false,
         {3}},
        {"one more annotation", [](auto &l) { l.push_back(repaintBox(5, 5)); }, true, {}},
        {"a turned box", [](auto &l) { l[2].rotation = 0.3; }, true, {}},
        {"a clipped box", [](auto &l) { l[2].clipMaskUID = 7; }, true, {}},
        {"a blur box anywhere makes any edit count everywhere",
         [](auto &l) {
             l[5] = Annotation(Tool::blur, {0, 0}, {50, 50}, Color::rgba(0, 0, 0));
         },
         true,
         {}},
    };
    for (const Case &c : cases) {
        CanvasDocument doc(CapturedImage{QImage(), QSizeF(320, 200), true});
        doc.setAnnotations(base);
        const SharedAnnotations before = doc.sharedAnnotations();
        std::vector<Annotation> edited = base;
        c.edit(edited);
        if (edited.size() == base.size()) {
            for (std::size_t i = 0; i < edited.size(); ++i)
                if (!(edited[i] == base[i]))
                    doc.replaceAnnotation(i, edited[i]);
        } else {
            doc.setAnnotations(edited);
        }
        PaintReachCache reaches;
        const auto areas = RepaintDamage::between(before, doc.sharedAnnotations(), reaches);
        EXPECT_EQ(!areas, c.everything) << c.name;
        if (!areas)
            continue;
        if (c.damaged.empty()) {
            EXPECT_TRUE(areas->empty()) << c.name;
        }
        for (const RepaintDamage::Area &area : *areas)
            EXPECT_TRUE(std::find(c.damaged.begin(), c.damaged.end(), area.index) !=
                        c.damaged.end())
                << c.name << ": an area for annotation " << area.index;
        for (std::size_t i : c.damaged) {
            EXPECT_TRUE(repaintCovers(*areas, QRectF(base[i].start, base[i].end))) << c.name;
            EXPECT_TRUE(repaintCovers(*areas, QRectF(edited[i].start, edited[i].end))) << c.name;
        }
        // Boxes far from every edit stay out of it.
        for (std::size_t i : c.untouched)
            EXPECT_FALSE(repaintMeets(*areas, QRectF(base[i].start, base[i].end))) << c.name;
    }
}

// One annotation added on top or taken away, the others kept as the document holds them:
// only its own area is damaged, at the index it has or had; a count that changed otherwise, or
// an annotation whose coming or going changes others' pixels, is everything.
TEST(RepaintDamage, AnAnnotationAddedOrTakenAwayDamagesItsOwnArea) {
    const std::vector<Annotation> base = repaintRow(200);
    Annotation counter(Tool::counter, {60, 100}, {60, 100}, Color::rgba(0.2, 0.2, 0.8));
    Annotation hoppingLine(Tool::line, {0, 60}, {300, 60}, Color::rgba(0, 0, 0));
    hoppingLine.lineJump = true;
    struct Case {
        const char *name;
        std::function<void(CanvasDocument &)> edit;
        std::optional<std::size_t> damaged; // nothing: everything
        QRectF box = {};                    // what the damage must cover
    };
    const Case cases[] = {
        {"one added on top",
         [](CanvasDocument &d) { d.appendAnnotation(repaintBox(500, 300)); },
         8,
         QRectF(500, 300, 40, 30)},
        {"one taken from the middle", [](CanvasDocument &d) { d.removeAnnotation(3); }, 3,
         QRectF(base[3].start, base[3].end)},
        {"the top one taken away", [](CanvasDocument &d) { d.removeAnnotation(7); }, 7,
         QRectF(base[7].start, QSizeF(40, 20))},
        {"one added after another was written",
         [](CanvasDocument &d) {
             Annotation a = d.annotations()[2];
             a.lineWidth = 9;
             d.replaceAnnotation(2, a);
             d.appendAnnotation(repaintBox(500, 300));
         },
         std::nullopt},
        {"two added", [](CanvasDocument &d) {
             d.appendAnnotation(repaintBox(500, 300));
             d.appendAnnotation(repaintBox(600, 300));
         },
         std::nullopt},
        {"a new list one longer",
         [](CanvasDocument &d) {
             std::vector<Annotation> l = d.annotations();
             l.push_back(repaintBox(500, 300));
             d.setAnnotations(l);
         },
         std::nullopt},
        {"a counter added (numbers may follow)",
         [&](CanvasDocument &d) { d.appendAnnotation(counter); }, std::nullopt},
        {"a line that hops over others added",
         [&](CanvasDocument &d) { d.appendAnnotation(hoppingLine); }, std::nullopt},
        {"a blur box added",
         [](CanvasDocument &d) {
             d.appendAnnotation(Annotation(Tool::blur, {0, 0}, {50, 50}, Color::rgba(0, 0, 0)));
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        CanvasDocument doc(CapturedImage{QImage(), QSizeF(320, 200), true});
        doc.setAnnotations(base);
        const SharedAnnotations before = doc.sharedAnnotations();
        c.edit(doc);
        const SharedAnnotations after = doc.sharedAnnotations();
        PaintReachCache reaches;
        // Each way round: what was added going forward is taken away going back.
        for (const auto &[from, to] : {std::pair{&before, &after}, std::pair{&after, &before}}) {
            const auto areas = RepaintDamage::between(*from, *to, reaches);
            ASSERT_EQ(areas.has_value(), c.damaged.has_value()) << c.name;
            if (!areas)
                continue;
            ASSERT_EQ(areas->size(), 1u) << c.name;
            EXPECT_EQ(areas->front().index, *c.damaged) << c.name;
            EXPECT_TRUE(repaintCovers(*areas, c.box)) << c.name;
            // The others' boxes stay out of it (they lie 200 points apart).
            for (std::size_t i = 0; i < 6; ++i)
                if (i != *c.damaged) {
                    EXPECT_FALSE(repaintMeets(*areas, QRectF(base[i].start, base[i].end)))
                        << c.name << ": box " << i;
                }
        }
    }
}

// An edit repainted through the setters' path paints less than the widget, and the earlier
// picture patched with that paint equals a full paint of the edited document.
TEST(CanvasViewRepaint, PatchedPictureEqualsAFullPaint) {
    struct Case {
        const char *name;
        std::function<void(CanvasDocument &)> edit;
        bool partial;
        // Added to the row before the first paint.
        std::function<void(std::vector<Annotation> &)> setup = [](auto &) {};
    };
    // A frame across the whole row with a knockout over its middle: a group whose layers span
    // the canvas while an edit repaints a small area of it.
    const auto knockoutAcrossTheRow = [](std::vector<Annotation> &row) {
        repaintKnockoutFrame(row, QRectF(4, 8, 306, 184), QRectF(90, 30, 100, 120));
    };
    const Case cases[] = {
        {"stroke width",
         [](CanvasDocument &d) {
             Annotation a = d.annotations()[2];
             a.lineWidth = 14;
             d.replaceAnnotation(2, a);
         },
         true},
        {"colour of two",
         [](CanvasDocument &d) {
             for (std::size_t i : {0u, 4u}) {
                 Annotation a = d.annotations()[i];
                 a.color = Color::rgba(0.1, 0.8, 0.2);
                 d.replaceAnnotation(i, a);
             }
         },
         true},
        {"a shadow",
         [](CanvasDocument &d) {
             Annotation a = d.annotations()[3];
             ShadowSpec s;
             s.blur = 16;
             s.offsetY = 10;
             a.shadows = {s};
             d.replaceAnnotation(3, a);
         },
         true},
        {"the text",
         [](CanvasDocument &d) {
             Annotation a = d.annotations()[7];
             a.text = QStringLiteral("Another label");
             d.replaceAnnotation(7, a);
         },
         true},
        {"colour of a box under a knockout group",
         [](CanvasDocument &d) {
             Annotation a = d.annotations()[2];
             a.color = Color::rgba(0.7, 0.1, 0.6);
             d.replaceAnnotation(2, a);
         },
         true, knockoutAcrossTheRow},
        {"one added on top",
         [](CanvasDocument &d) {
             Annotation a(Tool::arrow, {60, 40}, {240, 120}, Color::rgba(0.8, 0.5, 0.1));
             a.lineWidth = 5;
             a.headEnd = 1;
             d.appendAnnotation(a);
         },
         true},
        {"one taken from below others", [](CanvasDocument &d) { d.removeAnnotation(1); }, true},
        {"the background colour",
         [](CanvasDocument &d) { d.framing.bgColor = Color::rgba(0.2, 0.2, 0.6); }, false},
    };
    for (const Case &c : cases) {
        std::vector<Annotation> row = repaintRow(50);
        c.setup(row);
        const auto owned = repaintCardView(row);
        CanvasView &view = *owned;
        ASSERT_TRUE(repaintExposed(view)) << c.name;
        view.refreshEditedAnnotations(); // the first one after a refresh paints everything
        QApplication::processEvents();
        QImage patched = view.grab().toImage();

        RepaintRegions regions;
        view.installEventFilter(&regions);
        c.edit(view.document());
        view.refreshEditedAnnotations();
        for (int i = 0; i < 100 && regions.paints == 0; ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        view.removeEventFilter(&regions);
        ASSERT_GT(regions.paints, 0) << c.name;
        const QRegion asked = regions.painted.intersected(view.rect());
        EXPECT_EQ(asked != QRegion(view.rect()), c.partial) << c.name;
        view.render(&patched, asked.boundingRect().topLeft(), asked);
        const QImage full = view.grab().toImage();
        EXPECT_EQ(repaintDiffering(patched, full), 0) << c.name;
    }
}

// A slider moved over 20 of 200 rectangles, each apart from the others: every step draws the 20
// it wrote and nothing else, and what the window shows after each step (its own pixels, as the
// partial paints left them) is what a full paint of the document draws.
TEST(CanvasViewRepaint, SliderStepDrawsTheWrittenAnnotationsAndShowsAFullPaint) {
    std::vector<Annotation> grid;
    for (int i = 0; i < 200; ++i) {
        const double x = 30 + (i % 20) * 140, y = 30 + (i / 20) * 110;
        Annotation a(i % 2 ? Tool::rect : Tool::ellipse, {x, y}, {x + 30, y + 20},
                     Color::rgba(0.9, 0.2, 0.2));
        a.lineWidth = 3;
        grid.push_back(a);
    }
    std::set<std::int64_t> selection;
    for (std::int64_t i = 0; i < 200; i += 10)
        selection.insert(i);
    const auto owned = repaintPlainView(QSize(2860, 1140), grid, selection);
    CanvasView &view = *owned;
    ASSERT_TRUE(repaintExposed(view));
    RepaintRegions regions;
    view.installEventFilter(&regions);
    const std::int64_t beforeRefresh = view.annotationsDrawn();
    view.refresh();
    ASSERT_TRUE(repaintWaitForPaint(regions, 0));
    EXPECT_EQ(view.annotationsDrawn() - beforeRefresh, 200); // the whole widget: every one

    struct Step {
        const char *control;
        double value;
    };
    const Step steps[] = {{"objOpacityLS", 40}, {"objOpacityLS", 75}, {"strokeLS", 9},
                          {"strokeLS", 2},      {"outlineLS", 4},     {"colorOpacityLS", 30}};
    SliderDrag drag(view);
    // The first edit after a whole refresh draws everything: what is on screen is not known.
    int paints = regions.paints;
    drag.move("objOpacityLS", 90);
    ASSERT_TRUE(repaintWaitForPaint(regions, paints));
    for (const Step &step : steps) {
        const std::int64_t drawnBefore = view.annotationsDrawn();
        const int paintsBefore = regions.paints;
        regions.painted = QRegion();
        drag.move(step.control, step.value);
        ASSERT_TRUE(repaintWaitForPaint(regions, paintsBefore)) << step.control;
        QApplication::processEvents();
        EXPECT_EQ(regions.paints, paintsBefore + 1) << step.control << ": painted once";
        EXPECT_EQ(view.annotationsDrawn() - drawnBefore, 20) << step.control;
        EXPECT_NE(regions.painted.intersected(view.rect()), QRegion(view.rect())) << step.control;
        EXPECT_EQ(repaintShownAgainstFull(view), 0) << step.control;
    }
    view.removeEventFilter(&regions);
}

// The outline slider over selected texts: the first step works out each text's glyph field,
// later steps only cut new rings from them, and the window shows what a full paint draws.
TEST(CanvasViewRepaint, OutlineStepsOnTextsReuseTheirGlyphFields) {
    std::vector<Annotation> texts;
    std::set<std::int64_t> selection;
    for (int i = 0; i < 6; ++i) {
        const QPointF at(40 + (i % 3) * 280, 60 + (i / 3) * 180);
        Annotation a(Tool::text, at, at, Color::rgba(0.8, 0.1, 0.1));
        a.text = QStringLiteral("Outlined %1").arg(i);
        a.fontSize = 36;
        a.outlineColor = Color::rgba(1, 1, 1);
        texts.push_back(a);
        if (i % 2 == 0)
            selection.insert(i);
    }
    const auto owned = repaintPlainView(QSize(900, 400), texts, selection);
    CanvasView &view = *owned;
    ASSERT_TRUE(repaintExposed(view));
    RepaintRegions regions;
    view.installEventFilter(&regions);
    view.refresh();
    ASSERT_TRUE(repaintWaitForPaint(regions, 0));

    SliderDrag drag(view);
    const std::int64_t fieldsBefore = GlyphRingField::fieldsComputed();
    std::int64_t fieldsAfterFirst = 0;
    for (double width : {2.0, 3.5, 5.0, 7.0, 9.0}) {
        const int paintsBefore = regions.paints;
        drag.move("outlineLS", width);
        ASSERT_TRUE(repaintWaitForPaint(regions, paintsBefore)) << width;
        QApplication::processEvents();
        if (width == 2.0)
            fieldsAfterFirst = GlyphRingField::fieldsComputed();
        EXPECT_EQ(repaintShownAgainstFull(view), 0) << width;
    }
    view.removeEventFilter(&regions);
    EXPECT_DOUBLE_EQ(view.document().annotations()[2].outlineWidth, 9);
    EXPECT_EQ(fieldsAfterFirst - fieldsBefore, 3) << "one field for each selected text";
    EXPECT_EQ(GlyphRingField::fieldsComputed(), fieldsAfterFirst)
        << "a later step worked out a glyph field again";
}

// A text's box grows and shrinks with its size, and the rotation knob above a selected one moves
// along with the box's top centre: each step must clear the knob where it stood.
TEST(CanvasViewRepaint, SizeStepsOnSelectedTextsMoveTheirChromeCleanly) {
    // Several selected (one group frame and its knob), one alone, one alone and turned.
    const std::vector<std::pair<std::set<std::int64_t>, double>> cases{
        {{0, 2, 3}, 0}, {{2}, 0}, {{2}, 0.7}};
    for (const auto &[selection, rotation] : cases) {
        std::vector<Annotation> texts;
        for (int i = 0; i < 4; ++i) {
            const QPointF at(60 + (i % 2) * 420, 90 + (i / 2) * 200);
            Annotation a(Tool::text, at, at, Color::rgba(0.1, 0.2, 0.8));
            a.text = QStringLiteral("Sized text %1").arg(i);
            a.fontSize = 30;
            a.rotation = rotation;
            texts.push_back(a);
        }
        const auto owned = repaintPlainView(QSize(900, 460), texts, selection);
        CanvasView &view = *owned;
        ASSERT_TRUE(repaintExposed(view));
        RepaintRegions regions;
        view.installEventFilter(&regions);
        view.refresh();
        ASSERT_TRUE(repaintWaitForPaint(regions, 0));

        SliderDrag drag(view);
        for (double size : {48.0, 64.0, 40.0, 18.0, 72.0}) {
            const int paintsBefore = regions.paints;
            drag.move("fontSizeLS", size);
            ASSERT_TRUE(repaintWaitForPaint(regions, paintsBefore)) << size;
            QApplication::processEvents();
            EXPECT_EQ(repaintShownAgainstFull(view), 0)
                << selection.size() << " selected, turned " << rotation << ", size " << size;
        }
        view.removeEventFilter(&regions);
        EXPECT_DOUBLE_EQ(view.document().annotations()[2].fontSize, 72);
    }
}

namespace {

// Waits for the paint a change asked for, then counts the pixels where what the window shows
// differs from a full paint of the document.
bool repaintStep(RepaintRegions &regions, const std::function<void()> &change) {
    const int before = regions.paints;
    change();
    if (!repaintWaitForPaint(regions, before))
        return false;
    QApplication::processEvents();
    return true;
}

int repaintAfter(CanvasView &view, RepaintRegions &regions, const std::function<void()> &change) {
    return repaintStep(regions, change) ? repaintShownAgainstFull(view) : -1;
}

// Waits for `view` to be shown, has `regions` watch its paints and refreshes it: false when it
// never showed or its refreshed picture is not what a full paint draws.
bool repaintWatched(CanvasView &view, RepaintRegions &regions) {
    if (!repaintExposed(view))
        return false;
    view.installEventFilter(&regions);
    return repaintAfter(view, regions, [&] { view.refresh(); }) == 0;
}

// Annotations stacked over each other, on a card: a filled frame with a knockout over it, boxes,
// a translucent text, an image object with an outline and an arrow across them.
std::vector<Annotation> stackedRow() {
    std::vector<Annotation> list;
    repaintKnockoutFrame(list, QRectF(10, 10, 290, 170), QRectF(60, 40, 80, 80));
    list.push_back(repaintBox(100, 60));
    Annotation label(Tool::text, {90, 70}, {90, 70}, Color::rgba(0.1, 0.1, 0.6));
    label.text = QStringLiteral("Stacked");
    label.fontSize = 28;
    label.opacity = 0.8;
    list.push_back(label);
    QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 120, 40));
    Annotation object(Tool::object, {200, 110}, {280, 170}, Color::rgba(0, 0, 0));
    object.imagePNG = test::pngBytes(picture);
    object.outlineColor = Color::rgba(1, 1, 1);
    list.push_back(object);
    Annotation arrow(Tool::arrow, {20, 170}, {280, 30}, Color::rgba(0.1, 0.3, 0.9));
    arrow.lineWidth = 6;
    arrow.headEnd = 1;
    list.push_back(arrow);
    list.push_back(repaintBox(120, 80));
    list.push_back(repaintBox(200, 70));
    return list;
}

} // namespace

// A drag over annotations at several heights of a stack, with changes in between that alter
// what lies below them: after every paint the window shows what a full paint draws, and the
// steps of the drag do take the pictures below the edited annotations.
TEST(CanvasViewRepaint, KeptPicturesBelowTheEditedOnesShowAFullPaint) {
    const auto owned = repaintCardView(stackedRow());
    CanvasView &view = *owned;
    // The frame (a knockout group's base), the text, the image and the top box.
    view.document().setSelection({0, 3, 4, 7});
    ASSERT_TRUE(repaintExposed(view));
    RepaintRegions regions;
    view.installEventFilter(&regions);
    ASSERT_EQ(repaintAfter(view, regions, [&] { view.refresh(); }), 0);

    SliderDrag drag(view);
    const auto slide = [&](const char *control, double value) {
        return repaintAfter(view, regions, [&] { drag.move(control, value); });
    };
    const auto edit = [&](const std::function<void(CanvasDocument &)> &change) {
        return repaintAfter(view, regions, [&] {
            change(view.document());
            view.refreshEditedAnnotations();
        });
    };
    struct Change {
        const char *name;
        std::function<int()> apply;
    };
    const Change changes[] = {
        {"nothing else", [] { return 0; }},
        {"a box below the text recoloured",
         [&] {
             return edit([](CanvasDocument &d) {
                 Annotation a = d.annotations()[2];
                 a.color = Color::rgba(0.1, 0.7, 0.7);
                 d.replaceAnnotation(2, a);
             });
         }},
        {"the knockout moved",
         [&] {
             return edit([](CanvasDocument &d) {
                 Annotation a = d.annotations()[1];
                 a.start += QPointF(30, 10), a.end += QPointF(30, 10);
                 d.replaceAnnotation(1, a);
             });
         }},
        {"another selection",
         [&] {
             return repaintAfter(view, regions, [&] {
                 view.document().setSelection({1, 2});
                 view.refresh();
             });
         }},
        {"the background colour",
         [&] {
             return edit([](CanvasDocument &d) { d.framing.bgColor = Color::rgba(0.3, 0.3, 0.7); });
         }},
        {"the card over the lowest three",
         [&] { return edit([](CanvasDocument &d) { d.framing.cardLayerIndex = 3; }); }},
        {"zoomed in",
         [&] {
             return repaintAfter(view, regions, [&] {
                 view.sizer().setMagnification(1.5);
                 view.applyWorkspaceFrame();
                 view.refresh();
             });
         }},
        {"a magnifier added",
         [&] {
             return edit([](CanvasDocument &d) {
                 std::vector<Annotation> list = d.annotations();
                 list.push_back(Annotation(Tool::magnifier, {240, 120}, {300, 180},
                                           Color::rgba(1, 1, 1)));
                 d.setAnnotations(std::move(list));
             });
         }},
    };
    struct Step {
        const char *control;
        double low, high;
    };
    const Step steps[] = {
        {"objOpacityLS", 25, 90}, {"outlineLS", 0, 8}, {"strokeLS", 2, 12}, {"objOpacityLS", 25, 90}};
    int turn = 0;
    for (const Change &change : changes) {
        EXPECT_EQ(change.apply(), 0) << change.name;
        const std::int64_t restoredBefore = view.editBackdropPixels();
        for (const Step &step : steps) {
            const double value = step.low + (step.high - step.low) * ((turn++ * 3) % 7) / 6.0;
            EXPECT_EQ(slide(step.control, value), 0)
                << change.name << ", then " << step.control << " " << value;
        }
        // Blur boxes and magnifiers show what lies elsewhere: every step draws everything then.
        const bool served = view.editBackdropPixels() > restoredBefore;
        EXPECT_EQ(served, std::string(change.name) != "a magnifier added") << change.name;
    }
    view.removeEventFilter(&regions);
}

// What a step of the drag draws, once the pictures below are kept: the edited annotation and
// those above it where it lies, never those below. Twelve boxes stacked at one place.
TEST(CanvasViewRepaint, SliderStepDrawsTheEditedAnnotationAndThoseAboveIt) {
    std::vector<Annotation> stack;
    for (int i = 0; i < 12; ++i)
        stack.push_back(repaintBox(100 + i * 2, 80 + i));
    // Apart from the stack: drawn by no step.
    for (int i = 0; i < 4; ++i)
        stack.push_back(repaintBox(20 + i * 90, 300));
    struct Case {
        std::int64_t selected;
        std::int64_t drawnPerStep; // it and the boxes above it in the stack
    };
    const Case cases[] = {{11, 1}, {6, 6}, {0, 12}};
    for (const Case &c : cases) {
        const auto owned = repaintPlainView(QSize(400, 360), stack, {c.selected});
        CanvasView &view = *owned;
        RepaintRegions regions;
        ASSERT_TRUE(repaintWatched(view, regions));
        SliderDrag drag(view);
        // The first step after a refresh draws everything, the second keeps the picture below.
        for (double width : {4.0, 5.0}) {
            EXPECT_EQ(repaintAfter(view, regions, [&] { drag.move("strokeLS", width); }), 0);
        }
        for (double width : {6.0, 7.0, 8.0}) {
            const std::int64_t drawnBefore = view.annotationsDrawn();
            ASSERT_TRUE(repaintStep(regions, [&] { drag.move("strokeLS", width); }));
            EXPECT_EQ(view.annotationsDrawn() - drawnBefore, c.drawnPerStep)
                << "box " << c.selected << " at width " << width;
            EXPECT_EQ(repaintShownAgainstFull(view), 0) << c.selected;
        }
        view.removeEventFilter(&regions);
    }
}

// A knockout group lying over the annotations a drag writes is composed once and kept: later
// steps blend the kept layer, a change to the group composes it again, and so does the first
// paint after a refresh. A group is kept once a second pass asks for it unchanged, here the
// step's own or the full paint that checks it: after every paint the window shows what a full
// paint draws.
// Pixels of the window farther than `tolerance` in a channel from a full paint of the document.
int repaintShownBeyond(CanvasView &view, int tolerance) {
    const QImage a =
        view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage b = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > tolerance ||
                 std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                 std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return n;
}

// Arrow keys moving selections over the stack, a point a key: after each key the window shows
// what a full paint draws, and once a selection has moved a key draws the areas it moved, not
// the whole canvas (a selection of several, whose group frame moves with it, and the frame
// under most of the card are drawn whole). A lone box's corner knobs, drawn over the bands of
// a partial paint, come out a unit off the overlay's own drawing at their antialiased rims, as
// after a slider step on it: that case is held to a unit.
TEST(CanvasViewRepaint, ArrowKeysDrawTheAreasTheyMoveAndShowAFullPaint) {
    const auto owned = repaintCardView(stackedRow());
    CanvasView &view = *owned;
    view.setFocus();
    RepaintRegions regions;
    ASSERT_TRUE(repaintWatched(view, regions));
    const std::int64_t last = std::int64_t(view.document().annotations().size()) - 1;
    struct Case {
        const char *name;
        std::set<std::int64_t> selection;
        bool drawnWhole;
        int tolerance;
    };
    const Case cases[] = {
        {"the top box (its corner knobs)", {last}, false, 1},
        {"the image object", {3}, false, 0},
        {"the text under a box", {2}, false, 0},
        {"the frame of the knockout group", {0}, true, 0},
        {"two boxes", {last, last - 1}, true, 0},
    };
    const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
                            Qt::Key_Down};
    for (const Case &c : cases) {
        ASSERT_EQ(repaintAfter(view, regions,
                               [&] {
                                   view.document().setSelection(c.selection);
                                   view.refresh();
                               }),
                  0)
            << c.name;
        const std::vector<Annotation> before = view.document().annotations();
        for (std::size_t k = 0; k < std::size(keys); ++k) {
            regions.painted = QRegion();
            ASSERT_TRUE(repaintStep(regions, [&] { QTest::keyClick(&view, keys[k]); }))
                << c.name << ", key " << k;
            // (Before the comparison, whose grab is a whole paint of its own.)
            const QRegion painted = regions.painted.intersected(view.rect());
            EXPECT_EQ(repaintShownBeyond(view, c.tolerance), 0) << c.name << ", key " << k;
            if (k > 0)
                EXPECT_EQ(painted == QRegion(view.rect()), c.drawnWhole) << c.name << ", key " << k;
        }
        // Left, left, up, right, down, down: a point left and a point down.
        for (std::int64_t i : c.selection)
            EXPECT_EQ(view.document().annotations()[std::size_t(i)].start,
                      before[std::size_t(i)].start + QPointF(-1, 1))
                << c.name;
    }
    view.removeEventFilter(&regions);
}

TEST(CanvasViewRepaint, KnockoutGroupOverTheDragIsComposedOnce) {
    std::vector<Annotation> list;
    list.push_back(repaintBox(60, 60));  // under the group
    list.push_back(repaintBox(260, 60)); // apart from it
    repaintKnockoutFrame(list, QRectF(40, 40, 140, 100), QRectF(70, 55, 50, 40));
    const auto owned = repaintPlainView(QSize(400, 300), list, {0, 1});
    CanvasView &view = *owned;
    RepaintRegions regions;
    ASSERT_TRUE(repaintWatched(view, regions));
    SliderDrag drag(view);
    const auto slide = [&](double width) { drag.move("strokeLS", width); };
    const auto moveKnockout = [&] {
        Annotation a = view.document().annotations()[3];
        a.start += QPointF(15, 10), a.end += QPointF(15, 10);
        view.document().replaceAnnotation(3, a);
        view.refreshEditedAnnotations();
    };
    const auto recolourFrame = [&] {
        Annotation a = view.document().annotations()[2];
        a.color = Color::rgba(0.2, 0.3, 0.8);
        view.document().replaceAnnotation(2, a);
        view.refreshEditedAnnotations();
    };
    struct Step {
        const char *name;
        std::function<void()> change;
        std::int64_t composed; // group layers composed to be kept by this paint
    };
    const Step steps[] = {
        {"the first step", [&] { slide(4); }, 1},
        {"a second step", [&] { slide(5); }, 0},
        {"a third step", [&] { slide(7); }, 0},
        {"the knockout moved", moveKnockout, 1},
        {"a step after it", [&] { slide(8); }, 0},
        {"the frame recoloured", recolourFrame, 1},
        {"a step after that", [&] { slide(6); }, 0},
        {"a refresh", [&] { view.refresh(); }, 1},
        // What is on screen is not known after a refresh: its first step draws everything.
        {"the first step after the refresh", [&] { slide(9); }, 1},
        {"a second step after the refresh", [&] { slide(10); }, 0},
    };
    for (const Step &step : steps) {
        const std::int64_t before = view.knockoutLayersMade();
        ASSERT_TRUE(repaintStep(regions, step.change)) << step.name;
        EXPECT_EQ(repaintShownAgainstFull(view), 0) << step.name;
        EXPECT_EQ(view.knockoutLayersMade() - before, step.composed) << step.name;
    }
    view.removeEventFilter(&regions);
}

// A group the drag writes is new on every step: it is composed where each step repaints it,
// never kept, and the window shows what a full paint draws.
TEST(CanvasViewRepaint, KnockoutGroupTheDragWritesIsNotKept) {
    std::vector<Annotation> list;
    list.push_back(repaintBox(260, 60));
    repaintKnockoutFrame(list, QRectF(40, 40, 140, 100), QRectF(70, 55, 50, 40));
    const auto owned = repaintPlainView(QSize(400, 300), list, {1});
    CanvasView &view = *owned;
    RepaintRegions regions;
    ASSERT_TRUE(repaintWatched(view, regions));
    SliderDrag drag(view);
    const std::int64_t before = view.knockoutLayersMade();
    for (double width : {4.0, 6.0, 9.0, 5.0})
        ASSERT_TRUE(repaintStep(regions, [&] { drag.move("strokeLS", width); })) << width;
    EXPECT_EQ(view.knockoutLayersMade() - before, 0);
    EXPECT_EQ(repaintShownAgainstFull(view), 0);
    view.removeEventFilter(&regions);
}

namespace {

// A scene whose selected annotation spans the rows where a repaint over it is cut into bands.
struct BandScene {
    const char *name;
    std::vector<Annotation> annotations;
    std::set<std::int64_t> selection;
    const char *control;
    std::vector<double> values;
};

// An image object (an ellipse of a picture) over most of a 400 x 340 canvas, with a ring.
Annotation bandRingedObject() {
    Annotation object(Tool::object, {40, 40}, {340, 300}, Color::rgba(0, 0, 0));
    object.imagePNG = test::pngBytes(
        test::ellipsePicture(QSize(120, 100), QRectF(5, 5, 110, 90), QColor(40, 160, 90)));
    object.outlineColor = Color::rgba(0.9, 0.9, 0.2);
    return object;
}

std::vector<BandScene> bandScenes() {
    std::vector<BandScene> scenes;
    {
        Annotation text(Tool::text, {40, 60}, {40, 60}, Color::rgba(0.7, 0.1, 0.2));
        text.text = QStringLiteral("Banded text\nacross the rows\nof two threads");
        text.fontSize = 48;
        text.outlineColor = Color::rgba(1, 1, 1);
        scenes.push_back({"text across the cut", {repaintBox(60, 120), text}, {1}, "outlineLS",
                          {2, 4.5, 7, 3}});
    }
    {
        Annotation dashed(Tool::rect, {30, 30}, {350, 300}, Color::rgba(0.1, 0.4, 0.8));
        dashed.lineWidth = 5;
        dashed.dashStyle = 1;
        Annotation dotted(Tool::ellipse, {60, 50}, {320, 280}, Color::rgba(0.8, 0.4, 0.1));
        dotted.lineWidth = 4;
        dotted.dashStyle = 2;
        scenes.push_back({"dashed and dotted strokes", {dashed, dotted}, {0, 1}, "strokeLS",
                          {3, 6.5, 9, 4}});
    }
    {
        Annotation gradient(Tool::rect, {30, 40}, {340, 310}, Color::rgba(0.2, 0.2, 0.2));
        gradient.filled = true;
        gradient.fillKind = 1;
        gradient.gradientAngle = 0.7;
        gradient.fillGradientStops = {{{1, 0.2, 0.1, 1}, 0}, {{0.1, 0.3, 1, 0.8}, 1}};
        Annotation arrow(Tool::arrow, {20, 320}, {360, 20}, Color::rgba(0.1, 0.6, 0.2));
        arrow.lineWidth = 7;
        arrow.headEnd = 1;
        scenes.push_back({"a gradient under an arrow", {gradient, arrow}, {0}, "objOpacityLS",
                          {40, 75, 55, 90}});
    }
    {
        std::vector<Annotation> list{repaintBox(100, 120)};
        repaintKnockoutFrame(list, QRectF(30, 30, 320, 280), QRectF(90, 100, 150, 120));
        scenes.push_back({"a knockout group over the edit", list, {0}, "strokeLS", {4, 6, 9, 5}});
    }
    {
        Annotation object = bandRingedObject();
        ShadowSpec multiply;
        multiply.blend = ShadowSpec::Blend::multiply;
        multiply.blur = 12;
        multiply.offsetY = 10;
        object.shadows = {multiply};
        scenes.push_back({"an image object with rings and a multiplied shadow",
                          {repaintBox(120, 140), object},
                          {1},
                          "outlineLS",
                          {3, 6, 8.5, 2}});
    }
    {
        // One box inside the crop, one across its edge: the veil is drawn where a band's
        // clip meets it and left out where the clip lies inside the crop.
        Annotation crop(Tool::crop, {60, 50}, {330, 300}, Color::rgba(1, 1, 1));
        Annotation inside(Tool::rect, {120, 90}, {230, 260}, Color::rgba(0.8, 0.3, 0.1));
        inside.lineWidth = 4;
        Annotation across(Tool::ellipse, {280, 120}, {380, 280}, Color::rgba(0.1, 0.3, 0.8));
        across.lineWidth = 5;
        scenes.push_back({"shapes under a crop veil, inside it and across its edge",
                          {inside, across, crop},
                          {0, 1},
                          "strokeLS",
                          {3, 7, 5.5, 9}});
    }
    {
        // The group the drag writes is composed on each step where the band reaches it alone.
        std::vector<Annotation> list{repaintBox(120, 140), bandRingedObject()};
        Annotation hole(Tool::ellipse, {130, 110}, {260, 230}, Color::rgba(0, 0, 0));
        hole.knockout = true;
        list.push_back(hole);
        scenes.push_back({"a ringed image object under a knockout, written by the drag",
                          list,
                          {1},
                          "outlineLS",
                          {3, 6, 8.5, 2}});
    }
    return scenes;
}

// What the window shows after each step of the scene's drag, painted on `threads` threads;
// counts the pixels where any of them differs from a full paint, and the bands drawn.
struct BandRun {
    std::vector<QImage> shown;
    int differingFromFull = 0;
    std::int64_t fewestBands = std::numeric_limits<std::int64_t>::max(); // of a step
};

BandRun runBandScene(const BandScene &scene, int threads) {
    BandRun run;
    // Wide enough that a step repaints its areas, not the whole widget.
    const auto owned = repaintPlainView(QSize(760, 560), scene.annotations, scene.selection);
    CanvasView &view = *owned;
    view.setPaintThreads(threads);
    RepaintRegions regions;
    if (!repaintWatched(view, regions)) {
        run.differingFromFull = -1;
        return run;
    }
    SliderDrag drag(view);
    for (double value : scene.values) {
        const std::int64_t bandsBefore = view.bandsDrawn();
        if (!repaintStep(regions, [&] { drag.move(scene.control, value); })) {
            run.differingFromFull = -1;
            break;
        }
        run.fewestBands = std::min(run.fewestBands, view.bandsDrawn() - bandsBefore);
        run.shown.push_back(view.screen()->grabWindow(view.winId()).toImage());
        run.differingFromFull += repaintShownAgainstFull(view);
    }
    view.removeEventFilter(&regions);
    return run;
}

} // namespace

// The steps of a drag painted in bands on two and three threads show, byte for byte, what the
// same steps painted on the painting thread alone show, and what a full paint draws: a band's
// clip changes nothing of text, dashes, gradients, knockout layers (kept or composed for the
// band alone), rings, blended shadows or a crop's veil it cuts through.
TEST(CanvasViewRepaint, BandedStepsShowTheSingleThreadedPaint) {
    for (const BandScene &scene : bandScenes()) {
        const BandRun single = runBandScene(scene, 1);
        ASSERT_EQ(single.differingFromFull, 0) << scene.name;
        ASSERT_EQ(single.shown.size(), scene.values.size()) << scene.name;
        for (int threads : {2, 3}) {
            const BandRun banded = runBandScene(scene, threads);
            EXPECT_EQ(banded.differingFromFull, 0) << scene.name << " on " << threads;
            // Every step was split: the edit's areas are tall enough for each thread.
            EXPECT_EQ(banded.fewestBands, threads) << scene.name;
            ASSERT_EQ(banded.shown.size(), single.shown.size()) << scene.name;
            for (std::size_t k = 0; k < single.shown.size(); ++k)
                EXPECT_TRUE(banded.shown[k] == single.shown[k])
                    << scene.name << " on " << threads << ", step " << k << ": "
                    << repaintDiffering(banded.shown[k], single.shown[k]) << " pixels differ";
        }
    }
}

namespace {

// Selections whose dashed outlines, handles and group frame cross the rows where a repaint is
// cut into bands.
std::vector<BandScene> chromeScenes() {
    std::vector<BandScene> scenes;
    {
        std::vector<Annotation> list;
        for (int i = 0; i < 4; ++i) {
            Annotation box(Tool::rect, {30.0 + 80 * i, 20.0 + 15 * i},
                           {90.0 + 80 * i, 300.0 - 20 * i}, Color::rgba(0.2, 0.3 + 0.1 * i, 0.7));
            box.lineWidth = 4;
            list.push_back(box);
        }
        scenes.push_back({"a selection of tall boxes in a dashed group frame",
                          list,
                          {0, 1, 2, 3},
                          "strokeLS",
                          {6, 9, 5, 8}});
    }
    {
        Annotation turned(Tool::rect, {90, 40}, {290, 290}, Color::rgba(0.7, 0.2, 0.5));
        turned.lineWidth = 5;
        turned.rotation = 0.45;
        scenes.push_back({"one turned box with its handles and knob",
                          {repaintBox(40, 150), turned},
                          {1},
                          "strokeLS",
                          {8, 3, 6.5, 10}});
    }
    scenes.push_back({"an image object's orange outline",
                      {repaintBox(120, 140), bandRingedObject()},
                      {1},
                      "outlineLS",
                      {3, 6, 8.5, 2}});
    return scenes;
}

// A widget stacked between the canvas and its chrome, painting nothing.
class ClearWidget : public QWidget {
public:
    explicit ClearWidget(QWidget *parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override {}
};

// How the chrome is laid over the canvas for a run.
enum class ChromePlace { own, underAClearSibling, hosted };

// A scene's drag on `threads` threads with the chrome placed as asked: what the window shows
// after each step, the pixels where that differs from a full paint of canvas and chrome, the
// chrome's paints and those of them the canvas drew instead.
struct ChromeRun {
    std::vector<QImage> shown;
    int differingFromFull = 0;
    int chromePaints = 0;
    std::uint64_t leftToCanvas = 0;
};

ChromeRun runChromeScene(const BandScene &scene, int threads, ChromePlace place) {
    ChromeRun run;
    QWidget host;
    host.resize(820, 620);
    QImage capture(QSize(760, 560), QImage::Format_ARGB32_Premultiplied);
    capture.fill(QColor(230, 230, 240));
    auto *view = new CanvasView(CapturedImage{capture, QSizeF(760, 560), false}, &host);
    view->setGeometry(20, 30, 760, 560);
    view->document().framing = test::bareFraming();
    view->document().setAnnotations(scene.annotations);
    view->document().setSelection(scene.selection);
    view->applyWorkspaceFrame();
    view->setPaintThreads(threads);
    HandleChromeView *chrome = view->chrome();
    if (place == ChromePlace::underAClearSibling) {
        auto *between = new ClearWidget(view);
        between->setGeometry(view->rect());
        chrome->raise();
    } else if (place == ChromePlace::hosted) {
        chrome->setParent(&host);
        chrome->setGeometry(host.rect());
    }
    host.show();
    RepaintRegions regions, chromeRegions;
    view->installEventFilter(&regions);
    if (!repaintExposed(host) || !repaintStep(regions, [&] { view->refresh(); })) {
        run.differingFromFull = -1;
        return run;
    }
    chrome->installEventFilter(&chromeRegions);
    std::uint64_t leftBefore = chrome->paintsLeftToCanvas();
    int chromeBefore = chromeRegions.paints;
    const auto grab = [&] { return host.screen()->grabWindow(host.winId()).toImage(); };
    SliderDrag drag(*view);
    for (double value : scene.values) {
        if (!repaintStep(regions, [&] { drag.move(scene.control, value); })) {
            run.differingFromFull = -1;
            break;
        }
        run.shown.push_back(grab());
        run.chromePaints += chromeRegions.paints - chromeBefore;
        run.leftToCanvas += chrome->paintsLeftToCanvas() - leftBefore;
        // A render elsewhere paints the chrome itself.
        run.differingFromFull += repaintDiffering(run.shown.back(), host.grab().toImage());
        chromeBefore = chromeRegions.paints;
        leftBefore = chrome->paintsLeftToCanvas();
    }
    chrome->removeEventFilter(&chromeRegions);
    view->removeEventFilter(&regions);
    return run;
}

} // namespace

// The bands of a slider step draw the selection chrome over the rows they show, and the chrome's
// own paint that follows draws nothing; the window shows, byte for byte, what a full render of
// canvas and chrome elsewhere draws (the chrome painting itself there) and what the chrome's
// own paint on the window shows where it may not be left to the
// bands (a widget stacked between them), on one band and on several, dashed outlines cut at the
// bands' edges included.
TEST(CanvasViewRepaint, ChromeDrawnByTheBandsShowsWhatItsOwnPaintShows) {
    for (const BandScene &scene : chromeScenes()) {
        for (int threads : {1, 3}) {
            const ChromeRun own = runChromeScene(scene, threads, ChromePlace::own);
            const ChromeRun between =
                runChromeScene(scene, threads, ChromePlace::underAClearSibling);
            const std::string name = std::string(scene.name) + " on " + std::to_string(threads);
            EXPECT_EQ(own.differingFromFull, 0) << name;
            EXPECT_EQ(between.differingFromFull, 0) << name;
            // Every paint of the chrome during the drag was left to the bands; none with a
            // widget between.
            EXPECT_GE(own.chromePaints, int(scene.values.size())) << name;
            EXPECT_EQ(own.leftToCanvas, std::uint64_t(own.chromePaints)) << name;
            EXPECT_GE(between.chromePaints, int(scene.values.size())) << name;
            EXPECT_EQ(between.leftToCanvas, 0u) << name;
            ASSERT_EQ(own.shown.size(), between.shown.size()) << name;
            for (std::size_t k = 0; k < own.shown.size(); ++k)
                EXPECT_TRUE(own.shown[k] == between.shown[k])
                    << name << ", step " << k << ": "
                    << repaintDiffering(own.shown[k], between.shown[k]) << " pixels differ";
        }
    }
}

// A chrome a host laid over its own viewport is painted by itself, as ever.
TEST(CanvasViewRepaint, HostedChromePaintsItself) {
    const BandScene scene = chromeScenes().front();
    const ChromeRun hosted = runChromeScene(scene, 3, ChromePlace::hosted);
    EXPECT_EQ(hosted.differingFromFull, 0);
    EXPECT_GE(hosted.chromePaints, int(scene.values.size()));
    EXPECT_EQ(hosted.leftToCanvas, 0u);
}

// The picture the first paint draws into is made as the shown canvas takes its size, before that
// paint (its pages populated meanwhile): whether the size it was made at holds or the canvas is
// resized again before the paint, the first frame the window shows is a full paint.
TEST(CanvasViewRepaint, TheFirstFrameOfAPictureMadeAheadIsAFullPaint) {
    const std::vector<QSize> resizesBeforeThePaint[] = {{}, {{400, 260}}, {{400, 260}, {360, 240}}};
    for (const std::vector<QSize> &resizes : resizesBeforeThePaint) {
        const auto owned = repaintCardView(repaintRow(50));
        CanvasView &view = *owned;
        for (QSize size : resizes)
            view.resize(size);
        RepaintRegions regions;
        view.installEventFilter(&regions);
        ASSERT_TRUE(repaintExposed(view)) << resizes.size();
        ASSERT_TRUE(repaintWaitForPaint(regions, 0)) << resizes.size();
        view.removeEventFilter(&regions);
        EXPECT_EQ(regions.painted.intersected(view.rect()), QRegion(view.rect()))
            << resizes.size();
        EXPECT_EQ(repaintShownAgainstFull(view), 0) << resizes.size();
    }
}
