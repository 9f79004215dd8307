/*
 * Lays out one settings row: wrapping labels that take the spare width, then an optional control.
 * Labels and control all become children of the row, which destroys them with itself.
 */
#include "settings/blocks/SettingsRow.h"

#include "settings/blocks/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pictavo {

SettingsRow::SettingsRow(const QString &title, const QString &subtitle, QWidget *control,
                         QFont::Weight titleWeight, QWidget *parent)
    : QWidget(parent), control_(control) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 13, 16, 13);
    row->setSpacing(12);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(2);
    title_ = new QLabel(title, this);
    title_->setFont(SettingsStyle::font(13, titleWeight));
    title_->setWordWrap(true);
    labels->addWidget(title_);
    // Without a subtitle no label is made and subtitleLabel() returns null, so callers have to
    // test it.
    if (!subtitle.isEmpty()) {
        subtitle_ = new QLabel(subtitle, this);
        subtitle_->setFont(SettingsStyle::font(11));
        subtitle_->setWordWrap(true);
        QPalette pal = subtitle_->palette();
        pal.setColor(QPalette::WindowText, SettingsStyle::tertiary(this));
        subtitle_->setPalette(pal);
        labels->addWidget(subtitle_);
    }
    // The labels get a widget of their own so that a minimum width and a size policy can apply to
    // title and subtitle together.
    auto *labelBox = new QWidget(this);
    labelBox->setLayout(labels);
    labels->setContentsMargins(0, 0, 0, 0);
    // Room for a short title beside the widest control a row holds (a 300-wide drop-down in a
    // 484-wide card): 16 + 140 + 12 + 300 + 16.
    labelBox->setMinimumWidth(140);
    labelBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Only the labels have a stretch factor, which pushes the control to the trailing edge.
    row->addWidget(labelBox, 1);
    if (control) {
        control->setParent(this);
        row->addWidget(control, 0, Qt::AlignVCenter);
    }
}

} // namespace pictavo
