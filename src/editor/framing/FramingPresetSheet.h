#pragma once

#include "kit/presets/KeyableSheetWindow.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace pictavo {

class FramingPresetCommands;
class WrapStack;

// One chip of the sheet's summary: the text in the monospaced font over a faint rounded box.
QWidget *summaryChip(const QString &text);

// The sheet that saves the current framing as a new preset: a preview, the proposed name, the
// summary chips of what will be saved, a switch that makes it the default, "キャンセル" and
// "保存". Window-modal on the editor window; saving goes through the preset commands. It
// closes itself (and is deleted) when saved or cancelled.
class FramingPresetSheet : public KeyableSheetWindow {
public:
    FramingPresetSheet(FramingPresetCommands &commands, const QImage &preview,
                       const QStringList &chips, QWidget *editorWindow);

    // Shows the sheet centred at the top of the editor window, the name selected.
    void present();
    void dismissPresetDialog();
    void confirmNewPreset();

    QLineEdit *nameField() const { return nameField_; }
    QAbstractButton *defaultSwitch() const { return defaultSwitch_; }
    WrapStack *chips() const { return chips_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    FramingPresetCommands &commands_;
    QLineEdit *nameField_ = nullptr;
    QAbstractButton *defaultSwitch_ = nullptr;
    WrapStack *chips_ = nullptr;
};

} // namespace pictavo
