/*
 * Answers questions about the inspector's widgets as JSON and drives it in three ways: selecting a
 * chip, pinning a group and scrolling. The probes work from the InspectorViews they are given,
 * fetch controls by name through a null-tolerant lookup and reply with values only. The accordion
 * functions share activePanel, which picks the panel to act on. Hit tests need a view that has a
 * native window, so every path to centreHit passes inWindow first.
 */
#include "editor/inspector/InspectorProbes.h"

#include "kit/accordion/AccordionHeaderView.h"
#include "kit/hosting/WindowInput.h"
#include "kit/inspector/IV2EditorCard.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/inspector/IV2Seg.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pictavo::InspectorProbes {

namespace {

using json = nlohmann::json;

std::string rectText(const QRect &r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// The frame as "(x, y, w, h)" with one decimal each.
std::string frameText(const QRect &r) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f, %.1f, %.1f)", double(r.x()), double(r.y()),
                  double(r.width()), double(r.height()));
    return buffer;
}

// A view is in a window when its top-level widget has a native window (a parked row's holder
// never gets one).
bool inWindow(const QWidget *view) {
    return view && view->window() && view->window()->windowHandle();
}

// Stops at the view's window, so a hidden owner of a dialog does not count. The view's own flag is
// not enough: a control in a hidden row can have isHidden() false, yet this answers true.
bool hiddenOrAncestorHidden(const QWidget *view) {
    for (const QWidget *w = view; w; w = w->parentWidget()) {
        if (w->isHidden())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// The view must be non-null and in a window, because view->window() is used unchecked.
// QRect::center() is in whole pixels: a rectangle at 10,20 sized 101x30 is tested at 60,34.
QWidget *centreHit(const QWidget *view) {
    const QRect r = WindowInput::windowRect(view);
    return WindowInput::hitAt(view->window(), r.center());
}

bool selfOrInside(const QWidget *view, const QWidget *hit) {
    return hit && (hit == view || view->isAncestorOf(hit));
}

std::string name(const QObject *object) {
    return WindowInput::className(object).toStdString();
}

QWidget *named(const InspectorViews &views, std::string_view key) {
    return views.named ? views.named(key) : nullptr;
}

// The views a layout arranges, in order (nested layouts are walked through).
std::vector<QWidget *> arranged(const QWidget *view) {
    std::vector<QWidget *> out;
    // The lambda calls itself, hence the named std::function captured by reference. Spacers have
    // neither widget nor layout and drop out: a layout holding A, a nested row of B and C, a
    // spacer and D yields A, B, C, D.
    std::function<void(QLayout *)> walk = [&](QLayout *layout) {
        for (int i = 0; layout && i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (QWidget *w = item->widget())
                out.push_back(w);
            else if (QLayout *inner = item->layout())
                walk(inner);
        }
    };
    if (view)
        walk(view->layout());
    return out;
}

json viewReport(const QWidget *view) {
    if (!inWindow(view))
        return {{"exists", false}};
    const QWidget *hit = centreHit(view);
    const bool inside = selfOrInside(view, hit);
    // Here "hidden" is the view's own flag, while alignReport also looks at its ancestors. The
    // blocking class is empty both when the view is reachable and when nothing was hit;
    // hitIsSelfOrChild tells the two apart.
    return {{"exists", true},
            {"hidden", view->isHidden()},
            {"enabled", view->isEnabled()},
            {"frameWin", rectText(WindowInput::windowRect(view))},
            {"hitClass", name(hit)},
            {"hitIsSelfOrChild", inside},
            {"userInteractionBlockedBy", hit && !inside ? name(hit) : std::string()}};
}

json alignReport(const QWidget *view, const char *viewName) {
    if (!inWindow(view))
        return {{"view", viewName}, {"inWindow", false}};
    const QWidget *hit = centreHit(view);
    // Stricter than viewReport's test: a hit on a child widget of the control gives hitIsSelf
    // false.
    return {{"view", viewName},
            {"inWindow", true},
            {"hidden", hiddenOrAncestorHidden(view)},
            {"enabled", view->isEnabled()},
            {"winRect", rectText(WindowInput::windowRect(view))},
            {"hit", name(hit)},
            {"hitIsSelf", hit == view}};
}

double alphaOf(const QWidget *view) {
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect()))
        return effect->opacity();
    return view->isWindow() ? view->windowOpacity() : 1.0;
}

// Depth bounds the recursion: nodes at depth 0 or 1 list their children under "sub", deeper ones
// stop. iv2Frames starts at 1, so its nodes get one level of children, and those have no "sub"
// key. The frame is relative to the parent widget, not to the window.
json node(const QWidget *view, int depth) {
    json n{{"cls", name(view)},          {"frame", rectText(view->geometry())},
           {"hidden", view->isHidden()}, {"alpha", alphaOf(view)},
           {"inWindow", inWindow(view)}, {"hiddenAnc", hiddenOrAncestorHidden(view)}};
    if (depth <= 1) {
        std::vector<QWidget *> children;
        // A view with a layout shows what the layout arranges; any other its first six children.
        if (view->layout()) {
            children = arranged(view);
        } else {
            for (QObject *child : view->children())
                if (child->isWidgetType() && children.size() < 6)
                    children.push_back(static_cast<QWidget *>(child));
        }
        json sub = json::array();
        for (const QWidget *child : children)
            sub.push_back(node(child, depth + 1));
        n["sub"] = std::move(sub);
    }
    return n;
}

json withOk(json dump) {
    dump["ok"] = true;
    return dump;
}

} // namespace

// Only the section's own hidden flag counts, so the choice holds even while an ancestor is hidden.
// A deleted section reads as null and falls through to the object panel. The result can be null,
// which the callers here check.
IV2PanelBuilder *activePanel(const InspectorViews &views) {
    if (views.globalSection && !views.globalSection->isHidden())
        return views.globalPanel;
    return views.objectPanel;
}

json toggleAccordion(const InspectorViews &views, const QString &title) {
    IV2PanelBuilder *panel = activePanel(views);
    if (!panel)
        return {{"ok", false}};
    // The card is read after the selection, so the reply names the card open afterwards. When no
    // chip matches, "ok" is false but "editor" is still filled from the current card.
    const bool found = panel->selectChip(title);
    IV2EditorCard *card = panel->editorCard();
    return {{"ok", found}, {"editor", card ? card->groupID().toStdString() : std::string()}};
}

json accordionDump(const InspectorViews &views) {
    IV2PanelBuilder *panel = activePanel(views);
    return panel ? withOk(panel->debugDump()) : json{{"ok", false}};
}

json chipPin(const InspectorViews &views, const QString &id) {
    IV2PanelBuilder *panel = activePanel(views);
    if (!panel)
        return {{"ok", false}};
    // Toggling comes before the dump, so the reply shows the new state. "ok" says only that a
    // panel was there.
    panel->togglePin(id);
    return withOk(panel->debugDump());
}

json iv2Frames(const InspectorViews &views) {
    const QWidget *object = views.objectSection;
    json nodes = json::array();
    for (const QWidget *view : arranged(object))
        nodes.push_back(node(view, 1));
    // A missing section is not an error here: it reports hidden, a frame of (0.0, 0.0, 0.0, 0.0)
    // and an empty object list, with "ok" still true.
    return {{"ok", true},
            {"objectHidden", !object || object->isHidden()},
            {"objectFrame", frameText(object ? object->geometry() : QRect())},
            {"stackFrame",
             frameText(views.inspectorStack ? views.inspectorStack->geometry() : QRect())},
            {"object", std::move(nodes)}};
}

json segProbe(const InspectorViews &views) {
    if (!views.window)
        return {{"ok", false}};
    QWidget *shapeSeg = named(views, "shapeSeg");
    json frames = json::array();
    for (const QWidget *view : arranged(views.objectSection)) {
        if (view->isHidden())
            continue;
        std::string kind;
        if (view == shapeSeg)
            kind = "shapeSeg";
        else if (auto *header = dynamic_cast<const AccordionHeaderView *>(view))
            kind = "HEADER:" + header->title().toStdString();
        else
            kind = name(view);
        const QRect r = WindowInput::windowRect(view);
        frames.push_back(
            {{"k", kind}, {"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}});
    }
    // Filled when an accordion header lies over the shape control's centre, so that a click meant
    // for the control would land on the header.
    std::string hitHeaderTitle;
    if (inWindow(shapeSeg))
        if (auto *header = dynamic_cast<const AccordionHeaderView *>(centreHit(shapeSeg)))
            hitHeaderTitle = header->title().toStdString();
    const auto *seg = dynamic_cast<const IV2Seg *>(shapeSeg);
    return {{"ok", true},
            {"shapeSeg", viewReport(shapeSeg)},
            {"shapeSegSelected", seg ? seg->selectedSegment() : -1},
            {"strokeWell", viewReport(named(views, "strokeWell"))},
            {"tab", views.tab},
            {"hitHeaderTitle", hitHeaderTitle},
            {"allFrames", std::move(frames)}};
}

// "ok" is true whatever is missing; each part tells through "inWindow" whether its control was
// found in a window. The last click comes from a static of IV2Seg, so it is not tied to the editor
// these views belong to.
json alignProbe(const InspectorViews &views) {
    return {
        {"ok", true},
        {"h", alignReport(named(views, "alignHSeg"), "alignHSeg")},
        {"v", alignReport(named(views, "alignVSeg"), "alignVSeg")},
        {"underlineWell", alignReport(named(views, "underlineColorWell"), "underlineColorWell")},
        {"lastClick", IV2Seg::debugLast().toStdString()}};
}

const std::vector<std::string_view> &viewProbeNames() {
    static const std::vector<std::string_view> names{"textPathSeg",
                                                     "textBoxSeg",
                                                     "underlineSeg",
                                                     "underlineColorWell",
                                                     "mosaicStyleSeg",
                                                     "halftoneStyleSeg",
                                                     "halftoneColorModeSeg",
                                                     "counterShapePanel",
                                                     "magKindPanel",
                                                     "calloutShapeSeg",
                                                     "alignHSeg",
                                                     "alignVSeg",
                                                     "shapeSeg",
                                                     "lineDashSeg",
                                                     "textAlignSeg",
                                                     "shadowOnToggle",
                                                     "htOnToggle",
                                                     "terminalToggleBtn",
                                                     "terminalPane"};
    return names;
}

json viewProbe(const InspectorViews &views, const std::string &viewName) {
    const auto &names = viewProbeNames();
    // The list is the gate: a name outside it is refused even if the editor knows it.
    // "strokeWell", which segProbe reads, is not listed and answers "ok" false here.
    QWidget *view = std::find(names.begin(), names.end(), viewName) != names.end()
                        ? named(views, viewName)
                        : nullptr;
    if (!inWindow(view))
        return {{"ok", false}, {"view", viewName}};
    // "inWindow" here means the editor's own window, so a view that sits in another window answers
    // "ok" true with "inWindow" false.
    return {{"ok", true},
            {"view", viewName},
            {"winRect", rectText(WindowInput::windowRect(view))},
            {"hidden", hiddenOrAncestorHidden(view)},
            {"inWindow", views.window && view->window() == views.window}};
}

json inspectorScroll(const InspectorViews &views, double y) {
    QScrollArea *scroll = views.inspectorScroll;
    QWidget *doc = scroll ? scroll->widget() : nullptr;
    if (!doc)
        return {{"ok", false}};
    const double docHeight = doc->height();
    const double furthest = std::max(0.0, docHeight - scroll->viewport()->height());
    // With a document 1200 high in a viewport of 500 the furthest offset is 700: 650 stays 650,
    // while -1 and 900 both become 700. A NaN fails the comparisons and also goes to the end. A
    // document shorter than the viewport gives 0.
    const double target = y >= 0 && y <= furthest ? y : furthest;
    // The scroll bar takes whole pixels, but the reply keeps the unrounded target: 10.6 scrolls to
    // 11 and reports 10.6.
    scroll->verticalScrollBar()->setValue(int(std::lround(target)));
    return {{"ok", true}, {"y", target}, {"docHeight", docHeight}};
}

} // namespace pictavo::InspectorProbes
