#include "editor/inspector/StylePresetGrids.h"

#include "canvas/CanvasView.h"
#include "document/presets/AnnoPresetStore.h"
#include "document/presets/LineStyleStore.h"
#include "document/presets/ShapeStyleStore.h"
#include "editor/inspector/PresetSwatchCells.h"
#include "foundation/Localization.h"
#include "kit/rows/InspectorRows.h"
#include "kit/rows/RetireLayoutItems.h"
#include "kit/swatches/StyleSwatch.h"

#include <QBoxLayout>
#include <QAction>
#include <QMenu>

namespace pictavo {

namespace {

namespace Cells = PresetSwatchCells;

QBoxLayout *emptiedStack(QWidget *stack) {
    auto *l = stack ? qobject_cast<QBoxLayout *>(stack->layout()) : nullptr;
    if (!l)
        return nullptr;
    retireLayoutItems(l);
    return l;
}

QSizeF gridSwatchSize() {
    return QSizeF(Cells::gridCell);
}

} // namespace

StylePresetGrids::StylePresetGrids(QWidget *shapeStack, QWidget *lineStack, QWidget *annoStack,
                                   Hooks hooks)
    : shapeStack_(shapeStack), lineStack_(lineStack), annoStack_(annoStack),
      hooks_(std::move(hooks)) {}

StylePresetActions *StylePresetGrids::actions() {
    CanvasView *canvas = hooks_.canvas ? hooks_.canvas() : nullptr;
    if (!canvas)
        return nullptr;
    if (actions_.empty() || actionsCanvas_ != canvas) {
        actionsCanvas_ = canvas;
        auto a = std::make_unique<StylePresetActions>(*canvas);
        a->hooks.syncObjectControls = hooks_.syncObjectControls;
        a->hooks.focusCanvas = hooks_.focusCanvas;
        a->hooks.showObjectColor = hooks_.showObjectColor;
        a->hooks.askText = hooks_.askText;
        a->hooks.confirmDelete = hooks_.confirmDelete;
        a->hooks.rebuildShapePresets = [this] { rebuildShapePresets(); };
        a->hooks.rebuildLinePresets = [this] { rebuildLinePresets(); };
        a->hooks.rebuildAnnoPresets = [this] { rebuildAnnoPresets(); };
        actions_.push_back(std::move(a));
    }
    actions_.back()->annoPresetTool = annoPresetTool;
    return actions_.back().get();
}

void StylePresetGrids::withActions(const std::function<void(StylePresetActions &)> &f) {
    if (StylePresetActions *a = actions())
        f(*a);
}

void StylePresetGrids::rebuildShapePresets() {
    CanvasView *canvas = hooks_.canvas ? hooks_.canvas() : nullptr;
    std::vector<QImage> images;
    if (canvas)
        for (const auto &entry : ShapeStyleStore::visible())
            images.push_back(StyleSwatch::renderShapeStyleSwatch(entry.style, gridSwatchSize(),
                                                                 canvas->painters()));
    fillGrid(shapeStack_, images, "スタイルを適用", &StylePresetActions::shapePresetPressed,
             &StylePresetActions::deleteShapePresetPressed,
             &StylePresetActions::saveShapeStylePressed);
}

void StylePresetGrids::rebuildLinePresets() {
    CanvasView *canvas = hooks_.canvas ? hooks_.canvas() : nullptr;
    std::vector<QImage> images;
    if (canvas)
        for (const auto &entry : LineStyleStore::visible())
            images.push_back(StyleSwatch::renderLineStyleSwatch(entry.style, gridSwatchSize(),
                                                                canvas->painters()));
    fillGrid(lineStack_, images, "スタイルを適用", &StylePresetActions::lineStylePresetPressed,
             &StylePresetActions::deleteLineStylePressed,
             &StylePresetActions::saveLineStylePressed);
}

void StylePresetGrids::fillGrid(QWidget *stackView, const std::vector<QImage> &images,
                                const char *toolTipSource, void (StylePresetActions::*apply)(int),
                                void (StylePresetActions::*remove)(int),
                                void (StylePresetActions::*save)()) {
    QBoxLayout *stack = emptiedStack(stackView);
    if (!stack || !(hooks_.canvas && hooks_.canvas()))
        return;
    std::vector<QWidget *> views;
    for (std::size_t i = 0; i < images.size(); ++i) {
        auto *b = Cells::imageSwatch(images[i], Cells::gridCell, int(i), toolTipSource,
                                     [this, apply](int tag) {
                                         withActions([&](StylePresetActions &a) { (a.*apply)(tag); });
                                     });
        views.push_back(Cells::deletableShapeSwatch(b, int(i), [this, remove](int tag) {
            withActions([&](StylePresetActions &a) { (a.*remove)(tag); });
        }));
    }
    views.push_back(Cells::shapeSaveDashedButton(
        [this, save] { withActions([&](StylePresetActions &a) { (a.*save)(); }); }));
    InspectorRows::appendPresetRows(views, stack);
}

void StylePresetGrids::rebuildAnnoPresets() {
    QBoxLayout *stack = emptiedStack(annoStack_);
    CanvasView *canvas = hooks_.canvas ? hooks_.canvas() : nullptr;
    if (!stack || !canvas)
        return;
    const Tool tool = annoPresetTool;
    const auto visible = AnnoPresetStore::visible(tool);
    const auto apply = [this](int tag) {
        withActions([tag](StylePresetActions &a) { a.annoPresetPressed(tag); });
    };
    const auto remove = [this](int tag) {
        withActions([tag](StylePresetActions &a) { a.deleteAnnoPresetPressed(tag); });
    };
    const auto save = [this] {
        withActions([](StylePresetActions &a) { a.saveAnnoPresetPressed(); });
    };
    if (tool == Tool::text) {
        for (std::size_t i = 0; i < visible.size(); ++i) {
            const int tag = int(i);
            const QImage image = StyleSwatch::renderPresetSwatch(visible[i].style, Tool::text,
                                                                 QSizeF(60, 28), canvas->painters());
            auto *b = new PresetListButton(image, AnnoPresetStore::name(visible[i]));
            b->setToolTip(LE("クリックで適用 / 右クリックで名前を変更"));
            b->setAccessibleName(AnnoPresetStore::name(visible[i]));
            b->setFixedHeight(Cells::listRow.height());
            QObject::connect(b, &QAbstractButton::clicked, b, [apply, tag] { apply(tag); });
            b->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(b, &QWidget::customContextMenuRequested, b,
                             [this, b, tag](const QPoint &at) {
                                 QMenu menu(b);
                                 QAction *rename = menu.addAction(LE("名前を変更…"));
                                 QObject::connect(rename, &QAction::triggered, b, [this, tag] {
                                     withActions([tag](StylePresetActions &a) {
                                         a.renameAnnoPresetPressed(tag);
                                     });
                                 });
                                 menu.exec(b->mapToGlobal(at));
                             });
            stack->addWidget(Cells::wrapDeletable(b, Cells::listRow.width(),
                                                  Cells::listRow.height(), tag, remove));
        }
        stack->addWidget(Cells::shapeSaveDashedButton(save, Cells::listRow));
        return;
    }
    std::vector<QImage> images;
    for (const auto &entry : visible)
        images.push_back(StyleSwatch::renderPresetSwatch(entry.style, tool, gridSwatchSize(),
                                                         canvas->painters()));
    fillGrid(annoStack_, images, "プリセットを適用", &StylePresetActions::annoPresetPressed,
             &StylePresetActions::deleteAnnoPresetPressed,
             &StylePresetActions::saveAnnoPresetPressed);
}

void StylePresetGrids::showAnnoPresets(Tool tool) {
    annoPresetTool = tool;
    rebuildAnnoPresets();
}

} // namespace pictavo
