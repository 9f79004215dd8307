/*
 * Turns a right click into a list of menu entries that carry a title, an action name and sometimes
 * a value; running the actions is left to whoever shows the menu. rightClickSelect first makes the
 * selection match the click and names what a crop would apply to, and build then reads that
 * selection to choose between the card's menu and the objects' menu. The situation struct supplies
 * what the document does not hold, such as clipboard state and the matting models. Commands that
 * make no sense for the selection are left out, while those that are only blocked at the moment
 * are shown disabled.
 */
#include "canvas/interaction/ContextMenuModel.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/ShapeUnion.h"
#include "canvas/interaction/paths/AnchorPaths.h"
#include "canvas/painters/ShapePainter.h"
#include "canvas/state/CanvasDocument.h"
#include "foundation/Localization.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

QString MenuEntry::shownTitle() const {
    // The suffix is joined after translation, since a title with a mark attached would not be
    // found as a translation key.
    return (translated ? LE(title) : title) + suffix;
}

namespace ContextMenuModel {

namespace {

MenuEntry item(const char *title, const char *action, bool enabled = true) {
    MenuEntry e;
    e.title = QString::fromUtf8(title);
    e.action = QString::fromLatin1(action);
    e.enabled = enabled;
    return e;
}

MenuEntry separator() {
    MenuEntry e;
    e.kind = MenuEntry::Kind::separator;
    return e;
}

MenuEntry submenu(const char *title, std::vector<MenuEntry> children) {
    MenuEntry e;
    e.kind = MenuEntry::Kind::submenu;
    e.title = QString::fromUtf8(title);
    e.children = std::move(children);
    return e;
}

// Several entries can share one action and differ only in the value they carry, as the mask
// shapes, upscale factors and angles do. Pass translated as false for a title that is to be shown
// as it stands.
MenuEntry valued(const char *title, const char *action, QVariant value, bool translated = true) {
    MenuEntry e = item(title, action);
    e.value = std::move(value);
    e.translated = translated;
    return e;
}

bool isImageObject(const Annotation &a) {
    return a.tool == Tool::object && a.imagePNG.has_value();
}

bool hasCustomAnchors(const Annotation &a) {
    // An outline needs at least three anchors to enclose an area, so one or two do not count as
    // custom; any vector subpath does.
    return a.shapeAnchors.size() > 2 || !a.vectorSubpaths.empty();
}

// The first number picks the list, a negative one meaning the shape's own anchors: (-1, 2) is
// shapeAnchors[2], and (0, 3) is anchor 3 of the first subpath. Nothing is range-checked here, so
// the reference has to come from customAnchorMap of the same annotation.
QPointF anchorPoint(const Annotation &a, std::pair<std::int64_t, std::int64_t> ref) {
    const auto [sp, k] = ref;
    return sp < 0 ? a.shapeAnchors[std::size_t(k)]
                  : a.vectorSubpaths[std::size_t(sp)].anchors[std::size_t(k)];
}

// Paste is enabled by copied annotations or by an image on the clipboard, whereas objectMenu looks
// at copied annotations only. The four stacking commands need at least one annotation, because the
// card has nothing to move past without one.
std::vector<MenuEntry> cardMenu(const CanvasDocument &doc, const ContextMenuSituation &s) {
    const bool hasAnnotations = !doc.annotations().empty();
    std::vector<MenuEntry> m = {
        item("コピー", "ctxCardCopy"),
        item("ペースト", "ctxPaste", s.annotationClipboardFilled || s.clipboardHasImage),
        item("複製", "ctxCardDuplicate"),
        separator(),
        item("前面へ", "ctxCardForward", hasAnnotations),
        item("背面へ", "ctxCardBackward", hasAnnotations),
        item("最前面へ", "ctxCardToFront", hasAnnotations),
        item("最背面へ", "ctxCardToBack", hasAnnotations),
        separator(),
        item("左右反転", "ctxCardFlipH"),
        item("上下反転", "ctxCardFlipV"),
    };
    if (s.pendingCropTarget) {
        m.push_back(separator());
        m.push_back(item("クロップ", "ctxCrop"));
    }
    // A blank canvas has no picture to cut a subject from, and without a model list there is
    // nothing to fill the submenus with, so the whole block is left out in either case.
    if (!doc.image().isBlankCanvas && s.matting) {
        m.push_back(separator());
        m.push_back(mattingSubmenuItem("背景を削除", std::nullopt, "ctxCardMatting", *s.matting));
        m.push_back(
            mattingSubmenuItem("被写体を削除", std::nullopt, "ctxCardMattingSubject", *s.matting));
        if (s.cardOriginalBasePresent)
            m.push_back(item("背景を戻す", "ctxRestoreBackgroundCard"));
    }
    return m;
}

// Item 15: the anchor items of a closed shape, Edit Vertices, or Convert to Path.
void singleSection(std::vector<MenuEntry> &m, const CanvasDocument &doc, const Annotation &a) {
    // This test has to come before the plain closed-shape test below, which is also true for a
    // shape with custom anchors and would offer to start vertex editing again.
    if (ShapeUnion::isClosedShape(a) && hasCustomAnchors(a)) {
        m.push_back(separator());
        m.push_back(item("アンカーを追加 (角)", "ctxAddAnchorCorner"));
        m.push_back(item("アンカーを追加 (曲線)", "ctxAddAnchorCurve"));
        const auto map = ShapePainter::customAnchorMap(a);
        const std::optional<std::int64_t> anchor = doc.selectedAnchor;
        // The selected anchor is a flat index over the shape's own anchors and its subpaths. It is
        // checked against the current map because it is kept in the document apart from the
        // annotation and may not fit this one.
        if (anchor && *anchor >= 0 && std::size_t(*anchor) < map.size()) {
            const QPointF t = AnchorPaths::anchorTangent(a, map[std::size_t(*anchor)]);
            // An anchor counts as curved when either part of its tangent exceeds 0.001, and the
            // title names what the click will do: tangent (5, 0) offers the corner, (0, 0) offers
            // the curve.
            const bool curved = std::max(std::abs(t.x()), std::abs(t.y())) > 0.001;
            m.push_back(
                item(curved ? "この頂点を角にする" : "この頂点を曲線化", "ctxToggleAnchorCurve"));
            // Deleting is offered from four anchors up, so that three are left to form an outline.
            if (map.size() >= 4)
                m.push_back(item("この頂点を削除", "ctxDeleteAnchor"));
        }
        m.push_back(item("頂点編集を解除", "ctxClearAnchors"));
    } else if (ShapeUnion::isClosedShape(a)) {
        m.push_back(separator());
        m.push_back(item("頂点を編集 (自由変形)", "ctxConvertToAnchors"));
    } else if (a.tool == Tool::text && !a.text.isEmpty()) {
        m.push_back(separator());
        m.push_back(item("パス化 (図形に変換)", "ctxTextToPath"));
    }
}

void imageSection(std::vector<MenuEntry> &m, const Annotation &a, const ContextMenuSituation &s) {
    m.push_back(separator());
    // The position in this list is both the value sent with the action and the number compared
    // with maskShape, so the titles cannot be reordered without changing what stored annotations
    // mean.
    static const char *masks[] = {"なし", "角丸四角", "楕円", "三角形", "星", "多角形", "ハート"};
    std::vector<MenuEntry> maskItems;
    for (int n = 0; n < 7; ++n) {
        MenuEntry e = valued(masks[n], "ctxSetMask", n);
        e.checked = a.maskShape == n;
        maskItems.push_back(std::move(e));
    }
    m.push_back(submenu("クリッピングマスク", std::move(maskItems)));
    if (s.matting) {
        // Only background removal passes the annotation's current model and so gets a tick;
        // subject removal passes none and shows no tick.
        m.push_back(mattingSubmenuItem("背景を削除", a.mattingModel, "ctxMatting", *s.matting));
        m.push_back(
            mattingSubmenuItem("被写体を削除", std::nullopt, "ctxMattingSubject", *s.matting));
        // Restoring needs the pixels from before the removal, so the entry appears only while the
        // annotation still holds them.
        if (a.imageOriginalPNG)
            m.push_back(item("背景を戻す", "ctxRestoreBackground"));
        m.push_back(
            submenu("高解像度化", {valued("2倍", "ctxUpscale", 2), valued("3倍", "ctxUpscale", 3),
                                   valued("4倍", "ctxUpscale", 4)}));
    }
    m.push_back(separator());
    m.push_back(item("スマートオブジェクトを編集", "ctxEditSmartObject"));
}

// Collects the selected annotations first, skipping indices outside the list, and derives from
// them the few flags the rest of the menu is built on. Entries that need exactly one object go
// through the pointer only, which is null for any other number, so each use tests it first.
std::vector<MenuEntry> objectMenu(const CanvasDocument &doc, const ContextMenuSituation &s) {
    const auto &list = doc.annotations();
    std::vector<const Annotation *> sel;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < list.size())
            sel.push_back(&list[std::size_t(i)]);
    const auto any = [&sel](auto pred) { return std::any_of(sel.begin(), sel.end(), pred); };
    const auto all = [&sel](auto pred) { return std::all_of(sel.begin(), sel.end(), pred); };
    // One unlocked object is enough: a selection of one locked and one unlocked counts as editable
    // and offers to lock, while an all-locked one offers to unlock. The lock entry itself is never
    // disabled, since otherwise a locked object could not be unlocked from here.
    const bool editable = any([](const Annotation *a) { return !a->locked; });
    const bool one = sel.size() == 1;
    const bool several = sel.size() >= 2;
    const Annotation *only = one ? sel.front() : nullptr;

    std::vector<MenuEntry> m = {
        item("コピー", "ctxCopy"),
        item("ペースト", "ctxPaste", editable && s.annotationClipboardFilled),
        item("複製", "ctxDuplicate", editable),
        item("削除", "ctxDelete", editable),
        separator(),
        item("前面へ", "ctxBringForward", editable),
        item("背面へ", "ctxSendBackward", editable),
        item("最前面へ", "ctxBringToFront", editable),
        item("最背面へ", "ctxSendToBack", editable),
        separator(),
        item(editable ? "ロック" : "ロック解除", "ctxToggleLock"),
        item(only && only->knockout ? "型抜きを解除" : "型抜き(下地を見せる)", "ctxToggleKnockout",
             editable && one),
    };
    if (several)
        m.push_back(item("グループ化", "ctxGroup"));
    if (any([](const Annotation *a) { return a->groupID != 0; }))
        m.push_back(item("グループ解除", "ctxUngroup"));
    if (editable) {
        if (only && only->tool == Tool::text && only->normalizedTextRuns().size() >= 2)
            m.push_back(item("テキストを色ごとに分割", "ctxSplitTextRuns"));
        // The check for several objects also matters because all_of is true for an empty list.
        if (several && all([](const Annotation *a) { return a->tool == Tool::text; }))
            m.push_back(item("1つのテキストに結合", "ctxMergeTexts"));
        if (only)
            singleSection(m, doc, *only);
        // Other objects may be selected as well; two closed shapes among them are enough.
        if (std::count_if(sel.begin(), sel.end(),
                          [](const Annotation *a) { return ShapeUnion::isClosedShape(*a); }) >= 2)
            m.push_back(item("図形を結合", "ctxUnionShapes"));
        if (several)
            m.push_back(item("クリッピングマスクを作成", "ctxCreateClip"));
        if (any([](const Annotation *a) { return a->clipMaskUID != 0; }))
            m.push_back(item("クリッピングマスクを解除", "ctxReleaseClip"));
    }
    m.push_back(separator());
    if (several) {
        m.push_back(
            submenu("整列", {item("左揃え", "ctxAlignLeft"), item("左右中央", "ctxAlignCenterX"),
                             item("右揃え", "ctxAlignRight"), item("上揃え", "ctxAlignTop"),
                             item("上下中央", "ctxAlignCenterY"), item("下揃え", "ctxAlignBottom"),
                             item("左右に等間隔", "ctxAlignDistribX"),
                             item("上下に等間隔", "ctxAlignDistribY")}));
        std::vector<MenuEntry> angles;
        // The title is built from the sign and the absolute value, so -45 reads with a true minus
        // sign while the entry carries -45.0 as its value. It is assigned after the call because
        // valued takes a plain C string, and marked untranslated because it is only a number.
        for (int deg : {15, 45, 90, -15, -45, -90}) {
            const QString title = (deg < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                                  QString::number(std::abs(deg)) + QStringLiteral("°");
            MenuEntry e = valued("", "ctxRotateGroup", double(deg), false);
            e.title = title;
            angles.push_back(std::move(e));
        }
        m.push_back(submenu("まとめて回転", std::move(angles)));
    }
    m.push_back(item("90°回転", "ctxRotate", editable));
    // Flips are left out when the selection holds nothing but closed shapes; one text or image
    // among them brings the entries back.
    if (any([](const Annotation *a) { return !ShapeUnion::isClosedShape(*a); })) {
        m.push_back(item("左右反転", "ctxFlipH", editable));
        m.push_back(item("上下反転", "ctxFlipV", editable));
    }
    if (s.pendingCropTarget) {
        m.push_back(separator());
        m.push_back(item("クロップ", "ctxCrop", editable));
    }
    // Needs a single unlocked object that holds image data; an object without a PNG gets none of
    // these entries.
    if (editable && only && isImageObject(*only))
        imageSection(m, *only, s);
    return m;
}

} // namespace

// The selection is changed first and read afterwards, so the returned crop target always describes
// the new state. A click on a member of a multiple selection keeps it: with 2 and 5 selected, a
// hit on 5 keeps both and returns none, while a hit on 3 selects 3 alone.
std::optional<CropTarget> rightClickSelect(CanvasDocument &doc, std::optional<std::size_t> hit) {
    if (!hit) {
        doc.setSelection({});
        doc.setCardSelected(true);
    } else {
        if (!doc.selection().count(std::int64_t(*hit)))
            doc.setSelection({std::int64_t(*hit)});
        doc.setCardSelected(false);
    }
    const auto &sel = doc.selection();
    if (sel.size() == 1) {
        const std::int64_t i = *sel.begin();
        if (i >= 0 && std::size_t(i) < doc.annotations().size() &&
            isImageObject(doc.annotations()[std::size_t(i)]))
            return CropTarget{CropTarget::Kind::object, i};
    }
    // Reached without a hit only when the selection has just been emptied, so the card is the one
    // thing left to crop.
    if (!hit)
        return CropTarget{CropTarget::Kind::card, 0};
    return std::nullopt;
}

std::optional<std::int64_t> anchorNear(const Annotation &a, QPointF click, double magnification) {
    const auto map = ShapePainter::customAnchorMap(a);
    // The nearest anchor is searched in the annotation's local space, where the anchors are
    // stored, so the click is converted first.
    const std::optional<std::size_t> flat =
        AnchorPaths::nearestAnchorFlat(a, AnnotationGeometry::localPoint(click, a));
    if (!flat || *flat >= map.size())
        return std::nullopt;
    // The distance is measured on the canvas instead, after taking the anchor back to world space,
    // so that the reach is the same on screen for a rotated annotation. At magnification 2 it is
    // 14 / 2 = 7 canvas points.
    const QPointF p = AnnotationGeometry::worldPoint(anchorPoint(a, map[*flat]), a);
    const double reach = 14 / std::max(magnification, 0.05);
    if (std::hypot(p.x() - click.x(), p.y() - click.y()) > reach)
        return std::nullopt;
    // The result is an index into customAnchorMap, the same numbering singleSection expects in the
    // document's selectedAnchor.
    return std::int64_t(*flat);
}

std::vector<MenuEntry> build(const CanvasDocument &doc, const ContextMenuSituation &s) {
    // An empty selection means the card, which is why rightClickSelect has to run before this for
    // the menu to fit the click.
    return doc.selection().empty() ? cardMenu(doc, s) : objectMenu(doc, s);
}

// Makes one child per model in the order of the rows, all sharing the action and told apart by the
// model id in the value. Without a current model no child is ticked, and an empty list of rows
// gives a submenu with no children.
MenuEntry mattingSubmenuItem(const QString &title, const std::optional<QString> &current,
                             const QString &action, const std::vector<MattingModelRow> &rows) {
    MenuEntry parent;
    parent.kind = MenuEntry::Kind::submenu;
    parent.title = title;
    for (const MattingModelRow &row : rows) {
        MenuEntry e;
        e.title = row.name;
        // Translated first, then marked: the mark is no part of the name's translation. A
        // model that can be neither used nor downloaded says so; a click on it explains how to
        // get it.
        if (!row.ready && row.downloadable)
            e.suffix = QStringLiteral(" \u2B07\uFE0E");
        else if (!row.ready)
            e.suffix = QStringLiteral(" — ") + LE(QStringLiteral("未ダウンロード"));
        e.action = action;
        e.value = row.id;
        e.checked = current && *current == row.id;
        parent.children.push_back(std::move(e));
    }
    return parent;
}

} // namespace ContextMenuModel
} // namespace pictavo
