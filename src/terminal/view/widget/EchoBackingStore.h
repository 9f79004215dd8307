#pragma once

#include <QRect>

class QWidget;

namespace pictavo::term {

// Before the window's backing store paints over pixels the X server may still be reading from
// its shared memory, it waits for a round trip to the server. For a key's echo that wait is
// taken when the key is sent, while the echo is on its way from the program, instead of when
// the echo is drawn: `area` (in `widget`'s coordinates) is where the echo will be painted. Does
// nothing for a hidden widget or a translucent window, whose backing store clears what it
// begins to paint, nor for a window whose store holds no pixels yet (shown, not painted).
void readyBackingStoreForEcho(QWidget &widget, const QRect &area);

} // namespace pictavo::term
