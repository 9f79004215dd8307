// The art (mesh) grids of the edited outline and of the annotations' fill, stroke and outlines,
// their picks, and the mesh editor opened for an annotation paint.
#include "editor/framing/FramingInspector.h"
#include "kit/rows/RetireLayoutItems.h"

#include "canvas/setters/FillSetters.h"
#include "canvas/setters/OutlineSetters.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StrokeSetters.h"
#include "document/paint/MeshGradients.h"
#include "document/paint/MeshStore.h"
#include "editor/framing/FramingSwatchButton.h"
#include "foundation/Localization.h"
#include "kit/rows/InspectorRows.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace pictavo {

namespace {

using ObjectPaint = FramingInspector::ObjectPaint;
using MeshTarget = FramingInspector::MeshTarget;

struct ObjectPaintNames {
    ObjectPaint paint;
    const char *prefix; // the object inspector's field prefix
    // The mesh editor of the paint (outline 2 has none: its grid offers the saved meshes only).
    std::optional<MeshTarget> mesh;
};

const ObjectPaintNames objectPaintNames[] = {
    {ObjectPaint::fill, "fill", MeshTarget::fill},
    {ObjectPaint::stroke, "stroke", MeshTarget::stroke},
    {ObjectPaint::outline, "outline", MeshTarget::outline},
    {ObjectPaint::outline2, "outline2", std::nullopt},
};

const ObjectPaintNames &objectPaintOf(ObjectPaint paint) {
    for (const ObjectPaintNames &n : objectPaintNames)
        if (n.paint == paint)
            return n;
    return objectPaintNames[0];
}

// The single selected annotation, or none.
const Annotation *objectPaintSelected(const CanvasDocument &doc) {
    const auto &sel = doc.selection();
    if (sel.empty())
        return nullptr;
    const std::int64_t i = *sel.begin();
    if (i < 0 || i >= std::int64_t(doc.annotations().size()))
        return nullptr;
    return &doc.annotations()[std::size_t(i)];
}

// A mesh swatch of the grids, drawn when shown.
FramingSwatchButton *objectPaintMeshSwatch(const MeshSpec &spec, long long index) {
    auto *b = new FramingSwatchButton(QSizeF(44, 30), 7, [spec](QPainter &p, const QRectF &r) {
        MeshGradients::draw(p, spec, r);
    });
    b->tag = index;
    return b;
}

void objectPaintClear(QWidget *holder) {
    retireLayoutItems(holder->layout());
}

} // namespace

void FramingInspector::fillArtGrid(QWidget *holder, std::function<void(long long)> picked,
                                   std::optional<MeshTarget> addTarget) {
    if (!holder || !holder->layout())
        return;
    objectPaintClear(holder);
    std::vector<QWidget *> cells;
    const std::vector<MeshSpec> meshes = MeshStore::all();
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        FramingSwatchButton *b = objectPaintMeshSwatch(meshes[i], (long long)i);
        b->setObjectName(holder->objectName() + QStringLiteral("Mesh%1").arg(i));
        b->onPress = [picked, i](int) { picked((long long)i); };
        cells.push_back(b);
    }
    if (addTarget) {
        QPointer<FramingInspector> self(this);
        auto *add =
            new FramingSwatchButton(QSizeF(44, 30), 6, FramingSwatchButton::dashedPlus(6, 5));
        add->setObjectName(holder->objectName() + QStringLiteral("MeshAdd"));
        add->setToolTip(LE(QStringLiteral("カスタムメッシュを作成")));
        const MeshTarget target = *addTarget;
        add->onPress = [self, target](int) {
            if (self)
                self->presentMeshEditor(std::nullopt, target);
        };
        cells.push_back(add);
    }
    InspectorRows::appendPresetRows(cells, static_cast<QVBoxLayout *>(holder->layout()));
}

void FramingInspector::rebuildArtGrids() {
    QPointer<FramingInspector> self(this);
    if (QWidget *inset = rows_.get("insetArtGrid"))
        fillArtGrid(
            inset,
            [self](long long i) {
                if (self)
                    self->insetMeshPicked(i);
            },
            MeshTarget::inset);
    for (const auto &[paint, holder] : objectArtGrids_) {
        if (!holder)
            continue;
        const ObjectPaint which = paint;
        fillArtGrid(
            holder,
            [self, which](long long i) {
                if (self)
                    self->objectArtPicked(which, i);
            },
            objectPaintOf(which).mesh);
    }
}

void FramingInspector::attachObjectPaintGrids(InspectorRowRegistry &objectRows) {
    objectArtGrids_.clear();
    objectImageGrids_.clear();
    for (const ObjectPaintNames &n : objectPaintNames) {
        const std::string prefix = n.prefix;
        if (QWidget *art = objectRows.get(prefix + "ArtGrid")) {
            art->setObjectName(QString::fromStdString(prefix + "ArtGrid"));
            objectArtGrids_.emplace_back(n.paint, art);
        }
        if (QWidget *image = objectRows.get(prefix + "ImageGrid"))
            objectImageGrids_.emplace_back(n.paint, image);
    }
    rebuildArtGrids();
    rebuildPictureGrids();
}

void FramingInspector::objectPaintPick(const std::function<void(SelectionStyle &)> &change) {
    CanvasView *c = canvas();
    if (!c)
        return;
    // One pick is one undo step on the selection (a stroke switched on with its fill included),
    // dropped when it changed nothing; the next annotation's style keeps no history.
    const bool selected = !c->document().selection().empty();
    if (selected)
        c->recordUndo();
    const bool coalescing = CanvasDocument::coalescingEdit;
    CanvasDocument::coalescingEdit = true;
    change(c->styles());
    CanvasDocument::coalescingEdit = coalescing;
    if (selected)
        c->discardUndoIfUnchanged();
    if (hooks_.updateInspectorMode)
        hooks_.updateInspectorMode();
    if (hooks_.focusCanvas)
        hooks_.focusCanvas();
}

void FramingInspector::objectArtPicked(ObjectPaint paint, long long index) {
    objectPaintPick([&](SelectionStyle &s) {
        switch (paint) {
        case ObjectPaint::fill:
            FillSetters::setFillMesh(s, index);
            break;
        case ObjectPaint::stroke:
            // A mesh on a stroke that is off would not show.
            StrokeSetters::setStrokeEnabled(s, true);
            StrokeSetters::setStrokeMesh(s, index);
            break;
        case ObjectPaint::outline:
            OutlineSetters::setOutlineMesh(s, index);
            break;
        case ObjectPaint::outline2:
            OutlineSetters::setOutline2Mesh(s, index);
            break;
        }
    });
}

void FramingInspector::objectImagePicked(ObjectPaint paint, long long index) {
    objectPaintPick([&](SelectionStyle &s) {
        switch (paint) {
        case ObjectPaint::fill:
            FillSetters::setFillImage(s, index);
            break;
        case ObjectPaint::stroke:
            StrokeSetters::setStrokeEnabled(s, true);
            StrokeSetters::setStrokeImage(s, index);
            break;
        case ObjectPaint::outline:
            OutlineSetters::setOutlineImage(s, index);
            break;
        case ObjectPaint::outline2:
            OutlineSetters::setOutline2Image(s, index);
            break;
        }
    });
}

MeshSpec FramingInspector::objectMeshStart(CanvasView &c, MeshTarget target) const {
    const Annotation *a = objectPaintSelected(c.document());
    const NextAnnotationStyle &st = c.styles().style();
    const auto from = [a](const std::optional<MeshSpec> &spec, std::int64_t index,
                          std::int64_t styleIndex) {
        if (a && spec)
            return *spec;
        return MeshGradients::spec(std::max<std::int64_t>(0, a ? index : styleIndex));
    };
    switch (target) {
    case MeshTarget::stroke:
        return a ? from(a->strokeMeshSpec, a->strokeMesh, 0)
                 : from(std::nullopt, 0, st.styleStrokeMesh);
    case MeshTarget::outline:
        return a ? from(a->outlineMeshSpec, a->outlineMesh, 0)
                 : from(std::nullopt, 0, st.styleOutlineMesh);
    default:
        return a ? from(a->fillMeshSpec, a->fillMesh, 0) : from(std::nullopt, 0, st.styleFillMesh);
    }
}

void FramingInspector::objectMeshApply(CanvasView &c, MeshTarget target,
                                       const std::optional<MeshSpec> &spec,
                                       std::optional<long long> index) {
    const auto change = [&](SelectionStyle &s) {
        switch (target) {
        case MeshTarget::stroke:
            StrokeSetters::setStrokeEnabled(s, true);
            if (index)
                StrokeSetters::setStrokeMesh(s, *index);
            else
                StrokeSetters::setStrokeMeshSpec(s, spec);
            break;
        case MeshTarget::outline:
            if (index)
                OutlineSetters::setOutlineMesh(s, *index);
            else
                OutlineSetters::setOutlineMeshSpec(s, spec);
            break;
        default:
            if (index)
                FillSetters::setFillMesh(s, *index);
            else
                FillSetters::setFillMeshSpec(s, spec);
            break;
        }
    };
    // A saved mesh is one pick; a streaming edit runs inside the editor's one step.
    if (index) {
        objectPaintPick(change);
        return;
    }
    change(c.styles());
    if (hooks_.updateInspectorMode)
        hooks_.updateInspectorMode();
}

} // namespace pictavo
