/*
 * Assembles the header and the card around it once, in the constructor, and later swaps only the
 * rows below. The header is always the first item of the card's column, and setRows relies on that
 * position. Button clicks are passed on to the public callbacks, which are looked up at the moment
 * of the click, so the owner can set or replace them at any time after construction. An unset
 * callback makes the click do nothing.
 */
#include "kit/inspector/IV2EditorCard.h"

#include "foundation/Localization.h"
#include "kit/icons/KitIcons.h"
#include "kit/inspector/IV2.h"
#include "kit/inspector/IV2Card.h"
#include "kit/inspector/IV2SquareButton.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

IV2EditorCard::IV2EditorCard(const QString &groupID, const QString &title, double width,
                             bool pinned, bool canMoveUp, bool canMoveDown, bool hasReset,
                             QWidget *parent)
    : QWidget(parent), groupID_(groupID) {
    // The card gets neither title nor note, since the header built below takes their place.
    card_ = new IV2Card(std::nullopt, std::nullopt, width, 12, 12, 12);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);
    setFixedWidth(int(std::lround(width)));

    pinBtn_ = new IV2SquareButton;
    // Pinned state picks the glyph, icon, tint, background and tip together. There is no setter
    // for it, so a change of state takes a new card.
    pinBtn_->glyph = pinned ? IV2SquareButton::Glyph::pinSlash : IV2SquareButton::Glyph::pin;
    pinBtn_->setIcon(KitIcons::icon(pinned ? QStringLiteral("pin.slash") : QStringLiteral("pin"),
                                    10, Qt::white));
    pinBtn_->setIconSize(QSize(12, 12));
    pinBtn_->tint = pinned ? IV2::brand400() : IV2::textTertiary();
    QColor pinnedBg = IV2::brand();
    // The brand colour at 18% opacity marks a pinned card's button.
    pinnedBg.setAlphaF(0.18f);
    pinBtn_->bgColor = pinned ? pinnedBg : IV2::fillTint();
    pinBtn_->bgRadius = 6;
    const QString pinTip = LE(pinned ? QStringLiteral("ピンを外してチップに戻す")
                                     : QStringLiteral("ピン留め — 本命に常設"));
    pinBtn_->setToolTip(pinTip);
    pinBtn_->setAccessibleName(pinTip);
    connect(pinBtn_, &QAbstractButton::clicked, this, [this] {
        if (onPin)
            onPin();
    });

    titleField_ = new QLabel(LE(title));
    titleField_->setToolTip(titleField_->text());
    titleField_->setFont(IV2::editorTitleFont());
    IV2::setTextColour(titleField_, IV2::textPrimary());
    // With the stretch of 1 in the row, the title takes the width the buttons leave and pushes the
    // reset link to the right edge.
    titleField_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    titleField_->setMinimumWidth(0);

    resetBtn_ = new QPushButton(LE(QStringLiteral("リセット")));
    resetBtn_->setFlat(true);
    resetBtn_->setFont(IV2::resetFont());
    resetBtn_->setCursor(Qt::PointingHandCursor);
    resetBtn_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; "
                                            "background: transparent; }")
                                 .arg(IV2::link().name()));
    // Hidden without a reset action, but it keeps its place in the row.
    QSizePolicy keep = resetBtn_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    resetBtn_->setSizePolicy(keep);
    resetBtn_->setVisible(hasReset);
    connect(resetBtn_, &QPushButton::clicked, this, [this] {
        if (onReset)
            onReset();
    });

    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(pinBtn_, 0, Qt::AlignVCenter);
    row->addWidget(titleField_, 1, Qt::AlignVCenter);
    if (pinned) {
        // Makes one arrow and adds it to the row straight away, so the order of the two calls
        // below is the order on screen. The local references are used only during construction;
        // the click handler copies `up` and keeps nothing else but the card.
        const auto arrow = [&](bool up, bool enabled) {
            auto *b = new IV2SquareButton;
            b->glyph = up ? IV2SquareButton::Glyph::chevronUp : IV2SquareButton::Glyph::chevronDown;
            b->setIcon(KitIcons::icon(
                up ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 9, Qt::white));
            b->setIconSize(QSize(11, 11));
            b->bgColor = IV2::fillTint();
            b->bgRadius = 5;
            b->tint = IV2::textSecondary();
            b->setAccessibleName(LE(up ? QStringLiteral("上へ") : QStringLiteral("下へ")));
            b->setEnabled(enabled);
            connect(b, &QAbstractButton::clicked, this, [this, up] {
                if (onMove)
                    onMove(up ? -1 : 1);
            });
            row->addWidget(b, 0, Qt::AlignVCenter);
            return b;
        };
        // Without a pin neither arrow is made, and upButton() and downButton() return null.
        upBtn_ = arrow(true, canMoveUp);
        downBtn_ = arrow(false, canMoveDown);
    }
    row->addWidget(resetBtn_, 0, Qt::AlignVCenter);
    // The card's 12 of padding on both sides comes off: a card 268 wide has a header of 244.
    header->setFixedWidth(int(std::lround(width - 24)));
    card_->inner()->addWidget(header, 0, Qt::AlignLeft);
}

void IV2EditorCard::setRows(const std::vector<QWidget *> &rows) {
    QVBoxLayout *inner = card_->inner();
    // Item 0 is the header and stays. Taking item 1 repeatedly empties the rest, as the later
    // items move up each time.
    while (inner->count() > 1) {
        QLayoutItem *item = inner->takeAt(1);
        // The row is released without being deleted, since it belongs to the caller; only the
        // layout item is destroyed. A released row has no parent until someone places it again.
        if (QWidget *w = item->widget())
            w->setParent(nullptr);
        delete item;
    }
    for (QWidget *r : rows)
        if (r)
            inner->addWidget(r, 0, Qt::AlignLeft);
}

} // namespace pictavo
