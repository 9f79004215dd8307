#pragma once

#include "kit/controls/EditorButton.h"

#include <QColor>
#include <optional>

namespace pictavo {

// A borderless timeline button that lights up under the pointer while enabled. An owner marks a
// button as permanently highlighted with `persistentBg`, which is drawn whatever the hover or
// enabled state. The title or icon is drawn over the highlight.
class TLHoverButton : public EditorButton {
public:
    explicit TLHoverButton(QWidget *parent = nullptr);

    void setPersistentBg(std::optional<QColor> colour);
    const std::optional<QColor> &persistentBg() const { return persistentBg_; }

    // True from an enter while enabled to the next leave: a button disabled under the pointer
    // stays hovering until the pointer leaves, but is drawn without the hover fill meanwhile.
    bool hovering() const { return hovering_; }

    // The highlight drawn now, if any.
    std::optional<QColor> fillColor() const;

protected:
    void paintContent(QPainter &p) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    std::optional<QColor> persistentBg_;
    bool hovering_ = false;
};

} // namespace pictavo
