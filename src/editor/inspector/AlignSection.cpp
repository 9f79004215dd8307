/*
 * Builds two rows of alignment buttons from static tables and turns a click into an
 * Alignment::Mode for the `align` callback. The segment's position links everything: the same
 * index selects the image, the mode and the tooltip. The owner sets the public callbacks after
 * construction; they are read at click time, and an unset one is skipped.
 */
#include "editor/inspector/AlignSection.h"

#include "foundation/Localization.h"
#include "kit/icons/KitIcons.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/theme/EditorTheme.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace pictavo {

// The position in this table is the segment number on screen, so moving an entry moves its image,
// mode and tooltip together. The table is built once and callers get a reference to it.
const std::array<AlignSection::Segment, 4> &AlignSection::horizontalSegments() {
    static const std::array<Segment, 4> segments = {{
        {Alignment::Mode::left, "align.horizontal.left", "左揃え"},
        {Alignment::Mode::centerX, "align.horizontal.center", "左右中央"},
        {Alignment::Mode::right, "align.horizontal.right", "右揃え"},
        {Alignment::Mode::distributeH, "arrow.left.and.right", "左右に等間隔 (3個以上)"},
    }};
    return segments;
}

const std::array<AlignSection::Segment, 4> &AlignSection::verticalSegments() {
    static const std::array<Segment, 4> segments = {{
        {Alignment::Mode::top, "align.vertical.top", "上揃え"},
        {Alignment::Mode::centerY, "align.vertical.center", "上下中央"},
        {Alignment::Mode::bottom, "align.vertical.bottom", "下揃え"},
        {Alignment::Mode::distributeV, "arrow.up.and.down", "上下に等間隔 (3個以上)"},
    }};
    return segments;
}

// For example, segment 3 gives distributeH in the horizontal control and distributeV in the
// vertical one, while -1 gives no mode.
std::optional<Alignment::Mode> AlignSection::modeFor(bool vertical, int segment) {
    const auto &segments = vertical ? verticalSegments() : horizontalSegments();
    if (segment < 0 || segment >= int(segments.size()))
        return std::nullopt;
    return segments[std::size_t(segment)].mode;
}

AlignSection::AlignSection(const std::function<QWidget *(const QString &)> &header, QWidget *parent)
    : QWidget(parent) {
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // Both an empty function and a null label are accepted; the section then starts with the
    // controls.
    if (header)
        if (QWidget *title = header(QStringLiteral("整列")))
            stack->addWidget(title, 0, Qt::AlignLeft);
    h_ = makeControl(horizontalSegments(), false);
    v_ = makeControl(verticalSegments(), true);
    stack->addWidget(h_, 0, Qt::AlignLeft);
    stack->addWidget(v_, 0, Qt::AlignLeft);
}

IV2Seg *AlignSection::makeControl(const std::array<Segment, 4> &segments, bool vertical) {
    auto *seg = new IV2Seg(this);
    seg->setSegmentCount(int(segments.size()));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // A symbol the icon set lacks leaves its segment without an image.
        seg->setImage(
            KitIcons::icon(QString::fromUtf8(segments[i].symbol), 14, EditorTheme::textDim()),
            int(i));
    }
    seg->setTrackingMode(IV2Seg::Tracking::momentary);
    seg->setFixedWidth(int(controlWidth));
    // The tooltip depends on the segment under the pointer, so the section answers the control's
    // tooltip events itself in eventFilter.
    seg->installEventFilter(this);
    seg->actionName =
        vertical ? QStringLiteral("alignVClicked:") : QStringLiteral("alignHClicked:");
    seg->onAction = [this, vertical] { clicked(vertical); };
    return seg;
}

QString AlignSection::segmentToolTip(bool vertical, int segment) {
    const auto &segments = vertical ? verticalSegments() : horizontalSegments();
    if (segment < 0 || segment >= int(segments.size()))
        return {};
    // Looked up at each call, as the table holds only the source text.
    return LE(QString::fromUtf8(segments[std::size_t(segment)].tooltip));
}

bool AlignSection::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ToolTip && (watched == h_ || watched == v_)) {
        auto *help = static_cast<QHelpEvent *>(event);
        IV2Seg *seg = static_cast<IV2Seg *>(watched);
        // The event's pos() is relative to the watched control, as are the segment rectangles, so
        // they compare without mapping.
        for (int i = 0; i < seg->segmentCount(); ++i)
            if (seg->segmentRect(i).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), segmentToolTip(watched == v_, i), seg);
                return true;
            }
        // Outside the segments, an earlier tooltip is taken down and the event is consumed, so the
        // default handling does not run.
        QToolTip::hideText();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AlignSection::clicked(bool vertical) {
    IV2Seg *seg = vertical ? v_ : h_;
    const std::optional<Alignment::Mode> mode = modeFor(vertical, seg->selectedSegment());
    if (!mode)
        return;
    // Without an `align` callback the count is 0: the inspector is not refreshed, but the focus
    // still moves to the canvas.
    const std::int64_t moved = align ? align(*mode) : 0;
    if (moved > 0 && updateInspectorMode)
        updateInspectorMode();
    if (focusCanvas)
        focusCanvas();
}

} // namespace pictavo
