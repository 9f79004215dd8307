#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;

namespace pictavo::term {

class BufferLine;
class Terminal;

// A developer's view of a terminal's line ring: every slot as stored and in logical order, with
// the display ("D") and base ("B") offsets marked, and a summary of the cursor and ring. Reads
// the buffer without the host lock: for debugging only.
class TerminalDebugView : public QWidget {
public:
    TerminalDebugView(QWidget *parent, Terminal &terminal);

    // One text row of the listing.
    struct Row {
        QString storedPrefix, storedText, logicalPrefix, logicalText;
    };

    // "x: … y: … yDisp: … yBase: … clc: … startIndex: …" of the active buffer.
    QString summary() const;
    std::vector<Row> listing() const;
    // Marks the view for redrawing and refreshes the summary.
    void refresh();

    const QFont &listingFont() const { return font_; }
    QLabel *summaryLabel() const { return dbg_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSummary();
    QString lineText(const BufferLine *line) const;

    Terminal &terminal_;
    QFont font_;
    double height_ = 0;
    QLabel *dbg_;
};

} // namespace pictavo::term
