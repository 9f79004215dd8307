#pragma once

#include "document/payload/CapturedImage.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace pictavo {

class AnnotationEditor;

// Switching one editor window to another library file: the interactive switch behind the leave
// question (a file held by another editor takes this window's place; a held document opens the
// new one in a new window), the loading overlay over the canvas while the file loads off the
// main thread, and the control server's direct switches.
class DocumentSwitch : public QObject {
public:
    struct Hooks {
        // Reads a library file; runs on a worker. Empty: `CapturedImage::load`.
        std::function<std::optional<CapturedImage>(const std::filesystem::path &)> load;
    };
    static Hooks &hooks();

    explicit DocumentSwitch(AnnotationEditor &editor);

    void requestSwitch(const std::filesystem::path &url);
    // Shows the overlay, or only changes its text when it is shown.
    void showLoading(const QString &text);
    void hideLoading();
    QWidget *overlay() const { return overlay_; }
    QLabel *overlayLabel() const { return label_; }
    // Whether an in-place load runs.
    bool loading() const { return !loadID_.isNull(); }

    bool debugUISwitch(int index);
    bool debugSwitch(int index);
    bool debugOpenHere(std::optional<CapturedImage> capture, const std::filesystem::path &url);
    // Before a direct switch: unsaved edits are stashed as a draft of their file.
    void debugPrepareLeave();

private:
    std::optional<std::filesystem::path> rowFile(int index) const;
    void switchInPlace(const std::filesystem::path &url);
    void loaded(const QUuid &id, const std::filesystem::path &url,
                std::optional<CapturedImage> capture);

    AnnotationEditor &editor_;
    QPointer<QWidget> overlay_;
    QPointer<QLabel> label_;
    QUuid loadID_;
};

} // namespace pictavo
