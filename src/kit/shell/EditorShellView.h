#pragma once

#include "kit/shell/EditorPanel.h"

#include <QWidget>
#include <functional>
#include <map>

namespace pictavo {

class EditorBoundaryLine;
class EditorRailButton;
class EditorToolStrip;

// The root layout of an editor window: the header across the top, the 60-point rail of panel
// buttons, the side-panel host (296 points, or the terminal's wider width) and the centre.
// The shell never chooses a panel: a rail click goes to onPanel, and the owner writes `state`
// and calls updatePanel().
class EditorShellView : public QWidget {
public:
    EditorShellView(QWidget *header, EditorToolStrip *tools, QWidget *center, QWidget *inspector,
                    QWidget *history, QWidget *terminal, QWidget *parent = nullptr);

    EditorPanelState state;
    void updatePanel();

    // Puts `inspector` where the editing panels' view stood (a stand-in of a window shown before
    // its inspector was built): same place, same size, shown as the state asks; the stand-in is
    // deleted.
    void replaceInspector(QWidget *inspector);
    // The same for the history sidebar's view.
    void replaceHistory(QWidget *history);

    bool terminalAvailable() const { return terminalAvailable_; }
    // Hides or shows the terminal's rail button only; the state is the owner's.
    void setTerminalAvailable(bool available);

    double preferredTerminalWidth() const { return preferredTerminalWidth_; }
    void setPreferredTerminalWidth(double width);

    double headerHeight() const { return headerHeight_; }
    void setHeaderHeight(double height);

    // The width the side panel has now (0 while collapsed).
    double panelWidth() const { return panelWidth_; }

    const std::map<EditorPanel, EditorRailButton *> &buttons() const { return buttons_; }
    QWidget *rail() const { return rail_; }
    QWidget *panelHost() const { return panelHost_; }
    EditorToolStrip *toolStrip() const { return toolStrip_; }
    EditorBoundaryLine *panelBoundary() const { return panelBoundary_; }

    std::function<void(EditorPanel)> onPanel;
    std::function<void()> onGeometryChanged;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void updatePanelWidth();
    void layoutChildren();
    // Puts `view` in `slot`'s place in the panel host, deleting the stand-in it held.
    void replacePanelView(QWidget *&slot, QWidget *view, bool shown);

    QWidget *header_;
    EditorToolStrip *toolStrip_;
    QWidget *center_;
    QWidget *inspector_;
    QWidget *history_;
    QWidget *terminal_;
    QWidget *rail_;
    QWidget *panelHost_;
    EditorBoundaryLine *railBoundary_;
    EditorBoundaryLine *panelBoundary_;
    std::map<EditorPanel, EditorRailButton *> buttons_;
    QSize lastSize_;
    double preferredTerminalWidth_ = 296;
    double panelWidth_ = 296;
    double headerHeight_ = 56;
    bool terminalAvailable_ = true;
};

} // namespace pictavo
