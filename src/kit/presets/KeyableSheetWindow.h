#pragma once

#include <QWidget>

namespace pictavo {

// A borderless window that still becomes the active window when shown, so that a sheet without
// a title bar (the new-preset sheet) and its text field take typing.
class KeyableSheetWindow : public QWidget {
public:
    explicit KeyableSheetWindow(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace pictavo
