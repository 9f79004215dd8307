#pragma once

#include "canvas/interaction/PointerController.h"
#include "document/Annotation.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

class CanvasDocument;

// One row of the canvas's context menu, as a model the presenter shows and tests read.
struct MenuEntry {
    enum class Kind { action, separator, submenu };
    Kind kind = Kind::action;
    QString title;          // a source text, shown through LE unless `translated` is false
    bool translated = true; // false for fixed titles ("+15°")
    QString suffix;         // appended after the translation (the download mark)
    QString action;         // the canvas command ("ctxCopy"); empty for separators and parents
    bool enabled = true;
    bool checked = false;
    QVariant value; // what the command reads from its item (an angle, a model id)
    std::vector<MenuEntry> children;

    QString shownTitle() const;
};

// One matting model of the media services' catalogue.
struct MattingModelRow {
    QString id;
    QString name;
    bool ready = false;
    bool downloadable = false;
    double sizeMB = 0;
};

// What the menu is built for: the document after the right click's selection, and what lies
// around it.
struct ContextMenuSituation {
    std::optional<CropTarget> pendingCropTarget;
    bool annotationClipboardFilled = false;
    bool clipboardHasImage = false;
    bool cardOriginalBasePresent = false;
    // The matting catalogue, present once the media services installed their hook; without it
    // the background removal, restore and upscale items are left out.
    std::optional<std::vector<MattingModelRow>> matting;
};

// The secondary click's menu: which items, in which order, enabled and checked how.
namespace ContextMenuModel {

// The right click's selection: nothing hit selects the card; an unselected annotation becomes
// the whole selection; a selected one keeps it. Returns what the Crop item will crop: the one
// selected image object, else the card when nothing was hit.
std::optional<CropTarget> rightClickSelect(CanvasDocument &doc, std::optional<std::size_t> hit);

// The anchor of `a` under `click` (document points) within 14 screen points at `magnification`
// (floored at 0.05), as a flat index; none when no anchor is that near.
std::optional<std::int64_t> anchorNear(const Annotation &a, QPointF click, double magnification);

// The card menu with nothing selected, else the object menu of the selection.
std::vector<MenuEntry> build(const CanvasDocument &doc, const ContextMenuSituation &s);

// A submenu listing the matting models in catalogue order: a model not ready but downloadable
// is translated and then marked " ⬇︎"; one neither ready nor downloadable is listed disabled;
// `current` carries the check mark.
MenuEntry mattingSubmenuItem(const QString &title, const std::optional<QString> &current,
                             const QString &action, const std::vector<MattingModelRow> &rows);

} // namespace ContextMenuModel
} // namespace pictavo
