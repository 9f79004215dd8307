#pragma once

#include "kit/controls/EditorButton.h"

#include <QPixmap>
#include <vector>

class QHBoxLayout;

namespace pictavo {

class HoverPill;

// An image-only header or bar button: a template image tinted for its state. Inside a HoverPill
// it takes the pill's look: dark on the active (white) pill, bright while hovered, dim at rest.
class EditorIconButton : public EditorButton {
    Q_OBJECT

public:
    explicit EditorIconButton(const QPixmap &templateImage, QWidget *parent = nullptr);
    void setImage(const QPixmap &templateImage);
    const QPixmap &image() const { return image_; }
    // The accent tint of a panel toggle that is on.
    void setToggleActive(bool active);
    QColor tintColor() const;

protected:
    void paintContent(QPainter &p) override;

private:
    QPixmap image_;
    bool toggleActive_ = false;
};

// The header's primary action: a white title on the action colour.
class EditorActionButton : public EditorButton {
    Q_OBJECT

public:
    explicit EditorActionButton(const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &p) override;
};

// The constructor's image and button helpers.
namespace EditorImages {
// The symbol, else "questionmark", else an empty 14 x 14 image; 14 points.
QPixmap safeSymbol(const QString &name, double pointSize = 14);
// A tool's own symbol, else "questionmark.square.dashed", else empty.
QPixmap toolImage(int toolCode);
// Draws these tools' images ahead, on the calling thread (any thread): toolImage() then finds
// them drawn.
void prepareToolImages(const std::vector<int> &toolCodes);
// A symbol without fallback symbol: an empty image when the set has none.
QPixmap alignSym(const QString &name);
// The same, for use as a template (tinted by its user).
QPixmap mtmpl(const QString &name);
// A symbol as a template: the symbol, else "square", else an empty image; 14 points.
QPixmap symbolTemplate(const QString &name);
// The video bar's "chevron.down" at 9 points; an empty image when the set has none.
QPixmap chevronDown();
// The shape pill's drawing: a small rounded square overlapped by a circle, 16 x 16, black.
QPixmap shapeToolIcon();
// A 32 x 28 hover pill around an image button with a tooltip (a source text, localised here).
HoverPill *toolbarButton(const QString &symbol, const QString &tooltipSource,
                         EditorIconButton **button = nullptr);
// A plain 30 x 30 image button.
EditorIconButton *toggleButton(const QString &symbol, const QString &tooltipSource);
} // namespace EditorImages

} // namespace pictavo
