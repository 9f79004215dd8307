/*
 * Answers assistive technology's questions about a terminal view: its text, its caret and where
 * characters sit on the display. A factory registered with Qt creates the object for a view, and
 * Qt then reaches the text methods through interface_cast. The object keeps no text itself: the
 * text methods take a fresh ScreenText from screen(), whose joined rows define the offsets. The
 * two geometry methods also read the live buffer under the host's state lock, since only its cells
 * tell which column a character occupies.
 */
#include "terminal/view/widget/TerminalAccessible.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/widget/TerminalView.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace pictavo::term {

namespace {

QAccessibleInterface *terminalFactory(const QString &, QObject *object) {
    if (auto *view = qobject_cast<QWidget *>(object))
        if (auto *terminal = dynamic_cast<TerminalView *>(view))
            return new TerminalAccessible(terminal);
    // Null tells Qt that this factory does not handle the object, so other widgets keep their
    // usual interfaces.
    return nullptr;
}

} // namespace

TerminalAccessible::TerminalAccessible(TerminalView *view)
    : QAccessibleWidget(view, QAccessible::Terminal) {}

void TerminalAccessible::installFactory() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(terminalFactory); });
}

TerminalView &TerminalAccessible::view() const {
    // The cast holds because the constructor accepts nothing but a TerminalView.
    return *static_cast<TerminalView *>(widget());
}

void *TerminalAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Qt finds the text methods only through this answer; without it a client would see a plain
    // widget with no text.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TerminalAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    s.readOnly = true;
    return s;
}

ScreenText TerminalAccessible::screen() const {
    if (const auto &told = view().accessibility().screen())
        return *told;
    // Output is parsed on another thread, so the terminal is read under the lock.
    return view().binding().host().stateLock().withLock(
        [&] { return ScreenText::read(view().terminal()); });
}

void TerminalAccessible::selection(int, int *startOffset, int *endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

int TerminalAccessible::cursorPosition() const {
    return std::max(screen().caret, 0);
}

QString TerminalAccessible::text(int startOffset, int endOffset) const {
    const QString all = screen().joined();
    startOffset = std::clamp(startOffset, 0, int(all.size()));
    // A negative end means the end of the text. With 10 characters, (4, -1) yields the last six,
    // and (8, 3) yields nothing because the end is raised to 8.
    endOffset =
        endOffset < 0 ? int(all.size()) : std::clamp(endOffset, startOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int TerminalAccessible::characterCount() const {
    return int(screen().joined().size());
}

QRect TerminalAccessible::characterRect(int offset) const {
    const ScreenText s = screen();
    if (s.rows.empty() || offset < 0)
        return {};
    const std::size_t row = s.rowAt(offset);
    const int index = offset - s.offsetOfRow(row);
    // The cell that holds the character: the cells' texts are counted until they reach it.
    struct Cell {
        std::int64_t col = 0;
        int width = 1;
    };
    const Cell cell = view().binding().host().stateLock().withLock([&] {
        Terminal &t = view().terminal();
        Buffer &b = t.activeBuffer();
        const std::int64_t line = s.topIndex + std::int64_t(row);
        // The snapshot may be older than the buffer, so its row need not exist there any more; the
        // first column then stands in.
        if (line < 0 || line >= b.lines().count())
            return Cell{};
        int seen = 0;
        for (std::int64_t c = 0; c < t.cols(); ++c) {
            // Offsets count UTF-16 units, not columns. For "a" followed by an emoji of two units,
            // index 2 is the emoji's second half: seen goes 1, then 3, and column 1 is returned.
            seen += int(
                QString::fromStdString(t.translateBufferLineToString(b, line, c, c + 1)).size());
            if (seen > index)
                return Cell{c, b.lines()[line].getWidth(c) == 2 ? 2 : 1};
        }
        // Past the row's text each character counts as one column, held at the last: index 90 in
        // 80 columns gives 79.
        return Cell{std::min<std::int64_t>(index, t.cols() - 1), 1};
    });
    const QSizeF size = view().cellDimension();
    const QRect local(int(std::floor(double(cell.col) * size.width())),
                      int(std::floor(double(row) * size.height())),
                      int(std::ceil(size.width() * cell.width)), int(std::ceil(size.height())));
    return QRect(view().mapToGlobal(local.topLeft()), local.size());
}

int TerminalAccessible::offsetAtPoint(const QPoint &point) const {
    const ScreenText s = screen();
    const QPoint local = view().mapFromGlobal(point);
    const QSizeF size = view().cellDimension();
    // The size checks guard the divisions below, and a point inside the view keeps both quotients
    // from being negative.
    if (s.rows.empty() || !view().rect().contains(local) || size.width() <= 0 || size.height() <= 0)
        return -1;
    const auto row = std::size_t(double(local.y()) / size.height());
    if (row >= s.rows.size())
        return -1;
    const auto col = std::int64_t(double(local.x()) / size.width());
    const int before = view().binding().host().stateLock().withLock([&] {
        Terminal &t = view().terminal();
        // The length of the text left of the pointed cell is the character's index in its row: at
        // x 50 with cells 10 wide, columns 0 to 4 are counted.
        return int(
            QString::fromStdString(t.translateBufferLineToString(
                                       t.activeBuffer(), s.topIndex + std::int64_t(row), 0, col))
                .size());
    });
    // A point right of a row's text gives the offset at that row's end, not one in the next row.
    return s.offsetOfRow(row) + std::min(before, int(s.rows[row].size()));
}

QString TerminalAccessible::attributes(int, int *startOffset, int *endOffset) const {
    // The text carries no attributes of its own: one run over all of it.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace pictavo::term
