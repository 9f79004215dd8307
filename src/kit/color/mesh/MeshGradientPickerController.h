#pragma once

#include "document/MeshSpec.h"
#include "kit/color/mesh/MeshUndoHistory.h"
#include "kit/color/picker/PickerPanel.h"

#include <functional>

class QButtonGroup;
class QPushButton;
class QSlider;

namespace pictavo {

class ColorPickerView;
class LabeledSlider;
class MeshEditorView;

// The mesh gradient picker panel ("Mesh Gradient"): the preview on which points are added,
// selected and dragged (or the swirl centre placed), the edit-mode switch, the sharpness slider
// with a delete-point button, four effect sliders, a colour picker for the selected point and a
// save-as-preset button. It keeps an undo history of its own, driven by Ctrl+Z and Shift+Ctrl+Z
// while the panel is active. Every edit is reported at once through `onChange`.
class MeshGradientPickerController : public PickerPanel {
public:
    // A mesh with fewer than two points opens the first built-in mesh's points with default
    // settings. `clock` gives seconds for the undo coalescing (a steady clock when empty).
    explicit MeshGradientPickerController(const MeshSpec &spec, std::function<double()> clock = {});
    ~MeshGradientPickerController() override;

    static MeshGradientPickerController *current();

    std::function<void(const MeshSpec &)> onChange;
    std::function<void(const MeshSpec &)> onSave;
    // Sounds when there is nothing to undo or redo (the system beep).
    std::function<void()> beep;

    void editModeChanged(int mode);
    void sharpChanged();
    void deletePoint();
    void savePreset();
    void undoLocal(bool redo);

    MeshEditorView *editor() const { return editor_; }
    ColorPickerView *picker() const { return picker_; }
    QSlider *sharpSlider() const { return sharpSlider_; }
    QPushButton *deleteBtn() const { return deleteBtn_; }
    QPushButton *modeButton(int mode) const;
    LabeledSlider *fxGrain() const { return fxGrain_; }
    LabeledSlider *fxAngle() const { return fxAngle_; }
    LabeledSlider *fxScale() const { return fxScale_; }
    LabeledSlider *fxSwirl() const { return fxSwirl_; }
    QWidget *pickerBlocker() const { return pickerBlocker_; }
    // The colour picker's opacity: 0.35 while the swirl centre is edited.
    double pickerAlpha() const;
    const MeshUndoHistory &history() const { return history_; }
    MeshSpec spec() const;

protected:
    void panelClosing() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setup();
    void pushUndo(bool coalesce);
    void applySpec(const MeshSpec &spec);
    void editorChanged();
    void updateDelete();
    void syncPickerToSelection();
    void report();
    void setSharpSliderValue(double v);
    LabeledSlider *effectSlider(const QString &title, double lower, double upper,
                                const QString &suffix, double shown,
                                std::function<void(MeshSpec &, double)> store);
    void installKeyFilter();
    void removeKeyFilter();

    MeshEditorView *editor_;
    ColorPickerView *picker_;
    QSlider *sharpSlider_;
    QPushButton *deleteBtn_;
    QButtonGroup *modeGroup_ = nullptr;
    LabeledSlider *fxGrain_ = nullptr;
    LabeledSlider *fxAngle_ = nullptr;
    LabeledSlider *fxScale_ = nullptr;
    LabeledSlider *fxSwirl_ = nullptr;
    QWidget *pickerBlocker_ = nullptr;
    MeshUndoHistory history_;
    bool keyFilterInstalled_ = false;
    bool settingSharpness_ = false;
};

} // namespace pictavo
