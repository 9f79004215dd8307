// The inspector column of a real editor window: a selection shows the card panel of its kind in
// the object section, and no row of the inspector shows outside the cards.
#include "../../canvas/CanvasTestSupport.h"
#include "EditorWindowFixture.h"
#include "LookGrab.h"
#include "document/payload/FrameStyle.h"
#include "editor/framing/FramingInspector.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorColorPopover.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/window/InspectorCommands.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/inspector/IV2Card.h"
#include "kit/inspector/IV2ChipGrid.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/tabs/InspectorTabBar.h"
#include "kit/theme/EditorTheme.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <set>

using namespace pictavo;
using namespace pictavo::test;

namespace {

class InspectorColumn : public EditorWindowTest {};

// The view of the inspector stack named `name`.
QWidget *inspectorColumnStackView(AnnotationEditor &e, const char *name) {
    auto *doc = e.window()->findChild<QWidget *>(QStringLiteral("inspectorStack"));
    if (!doc || !doc->layout())
        return nullptr;
    for (int i = 0; i < doc->layout()->count(); ++i)
        if (QWidget *w = doc->layout()->itemAt(i)->widget())
            if (w->objectName() == QLatin1String(name))
                return w;
    return nullptr;
}

// Sliders and folding headers shown in the inspector outside `inside`.
QStringList inspectorColumnLooseRows(AnnotationEditor &e, QWidget *inside) {
    QStringList loose;
    auto *doc = e.window()->findChild<QWidget *>(QStringLiteral("inspectorStack"));
    // The kit's views carry no meta-object of their own: found by their C++ type.
    for (QWidget *w : doc->findChildren<QWidget *>()) {
        if (!w->isVisible() || inside->isAncestorOf(w))
            continue;
        if (auto *s = dynamic_cast<LabeledSlider *>(w))
            loose << QStringLiteral("slider ") + s->titleLabel()->text();
        else if (auto *h = dynamic_cast<AccordionHeaderView *>(w))
            loose << QStringLiteral("header ") + h->title();
    }
    return loose;
}

TEST_F(InspectorColumn, ASelectionShowsTheCardsOfItsKindAndNoLooseRow) {
    AnnotationEditor::present(shot(writeShot("inspector-column.png", 600, 400)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    e->window()->resize(1280, 900);
    Annotation text(Tool::text, {40, 200}, {240, 240}, Color::rgba(0.1, 0.1, 0.1));
    text.text = QStringLiteral("Hello");
    e->canvas()->document().setAnnotations(
        {Annotation(Tool::rect, {20, 20}, {220, 160}, Color::rgba(0.9, 0.2, 0.2)),
         Annotation(Tool::arrow, {300, 60}, {500, 180}, Color::rgba(0.9, 0.2, 0.2)), text});
    settle(50);
    waitForInspectorRows(*e);

    QWidget *section = inspectorColumnStackView(*e, "objectSection");
    ASSERT_NE(section, nullptr);
    IV2PanelBuilder *builder = e->inspector()->iv2Object.get();
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->container(), section);
    // The rows' own column is never shown.
    EXPECT_FALSE(e->inspector()->column()->isVisible());

    struct Case {
        const char *name;
        std::set<std::int64_t> selection;
        QStringList cards;
        QString context;
        std::size_t chips;
    };
    const Case cases[] = {
        {"rect", {0}, {"形状", "枠線", "塗り"}, "object:shape", 7},
        // The ends, then the effects but smart invert, which lines do not offer.
        {"arrow", {1}, {"線"}, "object:line", 7},
        {"text", {2}, {"フォント"}, "object:10", 0},
        // Mixed kinds: the alignment card first, then the rectangle's (the lowest index).
        // Nothing is "the" selected annotation: the key is the select tool's.
        {"two", {0, 1}, {"整列", "形状", "枠線", "塗り"}, "object:0", 7},
    };
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("InspectorColumn"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        e->canvas()->document().setSelection(c.selection);
        settle(50);
        EXPECT_TRUE(section->isVisible());
        EXPECT_FALSE(e->framingInspector()->section()->isVisible());
        QStringList cards;
        for (const auto &[group, card] : builder->mainCards())
            if (card->isVisible())
                cards << LE(group.title);
        QStringList expected;
        for (const QString &t : c.cards)
            expected << LE(t);
        EXPECT_EQ(cards, expected);
        EXPECT_EQ(builder->currentContext(), c.context);
        ASSERT_NE(builder->chipGrid(), nullptr);
        if (c.chips > 0) {
            EXPECT_EQ(builder->chipGrid()->chips().size(), c.chips) << builder->debugDump().dump();
        }
        EXPECT_EQ(inspectorColumnLooseRows(*e, section), QStringList());
        EXPECT_TRUE(
            e->window()->grab().save(dir + QStringLiteral("/editor-inspector-%1.png").arg(c.name)));
    }

    // Nothing selected: the framing inspector, no object section.
    e->canvas()->document().setSelection({});
    settle(50);
    EXPECT_FALSE(section->isVisible());
    EXPECT_TRUE(e->framingInspector()->section()->isVisible());
}

// The annotation rows are built after the window's first frame, or at once when something needs
// them before it (here a selection made before the event loop turns). Either way the inspector of
// every kind, and of no selection, draws the same pixels.
TEST_F(InspectorColumn, RowsBuiltAfterTheFirstFrameOrAtTheirFirstNeedLookTheSame) {
    std::vector<Annotation> annotations;
    const Tool kinds[] = {Tool::rect,    Tool::ellipse,   Tool::star,     Tool::arrow,   Tool::line,
                          Tool::pencil,  Tool::highlight, Tool::blur,     Tool::counter, Tool::text,
                          Tool::callout, Tool::spotlight, Tool::magnifier};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const double x = 20 + 40 * double(i % 6), y = 20 + 120 * double(i / 6);
        Annotation a(kinds[i], {x, y}, {x + 90, y + 70}, Color::rgba(0.9, 0.2, 0.2));
        if (kinds[i] == Tool::text || kinds[i] == Tool::callout)
            a.text = QStringLiteral("Hello");
        annotations.push_back(a);
    }
    const auto open = [](const char *name) {
        AnnotationEditor::present(shot(writeShot(name, 600, 400)));
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        e->window()->resize(1280, 900);
        return e;
    };
    const auto stackOrder = [](AnnotationEditor &e) {
        QStringList names;
        auto *doc = e.window()->findChild<QWidget *>(QStringLiteral("inspectorStack"));
        for (int i = 0; doc && i < doc->layout()->count(); ++i)
            if (QWidget *w = doc->layout()->itemAt(i)->widget())
                names << w->objectName();
        return names;
    };

    AnnotationEditor *later = open("inspector-rows-later.png");
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(later->inspector()->isBuilt());
    EXPECT_FALSE(stackOrder(*later).contains(QStringLiteral("objectSection")));
    waitForInspectorRows(*later);
    later->canvas()->document().setAnnotations(annotations);

    AnnotationEditor *atOnce = open("inspector-rows-at-once.png");
    ASSERT_NE(atOnce, nullptr);
    atOnce->canvas()->document().setAnnotations(annotations);
    atOnce->canvas()->document().setSelection({0});
    EXPECT_TRUE(atOnce->inspector()->isBuilt());
    settle(50);

    // The object section sits between the framing section and the object picker.
    for (AnnotationEditor *e : {later, atOnce}) {
        const QStringList order = stackOrder(*e);
        const qsizetype at = order.indexOf(QStringLiteral("objectSection"));
        ASSERT_GT(at, 0) << order.join(u',').toStdString();
        EXPECT_EQ(order.value(at - 1), e->framingInspector()->section()->objectName());
        EXPECT_EQ(e->inspector()->rows().get("objectPickerSection")->objectName(),
                  order.value(at + 1));
    }

    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("InspectorColumn"));
    const auto grab = [](AnnotationEditor &e) {
        return e.window()
            ->findChild<QWidget *>(QStringLiteral("inspectorScroll"))
            ->grab()
            .toImage();
    };
    for (std::size_t i = 0; i <= std::size(kinds); ++i) {
        const bool none = i == std::size(kinds);
        const QString name =
            none ? QStringLiteral("none") : QString::number(ToolInfo::rawValue(kinds[i]));
        SCOPED_TRACE(name.toStdString());
        std::set<std::int64_t> selection;
        if (!none)
            selection.insert(std::int64_t(i));
        later->canvas()->document().setSelection(selection);
        atOnce->canvas()->document().setSelection(selection);
        settle(50);
        const QImage a = grab(*later), b = grab(*atOnce);
        EXPECT_TRUE(a.save(dir + QStringLiteral("/inspector-rows-later-%1.png").arg(name)));
        EXPECT_TRUE(b.save(dir + QStringLiteral("/inspector-rows-at-once-%1.png").arg(name)));
        EXPECT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b);
        for (AnnotationEditor *e : {later, atOnce})
            EXPECT_EQ(e->framingInspector()->section()->isVisible(), none);
    }
}

// The control server's tab and colour-well operations on a real window: the tab is stored, its
// cell selected; a well opens its popover (the background one after the selection is cleared).
TEST_F(InspectorColumn, TheTabAndColourWellCommands) {
    AnnotationEditor::present(shot(writeShot("inspector-commands.png", 600, 400)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    e->window()->resize(1280, 900);
    e->canvas()->document().setAnnotations(
        {Annotation(Tool::rect, {20, 20}, {220, 160}, Color::rgba(0.9, 0.2, 0.2))});
    settle(50);
    auto *bar = e->window()->findChild<InspectorTabBar *>(QStringLiteral("inspectorTabBar"));
    ASSERT_NE(bar, nullptr);

    const std::pair<std::int64_t, InspectorTab> tabs[] = {{7, InspectorTab::detail},
                                                          {-1, InspectorTab::basic},
                                                          {1, InspectorTab::color},
                                                          {2, InspectorTab::detail},
                                                          {0, InspectorTab::basic}};
    for (const auto &[index, tab] : tabs) {
        SCOPED_TRACE(index);
        InspectorCommands::setTab(*e, index);
        EXPECT_EQ(e->state().inspector.currentInspectorTab, tab);
        EXPECT_EQ(bar->selected(), int(tab));
        for (std::size_t i = 0; i < bar->cells().size(); ++i)
            EXPECT_EQ(bar->cells()[i]->on, int(i) == int(tab)) << i;
    }

    InspectorColorPopover &popover = e->inspector()->colorPopover();
    struct Well {
        std::int64_t index;
        const char *content; // the paint editor the popover hosts; none: it stays closed
        bool framing;        // the content is the framing inspector's
        bool selectionKept;
    } wells[] = {
        {1, "fillFillTabs", false, true},
        {2, "objOutlineFillTabs", false, true},
        // The second outline's rows are out of sight while the first outline is edited.
        {9, nullptr, false, true},
        {4, "bgFillTabs", true, false},
    };
    for (const Well &w : wells) {
        SCOPED_TRACE(w.index);
        popover.hide();
        e->canvas()->document().setSelection({0});
        settle(50);
        InspectorCommands::openColorWell(*e, w.index);
        settle(50);
        EXPECT_EQ(e->state().inspector.currentInspectorTab, InspectorTab::color);
        EXPECT_EQ(!e->canvas()->document().selection().empty(), w.selectionKept);
        if (!w.content) {
            EXPECT_FALSE(popover.isVisible());
            continue;
        }
        QWidget *expected = w.framing ? e->framingInspector()->rows().get(w.content)
                                      : e->inspector()->rows().get(w.content);
        EXPECT_TRUE(popover.isVisible());
        EXPECT_EQ(popover.content(), expected);
    }
    popover.hide();
}

// An image object's frame buttons: the one of its frame shows checked, in the accent with a white
// title, and a click on another frames the object with it and moves the mark there.
TEST_F(InspectorColumn, AnImageObjectsFrameButtonsShowItsFrame) {
    AnnotationEditor::present(shot(writeShot("inspector-frames.png", 600, 400)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    e->window()->resize(1280, 900);
    QImage picture(80, 60, QImage::Format_RGBA8888);
    picture.fill(QColor(200, 180, 40));
    Annotation object(Tool::object, {40, 40}, {240, 190}, Color::rgba(1, 1, 1));
    object.imagePNG = pngBytes(picture);
    e->canvas()->document().setAnnotations({object});
    e->canvas()->document().setSelection({0});
    settle(50);
    IV2PanelBuilder *builder = e->inspector()->iv2Object.get();
    ASSERT_NE(builder, nullptr);
    ASSERT_TRUE(builder->selectChip(QStringLiteral("objframe")));
    settle(50);

    QWidget *grid = e->inspector()->rows().get("objectFrameButtons");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid, e->inspector()->rows().get("rowObjectFrame"));
    EXPECT_TRUE(grid->isVisible());
    const auto button = [&](FrameStyle style) {
        return e->inspector()->rows().as<QAbstractButton>(
            "objectFrameButton" + std::to_string(FrameStyleInfo::rawValue(style)));
    };
    const auto checked = [&] {
        QStringList on;
        for (QAbstractButton *b : grid->findChildren<QAbstractButton *>())
            if (b->isChecked())
                on << b->text();
        return on;
    };
    const auto centre = [](QAbstractButton *b) {
        const QImage face = b->grab().toImage();
        return face.pixelColor(face.width() / 2, 3);
    };
    ASSERT_NE(button(FrameStyle::iphone), nullptr);
    EXPECT_EQ(checked(), QStringList());
    EXPECT_FALSE(e->inspector()->rows().get("rowObjectFrameColor")->isVisible());

    const struct Step {
        FrameStyle click;
        FrameStyle framed; // the object's frame after the click
        bool finishes;     // the finish row shows
    } steps[] = {
        {FrameStyle::iphone, FrameStyle::iphone, true},
        {FrameStyle::macWindow, FrameStyle::macWindow, false},
        // The current frame's button takes the frame off.
        {FrameStyle::macWindow, FrameStyle::none, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(FrameStyleInfo::rawValue(s.click));
        QTest::mouseClick(button(s.click), Qt::LeftButton);
        settle(50);
        EXPECT_EQ(e->canvas()->document().annotations()[0].objectFrame,
                  FrameStyleInfo::rawValue(s.framed));
        EXPECT_EQ(e->inspector()->rows().get("rowObjectFrameColor")->isVisible(), s.finishes);
        if (s.framed == FrameStyle::none) {
            EXPECT_EQ(checked(), QStringList());
            EXPECT_EQ(centre(button(s.click)), EditorTheme::field());
            continue;
        }
        EXPECT_EQ(checked(), QStringList{button(s.framed)->text()});
        EXPECT_EQ(centre(button(s.framed)), EditorTheme::accent());
        for (FrameStyle other : {FrameStyle::winWindow, FrameStyle::ipad})
            EXPECT_EQ(centre(button(other)), EditorTheme::field());
    }
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("InspectorColumn"));
    QTest::mouseClick(button(FrameStyle::iphone), Qt::LeftButton);
    settle(50);
    EXPECT_TRUE(e->window()->grab().save(dir + QStringLiteral("/editor-inspector-frames.png")));
}

} // namespace
