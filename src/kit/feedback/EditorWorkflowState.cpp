/*
 * Lays out the card once, in the constructor: a title row, then a detail label and a button only
 * where the arguments ask for them. A click runs through activate to the public onAction callback,
 * which is read at that moment, so replacing it later takes effect. The card paints its own
 * rounded background, and the widgets put in its layout belong to it and go when it is deleted.
 */
#include "kit/feedback/EditorWorkflowState.h"

#include "kit/controls/EditorButton.h"
#include "kit/controls/PillFace.h"
#include "kit/feedback/Spinner.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// The label comes back without a parent; the caller must add it to a layout, which gives it an
// owner.
QLabel *label(const QString &text, const QFont &font, const QColor &colour) {
    auto *l = new QLabel(text);
    l->setFont(font);
    l->setWordWrap(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// The state card's push button: a rounded field with its title, lighter while hovered.
class CardButton : public EditorButton {
public:
    using EditorButton::EditorButton;

protected:
    void paintContent(QPainter &p) override {
        PillFace::paint(p, rect(), PillFace::fill(isEnabled(), isHovered()));
        p.setPen(isEnabled() ? EditorTheme::text() : EditorTheme::disabledText());
        p.setFont(EditorTheme::font(13));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

EditorWorkflowState::EditorWorkflowState(const QString &title, const QString &detail,
                                         const QString &symbol, bool busy,
                                         const std::optional<QString> &action,
                                         std::function<void()> onAction, QWidget *parent)
    : QWidget(parent), onAction(std::move(onAction)), busy_(busy) {
    auto *icon = new QLabel;
    icon->setFixedSize(20, 20);
    icon->setPixmap(KitIcons::symbol(symbol, 20, EditorTheme::accent()));
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(icon, 0, Qt::AlignVCenter);
    titleRow->addWidget(label(title, EditorTheme::font(13, QFont::DemiBold), EditorTheme::text()),
                        1, Qt::AlignVCenter);
    // Busy is fixed at construction: the spinner is added here or not at all, so a change of state
    // needs a new card.
    if (busy)
        titleRow->addWidget(new Spinner, 0, Qt::AlignVCenter);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 16, 14, 16);
    stack->setSpacing(12);
    stack->addLayout(titleRow);
    // An empty detail leaves detail_ null, so callers of detailLabel must check the result.
    if (!detail.isEmpty()) {
        detail_ = label(detail, EditorTheme::font(12), EditorTheme::textDim());
        detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        stack->addWidget(detail_);
    }
    // Only an absent action omits the button and leaves button_ null; a present but empty string
    // still makes a button, without a title.
    if (action) {
        button_ = new CardButton;
        button_->setText(*action);
        button_->setAccessibleName(*action);
        button_->setFixedHeight(30);
        connect(button_, &QAbstractButton::clicked, this, &EditorWorkflowState::activate);
        stack->addWidget(button_);
    }
}

void EditorWorkflowState::activate() {
    if (onAction)
        onAction();
}

void EditorWorkflowState::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, EditorTheme::card());
}

} // namespace pictavo
