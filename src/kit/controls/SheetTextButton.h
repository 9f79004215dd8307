#pragma once

#include "kit/controls/EditorButton.h"

namespace pictavo {

// A small rounded push button with a text, as sheets carry them: the kit's button in the field
// colour, at least 72 points wide and 22 high.
class SheetTextButton : public EditorButton {
public:
    explicit SheetTextButton(const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &p) override;
};

} // namespace pictavo
