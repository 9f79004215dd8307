/*
 * Builds right-click menus from small hand-made documents and compares their rows, titles and
 * check marks with what each selection should offer. A test puts annotations and a selection into
 * a CanvasDocument, fills a ContextMenuSituation with what the document does not hold, such as
 * clipboard state, the matting catalogue and the crop target, and passes both to
 * ContextMenuModel::build. Where rightClickSelect is used it runs first, because it sets the
 * selection that build then reads. Titles are mostly compared as Japanese source strings; the last
 * test switches the shared language to English to look at the translated text.
 */
#include "canvas/interaction/ContextMenuModel.h"

#include "InteractionTestSupport.h"
#include "canvas/state/CanvasDocument.h"
#include "foundation/Localization.h"

#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::shape;

namespace {

// The menuRows of a menu as "action" (or "-" for a separator, "> title" for a submenu), with a
// leading "!" on a disabled row: enough to compare a whole menu against its table at a glance.
std::vector<std::string> menuRows(const std::vector<MenuEntry> &menu) {
    // Submenus show up as one row, without their children, and check marks leave no trace here, so
    // tests that care about either look into the MenuEntry itself.
    std::vector<std::string> out;
    for (const MenuEntry &e : menu) {
        std::string row = e.enabled ? "" : "!";
        if (e.kind == MenuEntry::Kind::separator)
            row += "-";
        else if (e.kind == MenuEntry::Kind::submenu)
            row += "> " + e.title.toStdString();
        else
            row += e.action.toStdString();
        out.push_back(row);
    }
    return out;
}

// Searches the top level only and returns the first match, or null when the action is absent,
// which is how tests prove that an item is left out. The pointer points into the given vector:
// with a temporary menu it may be used only inside the same full expression.
const MenuEntry *menuItem(const std::vector<MenuEntry> &menu, const QString &action) {
    for (const MenuEntry &e : menu)
        if (e.action == action)
            return &e;
    return nullptr;
}

// Compares the stored title, not the shown one, so callers pass the Japanese source string. As
// with menuItem, the result lives no longer than the menu it came from.
const MenuEntry *menuSubmenu(const std::vector<MenuEntry> &menu, const QString &title) {
    for (const MenuEntry &e : menu)
        if (e.kind == MenuEntry::Kind::submenu && e.title == title)
            return &e;
    return nullptr;
}

// The picture is 4 x 4 pixels whatever frame a and b span. It is real PNG data, so the object
// carries an image as a pasted one would.
Annotation menuImageObject(QPointF a, QPointF b) {
    Annotation o(Tool::object, a, b, Color::rgba(0, 0, 0));
    QImage px(4, 4, QImage::Format_ARGB32);
    px.fill(Qt::red);
    o.imagePNG = test::pngBytes(px);
    return o;
}

// The frame is a fixed 80 x 30 whatever the text, so tests that need two texts apart pass another
// position.
Annotation menuText(QString s, QPointF at = {10, 10}) {
    Annotation t(Tool::text, at, at + QPointF(80, 30), Color::rgba(0, 0, 0));
    t.text = std::move(s);
    return t;
}

// One row for each state a model can be in here: ready, downloadable, and neither of the two. The
// second name is itself a translatable source string, which lets the English test tell whether
// translation happens before the download mark is added.
std::vector<MattingModelRow> fakeCatalogue() {
    return {{"fast", "Fast", true, false, 40},
            {"big", "削除", false, true, 170},
            {"gone", "Gone", false, false, 90}};
}

// Switches the language for one scope. L10n::shared() is common to the whole test program, so the
// destructor puts the old language back even when an ASSERT leaves the test early. The initialiser
// list reads the old value before the constructor body overwrites it.
struct MenuLanguage {
    explicit MenuLanguage(AppLanguage l) : saved(L10n::shared().language()) {
        L10n::shared().setLanguage(l);
    }
    ~MenuLanguage() { L10n::shared().setLanguage(saved); }
    AppLanguage saved;
};

} // namespace

TEST(ContextMenuModel, CardMenuFollowsTheClipboardTheAnnotationsAndTheMediaServices) {
    CanvasDocument doc = test::bareDocument();
    ContextMenuSituation s;
    // No annotation under the click means the card itself: the call selects it and returns the
    // card as crop target, which build needs in order to offer Crop in the last row.
    s.pendingCropTarget = ContextMenuModel::rightClickSelect(doc, std::nullopt);
    ASSERT_TRUE(doc.cardSelected());
    ASSERT_EQ(s.pendingCropTarget, (CropTarget{CropTarget::Kind::card, 0}));

    // No annotations, an empty clipboard, no media services.
    EXPECT_EQ(menuRows(ContextMenuModel::build(doc, s)),
              (std::vector<std::string>{"ctxCardCopy", "!ctxPaste", "ctxCardDuplicate", "-",
                                        "!ctxCardForward", "!ctxCardBackward", "!ctxCardToFront",
                                        "!ctxCardToBack", "-", "ctxCardFlipH", "ctxCardFlipV", "-",
                                        "ctxCrop"}));

    // A clipboard image enables Paste; an annotation the order items; the media services add
    // the background removal, and Restore once the card has an original.
    doc.setAnnotations({shape(Tool::rect, {10, 10}, {50, 50})});
    // The situation carries over from step to step, so each later expectation builds on the flags
    // set before it.
    s.clipboardHasImage = true;
    s.matting = fakeCatalogue();
    // Kept in a variable because menuSubmenu below returns a pointer into it.
    const auto menu = ContextMenuModel::build(doc, s);
    EXPECT_EQ(menuRows(menu),
              (std::vector<std::string>{"ctxCardCopy", "ctxPaste", "ctxCardDuplicate", "-",
                                        "ctxCardForward", "ctxCardBackward", "ctxCardToFront",
                                        "ctxCardToBack", "-", "ctxCardFlipH", "ctxCardFlipV", "-",
                                        "ctxCrop", "-", "> 背景を削除", "> 被写体を削除"}));
    EXPECT_EQ(menuSubmenu(menu, "背景を削除")->children.front().action, "ctxCardMatting");
    // With the catalogue still set, this flag alone adds the Restore row, and it comes after both
    // removal submenus.
    s.cardOriginalBasePresent = true;
    EXPECT_EQ(menuRows(ContextMenuModel::build(doc, s)).back(), "ctxRestoreBackgroundCard");
    // The image flag is cleared first, so the enabled Paste can come only from the annotation
    // clipboard.
    s.clipboardHasImage = false;
    s.annotationClipboardFilled = true;
    EXPECT_TRUE(menuItem(ContextMenuModel::build(doc, s), "ctxPaste")->enabled);

    // A blank canvas has no screenshot to cut out.
    CanvasDocument blank(CapturedImage{QImage(40, 40, QImage::Format_ARGB32), {40, 40}, true});
    // The situation still holds the catalogue and the original flag, yet Crop is the last row:
    // being blank is enough to drop the background items.
    EXPECT_EQ(menuRows(ContextMenuModel::build(blank, s)).back(), "ctxCrop");
}

TEST(ContextMenuModel, EverythingLockedKeepsOnlyTheSafeItems) {
    CanvasDocument doc = test::bareDocument();
    Annotation a = menuImageObject({10, 10}, {60, 60});
    Annotation b = menuText("one");
    Annotation c = menuText("two", {100, 100});
    // The loop goes through pointers so that the annotations themselves are locked. This has to
    // happen before setAnnotations is given them.
    for (Annotation *x : {&a, &b, &c})
        x->locked = true;
    // Group membership is what makes Ungroup appear below. The clip mask adds no row, since the
    // expected table has no Release Clip for locked items.
    b.groupID = 2;
    b.clipMaskUID = 5;
    doc.setAnnotations({a, b, c});
    doc.setSelection({1, 2});
    ContextMenuSituation s;
    s.annotationClipboardFilled = true;
    s.matting = fakeCatalogue();
    const auto menu = ContextMenuModel::build(doc, s);
    // Copy, the lock toggle, Group and Ungroup stay enabled; the other action rows are greyed,
    // Paste included although the annotation clipboard is filled. The items that combine texts or
    // create a clip, which two unlocked texts do get in the next test, are missing altogether.
    EXPECT_EQ(menuRows(menu), (std::vector<std::string>{"ctxCopy",
                                                        "!ctxPaste",
                                                        "!ctxDuplicate",
                                                        "!ctxDelete",
                                                        "-",
                                                        "!ctxBringForward",
                                                        "!ctxSendBackward",
                                                        "!ctxBringToFront",
                                                        "!ctxSendToBack",
                                                        "-",
                                                        "ctxToggleLock",
                                                        "!ctxToggleKnockout",
                                                        "ctxGroup",
                                                        "ctxUngroup",
                                                        "-",
                                                        "> 整列",
                                                        "> まとめて回転",
                                                        "!ctxRotate",
                                                        "!ctxFlipH",
                                                        "!ctxFlipV"}));
    // Both selected texts are locked, so the toggle offers to unlock. Neither is knocked out, so
    // the other toggle offers to knock out.
    EXPECT_EQ(menuItem(menu, "ctxToggleLock")->title, "ロック解除");
    EXPECT_EQ(menuItem(menu, "ctxToggleKnockout")->title, "型抜き(下地を見せる)");

    // One locked image object: Crop is there but disabled, the image section is left out.
    doc.setSelection({0});
    // The crop target is set by hand because this part changes the selection directly instead of
    // going through rightClickSelect.
    s.pendingCropTarget = CropTarget{CropTarget::Kind::object, 0};
    const auto single = menuRows(ContextMenuModel::build(doc, s));
    // Only the last two rows are compared: a separator followed by Crop at the very end shows that
    // no image rows come after it.
    EXPECT_EQ(std::vector<std::string>(single.end() - 2, single.end()),
              (std::vector<std::string>{"-", "!ctxCrop"}));
}

// The conditional items for a few selections: which appear and which stay away.
TEST(ContextMenuModel, ItemsFollowWhatIsSelected) {
    Annotation arrow = shape(Tool::arrow, {0, 0}, {40, 40});
    Annotation knocked = shape(Tool::ellipse, {50, 0}, {90, 40});
    knocked.knockout = true;
    // The flip items show how a mixed selection is judged: rect, star and heart alone do not get
    // them, but adding one arrow to a rect does. Union is the reverse, since a single arrow among
    // the shapes removes it.
    const struct {
        const char *name;
        std::vector<Annotation> selected;
        std::vector<const char *> present, absent;
    } cases[] = {
        {"two texts",
         {menuText("a"), menuText("b", {0, 50})},
         {"ctxMergeTexts", "ctxCreateClip", "ctxGroup", "ctxFlipH"},
         {"ctxUnionShapes", "ctxUngroup", "ctxReleaseClip", "ctxTextToPath"}},
        {"a rect and an arrow",
         {shape(Tool::rect, {0, 0}, {40, 40}), arrow},
         {"ctxFlipH", "ctxFlipV", "ctxCreateClip"},
         {"ctxUnionShapes", "ctxMergeTexts"}},
        {"closed shapes only",
         {shape(Tool::rect, {0, 0}, {40, 40}), shape(Tool::star, {50, 0}, {90, 40}),
          shape(Tool::heart, {0, 50}, {40, 90})},
         {"ctxUnionShapes", "ctxRotate"},
         {"ctxFlipH", "ctxFlipV"}},
        {"one plain rect",
         {shape(Tool::rect, {0, 0}, {40, 40})},
         {"ctxConvertToAnchors", "ctxToggleKnockout"},
         {"ctxGroup", "ctxCreateClip", "ctxFlipH", "ctxAddAnchorCorner"}},
        {"one text", {menuText("words")}, {"ctxTextToPath", "ctxFlipH"}, {"ctxSplitTextRuns"}},
        {"one arrow", {arrow}, {"ctxFlipH"}, {"ctxTextToPath", "ctxConvertToAnchors"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocument doc = test::bareDocument();
        doc.setAnnotations(c.selected);
        std::set<std::int64_t> all;
        // Annotations are selected by their index in the document, so three of them give the
        // selection {0, 1, 2}.
        for (std::size_t i = 0; i < c.selected.size(); ++i)
            all.insert(std::int64_t(i));
        doc.setSelection(all);
        // An empty situation means no clipboard content, no catalogue and no crop target, which
        // leaves the selection as the only thing that can make an item appear.
        const auto menu = ContextMenuModel::build(doc, {});
        for (const char *a : c.present)
            EXPECT_NE(menuItem(menu, a), nullptr) << a;
        for (const char *a : c.absent)
            EXPECT_EQ(menuItem(menu, a), nullptr) << a;
    }

    // The toggle keeps its action and changes its title: a shape that is already knocked out is
    // offered the way back.
    CanvasDocument doc = test::bareDocument();
    doc.setAnnotations({knocked});
    doc.setSelection({0});
    EXPECT_EQ(menuItem(ContextMenuModel::build(doc, {}), "ctxToggleKnockout")->title,
              "型抜きを解除");
}

// A vector shape's anchor items: the anchor under the click within 14 screen points, the
// corner/curve title from its tangent, and Delete This Point only with four anchors or more.
TEST(ContextMenuModel, AnchorItemsOfAVectorShape) {
    // The anchors are given in the same canvas coordinates as the clicks below, so distances can
    // be read straight off the numbers.
    Annotation tri = shape(Tool::polygon, {0, 0}, {100, 100});
    tri.shapeAnchors = {{50, 0}, {100, 100}, {0, 100}};
    Annotation quad = tri;
    quad.shapeAnchors = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

    // The reach is measured on screen. A click at (110, 100) is 10 canvas points from anchor 2: at
    // magnification 1 that is 10 screen points and hits, at 2 it is 20 and misses. At 0.01 all
    // four corners are within reach, and anchor 0, about 1.4 canvas points away, is the nearest.
    const struct {
        QPointF click;
        double magnification;
        std::optional<std::int64_t> anchor;
    } picks[] = {{{103, 97}, 1, 2},
                 {{110, 100}, 1, 2},
                 {{110, 100}, 2, std::nullopt},
                 {{50, 50}, 1, std::nullopt},
                 {{1, -1}, 0.01, 0}};
    for (const auto &p : picks)
        EXPECT_EQ(ContextMenuModel::anchorNear(quad, p.click, p.magnification), p.anchor)
            << p.click.x() << "," << p.click.y() << " at " << p.magnification;

    for (const Annotation &a : {tri, quad}) {
        CanvasDocument doc = test::bareDocument();
        doc.setAnnotations({a});
        doc.setSelection({0});
        // The menu takes the anchor from the document, so a test can choose one without simulating
        // a click.
        doc.selectedAnchor = 1;
        const auto menu = ContextMenuModel::build(doc, {});
        ASSERT_NE(menuItem(menu, "ctxToggleAnchorCurve"), nullptr);
        EXPECT_EQ(menuItem(menu, "ctxToggleAnchorCurve")->title, "この頂点を曲線化");
        // The triangle has three anchors and gets no Delete item, as two would no longer enclose
        // an area; the square has four and can spare one.
        EXPECT_EQ(menuItem(menu, "ctxDeleteAnchor") != nullptr, a.shapeAnchors.size() >= 4);
        EXPECT_NE(menuItem(menu, "ctxClearAnchors"), nullptr);
        // A shape that already has anchors has nothing left to convert, unlike the plain rect in
        // the selection table.
        EXPECT_EQ(menuItem(menu, "ctxConvertToAnchors"), nullptr);
    }
}

TEST(ContextMenuModel, ImageObjectSectionAndGroupRotation) {
    CanvasDocument doc = test::bareDocument();
    Annotation o = menuImageObject({10, 10}, {60, 60});
    // Sets up an object whose background was already removed: the model used is recorded and the
    // picture from before is kept, which are the inputs for the check mark and the Restore item
    // below.
    o.mattingModel = "fast";
    o.imageOriginalPNG = o.imagePNG;
    doc.setAnnotations({o, shape(Tool::rect, {100, 100}, {140, 140})});
    ContextMenuSituation s;
    s.pendingCropTarget = ContextMenuModel::rightClickSelect(doc, 0);
    EXPECT_EQ(s.pendingCropTarget, (CropTarget{CropTarget::Kind::object, 0}));

    auto menu = ContextMenuModel::build(doc, s);
    EXPECT_EQ(menuItem(menu, "ctxRestoreBackground"), nullptr); // no media services: left out
    EXPECT_EQ(menuSubmenu(menu, "高解像度化"), nullptr);
    const MenuEntry *mask = menuSubmenu(menu, "クリッピングマスク");
    ASSERT_NE(mask, nullptr);
    // The first child is None and each value checked equals its position, so the last of the seven
    // carries 6. None is ticked because the object was given no mask.
    ASSERT_EQ(mask->children.size(), 7u);
    EXPECT_TRUE(mask->children[0].checked); // None
    EXPECT_EQ(mask->children[6].value.toInt(), 6);
    EXPECT_EQ(menuRows(menu).back(), "ctxEditSmartObject");

    s.matting = fakeCatalogue();
    // Assigning a new menu ends the life of the old entries, so the mask pointer must not be used
    // from here on.
    menu = ContextMenuModel::build(doc, s);
    EXPECT_TRUE(menuSubmenu(menu, "背景を削除")->children[0].checked); // the model in use
    // Both submenus list the same models, but the recorded one is ticked only under background
    // removal.
    EXPECT_FALSE(menuSubmenu(menu, "被写体を削除")->children[0].checked);
    // The object had its original all along; the item returns now that the catalogue is filled.
    EXPECT_NE(menuItem(menu, "ctxRestoreBackground"), nullptr);
    const MenuEntry *up = menuSubmenu(menu, "高解像度化");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->children[2].value.toInt(), 4);

    doc.setSelection({0, 1});
    menu = ContextMenuModel::build(doc, {});
    const MenuEntry *turn = menuSubmenu(menu, "まとめて回転");
    ASSERT_NE(turn, nullptr);
    std::vector<std::pair<QString, double>> angles;
    for (const MenuEntry &e : turn->children)
        angles.emplace_back(e.shownTitle(), e.value.toDouble());
    // The shown titles use the real minus sign U+2212, not a hyphen, while the value is an
    // ordinary negative number. Typing a hyphen into this table would make the comparison fail.
    EXPECT_EQ(angles, (std::vector<std::pair<QString, double>>{{"+15°", 15},
                                                               {"+45°", 45},
                                                               {"+90°", 90},
                                                               {"\u221215°", -15},
                                                               {"\u221245°", -45},
                                                               {"\u221290°", -90}}));
    EXPECT_EQ(menuSubmenu(menu, "整列")->children.size(), 8u);
}

// The fakeCatalogue's menuRows in order: a ready model checked when in use, a downloadable one
// translated and then marked, one neither ready nor downloadable named so and still clickable
// (the click explains how to get it).
TEST(ContextMenuModel, MattingSubmenuTranslatesBeforeMarkingDownloads) {
    // Has to outlive both the building of the submenu and the shownTitle calls, so it is declared
    // first and stays until the end of the test.
    MenuLanguage english(AppLanguage::en);
    const MenuEntry m = ContextMenuModel::mattingSubmenuItem("背景を削除", QString("fast"),
                                                             "ctxMatting", fakeCatalogue());
    EXPECT_EQ(m.kind, MenuEntry::Kind::submenu);
    ASSERT_EQ(m.children.size(), 3u);
    // Order is what the second row checks: the name is looked up first and becomes Delete, then
    // the arrow is added. Joined the other way round, the text with the arrow would not match the
    // source string and would stay Japanese. U+FE0E asks for the plain text form of the arrow
    // instead of the emoji.
    const struct {
        QString shown, id;
        bool enabled, checked;
    } expected[] = {{"Fast", "fast", true, true},
                    {"Delete \u2B07\uFE0E", "big", true, false},
                    {"Gone — not downloaded", "gone", true, false}};
    // The size was asserted above, so indexing the children is in range.
    for (std::size_t i = 0; i < 3; ++i) {
        const MenuEntry &e = m.children[i];
        EXPECT_EQ(e.shownTitle(), expected[i].shown);
        EXPECT_EQ(e.value.toString(), expected[i].id);
        EXPECT_EQ(e.enabled, expected[i].enabled);
        EXPECT_EQ(e.checked, expected[i].checked);
        EXPECT_EQ(e.action, "ctxMatting");
    }
}
