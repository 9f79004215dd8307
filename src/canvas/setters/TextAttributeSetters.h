#pragma once

#include <QPointF>
#include <cstdint>
#include <vector>

namespace pictavo {

class SelectionStyle;
class TextModel;

// Text attributes the in-place editor cannot show (vertical writing, the text path). The text
// being typed is committed first: when that leaves the committed text selected, the change goes
// to the selection; otherwise to the text model (the editing style and any selected text).
namespace TextAttributeSetters {

void setVertical(SelectionStyle &s, TextModel &model, bool vertical);
// 0 straight, 1 free path (a hump over the first line when it had no path), 2 arc (60 degrees
// when it had almost no curvature).
void setTextPathMode(SelectionStyle &s, TextModel &model, std::int64_t mode);
// The control server's text path command: the mode, then the curvature (mode 2 only), the
// inside flag, and the free path's points when any are given. Each step is its own change.
void debugSetTextPath(SelectionStyle &s, TextModel &model, std::int64_t mode, double curvature,
                      bool inside, const std::vector<QPointF> &points);

} // namespace TextAttributeSetters
} // namespace pictavo
