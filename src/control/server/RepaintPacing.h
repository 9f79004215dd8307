#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// Keeps the windows' repaints out of the way of a client that sends requests back to back. A
// request changes the document and asks for a repaint; painting a large canvas takes a good part
// of a frame, and the client's next request, arriving meanwhile, would wait for it on the main
// thread. So while requests keep coming, a window's repaint waits until they pause for
// `quietMs`, but never more than `maxHoldMs` after it was first asked for: a running script
// still sees its edits at a steady frame rate, and a single request is painted `quietMs` after
// its reply. Nothing is dropped: every held window is repainted, with all the changes made
// meanwhile.
//
// Main thread only. Installs itself as the application's event filter on the first request.
class RepaintPacing : public QObject {
public:
    static constexpr int defaultQuietMs = 16;
    static constexpr int defaultMaxHoldMs = 100;

    // The one the control server uses.
    static RepaintPacing &shared();

    // Milliseconds on a steady clock; the monotonic clock unless a test passes its own.
    using Clock = std::function<qint64()>;

    explicit RepaintPacing(int quietMs = defaultQuietMs, int maxHoldMs = defaultMaxHoldMs,
                           QObject *parent = nullptr, Clock clock = {});

    // A request was handled on the main thread just now.
    void requestHandled();

    // Windows whose repaint is waiting (tests).
    int heldWindows() const { return int(held_.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool holding() const;
    void releaseWhenQuiet();

    const int quietMs_;
    const int maxHoldMs_;
    const Clock clock_;
    bool installed_ = false;
    std::optional<qint64> requestAt_;
    qint64 heldAt_ = 0;                   // when the first repaint now held was asked for
    std::vector<QPointer<QObject>> held_; // the windows (widgets or their platform windows)
    QTimer release_;
    bool releasing_ = false; // the held windows' own repaints are going through
};

} // namespace pictavo
