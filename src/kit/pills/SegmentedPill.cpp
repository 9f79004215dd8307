/*
 * Draws a row of equal segments and turns clicks, keys and accessibility presses into choices.
 * Each path but the confirm keys ends in choose(), which stores the index, repaints and then calls
 * onChange. Drawing, hit testing and the accessible rectangles share one geometry, so a change to
 * it reaches them together. For assistive clients a factory, installed by the first pill, wraps
 * the pill in a group whose children read labels and selection live from it.
 */
#include "kit/pills/SegmentedPill.h"

#include "kit/controls/FocusRing.h"
#include "kit/icons/KitIcons.h"
#include "kit/controls/KitPressable.h"
#include "kit/theme/EditorTheme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>

namespace pictavo {

namespace {

const QColor &pillTrackEdge() {
    static const QColor c(255, 255, 255, 6);
    return c;
}
const QColor &pillShadow() {
    static const QColor c(0, 0, 0, 34);
    return c;
}
const QColor &pillSelectedText() {
    static const QColor c(238, 238, 239);
    return c;
}
const QColor &pillOtherText() {
    static const QColor c(141, 141, 151);
    return c;
}

QFont pillFont(bool selected) {
    QFont f = EditorTheme::font(10);
    f.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    return f;
}

// One segment as a radio button of the pill's group; its state is read at every request.
class SegmentElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentElement(DSSegmentedPill *pill, int index) : pill_(pill), index_(index) {}
    // An element outlives a shortening of the labels: with labels cut from 4 to 2, elements 2 and
    // 3 turn invalid, and they are valid again once the list grows back.
    bool isValid() const override { return pill_ && index_ < pill_->labels().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override {
        return pill_ && pill_->window() ? pill_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override {
        return pill_ ? QAccessible::queryAccessibleInterface(pill_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? pill_->labels().at(index_) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!isValid() || !pill_->window())
            return {};
        const QRect r = pill_->segmentRect(index_).toAlignedRect();
        return QRect(pill_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.checkable = true;
        s.checked = pill_->selected() == index_;
        s.invisible = !KitPressable::shownInTree(pill_.data());
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        // The cast must name the action base: it sits at another address than the object's first
        // base, and void * carries no type to correct that later.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                 : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (name == pressAction() && pill_)
            pill_->pressSegment(index_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // A QPointer, so an element that a client still holds after the pill is destroyed sees null
    // and reports itself invalid.
    QPointer<DSSegmentedPill> pill_;
    int index_;
};

class PillGroup : public QAccessibleWidget {
public:
    explicit PillGroup(DSSegmentedPill *pill) : QAccessibleWidget(pill, QAccessible::Grouping) {}
    // The elements were registered by child(), so they are released here through their ids, not
    // with delete.
    ~PillGroup() override {
        for (QAccessible::Id id : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(pill()->labels().size()); }
    // Elements are made on first request, in index order, so that ids_[i] belongs to segment i:
    // asking for child 2 first makes 0, 1 and 2. Later requests return the same objects, which
    // indexOfChild relies on to compare pointers.
    QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (int(ids_.size()) <= index)
            ids_.push_back(QAccessible::registerAccessibleInterface(
                new SegmentElement(pill(), int(ids_.size()))));
        return QAccessible::accessibleInterface(ids_[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        for (std::size_t i = 0; i < ids_.size() && int(i) < childCount(); ++i)
            if (QAccessible::accessibleInterface(ids_[i]) == child)
                return int(i);
        return -1;
    }
    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        // A pill with no accessible name of its own falls back to the tool tip, which setLabels
        // fills: "Fit / Fill" for those two labels.
        if (t == QAccessible::Name && s.isEmpty())
            s = widget()->toolTip();
        return s;
    }

private:
    DSSegmentedPill *pill() const { return static_cast<DSSegmentedPill *>(widget()); }
    mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface *pillFactory(const QString &, QObject *object) {
    // The type is tested directly, since DSSegmentedPill declares no Q_OBJECT and the class name
    // passed in cannot tell it apart. Null leaves the object to other factories.
    if (auto *pill = dynamic_cast<DSSegmentedPill *>(qobject_cast<QWidget *>(object)))
        return new PillGroup(pill);
    return nullptr;
}

void installPillAccessibility() {
    static const bool installed = [] {
        // Asked before the base controls' factory, whichever was installed first.
        QAccessible::installFactory(pillFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

DSSegmentedPill::DSSegmentedPill(QWidget *parent) : QWidget(parent) {
    installPillAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void DSSegmentedPill::setLabels(const QStringList &labels) {
    labels_ = labels;
    setToolTip(labels.join(QStringLiteral(" / ")));
    // Only a pill with segments takes the keyboard focus.
    setFocusPolicy(labels.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    // Changing the policy does not take away focus already held, so an emptied pill gives it up
    // here.
    if (labels.isEmpty() && hasFocus())
        clearFocus();
    update();
}

void DSSegmentedPill::setSymbols(const QStringList &symbols) {
    symbols_ = symbols;
    update();
}

void DSSegmentedPill::setSelected(int index) {
    selected_ = index;
    update();
}

QRectF DSSegmentedPill::contentRect() const {
    return QRectF(rect()).adjusted(trackInset, trackInset, -trackInset, -trackInset);
}

double DSSegmentedPill::segmentWidth() const {
    // The floor of 1 avoids a division by zero without labels. At width 200 the content is 192
    // wide, so 3 segments get 64 each and segment 1 starts at 68.
    return std::max(contentRect().width(), 0.0) / std::max<qsizetype>(labels_.size(), 1);
}

QRectF DSSegmentedPill::segmentRect(int index) const {
    const QRectF c = contentRect();
    const double w = segmentWidth();
    return QRectF(c.left() + w * index, c.top(), w, std::max(c.height(), 0.0));
}

int DSSegmentedPill::highlightIndex() const {
    // With 3 labels a selection of 7 gives 2 and one of -1 gives 0. Without labels the result is
    // -1, and paintEvent returns before it asks.
    return std::min(int(labels_.size()) - 1, std::max(selected_, 0));
}

void DSSegmentedPill::choose(int index) {
    // The index is stored before the report, so a callback that reads selected() sees the new
    // value.
    selected_ = index;
    update();
    if (onChange)
        onChange(selected_);
}

bool DSSegmentedPill::pressSegment(int index) {
    if (!KitPressable::shownInTree(this) || isHidden())
        return false;
    choose(index);
    return true;
}

void DSSegmentedPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath track;
    track.addRoundedRect(bounds, 7, 7);
    p.fillPath(track, EditorTheme::storageTrack());
    p.setPen(QPen(pillTrackEdge(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
    FocusRing::paint(this);
    if (labels_.isEmpty())
        return;

    // The highlight with its soft shadow one point below, falling on nothing else.
    const QRectF hi = segmentRect(highlightIndex());
    // Three stacked shapes grown by 1.5, 1 and 0.5, each at a third of the shadow's alpha, add up
    // toward the segment and fade outward.
    for (int i = 3; i >= 1; --i) {
        QColor c = pillShadow();
        c.setAlphaF(pillShadow().alphaF() / 3.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(hi.adjusted(-i * 0.5, -i * 0.5 + 1, i * 0.5, i * 0.5 + 1), 4 + i * 0.5,
                          4 + i * 0.5);
    }
    p.setBrush(EditorTheme::storageSelected());
    p.drawRoundedRect(hi, 4, 4);

    for (int i = 0; i < labels_.size(); ++i) {
        const bool isSelected = i == selected_;
        const QColor &colour = isSelected ? pillSelectedText() : pillOtherText();
        const QFont font = pillFont(isSelected);
        const QFontMetricsF fm(font);
        QPixmap icon;
        if (i < symbols_.size())
            icon = KitIcons::symbol(symbols_.at(i), 12, colour, devicePixelRatioF());
        const QRectF box = segmentRect(i).adjusted(6, 0, -6, 0);
        // The icon takes 12 and a gap of 7. In a 64-wide segment the box is 52, so a 40-wide title
        // beside an icon is cut to 33, while a 20-wide one keeps its width and the pair of 39 is
        // centred.
        const double allowance = icon.isNull() ? 0 : 19;
        const double natural = fm.horizontalAdvance(labels_.at(i));
        const double titleW = std::min(std::max(box.width() - allowance, 0.0), natural);
        const double startX = box.center().x() - (allowance + titleW) / 2;
        if (!icon.isNull())
            p.drawPixmap(QRectF(startX, box.center().y() - 6, 12, 12), icon, icon.rect());
        p.setFont(font);
        p.setPen(colour);
        // The extra 0.5 keeps rounding from eliding a title that just fits.
        const QString shown = fm.elidedText(labels_.at(i), Qt::ElideRight, titleW + 0.5);
        p.drawText(QRectF(startX + allowance, box.center().y() - fm.height() / 2, titleW + 1,
                          fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

void DSSegmentedPill::mousePressEvent(QMouseEvent *e) {
    if (labels_.isEmpty())
        return;
    const double w = segmentWidth();
    // Clicks on the track's rim count for the nearest segment: at width 200 with 3 labels, x = 100
    // gives 96 / 64 = segment 1, and x = 199 gives 3, clamped to 2. The divisor of 1 covers a pill
    // too narrow to have content.
    const int index = int((e->position().x() - trackInset) / (w <= 1 ? 1.0 : w));
    choose(std::min(int(labels_.size()) - 1, std::max(index, 0)));
}

void DSSegmentedPill::keyPressEvent(QKeyEvent *e) {
    // Ctrl, Alt and Super leave the key to the window; Shift alone does not.
    const auto diverting = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (labels_.isEmpty() || (e->modifiers() & diverting))
        return QWidget::keyPressEvent(e);
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        e->accept();
        return choose(std::min(selected_ + 1, int(labels_.size()) - 1));
    case Qt::Key_Left:
    case Qt::Key_Up:
        e->accept();
        return choose(std::max(selected_ - 1, 0));
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        e->accept();
        // Confirms the present choice: nothing changes, so only the report is sent, without a
        // repaint.
        if (onChange)
            onChange(selected_);
        return;
    default:
        return QWidget::keyPressEvent(e);
    }
}

} // namespace pictavo
