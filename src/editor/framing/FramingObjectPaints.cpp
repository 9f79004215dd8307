// The art (mesh) grid of the edited outline, what the annotations' paint grids borrow from the
// section (the mesh editor, added pictures, the screenshot's thumbnail), and the mesh editor
// opened for an annotation paint.
#include "editor/framing/FramingInspector.h"
#include "kit/rows/RetireLayoutItems.h"

#include "canvas/setters/FillSetters.h"
#include "canvas/setters/OutlineSetters.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StrokeSetters.h"
#include "document/paint/MeshGradients.h"
#include "document/paint/MeshStore.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/PaintSwatchGrids.h"
#include "foundation/Localization.h"
#include "kit/rows/InspectorRows.h"
#include "kit/swatches/FramingSwatchButton.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace pictavo {

namespace {

// The single selected annotation, or none.
const Annotation *objectPaintSelected(const CanvasDocument &doc) {
    // An empty selection gives null, which objectMeshStart reads as "start from the next
    // annotation's style".
    const auto &sel = doc.selection();
    if (sel.empty())
        return nullptr;
    // With several annotations selected, the first in the selection's own order stands for all of
    // them.
    const std::int64_t i = *sel.begin();
    // The index subscripts the annotation list below, so it must lie inside it: with three
    // annotations 0 to 2 pass, while -1 and 3 give null.
    if (i < 0 || i >= std::int64_t(doc.annotations().size()))
        return nullptr;
    return &doc.annotations()[std::size_t(i)];
}

// A mesh swatch of the grids, drawn when shown.
FramingSwatchButton *objectPaintMeshSwatch(const MeshSpec &spec, long long index) {
    // The painter closure keeps its own copy of the spec, because the list the swatch is made from
    // is a local of fillArtGrid and is gone by the time the swatch paints.
    auto *b = new FramingSwatchButton(QSizeF(44, 30), 7, [spec](QPainter &p, const QRectF &r) {
        MeshGradients::draw(p, spec, r);
    });
    b->tag = index;
    b->setProperty("tag", index); // ringed by the control sync
    return b;
}

} // namespace

void FramingInspector::fillArtGrid(QWidget *holder, std::function<void(long long)> picked,
                                   std::optional<MeshTarget> addTarget) {
    // The holder's layout is cast to a QVBoxLayout at the end, so a holder passed here must carry
    // one; a missing holder or layout is skipped quietly.
    if (!holder || !holder->layout())
        return;
    // The old cells go first, otherwise each refill would append a second set below the first.
    retireLayoutItems(holder->layout());
    std::vector<QWidget *> cells;
    // A mesh is known by its position in this list, and both the tag and the press callback keep
    // that position. After a mesh is added or deleted the grid must be filled again, or its
    // swatches point at the wrong entries.
    const std::vector<MeshSpec> meshes = MeshStore::all();
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        FramingSwatchButton *b = objectPaintMeshSwatch(meshes[i], (long long)i);
        // The holder's object name prefixes each cell: in "insetArtGrid" the third swatch is
        // "insetArtGridMesh2".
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
        // Copied out of the optional so that the closure holds a plain value after this call
        // returns.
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
    // Reads rows_ directly because rows() may build everything that still waits, and
    // buildOutlineGroup calls this in the middle of a build. Until the outline's grid is
    // registered, that half is skipped.
    if (QWidget *inset = rows_.get("insetArtGrid"))
        fillArtGrid(
            inset,
            [self](long long i) {
                if (self)
                    self->insetMeshPicked(i);
            },
            MeshTarget::inset);
    // Null before attachObjectPaintGrids and again once the object inspector is destroyed.
    if (objectInspector_)
        PaintSwatchGrids::rebuildArt(*objectInspector_);
}

void FramingInspector::attachObjectPaintGrids(AnnotationInspector &objects) {
    objectInspector_ = &objects;
    QPointer<FramingInspector> self(this);
    // These hooks live in the object inspector, which may outlast this section, so each closure
    // checks its weak pointer first.
    PaintSwatchGrids::Hooks &h = objects.paintGridHooks;
    h.createMesh = [self](PaintSwatchGrids::Paint paint) {
        if (!self)
            return;
        // Each paint maps to its own mesh target, and the empty editing index asks for a new mesh
        // rather than a change to a saved one.
        switch (paint) {
        case PaintSwatchGrids::Paint::stroke:
            self->presentMeshEditor(std::nullopt, MeshTarget::stroke);
            break;
        case PaintSwatchGrids::Paint::outline:
            self->presentMeshEditor(std::nullopt, MeshTarget::outline);
            break;
        case PaintSwatchGrids::Paint::outline2:
            self->presentMeshEditor(std::nullopt, MeshTarget::outline2);
            break;
        case PaintSwatchGrids::Paint::fill:
            self->presentMeshEditor(std::nullopt, MeshTarget::fill);
            break;
        }
    };
    h.deleteMesh = [self](long long index) {
        if (self)
            self->deleteBgMesh(index);
    };
    // Once the section is gone this answers none, the same as a cancelled file choice.
    h.addPicture = [self]() -> std::optional<long long> {
        return self ? self->addPictureFile() : std::nullopt;
    };
    h.screenshotThumb = [self](CanvasView &c) {
        return self ? self->screenshotSwatchThumb(c) : QImage();
    };
    // The first fill comes after the hooks are set, so the grids never start out without them.
    PaintSwatchGrids::rebuild(objects);
}

void FramingInspector::objectPaintPick(const std::function<void(SelectionStyle &)> &change) {
    CanvasView *c = canvas();
    if (!c)
        return;
    // The change goes to the annotations' styles, not to the card's framing, so it runs through
    // the grids' pick instead of this class's own. The inspector then re-reads the result before
    // the canvas takes the focus.
    PaintSwatchGrids::pick(*c, change);
    if (hooks_.updateInspectorMode)
        hooks_.updateInspectorMode();
    if (hooks_.focusCanvas)
        hooks_.focusCanvas();
}

MeshSpec FramingInspector::objectMeshStart(CanvasView &c, MeshTarget target) const {
    const Annotation *a = objectPaintSelected(c.document());
    const NextAnnotationStyle &st = c.styles().style();
    // Picks the starting mesh: a selected annotation's own spec wins, otherwise the mesh at its
    // index. Without a selection the style's index is used. A negative index is raised to 0, so -1
    // starts from mesh 0.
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
    case MeshTarget::outline2:
        return a ? from(a->outline2MeshSpec, a->outline2Mesh, 0)
                 : from(std::nullopt, 0, st.styleOutline2Mesh);
    // Fill lands here, as does any target without a case above.
    default:
        return a ? from(a->fillMeshSpec, a->fillMesh, 0) : from(std::nullopt, 0, st.styleFillMesh);
    }
}

void FramingInspector::objectMeshApply(CanvasView &c, MeshTarget target,
                                       const std::optional<MeshSpec> &spec,
                                       std::optional<long long> index) {
    // An index takes precedence over a spec. Without an index the spec is handed on as it is, even
    // when it is empty.
    const auto change = [&](SelectionStyle &s) {
        switch (target) {
        case MeshTarget::stroke:
            // The stroke is switched on before it gets its mesh; the outline and fill branches
            // have no such step.
            StrokeSetters::setStrokeEnabled(s, true);
            if (index)
                StrokeSetters::setStrokeMesh(s, *index);
            else
                StrokeSetters::setStrokeMeshSpec(s, spec);
            break;
        case MeshTarget::outline:
        case MeshTarget::outline2: {
            const auto slot = target == MeshTarget::outline2 ? OutlineSetters::Slot::second
                                                             : OutlineSetters::Slot::first;
            if (index)
                OutlineSetters::setOutlineMesh(s, slot, *index);
            else
                OutlineSetters::setOutlineMeshSpec(s, slot, spec);
            break;
        }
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
    // Edits that stream in from the open mesh editor change the styles directly and do not call
    // focusCanvas, so the keyboard focus is not pulled to the canvas on every change.
    change(c.styles());
    if (hooks_.updateInspectorMode)
        hooks_.updateInspectorMode();
}

} // namespace pictavo
