#pragma once

#include <QDialog>
#include <QSize>
#include <functional>
#include <optional>

class QButtonGroup;
class QLineEdit;
class QWidget;

namespace pictavo {

// The new-canvas dialog: the kind (still or video), the size in pixels with preset chips, and a
// video's duration. It does not block its caller: `present` shows it and returns, and the
// completion receives the values on Create, or none on Cancel or Escape.
class NewCanvasDialog : public QDialog {
public:
    struct Result {
        bool video = false;
        long long width = 0; // as typed (the caller bounds it)
        long long height = 0;
        double duration = 0;
    };
    using Completion = std::function<void(std::optional<Result>)>;

    // `clipboardSize`: the size of the image on the clipboard, offered as the first chip and as
    // the starting size.
    NewCanvasDialog(std::optional<QSize> clipboardSize, Completion completion);

    static NewCanvasDialog *present(Completion completion);

    QLineEdit *widthField() const { return widthField_; }
    QLineEdit *heightField() const { return heightField_; }
    QLineEdit *durationField() const { return durationField_; }
    QWidget *durationRow() const { return durationRow_; }
    // The values the fields hold now, with the fallbacks for unreadable texts.
    Result values() const;

protected:
    void done(int r) override;

private:
    QWidget *presetChip(const QString &title, int width, int height);

    Completion completion_;
    QButtonGroup *kind_ = nullptr;
    QLineEdit *widthField_ = nullptr;
    QLineEdit *heightField_ = nullptr;
    QLineEdit *durationField_ = nullptr;
    QWidget *durationRow_ = nullptr;
};

} // namespace pictavo
