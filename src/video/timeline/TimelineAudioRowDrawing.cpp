// A standalone audio clip: a green waveform bar with its volume line and percentage.
#include "kit/theme/EditorTheme.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TimelineDrawingHelpers.h"
#include "video/timeline/TimelineRowPieces.h"
#include "video/timeline/VideoTimelineView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pictavo {

// Paints row `j` from back to front: lane line, fill, waveform, volume line, label, fades, lock
// hatch, outline, fade knobs and link badge. The order matters, since later parts cover earlier
// ones. `j` must be a valid index into audioRows(), as it is not checked.
void VideoTimelineView::drawStandaloneAudioRow(QPainter &p, int j, const QRectF &r) const {
    const AudioRow &row = audioRows()[std::size_t(j)];
    namespace pieces = TimelineRowPieces;
    const double w = width();
    pieces::drawLaneSeparator(p, r.bottom(), w);
    // One factor dims the row when it is hidden, locked or muted, and several of these together
    // dim it no further. It scales the opacities below: the waveform's 0.8 becomes 0.36.
    const double d = row.hidden || row.locked || row.muted ? 0.45 : 1;
    const QRectF b = geometry_.audioBar(row, r.top(), r.height(), w);
    QPainterPath bar;
    bar.addRoundedRect(b, 5, 5);
    p.fillPath(bar, TLTheme::withAlpha(TLTheme::bgmFill(), d * 0.1));
    p.save();
    // The bars and the line keep 2 points inside the bar, clear of its round corners: a
    // rectangle clips the same and costs far less than a path.
    p.setClipRect(b, Qt::IntersectClip);
    // An empty visible area falls back to the whole widget, so the waveform still has a range to
    // draw in.
    const QRectF vis = visibleRect().isEmpty() ? QRectF(rect()) : visibleRect();
    pieces::drawWaveformBars(p, b, row.peaks, row.srcIn, row.duration, geometry_.audioPeaksMax(j),
                             vis, TLTheme::withAlpha(TLTheme::bgmGreenWave(), d * 0.8));
    // The line is inset 2 points at each end, so this test leaves it more than 4 points long.
    // Taking off 0.75 centres its 1.5-point thickness on the volume's height.
    if (b.width() > 8)
        p.fillRect(QRectF(b.left() + 2,
                          b.top() + pieces::volumeFraction(row.volume) * b.height() - 0.75,
                          b.width() - 4, 1.5),
                   row.selected ? QColor::fromRgbF(1, 1, 1, float(d))
                                : TLTheme::withAlpha(TLTheme::volumeLine(), d * 0.75));
    // Shorter bars get no label, which would cover too much of the waveform.
    if (b.width() > 60) {
        static const QFont font = EditorTheme::font(8);
        const QString text = volumeLabel(row.volume);
        const QFontMetricsF fm(font);
        const double tw = fm.horizontalAdvance(text);
        // With text 20 wide and the bar ending at 200, the pill runs from 168 to 196: 4 points of
        // padding on each side and 4 to the bar's end. The label's opacities do not use the
        // dimming factor.
        const QRectF pill(b.right() - tw - 12, r.top() + 3, tw + 8, fm.height() + 2);
        QPainterPath pillPath;
        pillPath.addRoundedRect(pill, 3, 3);
        p.fillPath(pillPath, QColor::fromRgbF(0, 0, 0, 0.4f));
        p.setFont(font);
        p.setPen(QColor::fromRgbF(1, 1, 1, 0.6f));
        p.drawText(QRectF(pill.left() + 4, pill.top() + 1, tw + 2, fm.height()),
                   Qt::AlignLeft | Qt::AlignTop, text);
    }
    // Ends the clip to the bar, so outlines, knobs and the badge may reach past its edges.
    p.restore();
    const auto toX = [this](double t) { return xOf(t); };
    pieces::drawFadeWedges(p, b, row.start, row.start + row.duration, row.fadeIn, row.fadeOut, toX);
    if (row.locked)
        TimelineDrawing::drawLockHatch(p, b);
    // The selection replaces the normal border and uses the bar's own corner radius of 5.
    if (row.selected)
        pieces::drawSelection(p, b, 5);
    else
        p.strokePath(bar, QPen(TLTheme::withAlpha(TLTheme::bgmBorder(), d * 0.45), 1));
    pieces::drawFadeKnobs(p, b, row.start, row.start + row.duration, row.fadeIn, row.fadeOut,
                          row.selected, TLTheme::bgmGreenWave(), toX);
    if (row.linked)
        TimelineDrawing::drawLinkBadge(p, row.linkRef, b);
}

// Rounds to whole percent as the mixer's label does, so 0.756 reads 76% in both places.
QString VideoTimelineView::volumeLabel(double volume) {
    return QString::number(std::lround(volume * 100)) + QLatin1Char('%');
}

} // namespace pictavo
