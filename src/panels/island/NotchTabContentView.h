#pragma once

#include "document/library/HistoryStore.h"
#include "panels/island/IslandBridge.h"
#include "platform/NotificationCenter.h"

#include <QDateTime>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace pictavo {

class NotchActionButton;
class NotchElidedLabel;
class NotchHistoryRow;
class NotchTabPanelController;
class NotchThumbView;

// The notch tab's content on a black card with rounded lower corners: the capture buttons with
// the running recording's time, the latest capture large beside the next six as rows, and the
// library folder with its count and a button that opens it.
class NotchTabContentView : public QWidget {
public:
    static constexpr int recentCount = 7;
    static constexpr int captureDelayMs = 550;
    static constexpr int openDelayMs = 50;
    static constexpr int heroWidth = 300;
    static constexpr double cornerRadius = 24;

    struct Hooks {
        IslandBridge::Coordinator coordinator;
        std::function<std::vector<HistoryStore::DatedFile>(int limit)> recent;
        std::function<int()> totalCount;
        std::function<std::filesystem::path()> exportDirectory;
        std::function<bool()> isRecording;
        std::function<std::optional<QDateTime>()> recordingStartedAt;
        std::function<void(const std::filesystem::path &folder)> openFolder;
        std::function<void(const std::filesystem::path &file)> copyFile;
        // Runs `step` on the main thread after `ms` (the capture's and the opening's delays
        // after the panel closes); absent: a timer.
        std::function<void(int ms, std::function<void()> step)> later;
        static Hooks live();
    };

    NotchTabContentView(NotchTabPanelController &controller, Hooks hooks,
                        QWidget *parent = nullptr);
    ~NotchTabContentView() override;

    void refresh();
    void syncRecordingState();
    void stopRecordTimer();

    // "~/Desktop · 3 items": a leading home folder reads "~".
    static QString folderLine(const std::filesystem::path &folder,
                              const std::filesystem::path &home, int count);
    // The file's URL on the clipboard, and for a still its picture as well; then a toast.
    static void copyToClipboard(const std::filesystem::path &file);
    // "1:15"; minutes are not capped ("60:00").
    static QString elapsedText(qint64 seconds);

    NotchActionButton *recordButton() const { return recordButton_; }
    const std::vector<NotchActionButton *> &barButtons() const { return barButtons_; }
    QLabel *timerLabel() const { return timerLabel_; }
    NotchThumbView *hero() const { return hero_; }
    QLabel *heroEmpty() const { return heroEmpty_; }
    std::vector<NotchHistoryRow *> rows() const;
    NotchElidedLabel *footerLabel() const { return footer_; }
    NotchActionButton *folderButton() const { return folderButton_; }
    bool recordTimerRunning() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void updateElapsed();
    void runCapture(const std::function<void()> &action);
    void recordTapped();
    void open(const std::filesystem::path &file);
    void runLater(int ms, std::function<void()> step) const;

    NotchTabPanelController &controller_;
    Hooks hooks_;
    std::vector<NotchActionButton *> barButtons_;
    NotchActionButton *recordButton_ = nullptr;
    QLabel *timerLabel_ = nullptr;
    NotchThumbView *hero_ = nullptr;
    QLabel *heroEmpty_ = nullptr;
    QWidget *list_ = nullptr;
    QVBoxLayout *listLayout_ = nullptr;
    NotchElidedLabel *footer_ = nullptr;
    NotchActionButton *folderButton_ = nullptr;
    QTimer *recordTimer_ = nullptr;
    NotificationCenter::Token historyObserver_ = 0;
    NotificationCenter::Token recorderObserver_ = 0;
};

} // namespace pictavo
