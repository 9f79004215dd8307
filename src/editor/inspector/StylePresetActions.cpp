#include "editor/inspector/StylePresetActions.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/StyleToolSets.h"
#include "document/presets/AnnoPresetStore.h"
#include "document/presets/LineStyleStore.h"
#include "document/presets/ShapeStyleStore.h"
#include "foundation/Localization.h"

#include <QPointer>

namespace pictavo {

StylePresetActions::StylePresetActions(CanvasView &canvas) : canvas_(canvas) {}

// --- Annotation presets

void StylePresetActions::annoPresetPressed(int tag) {
    const auto visible = AnnoPresetStore::visible(annoPresetTool);
    if (tag < 0 || std::size_t(tag) >= visible.size())
        return;
    canvas_.applyAnnoPreset(visible[std::size_t(tag)].style, annoPresetTool);
    call(hooks.syncObjectControls);
    call(hooks.focusCanvas);
}

void StylePresetActions::saveAnnoPresetPressed() {
    const Tool tool = annoPresetTool;
    const auto store = [this](Annotation style, Tool t) {
        std::vector<Annotation> list = AnnoPresetStore::custom(t);
        list.push_back(std::move(style));
        AnnoPresetStore::saveCustom(list, t);
        call(hooks.rebuildAnnoPresets);
    };
    if (tool != Tool::text || !hooks.askText) {
        store(canvas_.currentAnnoStyle(tool), tool);
        return;
    }
    QPointer<CanvasView> canvas(&canvas_);
    hooks.askText(LE("プリセット名を付けて保存"), LE("例: テロップ用"), QString(),
                  [this, canvas, store](std::optional<QString> name) {
                      if (!name || !canvas)
                          return;
                      // The style as it is when the name is given, not when asked.
                      Annotation style = canvas->currentAnnoStyle(Tool::text);
                      const QString trimmed = name->trimmed();
                      if (!trimmed.isEmpty())
                          style.trackName = trimmed;
                      store(std::move(style), Tool::text);
                  });
}

void StylePresetActions::renameAnnoPresetPressed(int tag) {
    const Tool tool = annoPresetTool;
    const auto visible = AnnoPresetStore::visible(tool);
    if (tag < 0 || std::size_t(tag) >= visible.size() || !hooks.askText)
        return;
    hooks.askText(LE("プリセット名"), QString(), AnnoPresetStore::name(visible[std::size_t(tag)]),
                  [this, tag, tool](std::optional<QString> text) {
                      const QString trimmed = text ? text->trimmed() : QString();
                      if (trimmed.isEmpty())
                          return;
                      AnnoPresetStore::rename(tag, trimmed, tool);
                      call(hooks.rebuildAnnoPresets);
                  });
}

void StylePresetActions::deleteAnnoPresetPressed(int tag) {
    const Tool tool = annoPresetTool;
    if (!hooks.confirmDelete)
        return;
    hooks.confirmDelete([this, tag, tool] {
        AnnoPresetStore::removeVisible(tag, tool);
        call(hooks.rebuildAnnoPresets);
        call(hooks.focusCanvas);
    });
}

bool StylePresetActions::debugApplyAnnoPresetNamed(const QString &name, std::int64_t index) {
    const auto &list = canvas_.document().annotations();
    if (index < 0 || std::size_t(index) >= list.size())
        return false;
    const auto preset = AnnoPresetStore::find(name, list[std::size_t(index)].tool);
    if (!preset)
        return false;
    canvas_.applyAnnoPreset(*preset, index);
    return true;
}

// --- Line and shape styles

void StylePresetActions::lineStylePresetPressed(int tag) {
    const auto all = LineStyleStore::all();
    if (tag < 0 || std::size_t(tag) >= all.size())
        return;
    const LineStyle &style = all[std::size_t(tag)];
    canvas_.applyLineStyle(style);
    if (hooks.showObjectColor)
        hooks.showObjectColor(Color::fromRGBA(style.color));
    call(hooks.syncObjectControls);
    call(hooks.focusCanvas);
}

void StylePresetActions::shapePresetPressed(int tag) {
    const auto all = ShapeStyleStore::all();
    if (tag < 0 || std::size_t(tag) >= all.size())
        return;
    const ShapeStyle &style = all[std::size_t(tag)];
    canvas_.applyShapeStyle(style);
    if (hooks.showObjectColor)
        hooks.showObjectColor(Color::fromRGBA(style.color));
    call(hooks.syncObjectControls);
    call(hooks.focusCanvas);
}

void StylePresetActions::saveLineStylePressed() {
    const auto selected = canvas_.queries().selectedAnnotation();
    // A selection of another kind says nothing about lines: the next line's style is saved.
    const Annotation source = selected && StyleToolSets::line(selected->tool)
                                  ? *selected
                                  : canvas_.styleProxy(Tool::line, QPointF(0, 0));
    auto list = LineStyleStore::custom();
    list.push_back(LineStyle::from(source));
    LineStyleStore::saveCustom(list);
    call(hooks.rebuildLinePresets);
    call(hooks.focusCanvas);
}

void StylePresetActions::saveShapeStylePressed() {
    const auto selected = canvas_.queries().selectedAnnotation();
    const Annotation source = selected && ToolInfo::isShape(selected->tool)
                                  ? *selected
                                  : canvas_.styleProxy(Tool::rect, QPointF(0, 0));
    auto list = ShapeStyleStore::custom();
    list.push_back(ShapeStyle::from(source));
    ShapeStyleStore::saveCustom(list);
    call(hooks.rebuildShapePresets);
    call(hooks.focusCanvas);
}

void StylePresetActions::deleteLineStylePressed(int tag) {
    if (!hooks.confirmDelete)
        return;
    hooks.confirmDelete([this, tag] {
        LineStyleStore::removeVisible(tag);
        call(hooks.rebuildLinePresets);
        call(hooks.focusCanvas);
    });
}

void StylePresetActions::deleteShapePresetPressed(int tag) {
    if (!hooks.confirmDelete)
        return;
    hooks.confirmDelete([this, tag] {
        ShapeStyleStore::removeVisible(tag);
        call(hooks.rebuildShapePresets);
        call(hooks.focusCanvas);
    });
}

} // namespace pictavo
