/*
 * Fills the mesh and picture grids of the four paints and applies their clicks. A rebuild reads
 * the meshes or pictures once, then goes through a table of paints, finds each grid in the
 * inspector's registry by name, clears it and adds new buttons. Each swatch button holds its tag
 * and a paint's setter, and a click takes both through pick, which wraps the change in one undo
 * step. The inspector's hooks are copied into the buttons, so a changed hook takes effect at the
 * next rebuild.
 */
#include "editor/inspector/PaintSwatchGrids.h"
#include "kit/rows/RetireLayoutItems.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/FillSetters.h"
#include "canvas/setters/OutlineSetters.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StrokeSetters.h"
#include "document/library/FrameSourceProvider.h"
#include "document/paint/MeshGradients.h"
#include "document/paint/MeshStore.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/SwatchBuilders.h"
#include "foundation/Localization.h"
#include "kit/rows/InspectorRows.h"
#include "kit/swatches/FramingSwatchButton.h"

#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <array>

namespace pictavo::PaintSwatchGrids {

namespace {

using Setter = void (*)(SelectionStyle &, std::int64_t);

// Ties a paint to its grids and setters. The prefix must equal the one used when the editor rows
// were registered, or the lookup misses and the grid stays unfilled.
struct PaintGrids {
    Paint paint;
    const char *prefix; // the rows' name prefix
    Setter mesh, image;
};

// A mesh or picture on a stroke that is off would not show: it is switched on first.
void paintStrokeMesh(SelectionStyle &s, std::int64_t i) {
    StrokeSetters::setStrokeEnabled(s, true);
    StrokeSetters::setStrokeMesh(s, i);
}
void paintStrokeImage(SelectionStyle &s, std::int64_t i) {
    StrokeSetters::setStrokeEnabled(s, true);
    StrokeSetters::setStrokeImage(s, i);
}

// The slot is fixed at compile time so that the result fits Setter, a plain function pointer with
// room for only the style and the index.
template <OutlineSetters::Slot slot> void outlineMesh(SelectionStyle &s, std::int64_t i) {
    OutlineSetters::setOutlineMesh(s, slot, i);
}
template <OutlineSetters::Slot slot> void outlineImage(SelectionStyle &s, std::int64_t i) {
    OutlineSetters::setOutlineImage(s, slot, i);
}

const std::array<PaintGrids, 4> &paintGrids() {
    static const std::array<PaintGrids, 4> grids{{
        {Paint::fill, "fill", FillSetters::setFillMesh, FillSetters::setFillImage},
        {Paint::stroke, "stroke", paintStrokeMesh, paintStrokeImage},
        {Paint::outline, "outline", outlineMesh<OutlineSetters::Slot::first>,
         outlineImage<OutlineSetters::Slot::first>},
        {Paint::outline2, "outline2", outlineMesh<OutlineSetters::Slot::second>,
         outlineImage<OutlineSetters::Slot::second>},
    }};
    return grids;
}

// The click paints as one step, then the inspector shows the new paint and the keys go back to
// the canvas.
std::function<void(long long)> paintPicker(AnnotationInspector &in, Setter setter) {
    // The setter is a plain pointer and the inspector is held weakly, so the returned function can
    // be copied into many buttons and does nothing once the inspector or its canvas is gone.
    return [weak = QPointer<AnnotationInspector>(&in), setter](long long tag) {
        CanvasView *c = weak ? weak->canvas() : nullptr;
        if (!c)
            return;
        pick(*c, [setter, tag](SelectionStyle &s) { setter(s, tag); });
        // Checked again because pick has run setters in between; the weak pointer turns null if
        // the inspector was destroyed meanwhile.
        if (!weak)
            return;
        weak->updateInspectorMode();
        weak->focusCanvas();
    };
}

void fillArt(AnnotationInspector &in, const PaintGrids &paint,
             const std::vector<MeshSpec> &meshes) {
    QWidget *grid = in.rows().get(std::string(paint.prefix) + "ArtGrid");
    if (!grid || !grid->layout())
        return;
    // The old cells go first, otherwise each rebuild would append another full set below them.
    retireLayoutItems(grid->layout());
    const QString name = QString::fromLatin1(paint.prefix) + QStringLiteral("ArtGrid");
    const auto picked = paintPicker(in, paint.mesh);
    std::vector<QWidget *> cells;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        // Copied because the button draws long after this call, when the list passed in may no
        // longer exist.
        const MeshSpec spec = meshes[i];
        auto *b = new FramingSwatchButton(QSizeF(44, 30), 7, [spec](QPainter &p, const QRectF &r) {
            MeshGradients::draw(p, spec, r);
        });
        b->tag = (long long)i;
        b->setProperty("tag", (long long)i); // the object values ring the one in use
        b->setObjectName(name + QStringLiteral("Mesh%1").arg(i));
        // The index is fixed at build time. After a mesh is deleted from the store, a button built
        // for index 2 still asks for 2, so the grids must be rebuilt to match.
        b->onPress = [picked, i](int) { picked((long long)i); };
        const auto &remove = in.paintGridHooks.deleteMesh;
        cells.push_back(remove ? SwatchBuilders::gradientDeletable(b, (long long)i, remove) : b);
    }
    const auto &create = in.paintGridHooks.createMesh;
    if (create) {
        auto *add =
            new FramingSwatchButton(QSizeF(44, 30), 6, FramingSwatchButton::dashedPlus(6, 5));
        add->setObjectName(name + QStringLiteral("MeshAdd"));
        add->setToolTip(LE(QStringLiteral("カスタムメッシュを作成")));
        // The paint goes along so the hook knows which of the four paints asked for the new mesh.
        add->onPress = [create, which = paint.paint](int) { create(which); };
        cells.push_back(add);
    }
    // The cast relies on the grid having been registered with a box layout, as paintEmptyStack
    // gives it.
    InspectorRows::appendPresetRows(cells, static_cast<QBoxLayout *>(grid->layout()));
}

// The thumbnails are the same for the four grids: made once a rebuild.
struct PaintPictures {
    std::vector<SwatchBuilders::PictureItem> items;
    std::vector<QImage> thumbs; // by item
};

PaintPictures paintPictures(AnnotationInspector &in) {
    FrameSourceProvider &provider = FrameSourceProvider::shared();
    const std::vector<FrameSource> sources = provider.sources();
    CanvasView *c = in.canvas();
    // No canvas counts as blank. The screenshot branch below dereferences the canvas, so it
    // depends on pictureItems giving no item tagged -1 when blank is true.
    const bool blank = !c || c->document().image().isBlankCanvas;
    // A picture file not read yet shows an empty swatch until it arrives.
    const auto fetch =
        FrameSourceProvider::Fetch::later([guard = QPointer<AnnotationInspector>(&in)] {
            if (guard)
                rebuildPictures(*guard);
        });
    PaintPictures out;
    for (const SwatchBuilders::PictureItem &item :
         SwatchBuilders::pictureItems(sources.size(), blank, false)) {
        // Skipped before either list grows, so items and thumbs keep the same length and
        // fillPictures can use one index for both.
        if (item.kind == SwatchBuilders::PictureItem::Kind::add && !in.paintGridHooks.addPicture)
            continue;
        QImage thumb;
        if (item.kind == SwatchBuilders::PictureItem::Kind::picture && item.tag == -1)
            thumb = in.paintGridHooks.screenshotThumb
                        ? in.paintGridHooks.screenshotThumb(*c)
                        : FrameSourceProvider::aspectFillThumb(c->document().image().cgImage,
                                                               SwatchBuilders::thumbSize);
        else if (item.kind == SwatchBuilders::PictureItem::Kind::picture &&
                 std::size_t(item.tag) < sources.size())
            if (auto t = provider.thumbnail(sources[std::size_t(item.tag)],
                                            SwatchBuilders::thumbSize, fetch))
                thumb = *t;
        out.items.push_back(item);
        out.thumbs.push_back(thumb);
    }
    return out;
}

void fillPictures(AnnotationInspector &in, const PaintGrids &paint, const PaintPictures &pictures) {
    QWidget *grid = in.rows().get(std::string(paint.prefix) + "ImageGrid");
    if (!grid || !grid->layout())
        return;
    retireLayoutItems(grid->layout());
    const QString prefix = QString::fromLatin1(paint.prefix);
    const auto picked = paintPicker(in, paint.image);
    std::vector<QWidget *> cells;
    for (std::size_t i = 0; i < pictures.items.size(); ++i) {
        const SwatchBuilders::PictureItem &item = pictures.items[i];
        FramingSwatchButton *b;
        if (item.kind == SwatchBuilders::PictureItem::Kind::add) {
            b = SwatchBuilders::addImageDashedButton([add = in.paintGridHooks.addPicture, picked] {
                // The added picture paints at once, as a click on its swatch would.
                if (const std::optional<long long> tag = add ? add() : std::nullopt)
                    picked(*tag);
            });
            b->setObjectName(prefix + QStringLiteral("PictureAdd"));
        } else {
            b = SwatchBuilders::frameSwatchButton(pictures.thumbs[i], item.tag, picked);
            b->setObjectName(QStringLiteral("%1Picture%2").arg(prefix).arg(item.tag));
        }
        cells.push_back(b);
    }
    grid->layout()->addWidget(InspectorRows::grid(cells, 3));
}

} // namespace

void rebuildArt(AnnotationInspector &in) {
    // One list serves all four grids, so a given index means the same mesh in each of them.
    const std::vector<MeshSpec> meshes = MeshStore::all();
    for (const PaintGrids &paint : paintGrids())
        fillArt(in, paint, meshes);
}

void rebuildPictures(AnnotationInspector &in) {
    const PaintPictures pictures = paintPictures(in);
    for (const PaintGrids &paint : paintGrids())
        fillPictures(in, paint, pictures);
}

void rebuild(AnnotationInspector &in) {
    rebuildArt(in);
    rebuildPictures(in);
}

void pick(CanvasView &c, const std::function<void(SelectionStyle &)> &change) {
    // Read once, before the change, so that recording and discarding stay paired even if the
    // change affects the selection.
    const bool selected = !c.document().selection().empty();
    // Must come before the change, because the step has to hold the state to return to.
    if (selected)
        c.recordUndo();
    {
        // Setters run while the flag is set, so a stroke switched on and then painted is still one
        // step. The rollback restores the previous value rather than false, which keeps an
        // enclosing coalesced edit intact, and does so on an exception too.
        const QScopedValueRollback coalescing(c.document().coalescingEdit, true);
        change(c.styles());
    }
    // Picking the paint already in use changes nothing, and the step recorded above is then
    // dropped instead of leaving an undo that does nothing.
    if (selected)
        c.discardUndoIfUnchanged();
}

} // namespace pictavo::PaintSwatchGrids
