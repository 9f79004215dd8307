#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace pictavo {

class EditorButton;

// A card that tells what the editor is doing: an icon and a title, a spinner while busy, an
// optional detail text and an optional action button. Its container gives it its width.
class EditorWorkflowState : public QWidget {
public:
    EditorWorkflowState(const QString &title, const QString &detail, const QString &symbol,
                        bool busy, const std::optional<QString> &action,
                        std::function<void()> onAction, QWidget *parent = nullptr);

    std::function<void()> onAction;
    void activate();

    QLabel *detailLabel() const { return detail_; }
    EditorButton *actionButton() const { return button_; }
    bool isBusy() const { return busy_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *detail_ = nullptr;
    EditorButton *button_ = nullptr;
    bool busy_;
};

} // namespace pictavo
