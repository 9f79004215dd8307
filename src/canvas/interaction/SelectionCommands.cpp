/*
 * Changes the selection, locks and groups by list index. The editing commands drop invalid
 * indices, check their precondition, record undo, then change a copy of the list and set it once.
 */
#include "canvas/interaction/SelectionCommands.h"

#include "canvas/state/CanvasDocument.h"

#include <algorithm>

namespace pictavo::SelectionCommands {

namespace {

std::vector<std::size_t> validSelection(const CanvasDocument &doc) {
    std::vector<std::size_t> out;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < doc.annotations().size())
            out.push_back(std::size_t(i));
    return out;
}

} // namespace

bool cycleSelection(CanvasDocument &doc, Tool &tool, bool forward) {
    const std::int64_t count = std::int64_t(doc.annotations().size());
    if (count == 0)
        return false;
    tool = Tool::select;
    // An empty selection counts as -1, so forward starts at 0 and backward gives -2, which wraps
    // to the last. With three annotations and the last selected, forward gives 3 and wraps to 0.
    const std::int64_t b = doc.selection().empty() ? -1 : *doc.selection().rbegin();
    std::int64_t next = forward ? b + 1 : b - 1;
    if (next >= count)
        next = 0;
    if (next < 0)
        next = count - 1;
    doc.setSelection({next});
    return true;
}

// Open text is committed first, since that may change the list; indices and copy are taken
// afterwards.
bool toggleLockSelection(CanvasDocument &doc) {
    if (doc.commitTextField)
        doc.commitTextField();
    const std::vector<std::size_t> sel = validSelection(doc);
    if (sel.empty())
        return false;
    doc.recordUndo();
    std::vector<Annotation> list = doc.annotations();
    // One unlocked member is enough to lock them all, so a mixed selection becomes locked.
    const bool lock =
        std::any_of(sel.begin(), sel.end(), [&](std::size_t i) { return !list[i].locked; });
    for (std::size_t i : sel)
        list[i].locked = lock;
    doc.setAnnotations(std::move(list));
    return true;
}

bool groupSelection(CanvasDocument &doc) {
    const std::vector<std::size_t> sel = validSelection(doc);
    if (sel.size() < 2)
        return false;
    doc.recordUndo();
    std::vector<Annotation> list = doc.annotations();
    // The whole list is searched, not just the selection, so the new id is unused. Starting from 0
    // makes the first group 1 and keeps 0 for ungrouped annotations.
    std::int64_t id = 0;
    for (const Annotation &a : list)
        id = std::max(id, a.groupID);
    for (std::size_t i : sel)
        list[i].groupID = id + 1;
    doc.setAnnotations(std::move(list));
    return true;
}

bool ungroupSelection(CanvasDocument &doc) {
    // An id may be listed twice; that does no harm, as the list is only searched.
    std::vector<std::int64_t> ids;
    for (std::size_t i : validSelection(doc))
        if (doc.annotations()[i].groupID != 0)
            ids.push_back(doc.annotations()[i].groupID);
    if (ids.empty())
        return false;
    doc.recordUndo();
    std::vector<Annotation> list = doc.annotations();
    for (Annotation &a : list)
        if (std::find(ids.begin(), ids.end(), a.groupID) != ids.end())
            a.groupID = 0;
    doc.setAnnotations(std::move(list));
    return true;
}

} // namespace pictavo::SelectionCommands
