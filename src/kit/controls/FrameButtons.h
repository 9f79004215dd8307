#pragma once

#include <QIcon>
#include <functional>
#include <vector>

class QAbstractButton;
class QWidget;

namespace pictavo {

struct DeviceFrameColor;

// The frame style buttons of the card and of image objects, and the swatch of a device finish in
// the colour menus.
namespace FrameButtons {

// One checkable button per frame style but none, in code order, three to a row; a press calls
// `picked` with the style's code. The buttons are handed out through `out` when given.
QWidget *makeRow(std::function<void(int)> picked, std::vector<QAbstractButton *> *out = nullptr);

// A 14-point rounded swatch of the finish's body colour with a faint edge.
QIcon finishIcon(const DeviceFrameColor &finish);

} // namespace FrameButtons
} // namespace pictavo
