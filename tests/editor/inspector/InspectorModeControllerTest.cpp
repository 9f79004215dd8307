// The inspector passes over the real rows: what they show per tool and selection, that a second
// pass writes no widget, that the canvas sees no write, and a grab of each state.
#include "../EditorTestSupport.h"
#include "LookGrab.h"

#include "canvas/CanvasView.h"
#include "canvas/state/CanvasDocument.h"
#include "document/paint/MeshStore.h"
#include "document/text/AnnotationFont.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/FontMenus.h"
#include "editor/inspector/InspectorModeController.h"
#include "foundation/Localization.h"
#include "kit/accordion/AccordionChevron.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/pills/PulldownPill.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/swatches/FramingSwatchButton.h"
#include "platform/Defaults.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// An inspector over one canvas, its passes run by a mode controller; the document's edits and
// the header the passes show are recorded.
struct PassFixture {
    AppLanguage language = L10n::shared().language();
    std::unique_ptr<CanvasView> canvas = test::openCanvas(test::plainCapture(600, 400));
    std::unique_ptr<AnnotationInspector> inspector;
    std::unique_ptr<InspectorModeController> controller;
    InspectorModePlan header;
    int edits = 0;

    PassFixture() {
        L10n::shared().setLanguage(AppLanguage::ja);
        AnnotationInspector::Hooks hooks;
        hooks.canvas = [this] { return canvas.get(); };
        hooks.updateInspectorMode = [this] {
            if (controller)
                controller->updateInspectorMode();
        };
        hooks.syncObjectControls = [this] {
            if (controller)
                controller->syncObjectControls();
        };
        hooks.toggleAccordion = [this](AccordionHeaderView *header) {
            if (controller)
                controller->toggleAccordion(header->title(), header->isOpen());
        };
        inspector = std::make_unique<AnnotationInspector>(std::move(hooks), &Defaults::standard());
        inspector->build();
        InspectorModeController::Hooks modeHooks;
        modeHooks.canvas = [this] { return canvas.get(); };
        modeHooks.showHeader = [this](const InspectorModePlan &p) { header = p; };
        controller = std::make_unique<InspectorModeController>(*inspector, std::move(modeHooks));
        canvas->document().onEdited = [this] { ++edits; };
    }
    ~PassFixture() { L10n::shared().setLanguage(language); }

    CanvasDocument &doc() { return canvas->document(); }
    QWidget *row(const char *name) { return inspector->rows().get(name); }
    // Shown by the passes: not hidden by its owner (a row parked by the card builder while
    // its chip is closed is hidden without being hidden by the passes).
    bool visible(const char *name) {
        QWidget *w = row(name);
        return w && !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
    }
    void select(std::set<std::int64_t> s, Tool tool = Tool::select) {
        canvas->pointer().setTool(tool);
        doc().setSelection(std::move(s));
    }
};

Annotation shapeAt(Tool t, QPointF a, QPointF b) {
    return Annotation(t, a, b, Color::rgba(0.9, 0.2, 0.2));
}

TEST(InspectorPasses, ShowTheRowsOfEachToolAndWriteNothingTwice) {
    PassFixture f;
    Annotation text = shapeAt(Tool::text, {40, 40}, {200, 80});
    text.text = QStringLiteral("Hello");
    Annotation counter = shapeAt(Tool::counter, {300, 60}, {330, 90});
    Annotation magnifier = shapeAt(Tool::magnifier, {100, 200}, {180, 280});
    f.doc().setAnnotations({shapeAt(Tool::rect, {20, 20}, {220, 180}),
                            test::arrowAt({250, 250}, {400, 300}), text, counter,
                            shapeAt(Tool::blur, {400, 40}, {520, 120}), magnifier});
    const auto before = f.doc().annotations();
    const std::size_t undo = f.doc().undoStack.size();
    f.edits = 0;

    struct State {
        const char *name;
        std::set<std::int64_t> selection;
        Tool tool;
        std::vector<const char *> on, off;
    };
    const State states[] = {
        {"select", {}, Tool::select, {}, {}},
        {"rect", {0}, Tool::select, {"rowShapeKind", "rowFillColor"}, {"rowLineEnds", "rowFont"}},
        {"arrow", {1}, Tool::select, {"rowLineEnds", "rowLineDash"}, {"rowShapeKind", "rowFont"}},
        {"text", {2}, Tool::select, {"rowFont", "rowTextBox"}, {"rowLineEnds", "rowCounterGroup"}},
        {"counter", {3}, Tool::select, {"rowCounterGroup", "rowCounterShape"}, {"rowTextBox"}},
        {"blur", {4}, Tool::select, {"rowMosaicStyle", "rowMosaic"}, {"rowFillColor"}},
        {"magnifier", {5}, Tool::select, {"rowMagKind", "rowMag"}, {"rowFont"}},
        {"object", {}, Tool::object, {}, {}},
        // Mixed kinds show the lowest index: the rectangle.
        {"two", {0, 1}, Tool::select, {"rowShapeKind"}, {"rowLineEnds"}},
    };
    for (const State &s : states) {
        SCOPED_TRACE(s.name);
        f.select(s.selection, s.tool);
        f.controller->updateInspectorMode();
        for (const char *r : s.on)
            EXPECT_TRUE(f.visible(r)) << r;
        for (const char *r : s.off)
            EXPECT_FALSE(f.visible(r)) << r;
        f.controller->updateInspectorMode();
        EXPECT_EQ(f.controller->lastWrites, 0);
    }
    EXPECT_EQ(f.header.title, QStringLiteral("2 個を選択中"));
    EXPECT_EQ(f.header.subtitle, QStringLiteral("MULTIPLE · 種類混在"));
    // The two-selection pass used its representative without writing the canvas.
    EXPECT_FALSE(f.canvas->inspectorRepresentativeOverride);
    EXPECT_EQ(f.doc().annotations(), before);
    EXPECT_EQ(f.doc().undoStack.size(), undo);
    EXPECT_EQ(f.edits, 0);
}

TEST(InspectorPasses, ASmallShapeAfterALargeRadiusKeepsItsRadius) {
    PassFixture f;
    Annotation large = shapeAt(Tool::rect, {10, 10}, {210, 210});
    large.cornerRadius = 40;
    Annotation small = shapeAt(Tool::rect, {300, 300}, {310, 310});
    small.cornerRadius = 3;
    f.doc().setAnnotations({large, small});
    f.edits = 0;
    f.select({0});
    f.controller->updateInspectorMode();
    LabeledSlider *corner = f.inspector->rows().slider("objCornerLS");
    ASSERT_TRUE(corner);
    EXPECT_DOUBLE_EQ(corner->value(), 40);
    f.select({1});
    f.controller->updateInspectorMode();
    EXPECT_DOUBLE_EQ(f.doc().annotations()[1].cornerRadius, 3);
    EXPECT_DOUBLE_EQ(corner->core().sliderMax(), 5);
    EXPECT_TRUE(f.doc().undoStack.empty());
    EXPECT_EQ(f.edits, 0);
    // The stroke slider shows a width above its maximum.
    Annotation wide = shapeAt(Tool::rect, {10, 10}, {100, 100});
    wide.lineWidth = 150;
    f.doc().setAnnotations({wide});
    f.select({0});
    f.controller->updateInspectorMode();
    EXPECT_DOUBLE_EQ(f.inspector->rows().slider("strokeLS")->core().overflowValue(), 150);
    EXPECT_DOUBLE_EQ(f.inspector->rows().slider("strokeLS")->core().sliderMax(), 60);
}

TEST(InspectorPasses, AccordionStateIsKeptPerContext) {
    PassFixture f;
    f.select({}, Tool::rect);
    f.controller->toggleAccordion(QStringLiteral("影"), false);
    EXPECT_TRUE(
        f.controller->accordion().isOpen(QStringLiteral("object:shape"), QStringLiteral("影")));
    f.select({}, Tool::arrow);
    f.controller->toggleAccordion(QStringLiteral("線"), true);
    EXPECT_EQ(f.controller->accordion().state(QStringLiteral("object:line")),
              AccordionMemory::noneKey());
    EXPECT_TRUE(
        f.controller->accordion().isOpen(QStringLiteral("object:shape"), QStringLiteral("影")));
    // The pass the click ran took the animation flag for its headers.
    EXPECT_FALSE(f.controller->accordion().takeAnimateNext());
    f.controller->accordion().toggle(QStringLiteral("object:line"), QStringLiteral("線"), false);
    EXPECT_TRUE(f.controller->accordion().takeAnimateNext());
    EXPECT_FALSE(f.controller->accordion().takeAnimateNext());
}

// The classic column's headers show what their context remembers: before any click every
// section shows open; a click on an open header closes every section of its context, a click on
// a closed one makes it the only open one; each context keeps its own.
TEST(InspectorPasses, AccordionHeadersShowTheirContextsOpenSection) {
    PassFixture f;
    const auto header = [&f](const char *name) {
        return f.inspector->rows().as<AccordionHeaderView>(name);
    };
    const auto openHeaders = [&f] {
        std::set<std::string> open;
        for (const std::string &name : f.inspector->rows().names())
            if (auto *h = f.inspector->rows().as<AccordionHeaderView>(name); h && h->isOpen())
                open.insert(name);
        return open;
    };
    const auto click = [](AccordionHeaderView *h) {
        ASSERT_NE(h, nullptr);
        h->activate();
    };
    f.select({}, Tool::rect);
    f.controller->updateInspectorMode();
    const std::set<std::string> all = openHeaders();
    EXPECT_TRUE(all.count("rowBorderDivider") && all.count("rowFillDivider") &&
                all.count("rowLineEndsDivider"))
        << "nothing toggled yet: every section shows open";
    EXPECT_TRUE(header("rowBorderDivider")->chevron()->isOpen());

    struct Step {
        Tool tool;
        const char *clicked; // none: only switch to the tool
        std::set<std::string> open;
    };
    const Step steps[] = {
        // An open header's click closes the whole context.
        {Tool::rect, "rowFillDivider", {}},
        // A closed header becomes the one open section.
        {Tool::rect, "rowBorderDivider", {"rowBorderDivider"}},
        {Tool::rect, "rowFillDivider", {"rowFillDivider"}},
        // A line remembers its own section; nothing clicked there shows everything open.
        {Tool::arrow, nullptr, all},
        {Tool::arrow, "rowLineEndsDivider", {}},
        {Tool::arrow, "rowLineEndsDivider", {"rowLineEndsDivider"}},
        // Back on a shape: its open section again.
        {Tool::ellipse, nullptr, {"rowFillDivider"}},
        {Tool::arrow, nullptr, {"rowLineEndsDivider"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(ToolInfo::rawValue(s.tool)) + " " +
                     (s.clicked ? s.clicked : "-"));
        f.select({}, s.tool);
        f.controller->updateInspectorMode();
        if (s.clicked)
            click(header(s.clicked));
        EXPECT_EQ(openHeaders(), s.open);
        for (const std::string &name : f.inspector->rows().names()) {
            if (auto *h = f.inspector->rows().as<AccordionHeaderView>(name)) {
                EXPECT_EQ(h->chevron()->isOpen(), h->isOpen()) << name;
            }
        }
        f.controller->updateInspectorMode();
        EXPECT_EQ(openHeaders(), s.open) << "a second pass changes no header";
    }
}

// The family pill names the selected text's font as the font menu does; a family the menu does
// not list leaves the pill as it was.
TEST(InspectorPasses, TheFamilyPillNamesTheSelectedFont) {
    PassFixture f;
    const struct {
        std::optional<QString> family;
        QString title;
    } cases[] = {
        {QStringLiteral("__mono__"), QStringLiteral("システム(等幅)")},
        {std::nullopt, QStringLiteral("システム")},
        {QStringLiteral("__rounded__"), QStringLiteral("システム(ラウンド)")},
        {QStringLiteral("No Such Family 42"), QStringLiteral("システム(ラウンド)")},
        // An installed family: its name as the menu lists it, read for this family alone.
        {AnnotationFont::availableFamilies().value(0),
         AnnotationFont::localizedFamilyName(AnnotationFont::availableFamilies().value(0))},
        {QStringLiteral("__mono__"), QStringLiteral("システム(等幅)")},
    };
    ASSERT_FALSE(AnnotationFont::availableFamilies().isEmpty());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.family.value_or(QStringLiteral("(system)")).toStdString());
        Annotation text = shapeAt(Tool::text, {40, 40}, {200, 80});
        text.text = QStringLiteral("Hello");
        text.fontFamily = c.family;
        f.doc().setAnnotations({text});
        f.select({0});
        f.controller->updateInspectorMode();
        auto *pill = f.inspector->rows().as<PulldownPill>("fontFamilyPill");
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(pill->pillTitle(), c.title);
    }
}

// Without menus of the editor's own, the family and weight pills open the inspector's menus of
// the canvas; a choice sets the selection's font and the pill, as one undo step.
TEST(InspectorPasses, TheFontPillsOpenTheirMenus) {
    PassFixture f;
    Annotation text = shapeAt(Tool::text, {40, 40}, {200, 80});
    text.text = QStringLiteral("Hello");
    f.doc().setAnnotations({text});
    f.select({0});
    f.controller->updateInspectorMode();
    QWidget column;
    f.inspector->column()->setParent(&column);
    column.show();
    struct Case {
        const char *pill;
        std::function<QMenu *(FontMenus &)> menu;
        QString item;
        std::function<bool(const Annotation &)> took;
    } cases[] = {
        {"fontFamilyPill", [](FontMenus &m) { return m.fontMenu(); },
         QStringLiteral("システム(等幅)"),
         [](const Annotation &a) { return a.fontFamily == QStringLiteral("__mono__"); }},
        {"fontWeightPill", [](FontMenus &m) { return m.weightMenu(); }, QStringLiteral("細"),
         [](const Annotation &a) { return a.fontWeight < 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pill);
        auto *pill = f.inspector->rows().as<PulldownPill>(c.pill);
        ASSERT_NE(pill, nullptr);
        const std::size_t undo = f.doc().undoStack.size();
        pill->click();
        FontMenus *menus = f.inspector->fontMenus();
        ASSERT_NE(menus, nullptr);
        QMenu *menu = c.menu(*menus);
        ASSERT_TRUE(menu->isVisible()) << "the click opened the menu";
        QAction *item = nullptr;
        for (QAction *a : menu->actions())
            if (a->text().startsWith(c.item))
                item = a;
        ASSERT_NE(item, nullptr);
        menu->hide();
        item->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(c.took(f.doc().annotations()[0]));
        EXPECT_TRUE(pill->pillTitle().startsWith(c.item));
        EXPECT_EQ(f.doc().undoStack.size(), undo + 1);
    }
    // The same menus serve the canvas until another one comes.
    EXPECT_EQ(f.inspector->fontMenus(), f.inspector->fontMenus());
    f.inspector->column()->setParent(nullptr);
}

// The paint grids ring the mesh or picture the selection is painted with, and only that one;
// a click on a swatch paints the selection with it.
TEST(InspectorPasses, ThePaintGridsRingThePaintInUse) {
    PassFixture f;
    const auto current = [&f](const char *grid) {
        std::vector<long long> tags;
        for (auto *b : f.row(grid)->findChildren<FramingSwatchButton *>())
            if (b->isCurrent())
                tags.push_back(b->tag);
        return tags;
    };
    ASSERT_NE(f.row("fillArtGrid"), nullptr);
    EXPECT_EQ(f.row("fillArtGrid")->findChildren<FramingSwatchButton *>().size(),
              MeshStore::all().size());
    struct Case {
        const char *name;
        std::int64_t kind, mesh, image;
        std::vector<long long> art, picture;
    } cases[] = {
        {"mesh 3", 2, 3, 0, {3}, {}},
        {"picture of the screenshot", 3, 3, -1, {}, {-1}},
        {"solid colour", 0, 3, -1, {}, {}},
        {"mesh 0", 2, 0, 0, {0}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Annotation rect = shapeAt(Tool::rect, {20, 20}, {220, 180});
        rect.filled = true;
        rect.fillKind = c.kind;
        rect.fillMesh = c.mesh;
        rect.fillImage = c.image;
        f.doc().setAnnotations({rect});
        f.select({0});
        f.controller->updateInspectorMode();
        EXPECT_EQ(current("fillArtGrid"), c.art);
        EXPECT_EQ(current("fillImageGrid"), c.picture);
        // The stroke is a plain colour: none of its swatches is ringed.
        EXPECT_EQ(current("strokeArtGrid"), std::vector<long long>{});
    }
    // A click on mesh 5 paints the fill with it and moves the ring there.
    for (auto *b : f.row("fillArtGrid")->findChildren<FramingSwatchButton *>())
        if (b->tag == 5)
            b->onPress(1);
    EXPECT_EQ(f.doc().annotations()[0].fillKind, 2);
    EXPECT_EQ(f.doc().annotations()[0].fillMesh, 5);
    f.controller->updateInspectorMode();
    EXPECT_EQ(current("fillArtGrid"), std::vector<long long>{5});
    // Both grids, to be looked at (PICTAVO_GRAB_DIR).
    const QString dir = test::lookGrabFolder(QStringLiteral("InspectorModeController"));
    for (const char *grid : {"fillArtGrid", "fillImageGrid"}) {
        QWidget *w = f.row(grid);
        w->adjustSize();
        const QPixmap grab = w->grab();
        EXPECT_FALSE(grab.isNull()) << grid;
        if (!dir.isEmpty())
            grab.save(QDir(dir).filePath(QStringLiteral("paint-%1.png").arg(QLatin1String(grid))));
    }
}

// The inspector for select, rect, arrow, text, counter, blur, magnifier and object, grabbed
// into PICTAVO_GRAB_DIR (when set) to be looked at.
TEST(InspectorPasses, GrabsOfTheInspectorPerTool) {
    PassFixture f;
    Annotation text = shapeAt(Tool::text, {40, 40}, {200, 80});
    text.text = QStringLiteral("Hello");
    f.doc().setAnnotations(
        {shapeAt(Tool::rect, {20, 20}, {220, 180}), test::arrowAt({250, 250}, {400, 300}), text,
         shapeAt(Tool::counter, {300, 60}, {330, 90}), shapeAt(Tool::blur, {400, 40}, {520, 120}),
         shapeAt(Tool::magnifier, {100, 200}, {180, 280})});
    QWidget panel;
    panel.setStyleSheet(QStringLiteral("background: #1e1f22;"));
    auto *l = new QVBoxLayout(&panel);
    l->setContentsMargins(14, 14, 14, 14);
    auto *title = new QLabel;
    auto *subtitle = new QLabel;
    title->setStyleSheet(QStringLiteral("color: #f0f0f2; font-weight: bold; font-size: 14px;"));
    subtitle->setStyleSheet(QStringLiteral("color: #8e8e93; font-size: 10px;"));
    l->addWidget(title);
    l->addWidget(subtitle);
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(f.inspector->column());
    l->addWidget(area, 1);
    panel.resize(300, 900);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QString dir = test::lookGrabFolder(QStringLiteral("InspectorModeController"));
    const std::tuple<const char *, std::set<std::int64_t>, Tool> states[] = {
        {"select", {}, Tool::select},     {"rect", {0}, Tool::select},
        {"arrow", {1}, Tool::select},     {"text", {2}, Tool::select},
        {"counter", {3}, Tool::select},   {"blur", {4}, Tool::select},
        {"magnifier", {5}, Tool::select}, {"object", {}, Tool::object}};
    for (const auto &[name, selection, tool] : states) {
        f.select(selection, tool);
        f.controller->updateInspectorMode();
        title->setText(f.header.title);
        subtitle->setText(f.header.subtitle);
        // The object section's cards and chips at the top when they show, else the column's.
        QWidget *section = f.row("objectSection");
        QTest::qWait(30);
        area->verticalScrollBar()->setValue(
            section && section->isVisible()
                ? section->mapTo(f.inspector->column(), QPoint(0, 0)).y()
                : 0);
        QTest::qWait(30);
        const QPixmap grab = panel.grab();
        ASSERT_FALSE(grab.isNull());
        if (!dir.isEmpty())
            grab.save(
                QDir(dir).filePath(QStringLiteral("inspector-%1.png").arg(QLatin1String(name))));
    }
}

} // namespace
} // namespace pictavo
