/*
 * Writes a canvas document, or its selected annotations, as one SVG file in painting order.
 * exportSVG commits pending text and hands over to an Exporter, which appends backdrop,
 * annotations and spotlight veil to its SVGDoc one after another. Annotations sit in groups that
 * map document to canvas coordinates, while backdrop and veil are written in canvas coordinates
 * directly. An annotation becomes vector elements where its style allows; otherwise, or when
 * knockouts directly follow it, the renderer paints it into a PNG patch.
 */
#include "canvas/svg/SvgExport.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/painters/ClipMaskChain.h"
#include "canvas/painters/ObjectShadows.h"
#include "canvas/painters/OffscreenImage.h"
#include "canvas/painters/SpotlightVeil.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/svg/SVGDoc.h"
#include "canvas/svg/SvgEmitters.h"
#include "canvas/svg/SvgPaint.h"
#include "document/Annotation.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::SvgExport {

namespace {

using Kind = ShadowSpec::Kind;

bool isSpot(const Annotation &a) {
    return a.tool == Tool::spotlight && a.opacity > 0.001;
}

bool valid(std::int64_t i, const std::vector<Annotation> &list) {
    return i >= 0 && i < std::int64_t(list.size());
}

// Smallest upright box around the four corners as worldPoint places them: a 10 by 10 square at the
// origin, turned 45 degrees about its centre, gives about -2.07 to 12.07 on both axes.
QRectF cornersBounds(const QRectF &r, const Annotation &a) {
    QRectF out;
    bool first = true;
    for (const QPointF &c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        const QPointF w = AnnotationGeometry::worldPoint(c, a);
        // The box is grown with min and max because QRectF::united ignores null rectangles, and a
        // dot of size 0 is one. The first corner starts the box, as the default rectangle would
        // pull the origin into it.
        const QRectF dot(w, QSizeF(0, 0));
        out = first ? dot
                    : QRectF(QPointF(std::min(out.left(), w.x()), std::min(out.top(), w.y())),
                             QPointF(std::max(out.right(), w.x()), std::max(out.bottom(), w.y())));
        first = false;
    }
    return out;
}

// A shadow that an feDropShadow-style filter reproduces: a plain gaussian drop or a hard
// shadow, without spread, grain, blend or knockout.
bool filterExpressible(const ShadowSpec &s) {
    const bool kindOK = (s.type == Kind::drop && s.contour == ShadowSpec::Contour::gaussian) ||
                        (s.type == Kind::hard && s.contour != ShadowSpec::Contour::ring);
    return kindOK && std::abs(s.spread) < 0.01 && s.grain < 0.01 &&
           s.blend == ShadowSpec::Blend::normal && !s.knockout;
}

class Exporter {
public:
    Exporter(CanvasDocument &document, const CanvasViewState &view, const PainterSet &painters)
        : doc_(document), list_(document.annotations()), masks_(list_),
          renderer_(document, view, caches_, painters), layout_(document.layout()),
          content_(document.effectiveContentRect()), p_(document.image().pixelDensity()) {
        // The exporting rules, and the pictures below that auto-contrast text measures.
        below_ = &renderer_.belowForExport();
        // Document to canvas: scale by s, then shift so that the content's corner lands on the
        // image's corner. With s = 2, content x 10 and image x 30 the shift is 10, and document x
        // 10 goes to 20 + 10 = 30. rasterPatchElement inverts this mapping and onPixelGrid repeats
        // it, so the three must change together.
        const double s = layout_.contentScale;
        transform_ = SvgTransform()
                         .translate(layout_.image.x() - content_.x() * s,
                                    layout_.image.y() - content_.y() * s, 4)
                         .scale(s)
                         .value();
    }

    // May run once per Exporter, because it fills svg_ and then finishes it.
    std::optional<QByteArray> run(bool selectionOnly) {
        const QSizeF canvas = layout_.canvas;
        // Negated comparisons, so that a NaN size is refused as well.
        if (!(canvas.width() > 1) || !(canvas.height() > 1))
            return std::nullopt;
        const std::int64_t n = std::int64_t(list_.size());
        // A selection is written without background and card, but keeps the size of the full
        // canvas and the places of its annotations.
        if (selectionOnly) {
            std::vector<std::int64_t> selected;
            for (std::int64_t i : doc_.selection()) // a std::set: already ascending
                if (valid(i, list_))
                    selected.push_back(i);
            if (selected.empty())
                return std::nullopt;
            std::vector<const Annotation *> spots;
            for (std::int64_t i : selected)
                if (isSpot(list_[i]))
                    spots.push_back(&list_[i]);
            // A position within selected, not an index into list_. The veil is written just before
            // the topmost selected spotlight, so it dims the selected annotations below that one
            // and leaves those above it undimmed.
            std::optional<std::size_t> k;
            for (std::size_t j = selected.size(); j-- > 0;)
                if (isSpot(list_[selected[j]])) {
                    k = j;
                    break;
                }
            if (k) {
                emitRange({selected.begin(), selected.begin() + std::ptrdiff_t(*k)});
                appendVeil(spots);
                emitRange({selected.begin() + std::ptrdiff_t(*k), selected.end()});
            } else {
                appendVeil(spots);
                emitRange(selected);
            }
        } else {
            std::vector<const Annotation *> spots;
            for (const Annotation &a : list_)
                if (isSpot(a))
                    spots.push_back(&a);
            // Annotations before c lie between the background and the card, the rest above the
            // card. With 6 annotations, c = 2 and the last spotlight at 4, the order is
            // background, 0 and 1, card, 2 and 3, veil, then 4 and 5, where 4 itself draws
            // nothing.
            const std::int64_t c = std::clamp<std::int64_t>(doc_.framing.cardLayerIndex, 0, n);
            if (c > 0) {
                appendBackdrop(true, false);
                emitRange(range(0, c));
                appendBackdrop(false, true);
            } else {
                appendBackdrop(true, true);
            }
            std::optional<std::int64_t> k;
            // Tests before it decrements, so with n = 5 and c = 2 it visits 4, 3 and 2. Spotlights
            // below the card are not looked at here.
            for (std::int64_t j = n; j-- > c;)
                if (isSpot(list_[j])) {
                    k = j;
                    break;
                }
            if (k) {
                emitRange(range(c, *k));
                appendVeil(spots);
                emitRange(range(*k, n));
            } else {
                // There can still be spots here, all of them below the card; their veil then goes
                // directly above the card.
                appendVeil(spots);
                emitRange(range(c, n));
            }
        }
        return svg_.finish(canvas, p_);
    }

    SVGDoc &svg() { return svg_; }

private:
    static std::vector<std::int64_t> range(std::int64_t from, std::int64_t to) {
        std::vector<std::int64_t> r;
        for (std::int64_t i = from; i < to; ++i)
            r.push_back(i);
        return r;
    }

    void appendBackdrop(bool background, bool card) {
        const QSizeF canvas = layout_.canvas;
        // A canvas beyond the pixel budget at the file's density gets a smaller backdrop,
        // stretched over the canvas, rather than none.
        const double density = OffscreenImage::fittingDensity(canvas, p_);
        const auto image = OffscreenImage::render(canvas, QPointF(0, 0), density, [&](QPainter &q) {
            renderer_.drawBackdrop(q, background, card);
        });
        if (!image)
            return;
        if (auto markup = SVGDoc::imageMarkup(*image, QRectF(QPointF(0, 0), canvas)))
            svg_.append(std::move(*markup));
    }

    // One group carries the document-to-canvas transform for the whole range, so everything
    // appended inside it, raster patches included, is in document coordinates.
    void emitRange(const std::vector<std::int64_t> &indices) {
        if (indices.empty())
            return;
        svg_.group(SvgElement("g").attr("transform", transform_), [&] {
            for (std::size_t k = 0; k < indices.size();) {
                const std::int64_t i = indices[k];
                std::vector<std::int64_t> punchers;
                std::size_t next = k + 1;
                // Knockouts directly after an annotation cut into it and are not drawn themselves.
                // For a plain shape 3, knockouts 4 and 5 and a plain shape 6, the first call gets
                // 3 with {4, 5} and the next starts at 6. A spotlight ends the run and takes no
                // punchers, so a knockout right after one is handled as an annotation of its own.
                if (list_[i].tool != Tool::spotlight) {
                    while (next < indices.size() && list_[indices[next]].knockout &&
                           list_[indices[next]].tool != Tool::spotlight)
                        punchers.push_back(indices[next++]);
                }
                appendAnnotation(i, punchers);
                k = next;
            }
        });
    }

    void appendVeil(const std::vector<const Annotation *> &spots) {
        if (spots.empty())
            return;
        // All spotlights share one veil as strong as the strongest of them: opacities 0.4 and 0.7
        // give a single veil of 0.7 with two holes, not two layers that darken each other.
        double v = 0;
        for (const Annotation *s : spots)
            v = std::max(v, s->opacity);
        v = std::clamp(v, 0.0, 1.0);
        if (!(v > 0.001))
            return;
        // Black areas of an SVG mask hide what is masked, so the veil is left out inside each
        // hole.
        std::vector<std::string> holes;
        for (const Annotation *s : spots)
            holes.push_back(
                SvgElement("path")
                    .attr("d", SVGDoc::pathData(SpotlightVeil::holeCanvasPath(*s, doc_)))
                    .attr("fill", "#000")
                    .text());
        const QRectF canvas(QPointF(0, 0), layout_.canvas);
        const std::string mask = svg_.addMask(canvas, holes);
        svg_.append(SvgElement("rect")
                        .rect(0, 0, canvas.width(), canvas.height())
                        .attr("fill", "#000")
                        .attr("fill-opacity", SVGDoc::f3(v))
                        .ref("mask", mask));
    }

    void appendAnnotation(std::int64_t i, const std::vector<std::int64_t> &punchers) {
        const Annotation &a = list_[i];
        if (a.tool == Tool::select || a.tool == Tool::spotlight || a.tool == Tool::crop ||
            a.tool == Tool::pen)
            return;
        // The mask shape of another annotation shows only through that one's clip.
        if (masks_.clipsAny(a.maskUID))
            return;
        // Each path gets its own nested group, so only what lies inside all of them shows. With
        // one empty path nothing could show, so the check comes before any clip path is added to
        // the definitions.
        const std::vector<QPainterPath> chain = ClipMaskChain::chainPaths(a, masks_);
        if (std::any_of(chain.begin(), chain.end(),
                        [](const QPainterPath &p) { return p.isEmpty(); }))
            return;
        std::vector<SvgElement> clips;
        for (const QPainterPath &path : chain)
            clips.push_back(
                SvgElement("g").ref("clip-path", svg_.addClipPath({SVGDoc::pathData(path)},
                                                                  SvgPaints::needsEvenOdd(path))));
        svg_.groups(clips, [&] {
            // Knockouts are cut in pixels, so with punchers the vector form is not tried at all.
            // The fallback relies on appendVectorAnnotation adding nothing to the body when it
            // returns false; otherwise the annotation would appear twice.
            if (!punchers.empty() || !appendVectorAnnotation(a, i)) {
                std::vector<std::int64_t> indices{i};
                indices.insert(indices.end(), punchers.begin(), punchers.end());
                if (auto element = rasterPatchElement(indices))
                    svg_.append(std::move(*element));
            }
        });
    }

    // Returns true when the annotation is settled, even if there was nothing to draw, and false
    // when the caller must paint a patch. Every false return comes before the first append to the
    // body.
    bool appendVectorAnnotation(const Annotation &a, std::int64_t i) {
        if (a.yaw != 0 || a.pitch != 0 || a.halftoneOn || a.smartInvert.mode != 0)
            return false;
        std::vector<SVGDoc::ShadowRecord> records;
        for (const ShadowSpec &s : ObjectShadows::resolved(a)) {
            // Invisible shadows are dropped before the filter test, so that one of an unsupported
            // kind does not force a raster patch.
            if (s.opacity <= 0.001)
                continue;
            if (!filterExpressible(s))
                return false;
            records.push_back(
                {s.colorNS(), s.opacity, s.offsetX, s.offsetY, s.type == Kind::hard ? 0 : s.blur});
        }
        const SvgElements elements = SvgEmitters::elements(svg_, a, i, doc_, below_);
        if (!elements)
            return false;
        // An empty list is a valid result, unlike a missing one: no patch is painted, and no
        // filter is defined for it.
        if (elements->empty())
            return true;
        // The filter group is outermost and the transform group inside it. Shadow offsets
        // therefore stay in document directions when the annotation is rotated or flipped, and the
        // filter area is given as worldBounds, which already includes the turn.
        std::vector<SvgElement> groups;
        if (!records.empty())
            groups.push_back(
                SvgElement("g").ref("filter", svg_.addDropShadowFilter(records, worldBounds(a))));
        SvgElement g("g");
        bool attributed = false;
        if (a.rotation != 0 || a.flipH || a.flipV) {
            const QPointF c = AnnotationGeometry::rotationCenter(a);
            // Read from the last step to the first: move the centre to the origin, flip, rotate,
            // move back. With the centre at x = 50 and a horizontal flip, x = 60 becomes 10, then
            // -10, then 40. The stored rotation is in radians, while SVG takes degrees.
            SvgTransform t;
            t.translate(c.x(), c.y());
            if (a.rotation != 0)
                t.rotate(a.rotation * 180 / M_PI);
            if (a.flipH || a.flipV)
                t.scale(a.flipH ? -1 : 1, a.flipV ? -1 : 1);
            t.translate(-c.x(), -c.y());
            g.attr("transform", t.value());
            attributed = true;
        }
        // Counters, callouts and texts fade as one group, as on the canvas; the other emitters
        // carry the opacity on each element.
        const bool grouped =
            a.tool == Tool::counter || a.tool == Tool::text || a.tool == Tool::callout;
        if (grouped && a.opacity < 0.999) {
            g.attr("opacity", SVGDoc::f3(a.opacity));
            attributed = true;
        }
        // The glyphs are outlines, so the words themselves are named for readers and search.
        if ((a.tool == Tool::text || a.tool == Tool::callout) && !a.text.isEmpty()) {
            g.attr("aria-label", a.text);
            attributed = true;
        }
        if (attributed)
            groups.push_back(std::move(g));
        svg_.groups(groups, [&] {
            for (const std::string &e : *elements)
                svg_.append(e);
        });
        return true;
    }

    // The annotation at indices[0] with its knockouts cut out, painted as on the canvas into a
    // PNG at the file's pixel density: the image element, empty text when it lies wholly
    // outside the canvas, nothing when it cannot be made.
    std::optional<std::string> rasterPatchElement(const std::vector<std::int64_t> &indices) {
        const auto cover = patchCoverRect(list_, indices);
        if (!cover)
            return std::nullopt;
        // Kept above zero because the next lines divide by it.
        const double s = std::max(layout_.contentScale, 0.001);
        // The canvas rectangle taken back into document coordinates, with 4 units to spare on each
        // side. For s = 2, content x 10, image x 30 and a canvas 200 wide it runs from 10 - 15 =
        // -5 to 95, so -9 to 99 with the margin. Parts of the patch beyond it are not painted.
        const QRectF visible =
            QRectF(content_.x() - layout_.image.x() / s, content_.y() - layout_.image.y() / s,
                   layout_.canvas.width() / s, layout_.canvas.height() / s)
                .adjusted(-4, -4, 4, 4);
        const QRectF clipped = cover->intersected(visible);
        if (!(clipped.width() > 0.5 && clipped.height() > 0.5))
            return std::string();
        // Pixels of the file per document unit. Snapping to the pixel grid comes after the
        // clipping, so that edges made by the clipping land on whole pixels too.
        const double D = s * p_;
        const QRectF P = onPixelGrid(clipped);
        const QRectF docRect(QPointF(0, 0), doc_.image().pointSize);
        const std::int64_t base = indices.front();
        auto image = OffscreenImage::render(P.size(), P.topLeft(), D, [&](QPainter &q) {
            renderer_.drawAnnotation(q, list_[base], docRect, base);
        });
        if (!image)
            return std::nullopt;
        // With a device pixel ratio of 1 on this image and on each silhouette, QPainter works in
        // raw pixels and the two line up one to one.
        image->setDevicePixelRatio(1);
        for (std::size_t k = 1; k < indices.size(); ++k) {
            const std::int64_t j = indices[k];
            if (!valid(j, list_))
                continue;
            // A copy, so the document keeps its opacity; at full opacity a faint knockout still
            // cuts all the way through.
            Annotation puncher = list_[j];
            puncher.opacity = 1;
            auto silhouette = OffscreenImage::render(P.size(), P.topLeft(), D, [&](QPainter &q) {
                renderer_.drawBody(q, puncher, docRect, j);
            });
            if (!silhouette)
                continue;
            silhouette->setDevicePixelRatio(1);
            QPainter cut(&*image);
            // Keeps the destination in proportion to one minus the silhouette's alpha, so a
            // half-covered edge pixel leaves half of what was there and the cut stays smooth.
            cut.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            cut.drawImage(0, 0, *silhouette);
        }
        return SVGDoc::imageMarkup(*image, P);
    }

    // The rectangle grown to whole pixels of the file: a patch then lands on the pixels it was
    // painted for, and rasterisers draw it without resampling its edges.
    QRectF onPixelGrid(const QRectF &r) const {
        // A file pixel is r * k + t * p_. With s = 2, p_ = 1 and a shift of 10, the edges 3.2 and
        // 8.3 fall on 16.4 and 26.6, grow to 16 and 27, and go back to 3 and 8.5. The 1e-6 keeps
        // an edge that is already on a pixel from growing by a whole one through rounding error.
        const double s = std::max(layout_.contentScale, 0.001), k = s * p_;
        const QPointF t(layout_.image.x() - content_.x() * s, layout_.image.y() - content_.y() * s);
        const double x0 = std::floor(r.left() * k + t.x() * p_ + 1e-6);
        const double y0 = std::floor(r.top() * k + t.y() * p_ + 1e-6);
        const double x1 = std::ceil(r.right() * k + t.x() * p_ - 1e-6);
        const double y1 = std::ceil(r.bottom() * k + t.y() * p_ - 1e-6);
        // One infinite or NaN edge makes the sum non-finite, so a single test covers all four.
        if (!std::isfinite(x0 + y0 + x1 + y1))
            return r;
        return QRectF(QPointF((x0 - t.x() * p_) / k, (y0 - t.y() * p_) / k),
                      QPointF((x1 - t.x() * p_) / k, (y1 - t.y() * p_) / k));
    }

    CanvasDocument &doc_;
    // The document's own list, not a copy. run() keeps pointers into it and masks_ is built from
    // it, so the list must not change during an export.
    const std::vector<Annotation> &list_;
    // The masks looked up by identifier, built once: a scan of the list per annotation made
    // documents of many clipped shapes take minutes.
    ClipMaskChain::MaskIndex masks_;
    RenderCaches caches_; // an export never shares the widget's caches
    // Declared after caches_, which its constructor receives: members are initialised in order of
    // declaration.
    CanvasRenderer renderer_;
    BelowSource *below_ = nullptr;
    BGLayout layout_;
    QRectF content_;
    int p_ = 1;
    std::string transform_;
    SVGDoc svg_;
};

} // namespace

std::optional<QByteArray> exportSVG(CanvasDocument &document, const CanvasViewState &view,
                                    const PainterSet &painters, bool selectionOnly) {
    // Must come before the Exporter is built, whose constructor takes the mask index, layout and
    // content rectangle once.
    if (document.commitTextField)
        document.commitTextField();
    return Exporter(document, view, painters).run(selectionOnly);
}

// Yaw and pitch play no part here; appendVectorAnnotation turns such annotations away before it
// asks for these bounds.
QRectF worldBounds(const Annotation &a) {
    // Half the line width, since a stroke is centred on its path, plus both outlines and 4 to
    // spare: a line width of 6 with outlines of 2 and 1 gives 3 + 2 + 1 + 4 = 10.
    const double g = a.lineWidth / 2 + a.outlineWidth + a.outline2Width + 4;
    const QRectF b = AnnotationGeometry::annotationBounds(a).adjusted(-g, -g, g, g);
    if (a.rotation == 0 && !a.flipH && !a.flipV)
        return b;
    return cornersBounds(b, a);
}

// The first index is the annotation being painted and must be valid; later ones that are not in
// the list are skipped. The result is in document coordinates and not yet limited to the canvas.
std::optional<QRectF> patchCoverRect(const std::vector<Annotation> &list,
                                     const std::vector<std::int64_t> &indices) {
    if (indices.empty() || !valid(indices.front(), list))
        return std::nullopt;
    QRectF P;
    for (std::int64_t i : indices) {
        if (!valid(i, list))
            continue;
        const Annotation &a = list[i];
        const QRectF bounds = AnnotationGeometry::annotationBounds(a);
        // With line width 6 and outlines 2 and 1 this is 18; a shadow pad of 30 would raise it to
        // 34. The cap of 1200 further down keeps a huge shadow from blowing up the patch.
        double m = a.lineWidth / 2 + a.outlineWidth + a.outline2Width + 12;
        std::vector<ShadowSpec> shown;
        for (const ShadowSpec &s : ObjectShadows::resolved(a))
            if (s.opacity > 0.001)
                shown.push_back(s);
        if (!shown.empty()) // the shadow's own margin, plus 4 more for the patch's edge
            m = std::max(m, ObjectShadows::pad(a, shown) + 4);
        m = std::min(m, 1200.0);
        const QRectF grown = bounds.adjusted(-m, -m, m, m);
        QRectF R = grown;
        // Covers the upright rectangle as well as the turned one, the latter with 12 more on each
        // side.
        if (a.rotation != 0 || a.flipH || a.flipV || a.yaw != 0 || a.pitch != 0)
            R = grown.united(cornersBounds(grown, a).adjusted(-12, -12, 12, 12));
        // The first rectangle is taken as it is, and the later ones extend it.
        P = P.isNull() ? R : P.united(R);
    }
    if (!(P.width() > 0.5 && P.height() > 0.5))
        return std::nullopt;
    return P;
}

} // namespace pictavo::SvgExport
