#pragma once

#include "editor/html/HTMLEditTarget.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QUrl;

namespace pictavo {

class CanvasView;
class EditorButton;
class EditorIconButton;
class Spinner;
class WebEnginePreview;

// The sheet in which one HTML object of an editor's canvas is edited in a live preview: the
// user types into the page, then Apply renders the edited HTML into the object (a transparent
// still, or a movie with alpha for an animated object) as one undo step; Convert turns the
// object's stored HTML into native annotations; Play plays the preview's animations; Cancel
// (or Escape) closes it. At most one per editor window. The object is found again by its
// identity after every step that waits, so edits made to the document meanwhile are safe.
class HTMLEditSheet : public QDialog {
    Q_OBJECT

public:
    // What the sheet needs of its editor.
    struct Host {
        CanvasView *canvas = nullptr;
        QWidget *window = nullptr; // the editor window the sheet is attached to
        // The window's edited mark and the history row's badge after a change.
        std::function<void()> refreshEditedMark;
        // Forgets what video playback holds of object `index` after its source changed.
        std::function<void(std::int64_t index)> resetLiveObject;
        // A short message (a source text, localised by the toast).
        std::function<void(const QString &)> toast;
    };

    // Opens the sheet on object `index` of the host's canvas. Nothing (null) when the window
    // shows one already or the index is not an HTML object's.
    static HTMLEditSheet *present(Host host, std::int64_t index);
    // The sheet open on `window`, if any.
    static HTMLEditSheet *openOn(const QWidget *window);

    ~HTMLEditSheet() override;

    void applyPressed();
    void convertPressed();
    void playPressed();

    bool animated() const { return animated_; }
    bool playing() const { return playing_; }
    bool busy() const { return busy_; }
    // Whether the preview has loaded and is editable.
    bool previewReady() const { return ready_; }
    // The preview's view (a QWebEngineView); null when the web engine cannot be opened.
    QWidget *preview() const { return view_; }
    QLabel *statusLabel() const { return status_; }
    QLineEdit *durationField() const { return durationField_; }
    QLineEdit *fpsField() const { return fpsField_; }
    // The bottom row, left to right, the spacer left out.
    std::vector<QWidget *> buttonRow() const { return row_; }
    EditorButton *applyButton() const { return apply_; }
    EditorButton *cancelButton() const { return cancel_; }
    EditorButton *convertButton() const { return convert_; }
    EditorIconButton *playButton() const { return play_; }

    // Told when the preview has loaded (tests and diagnostics).
    std::function<void()> onPreviewReady;

protected:
    // Escape cancels, except while busy (Cancel is disabled then).
    void reject() override;

private:
    HTMLEditSheet(Host host, std::int64_t index);
    void build(std::int64_t index);
    void loadPreview(const QUrl &url, double zoom);
    void setBusy(bool busy);
    void closeSheet();
    // The object's current index, or nothing after telling the user and closing the sheet.
    std::optional<std::size_t> findObject(bool needSource);
    void renderFailed(const QString &description);
    void conversionFailed(const QString &reason);
    void applyStill(const QString &html, double width, double scale, double fps);
    void applyAnimation(const QString &html, double width, double scale, double duration,
                        double fps);
    // After a change of the object: the edited mark and the badge, then the sheet closes.
    void finishChange();

    Host host_;
    HTMLEditTarget target_;
    bool animated_ = false;
    bool playing_ = false;
    bool busy_ = false;
    bool ready_ = false;
    std::unique_ptr<WebEnginePreview> page_;
    QWidget *view_ = nullptr; // the page's view, a child of the sheet
    QLabel *status_ = nullptr;
    QLineEdit *durationField_ = nullptr;
    QLineEdit *fpsField_ = nullptr;
    Spinner *spinner_ = nullptr;
    EditorButton *apply_ = nullptr;
    EditorButton *cancel_ = nullptr;
    EditorButton *convert_ = nullptr;
    EditorIconButton *play_ = nullptr;
    std::vector<QWidget *> row_;
};

} // namespace pictavo
