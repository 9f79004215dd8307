#pragma once

#include "kit/color/picker/PickerPanel.h"

#include <QColor>
#include <functional>
#include <optional>

namespace pictavo {

class ColorPickerView;

// The application's one colour picker panel ("Colour"), shared by every control that offers a
// custom colour. Each presentation replaces the callback, the save mode and the colour and
// re-reads the wells; closing keeps the panel and its last colour.
class ColorPickerController : public PickerPanel {
public:
    static ColorPickerController &shared();
    // Whether the shared panel has been made (without making it).
    static bool exists();

    // Shows the panel with `color`; the save button when `showSave`, titled for overwriting
    // preset `editingIndex` when one is given. `onChange` receives every colour the user makes.
    void present(const QColor &color, bool showSave, std::optional<long long> editingIndex,
                 std::function<void(const QColor &)> onChange);

    ColorPickerView *picker() const { return picker_; }

private:
    ColorPickerController();

    ColorPickerView *picker_;
    std::function<void(const QColor &)> onChange_;
};

} // namespace pictavo
