#pragma once

#include <QObject>

namespace pictavo {

class TerminalPane;

// The terminal pane's look at every key press of the application before the terminal view: it
// notes keys for the agent watch, turns Ctrl+Shift+V with a file or picture on the clipboard into
// a pasted path, and sends ESC CR for Shift+Return. Input methods see keys before any widget on
// Linux, so compositions need nothing here.
class PaneKeyFilter : public QObject {
public:
    explicit PaneKeyFilter(TerminalPane &pane);
    ~PaneKeyFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TerminalPane &pane_;
};

} // namespace pictavo
