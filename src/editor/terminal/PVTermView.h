#pragma once

#include "terminal/view/widget/TerminalView.h"

#include <functional>
#include <limits>
#include <string>

class QMenu;

namespace pictavo {

// The terminal view of the editor's terminal pane: a terminal view that reports bells and
// program notifications to the pane, notes when program output arrived (for the agent watch),
// opens paths and links a program printed (Ctrl+click), offers Copy, Paste and Select All in its
// context menu and keeps its scroll bar hidden.
class PVTermView : public term::TerminalView {
public:
    explicit PVTermView(QWidget *parent = nullptr);

    std::function<void()> onBell;
    std::function<void(const QString &title, const QString &body)> onNotify;
    // Seconds on `clock`. Output that arrives within a second of a key press answers the key
    // and does not count as the program's own activity.
    double lastOutputAt = -std::numeric_limits<double>::infinity();
    double lastKeyAt = -std::numeric_limits<double>::infinity();
    std::function<double()> clock;
    static double monotonicSeconds();

    // Opens a link text as the pane does: a URL, or an existing path (a prefix before ":" or a
    // bracket when the whole is none). Things that could run code ask first.
    std::function<bool(const QUrl &)> confirmLink;
    void openPaneLink(const std::string &link);
    // Where a link goes; replaced by tests.
    std::function<void(const std::string &link)> linkOpener;

    QMenu *makeContextMenu();
    // Program output arrived (called as each parsed slice is shown).
    void noteOutput();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

} // namespace pictavo
