#pragma once

#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QWidget;

namespace pictavo {

class EditorButton;
class ExportProgressBar;

// The sheet a long export shows on its editor window: a title, a bar, the time left and
// キャンセル. X11 has no sheets: a window-modal dialog without a title bar, centred over the
// window. Only end() closes it: Escape and the window manager's close ask the export to stop,
// as the button does. The sheet is built at its first opening and kept, hidden, for the next
// one, so that an export after the first shows it without building it again. Main thread
// only, except the cancel flag, which render threads read.
class ExportProgressPanel {
public:
    struct Hooks {
        // Seconds on a steady clock; empty: the process's steady clock.
        std::function<double()> now;
        // After closing: ask the allocator to return free memory after `seconds`.
        std::function<void(double seconds)> relieveMallocPressure;
    };

    ExportProgressPanel(QWidget *window, Hooks hooks);
    ~ExportProgressPanel();
    ExportProgressPanel(const ExportProgressPanel &) = delete;
    ExportProgressPanel &operator=(const ExportProgressPanel &) = delete;

    // Opens the sheet with `title` ("動画を書き出し中…" when none) and clears the cancel
    // request; nothing while one is shown (the first title stays).
    void show(const std::optional<QString> &title);
    // Moves the bar (held to 0 … 1) and, unless cancelling, the time-left line. A fraction
    // that is no number moves nothing.
    void update(double fraction);
    // Fills the bar, closes the sheet and asks for memory back a second later. The cancel
    // request stays until the next opening.
    void end();
    // The button, Escape or the window manager: the export is asked to stop; the line reads
    // "キャンセル中…" and the button is disabled until the sheet closes.
    void cancelPressed();

    bool cancelRequested() const { return cancelRequested_.load(); }
    // For render threads, through a callback that holds the editor weakly.
    const std::atomic<bool> &cancelFlag() const { return cancelRequested_; }

    // Shown, and not gone with its window.
    bool isShown() const { return shown_ && sheet_; }
    // The sheet and its parts while it is shown; none otherwise.
    QDialog *dialog() const { return isShown() ? sheet_.data() : nullptr; }
    ExportProgressBar *bar() const { return isShown() ? bar_ : nullptr; }
    QLabel *titleLabel() const { return isShown() ? title_ : nullptr; }
    QLabel *timeLeftLabel() const { return isShown() ? timeLeft_ : nullptr; }
    EditorButton *cancelButton() const { return isShown() ? cancel_ : nullptr; }

private:
    double now() const;
    // The sheet with its parts, made once.
    void build();

    QPointer<QWidget> window_;
    Hooks hooks_;
    QPointer<QDialog> sheet_;
    ExportProgressBar *bar_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *timeLeft_ = nullptr;
    EditorButton *cancel_ = nullptr;
    bool shown_ = false;
    std::optional<double> startedAt_;
    std::optional<double> smoothedRemaining_;
    std::atomic<bool> cancelRequested_ = false;
};

} // namespace pictavo
