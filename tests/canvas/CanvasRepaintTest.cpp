// The canvas repaints only what an edit of annotations touched: which areas an edit damages,
// and that patching the earlier picture with those areas gives the picture a full paint draws.
#include "canvas/CanvasView.h"
#include "canvas/render/RepaintDamage.h"

#include "CanvasTestSupport.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <functional>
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

// One of the areas holds the whole box (an annotation's area holds its box; a text's box is
// its origin, grown here to a point).
bool repaintCovers(const std::vector<QRectF> &areas, QRectF box) {
    box = box.normalized().adjusted(0, 0, 1, 1);
    return std::any_of(areas.begin(), areas.end(), [&](const QRectF &a) { return a.contains(box); });
}

bool repaintMeets(const std::vector<QRectF> &areas, QRectF box) {
    box = box.normalized().adjusted(0, 0, 1, 1);
    return std::any_of(areas.begin(), areas.end(), [&](const QRectF &a) { return a.intersects(box); });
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

int repaintDiffering(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            n += std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                 std::abs(qBlue(p) - qBlue(q)) > 2;
        }
    return n;
}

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
        {"a moved box", [](auto &l) { l[1].start += QPointF(100, 50), l[1].end += QPointF(100, 50); },
         false, {1}},
        {"two boxes and the text",
         [](auto &l) {
             l[0].color = Color::rgba(0, 1, 0);
             l[4].color = Color::rgba(0, 1, 0);
             l[7].text = QStringLiteral("A longer label");
         },
         false, {0, 4, 7}, {2}},
        {"a shadow grows the area",
         [](auto &l) {
             ShadowSpec s;
             s.blur = 30;
             s.offsetY = 20;
             l[3].shadows = {s};
         },
         false, {3}},
        {"one more annotation", [](auto &l) { l.push_back(repaintBox(5, 5)); }, true, {}},
        {"a turned box", [](auto &l) { l[2].rotation = 0.3; }, true, {}},
        {"a clipped box", [](auto &l) { l[2].clipMaskUID = 7; }, true, {}},
        {"a blur box anywhere makes any edit count everywhere",
         [](auto &l) {
             l[5] = Annotation(Tool::blur, {0, 0}, {50, 50}, Color::rgba(0, 0, 0));
         },
         true, {}},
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
        const auto areas = RepaintDamage::between(before, doc.sharedAnnotations());
        EXPECT_EQ(!areas, c.everything) << c.name;
        if (!areas)
            continue;
        if (c.damaged.empty()) {
            EXPECT_TRUE(areas->empty()) << c.name;
        }
        for (std::size_t i : c.damaged) {
            EXPECT_TRUE(repaintCovers(*areas, QRectF(base[i].start, base[i].end))) << c.name;
            EXPECT_TRUE(repaintCovers(*areas, QRectF(edited[i].start, edited[i].end))) << c.name;
        }
        // Boxes far from every edit stay out of it.
        for (std::size_t i : c.untouched)
            EXPECT_FALSE(repaintMeets(*areas, QRectF(base[i].start, base[i].end))) << c.name;
    }
}

// An edit repainted through the setters' path paints less than the widget, and the earlier
// picture patched with that paint equals a full paint of the edited document.
TEST(CanvasViewRepaint, PatchedPictureEqualsAFullPaint) {
    struct Case {
        const char *name;
        std::function<void(CanvasDocument &)> edit;
        bool partial;
    };
    const Case cases[] = {
        {"stroke width", [](CanvasDocument &d) {
             Annotation a = d.annotations()[2];
             a.lineWidth = 14;
             d.replaceAnnotation(2, a);
         }, true},
        {"colour of two", [](CanvasDocument &d) {
             for (std::size_t i : {0u, 4u}) {
                 Annotation a = d.annotations()[i];
                 a.color = Color::rgba(0.1, 0.8, 0.2);
                 d.replaceAnnotation(i, a);
             }
         }, true},
        {"a shadow", [](CanvasDocument &d) {
             Annotation a = d.annotations()[3];
             ShadowSpec s;
             s.blur = 16;
             s.offsetY = 10;
             a.shadows = {s};
             d.replaceAnnotation(3, a);
         }, true},
        {"the text", [](CanvasDocument &d) {
             Annotation a = d.annotations()[7];
             a.text = QStringLiteral("Another label");
             d.replaceAnnotation(7, a);
         }, true},
        {"the background colour", [](CanvasDocument &d) {
             d.framing.bgColor = Color::rgba(0.2, 0.2, 0.6);
         }, false},
    };
    for (const Case &c : cases) {
        QImage capture(320, 200, QImage::Format_ARGB32_Premultiplied);
        capture.fill(QColor(230, 230, 240));
        CanvasView view(CapturedImage{capture, QSizeF(320, 200), false});
        view.document().framing = test::bareFraming();
        view.document().framing.bgKind = BGKind::solid;
        view.document().framing.bgColor = Color::rgba(0.95, 0.8, 0.3);
        view.document().framing.bgPadding = 24;
        view.document().setAnnotations(repaintRow(50));
        view.applyWorkspaceFrame();
        view.show();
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
