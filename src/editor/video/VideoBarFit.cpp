#include "editor/video/VideoBar.h"

#include "kit/theme/EditorTheme.h"
#include "kit/video/EditorVideoControls.h"
#include "video/timeline/TLHoverButton.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSlider>

// The editing row in a narrow bar. Its controls are wider than an editor at its smallest width
// has room for (more so in the longer languages), and a row that scrolls hides its right end,
// the zoom slider and the mixer, behind an overlay scroller. So the row gives way one step at a
// time, the least missed first: the title's spare width, half the zoom slider's track, the
// tools' titles (their symbols and tooltips stay), the magnifier, and last the title with the
// track count. Every control that does something stays. Past the last step the row scrolls.

namespace pictavo {

void VideoBar::showToolTitle(TLHoverButton *b, bool titled) {
    if (!titled) {
        b->setText(QString());
        b->setFixedWidth(28);
        return;
    }
    b->setText(b->property("title").toString());
    b->setMinimumWidth(0);
    b->setMaximumWidth(QWIDGETSIZE_MAX);
    // The symbol, a gap and the title between 6-point insets, plus 10.
    const QFontMetrics fm(b->font());
    b->setMinimumWidth(6 + 16 + 4 + fm.horizontalAdvance(b->text()) + 6 + 10);
}

void VideoBar::applyEditingRowStep(int step) {
    if (titleStack_) {
        titleStack_->setMinimumWidth(step >= 1 ? 0 : int(titleMinW));
        titleStack_->setVisible(step < 7);
    }
    if (timelineZoomSlider)
        timelineZoomSlider->setFixedWidth(int(step >= 2 ? narrowZoomSliderW : zoomSliderW));
    // The longest title first.
    const std::pair<TLHoverButton *, int> titles[] = {{removeRangeButton, 3},
                                                      {keyframeButton, 3},
                                                      {addAudioButton, 4},
                                                      {mixerButton, 4},
                                                      {cutButton, 5}};
    for (const auto &[button, from] : titles)
        if (button && (button->text().isEmpty() != (step >= from)))
            showToolTitle(button, step < from);
    if (magnifier_)
        magnifier_->setVisible(step < 6);
    editingRowStep_ = step;
}

void VideoBar::fitEditingRow(int width) {
    // Only the width decides; a height change (the split handle's drag) leaves the row alone.
    if (!editingRow || width == fittedWidth_)
        return;
    fittedWidth_ = width;
    int step = 0;
    applyEditingRowStep(step);
    while (step < narrowSteps && editingRow->fittingWidth() > width)
        applyEditingRowStep(++step);
}

void VideoBar::setTrackCount(int n) {
    if (!trackCountLabel || trackCountLabel->text() == QString::number(n))
        return;
    trackCountLabel->setText(QString::number(n));
    if (bar && editingRow) {
        fittedWidth_ = -1;
        fitEditingRow(bar->width());
        editingRow->refit();
    }
}

} // namespace pictavo
