#include "editor/inspector/PaintSwatchGrids.h"
#include "kit/rows/RetireLayoutItems.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/FillSetters.h"
#include "canvas/setters/OutlineSetters.h"
#include "canvas/setters/StrokeSetters.h"
#include "document/library/FrameSourceProvider.h"
#include "document/paint/MeshGradients.h"
#include "document/paint/MeshStore.h"
#include "editor/framing/FramingSwatchButton.h"
#include "editor/inspector/AnnotationInspector.h"
#include "kit/rows/InspectorRows.h"
#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <array>

namespace pictavo::PaintSwatchGrids {

namespace {

struct PaintGrids {
    const char *prefix;
    void (*mesh)(SelectionStyle &, std::int64_t);
    void (*image)(SelectionStyle &, std::int64_t);
    bool outline; // outlines re-read the object rows, fill and stroke the whole inspector
};

const std::array<PaintGrids, 4> &paintGrids() {
    static const std::array<PaintGrids, 4> grids{{
        {"fill", FillSetters::setFillMesh, FillSetters::setFillImage, false},
        {"stroke",
         [](SelectionStyle &s, std::int64_t i) {
             StrokeSetters::setStrokeEnabled(s, true);
             StrokeSetters::setStrokeMesh(s, i);
         },
         [](SelectionStyle &s, std::int64_t i) {
             StrokeSetters::setStrokeEnabled(s, true);
             StrokeSetters::setStrokeImage(s, i);
         },
         false},
        {"outline", OutlineSetters::setOutlineMesh, OutlineSetters::setOutlineImage, true},
        {"outline2", OutlineSetters::setOutline2Mesh, OutlineSetters::setOutline2Image, true},
    }};
    return grids;
}

const QSizeF paintImageSwatchSize(232.0 / 3, 46);

void clearPaintGrid(QWidget *grid) {
    retireLayoutItems(grid->layout());
}

// The swatches in rows of `perRow` into the grid's column.
void fillPaintGrid(QWidget *grid, const std::vector<QWidget *> &cells, int perRow) {
    grid->layout()->addWidget(InspectorRows::grid(cells, perRow));
}

} // namespace

void rebuild(AnnotationInspector &in) {
    QPointer<AnnotationInspector> weak(&in);
    const std::vector<MeshSpec> meshes = MeshStore::all();
    FrameSourceProvider &provider = FrameSourceProvider::shared();
    const std::vector<FrameSource> sources = provider.sources();
    CanvasView *canvas = in.canvas();
    // The thumbnails are the same for the four grids: made once.
    std::vector<std::pair<long long, QImage>> pictures;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        QImage thumb;
        if (auto t = provider.thumbnail(sources[i], paintImageSwatchSize))
            thumb = *t;
        pictures.emplace_back((long long)i, thumb);
        if (i == 0 && canvas && !canvas->document().image().isBlankCanvas)
            pictures.emplace_back(-1, FrameSourceProvider::aspectFillThumb(
                                          canvas->document().image().cgImage, paintImageSwatchSize));
    }

    for (const PaintGrids &paint : paintGrids()) {
        const std::string prefix = paint.prefix;
        QWidget *artGrid = in.rows().get(prefix + "ArtGrid");
        QWidget *imageGrid = in.rows().get(prefix + "ImageGrid");
        if (!artGrid || !imageGrid)
            continue;
        const bool outline = paint.outline;
        // The click paints, then the inspector shows the new paint and the keys go back to the
        // canvas.
        auto picked = [weak, outline](auto setter, long long tag) {
            CanvasView *c = weak ? weak->canvas() : nullptr;
            if (!c)
                return;
            setter(c->styles(), tag);
            if (outline)
                weak->syncObjectControls();
            else
                weak->updateInspectorMode();
            weak->focusCanvas();
        };

        clearPaintGrid(artGrid);
        std::vector<QWidget *> meshCells;
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            const MeshSpec spec = meshes[i];
            auto *b = new FramingSwatchButton(QSizeF(44, 30), 7, [spec](QPainter &p, const QRectF &r) {
                MeshGradients::draw(p, spec, r);
            });
            b->tag = (long long)i;
            b->setProperty("tag", (long long)i);
            b->setObjectName(QString::fromStdString(prefix) + QStringLiteral("Mesh%1").arg(i));
            const auto mesh = paint.mesh;
            b->onPress = [picked, mesh, i](int) { picked(mesh, (long long)i); };
            meshCells.push_back(b);
        }
        fillPaintGrid(artGrid, meshCells, 5);

        clearPaintGrid(imageGrid);
        std::vector<QWidget *> imageCells;
        for (const auto &[tag, thumb] : pictures) {
            auto *b = new FramingSwatchButton(paintImageSwatchSize, 7,
                                              [](QPainter &p, const QRectF &r) {
                                                  p.fillRect(r, EditorTheme::field());
                                              });
            b->tag = tag;
            b->setProperty("tag", tag);
            b->setObjectName(QString::fromStdString(prefix) + QStringLiteral("Picture%1").arg(tag));
            if (!thumb.isNull())
                b->setImage(thumb);
            const auto image = paint.image;
            const long long t = tag;
            b->onPress = [picked, image, t](int) { picked(image, t); };
            imageCells.push_back(b);
        }
        fillPaintGrid(imageGrid, imageCells, 3);
    }
}

} // namespace pictavo::PaintSwatchGrids
