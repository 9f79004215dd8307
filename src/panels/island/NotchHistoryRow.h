#pragma once

#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>

class QToolButton;

namespace pictavo {

class NotchElidedLabel;
class NotchTabPanelController;
class NotchThumbView;

// One row of the notch tab's recent captures, 54 high: the thumbnail, the file's name, its size
// and age, and a button that copies the file.
class NotchHistoryRow : public QWidget {
public:
    using FileAction = std::function<void(const std::filesystem::path &)>;
    static constexpr int rowHeight = 54;

    NotchHistoryRow(const std::filesystem::path &file, std::chrono::system_clock::time_point mtime,
                    NotchTabPanelController &controller, const FileAction &onOpen,
                    const FileAction &onCopy, QWidget *parent = nullptr);

    // The second line: "▶ " for movies, the size in 1000-based units, " · ", the age in the
    // interface language's short style ("12 KB · 3 min. ago").
    static QString meta(const std::filesystem::path &file,
                        std::chrono::system_clock::time_point mtime,
                        std::chrono::system_clock::time_point now);
    // 1000-based: "512 bytes", "12 KB", "3.4 MB".
    static QString byteCount(std::uintmax_t bytes);

    NotchThumbView *thumb() const { return thumb_; }
    NotchElidedLabel *nameLabel() const { return name_; }
    NotchElidedLabel *metaLabel() const { return meta_; }
    QToolButton *copyButton() const { return copy_; }

private:
    NotchThumbView *thumb_;
    NotchElidedLabel *name_;
    NotchElidedLabel *meta_;
    QToolButton *copy_;
};

} // namespace pictavo
