// The row of a timeline object: a video object as a clip with its frame strip, name chip and
// sound lanes, any other annotation as a purple bar; fades, keyframes and their loop ghosts.
#include "kit/theme/EditorTheme.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TimelineDrawingHelpers.h"
#include "video/timeline/TimelineRowPieces.h"
#include "video/timeline/VideoTimelineView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// e is half the diagonal, so 5.76 gives a diamond 11.52 points across in both directions.
void fillDiamond(QPainter &p, QPointF at, double e, const QColor &color) {
    QPainterPath d;
    d.addPolygon(QPolygonF{
        {at.x(), at.y() - e}, {at.x() + e, at.y()}, {at.x(), at.y() + e}, {at.x() - e, at.y()}});
    d.closeSubpath();
    p.fillPath(d, color);
}

} // namespace

// Paints from back to front: body, fade wedges, lock hatch, outline, trim brackets, trim ghost,
// fade knobs, loop ghosts, keys and badges. Each step may cover the ones before it, so moving one
// changes what stays visible. joinedAudio holds positions in audioRows(), not annotation indices.
void VideoTimelineView::drawTrackRow(QPainter &p, const Row &row, const QRectF &videoRect,
                                     const std::vector<int> &joinedAudio, double setBottom) const {
    namespace pieces = TimelineRowPieces;
    const double w = width();
    const double duration = trackLength();
    // A negative tOut means the row is open, so it ends at the track's length. Everything below
    // must use this resolved value, since row.tOut itself may still be -1.
    const double tOut = row.tOut < 0 ? duration : row.tOut;
    const QRectF b = geometry_.objectBar(row, videoRect.top(), setBottom, duration, w);
    pieces::drawLaneSeparator(p, setBottom, w);
    const double d = row.hidden || row.locked ? 0.4 : 1;
    const auto thumbs = clipThumbs.find(row.annIndex);
    // An entry in clipThumbs is enough to make this a clip, even while its image list is still
    // empty. The row then shows the clip background without a frame strip.
    const bool clipRow = !joinedAudio.empty() || thumbs != clipThumbs.end();
    const double radius = clipRow ? 6 : 5;
    const QPainterPath bar = TimelineDrawing::roundedPath(b, radius);
    // An empty visible rectangle falls back to the whole widget, so the culling below never drops
    // everything.
    const QRectF vis = visibleRect().isEmpty() ? QRectF(rect()) : visibleRect();
    const auto toX = [this](double t) { return xOf(t); };

    if (clipRow) {
        p.fillPath(bar, TLTheme::clipBg());
        // Clip and opacity hold until the matching restore. The clip cuts tiles and lanes to the
        // rounded corners, and the opacity dims all of them together.
        p.save();
        p.setClipPath(bar, Qt::IntersectClip);
        p.setOpacity(d);
        if (thumbs != clipThumbs.end() && !thumbs->second.empty()) {
            const std::vector<QImage> &imgs = thumbs->second;
            const QImage &first = imgs.front();
            const double vh = videoRect.height();
            // A tile keeps the first image's proportions: a 160 by 90 image on a strip 45 high
            // gives 80 points. An image height of 1 or less is not divided by. The floor of 8
            // keeps the step above zero, without which the loop below would never advance.
            const double tileW = std::max(first.height() <= 1 ? vh * first.width()
                                                              : vh * first.width() / first.height(),
                                          8.0);
            const int count = int(imgs.size());
            const double stop = std::min(vis.right(), b.right());
            // Starts at the tile under the left visible edge: with 250 points of the bar scrolled
            // away and tiles of 80, k is 3 and the first tile begins 240 points in. Placing tiles
            // by number from the bar's left edge keeps them still while scrolling.
            for (double k = std::floor(std::max(vis.left() - b.left(), 0.0) / tileW);; ++k) {
                const double q = b.left() + tileW * k;
                if (!(q < stop))
                    break;
                // Picks the image by where the tile's middle falls in the bar. In a bar 400 wide
                // with tiles of 80 and 10 images, tile 2 has its middle at 200, a fraction of 0.5,
                // which gives image 5. The middle of the last tile can lie beyond the bar, so the
                // clamp keeps the index in the list.
                double pos = q + tileW / 2 - b.left();
                if (b.width() > 1)
                    pos /= b.width();
                const int i = std::clamp(int(std::floor(pos * count)), 0, count - 1);
                // The extra half point overlaps the next tile, so no background shows through a
                // seam at fractional positions.
                TimelineDrawing::drawImage(p, QRectF(q, videoRect.top(), tileW + 0.5, vh), imgs[i]);
                p.fillRect(QRectF(q + tileW - 1, videoRect.top(), 1, vh),
                           TLTheme::clipTileSeparator());
            }
        }
        // The chip is inset 8 points on both sides and stops growing at 130. Narrower bars get no
        // name at all.
        if (b.width() > 72) {
            const QRectF chip(b.left() + 8, videoRect.bottom() - 18,
                              std::min(b.width() - 16, 130.0), 14);
            p.fillPath(TimelineDrawing::roundedPath(chip, 3),
                       QColor::fromRgbF(0.12f, 0.19f, 0.29f, 0.85f));
            // Static, so the font is built on the first draw and reused by every later one.
            static const QFont chipFont = EditorTheme::font(8);
            p.setFont(chipFont);
            p.setPen(Qt::white);
            const QRectF text = chip.adjusted(5, 1, -5, -1);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(chipFont).elidedText(row.label, Qt::ElideRight, text.width()));
        }
        for (int j : joinedAudio) {
            // An index outside the current audio rows is skipped, so a stale entry costs a lane
            // and not an invalid read.
            if (j < 0 || j >= int(audioRows().size()))
                continue;
            const AudioRow &a = audioRows()[j];
            const Extent ar = audioRowRect(j);
            p.fillRect(QRectF(b.left(), ar.y - 1, b.width(), 1), TLTheme::clipRowDivider());
            // The lane takes its horizontal extent from the clip bar, not from the audio row's own
            // start. The sound's whole duration is spread over that width.
            const QRectF lane(b.left(), ar.y, b.width(), ar.h);
            p.fillRect(lane, row.selected ? TLTheme::audioAreaFillSel() : TLTheme::audioAreaFill());
            // The painter's opacity already carries d.
            const QColor wave = row.selected ? TLTheme::waveBlueSel()
                                             : TLTheme::withAlpha(TLTheme::waveBlue(), 0.85);
            pieces::drawWaveformBars(p, lane, a.peaks, a.srcIn, a.duration,
                                     geometry_.audioPeaksMax(j), vis, wave);
            if (lane.width() > 8) {
                const QColor line = row.selected ? QColor(Qt::white)
                                                 : TLTheme::withAlpha(TLTheme::volumeLine(), 0.75);
                // The line is 1.5 thick, and taking off 0.75 centres it on the volume's height.
                // Volume 1 lands in the middle of the lane.
                p.fillRect(QRectF(b.left() + 2,
                                  ar.y + pieces::volumeFraction(a.volume) * ar.h - 0.75,
                                  b.width() - 4, 1.5),
                           line);
            }
        }
        // From here on neither the bar's clip nor the dimming applies, so the selection glow and
        // the fade knobs can reach outside the bar.
        p.restore();
    } else {
        // This branch sets no painter opacity, so d goes into each colour's alpha instead: a
        // hidden or locked bar is filled at 0.4 * 0.24 = 0.096.
        p.fillPath(bar, TLTheme::withAlpha(TLTheme::annPurple(), d * 0.24));
        if (b.width() > 26) {
            static const QFont nameFont = EditorTheme::font(10);
            p.setFont(nameFont);
            p.setPen(TLTheme::withAlpha(TLTheme::annPurpleText(), d));
            p.drawText(QRectF(b.left() + 8, b.top() + (b.height() - 12) / 2 - 1,
                              std::max(b.width() - 8, 0.0), 16),
                       Qt::AlignLeft | Qt::AlignTop, row.label.left(20));
        }
    }
    pieces::drawFadeWedges(p, b, row.tIn, tOut, row.fadeIn, row.fadeOut, toX);
    if (row.locked)
        TimelineDrawing::drawLockHatch(p, b);
    // The selection ring takes the place of the ordinary border; the two are never drawn together.
    if (row.selected)
        pieces::drawSelection(p, b, radius);
    else
        p.strokePath(bar, QPen(clipRow ? TLTheme::clipBorder()
                                       : TLTheme::withAlpha(TLTheme::annBorder(), d * 0.7),
                               1));
    if (clipRow)
        TimelineDrawing::drawTrimBrackets(p, b, 6, row.selected);
    // trimGhost decides from the row and the current drag whether there is anything to show, and
    // an empty result skips the drawing.
    if (const auto ghost = TimelineDrawing::trimGhost(
            row, b, tOut, drag(), snapGuideTime.has_value(), axisDuration(), w)) {
        const auto src = clipSrcThumbs.find(row.annIndex);
        // The source images are passed as a pointer into clipSrcThumbs, or null when this
        // annotation has none.
        TimelineDrawing::drawTrimGhost(p, *ghost, row, b, tOut,
                                       src == clipSrcThumbs.end() ? nullptr : &src->second,
                                       axisDuration(), w);
    }
    pieces::drawFadeKnobs(p, b, row.tIn, tOut, row.fadeIn, row.fadeOut, row.selected,
                          clipRow ? TLTheme::fadeKnobRing() : TLTheme::annPurpleText(), toX);

    // A clip's bar also holds its sound lanes, so its keys are centred on the picture strip. A
    // plain bar uses its own middle.
    const double ky = clipRow ? videoRect.center().y() : b.center().y();
    // Loop repeats are drawn before the real keys, so a key at the same place covers its faint
    // copy.
    for (double t : geometry_.loopGhostTimes(row, b.right(), w))
        fillDiamond(p, {xOf(t), ky}, 5.76, TLTheme::withAlpha(TLTheme::keyFill(), 0.25));
    for (double t : row.keys) {
        // The index is looked up by time, so equal times share the first one: in {0, 1, 1} both
        // later keys resolve to 1 and are highlighted together when selectedKey_ holds key 1.
        const int firstIndex =
            int(std::find(row.keys.begin(), row.keys.end(), t) - row.keys.begin());
        const bool selected = selectedKey_ && selectedKey_->annIndex == row.annIndex &&
                              selectedKey_->key == firstIndex;
        TimelineDrawing::drawKeyDiamond(p, {xOf(t), ky}, selected);
    }
    // The same 0.01 limit as in the row model separates a loop from none. The badge is
    // right-aligned 4 points inside the bar and needs more than 30 points of width.
    if (row.loopPeriod > 0.01 && b.width() > 30) {
        static const QFont loopFont = EditorTheme::font(9, QFont::Bold);
        const QString badge = row.loopInfinite ? QStringLiteral("∞") : QStringLiteral("⟳");
        const QFontMetricsF fm(loopFont);
        p.setFont(loopFont);
        p.setPen(TLTheme::withAlpha(TLTheme::keyFill(), 0.9));
        const double tw = fm.horizontalAdvance(badge);
        p.drawText(QRectF(b.right() - tw - 4, ky - fm.height() / 2, tw + 2, fm.height()),
                   Qt::AlignLeft | Qt::AlignTop, badge);
    }
    if (row.linked)
        TimelineDrawing::drawLinkBadge(p, row.linkRef, b);
}

} // namespace pictavo
