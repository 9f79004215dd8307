/*
 * Gives Qt's accessibility layer interfaces for the inspector's custom controls. install()
 * registers factory(), which picks an interface by the widget's type and returns null for other
 * objects so that Qt can try other factories. The interfaces hold no copy of the control's state;
 * they read it from the widget at each query. Segments are not QObjects, so SegmentedControl
 * creates their interfaces on demand, registers them and deletes them itself.
 */
#include "kit/inspector/IV2Accessibility.h"

#include "kit/accordion/AccordionHeaderView.h"
#include "kit/controls/EditorActionControl.h"
#include "kit/inspector/IV2Chip.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/slider/LabeledSlider.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace pictavo::IV2Accessibility {

namespace {

// A control whose state reads as a number: chips (selected) and disclosure headers (open).
class StateValue : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // `state` is called at every query, so it must stay callable for as long as this interface
    // lives.
    StateValue(QWidget *w, QAccessible::Role role, std::function<bool()> state)
        : QAccessibleWidget(w, role), state_(std::move(state)) {}
    // Press is listed first, ahead of the actions the base class offers.
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    // The cast to the value base adjusts the pointer, which multiple inheritance makes necessary
    // before it becomes a void pointer. Without this override Qt would not find the value
    // interface.
    void *interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this)
                                                : QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return state_() ? 1 : 0; }
    // The value is read-only here; the state changes through the press action.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 1; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The role given by factory() selects the wording: a chip (PageTab) reports selected,
        // while a header (Button) reports expanded or collapsed, exactly one of the two.
        if (role() == QAccessible::PageTab)
            s.selected = state_();
        else {
            s.expandable = true;
            s.expanded = state_();
            s.collapsed = !state_();
        }
        return s;
    }
    void doAction(const QString &name) override {
        if (name != pressAction())
            return QAccessibleWidget::doAction(name);
        // Press reaches only widgets derived from EditorActionControl; for another widget it does
        // nothing.
        if (auto *c = dynamic_cast<EditorActionControl *>(widget()))
            c->accessibilityPerformPress();
    }

private:
    std::function<bool()> state_;
};

// The keyframe diamond: a check box, checked while keyed.
class DiamondBox : public QAccessibleWidget {
public:
    explicit DiamondBox(QWidget *w) : QAccessibleWidget(w, QAccessible::CheckBox) {
        // Objects connected to this signal are reported as controlled by the check box.
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? widget()->accessibleName() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        // The cast relies on factory(), which creates a DiamondBox only for a
        // KeyframeDiamondButton.
        s.checked = static_cast<KeyframeDiamondButton *>(widget())->keyed();
        return s;
    }
};

// One segment of the segmented control.
class SegmentItem : public QAccessibleInterface {
public:
    SegmentItem(IV2Seg *seg, int index) : seg_(seg), index_(index) {}
    // seg_ turns null when the control is destroyed, and the index falls out of range when the
    // control is left with fewer segments. An interface still held by a client then reports itself
    // invalid.
    bool isValid() const override { return seg_ && index_ < seg_->segmentCount(); }
    // With no QObject behind it, a segment is not cleaned up along with a widget;
    // ~SegmentedControl() does that.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return seg_ ? seg_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(seg_);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && seg_ ? seg_->label(index_) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!seg_)
            return {};
        // Rounds outward so the whole segment is covered: x from 10.4 to 30.4 becomes 10 to 31.
        // The result is then moved from widget to screen coordinates.
        const QRect r = seg_->segmentRect(index_).toAlignedRect();
        return QRect(seg_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!seg_)
            return s;
        s.checkable = true;
        s.checked = seg_->isSelected(index_);
        // A segment is disabled by its own flag or by that of the whole control.
        s.disabled = !seg_->isEnabled() || !seg_->isEnabled(index_);
        s.focusable = true;
        // Keyboard focus belongs to the control; keyboardIndex() tells which segment it stands on.
        s.focused = seg_->hasFocus() && seg_->keyboardIndex() == index_;
        return s;
    }

private:
    QPointer<IV2Seg> seg_;
    int index_;
};

// Presents the control as a tab list whose children are registered SegmentItems, kept by id.
class SegmentedControl : public QAccessibleWidget {
public:
    explicit SegmentedControl(IV2Seg *seg) : QAccessibleWidget(seg, QAccessible::PageTabList) {}
    ~SegmentedControl() override {
        for (QAccessible::Id id : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return seg()->segmentCount(); }
    QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Fills the list in order up to the index asked for, so that a position in ids_ equals the
        // segment's index. Asking for child 2 first registers 0, 1 and 2. Later calls return the
        // same interfaces.
        while (int(ids_.size()) <= index)
            ids_.push_back(
                QAccessible::registerAccessibleInterface(new SegmentItem(seg(), int(ids_.size()))));
        return QAccessible::accessibleInterface(ids_[std::size_t(index)]);
    }
    // Looks only at segments already registered: an interface that child() never handed out cannot
    // be one of ours, and gives -1.
    int indexOfChild(const QAccessibleInterface *child) const override {
        for (std::size_t i = 0; i < ids_.size(); ++i)
            if (QAccessible::accessibleInterface(ids_[i]) == child)
                return int(i);
        return -1;
    }

private:
    IV2Seg *seg() const { return static_cast<IV2Seg *>(widget()); }
    // Mutable because child() is const yet registers segments on demand.
    mutable std::vector<QAccessible::Id> ids_;
};

// The lambdas capture the raw widget pointer, so the interfaces depend on the widget being alive.
QAccessibleInterface *factory(const QString &, QObject *object) {
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (auto *chip = qobject_cast<IV2Chip *>(w))
        return new StateValue(w, QAccessible::PageTab, [chip] { return chip->isSelectedChip; });
    if (auto *header = dynamic_cast<AccordionHeaderView *>(w))
        return new StateValue(w, QAccessible::Button, [header] { return header->isOpen(); });
    if (dynamic_cast<KeyframeDiamondButton *>(w))
        return new DiamondBox(w);
    if (auto *seg = dynamic_cast<IV2Seg *>(w))
        return new SegmentedControl(seg);
    return nullptr;
}

} // namespace

// Called from every IV2ActionControl constructor, so it has to bear repetition: the removal also
// keeps the factory listed only once.
void install() {
    // The most recently installed factory is asked first: stay ahead of the base controls'
    // factory, which may have been installed after this one.
    QAccessible::removeFactory(&factory);
    QAccessible::installFactory(&factory);
}

} // namespace pictavo::IV2Accessibility
