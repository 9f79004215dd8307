#pragma once

#include "document/GradientSpec.h"
#include "kit/color/picker/PickerPanel.h"

#include <QPointer>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;

namespace pictavo {

class ColorPickerView;
class GradientBarView;

// The gradient picker panel ("Gradient"): the stop bar, the selected stop's position (percent)
// and delete button, a colour picker for the selected stop's colour and a save-as-preset button.
// Every edit is reported at once through `onChange`; the picker writes no document or preset.
// The owner creates one per opening, sets the callbacks, calls presentAttached() and keeps it.
class GradientPickerController : public PickerPanel {
public:
    // Fewer than two stops open the default pair (blue at 0 %, purple at 100 %).
    explicit GradientPickerController(const std::vector<GradientStop> &stops);

    // The controller whose panel is open.
    static GradientPickerController *current();

    std::function<void(const GradientSpec &)> onChange;
    std::function<void(const GradientSpec &)> onSave;

    void posCommitted();
    void deleteStop();
    void savePreset();

    GradientBarView *bar() const { return bar_; }
    ColorPickerView *picker() const { return picker_; }
    QLineEdit *posField() const { return posField_; }
    QPushButton *deleteBtn() const { return deleteBtn_; }
    QPushButton *saveBtn() const { return saveBtn_; }

protected:
    void panelClosing() override;

private:
    void setup();
    void syncSelected();
    void report();

    GradientBarView *bar_;
    ColorPickerView *picker_;
    QLineEdit *posField_;
    QPushButton *deleteBtn_;
    QPushButton *saveBtn_;
};

} // namespace pictavo
