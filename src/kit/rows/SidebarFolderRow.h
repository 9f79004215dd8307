#pragma once

#include <QAbstractButton>
#include <QUrl>
#include <functional>
#include <optional>

class QMimeData;

namespace pictavo {

// A 28-point sidebar row that opens a subfolder (folder) or goes back up (back). Files
// ("text/uri-list", local files only) and cloud items can be dropped on it, each only when its
// owner takes them.
class SidebarFolderRow : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { folder, back };
    // The type cloud rows carry their file id in.
    static const QString cloudDragType;

    SidebarFolderRow(const QString &title, Kind kind, std::optional<int> count,
                     std::function<void()> onTap, QWidget *parent = nullptr);

    std::function<void()> onTap;
    std::function<void(const QList<QUrl> &)> onDropFiles;
    std::function<void(const QStringList &)> onDropCloudIDs;

    Kind kind() const { return kind_; }
    bool hovering() const { return hovering_; }
    bool dragOver() const { return dragOver_; }
    QColor background() const;

    // The local file URLs a drop carries; empty when it has none.
    static QList<QUrl> dropURLs(const QMimeData *mime);

    QSize sizeHint() const override { return {244, 28}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void dragEnterEvent(QDragEnterEvent *) override;
    void dragMoveEvent(QDragMoveEvent *) override;
    void dragLeaveEvent(QDragLeaveEvent *) override;
    void dropEvent(QDropEvent *) override;

private:
    bool accepts(const QMimeData *mime) const;

    Kind kind_;
    std::optional<int> count_;
    bool hovering_ = false;
    bool dragOver_ = false;
};

// The small plus button of the folder section's header ("新規フォルダ").
class SidebarPlusButton : public QAbstractButton {
public:
    explicit SidebarPlusButton(std::function<void()> onTap, QWidget *parent = nullptr);
    std::function<void()> onTap;
    bool hovering() const { return hovering_; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    bool hovering_ = false;
};

} // namespace pictavo
