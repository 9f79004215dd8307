// Selection, copy and paste, and the find bar.

#include "terminal/view/widget/TerminalView.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/TerminalCheckpoint.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/selection/SelectionService.h"
#include "terminal/selection/TerminalViewSearch.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/widget/PasteEncoder.h"
#include "terminal/view/widget/RowRepaintArea.h"
#include "terminal/view/widgets/TerminalFindBarView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegion>
#include <algorithm>
#include <utility>

namespace pictavo::term {

// Folds "no selection" and "empty selection" into an empty string; getSelection() keeps the two
// apart.
QString TerminalView::selectedText() {
    return getSelection().value_or(QString());
}

void TerminalView::copy() {
    const QString text = selectedText();
    // With nothing selected the clipboard keeps what it had instead of being emptied.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void TerminalView::paste() {
    pasteText(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

// Whether the program asked for bracketed paste is read at the moment of pasting, and the encoder
// shapes the writes accordingly.
void TerminalView::pasteText(const QString &text) {
    const bool bracketed = binding_->host().stateLock().withLock(
        [&] { return binding_->terminal().modes().bracketedPasteMode; });
    sendWrites(PasteEncoder::writes(text, bracketed));
}

void TerminalView::sendWrites(const std::vector<std::string> &writes) {
    // The writes go out in order, each with its explicit length, so a zero byte inside the text
    // does not cut it short.
    for (const std::string &write : writes)
        send(std::span(reinterpret_cast<const std::uint8_t *>(write.data()), write.size()));
}

void TerminalView::restoreManagedCheckpoint(TerminalCheckpoint checkpoint) {
    // Selection ends are buffer rows and columns, which would point at unrelated text once the
    // checkpoint has replaced the contents, so the selection goes first.
    selection_->selectNone();
    binding_->restoreManagedCheckpoint(std::move(checkpoint));
}

void TerminalView::selectNone() {
    // Storing the new gesture means that moves of a button still held down submit their drags
    // under it, not under the one from the press.
    currentSelectionGesture_ = binding_->host().beginSelectionGesture();
    binding_->host().submitUser([this] { selection_->setActive(false); });
}

bool TerminalView::selectionActive() {
    return binding_->host().stateLock().withLock([&] { return selection_->active(); });
}

std::optional<QString> TerminalView::getSelection() {
    // The active test and the text are taken under one lock, so the selection cannot end between
    // them. The conversion to QString happens after the lock is released.
    const auto text = binding_->host().stateLock().withLock([&]() -> std::optional<std::string> {
        if (!selection_->active())
            return std::nullopt;
        return selection_->getSelectedText();
    });
    return text ? std::optional(QString::fromStdString(*text)) : std::nullopt;
}

void TerminalView::selectAll() {
    // Opens a gesture and finishes it at once, with the selection as its closing job. The number
    // stays local, so currentSelectionGesture_ is not changed.
    const std::uint64_t gesture = binding_->host().beginSelectionGesture();
    binding_->host().finishSelectionGesture(gesture, [this] { selection_->selectAll(); });
    update();
}

namespace {

// Where the platform has no shared find buffer, the application's terminals share this one.
QString &localFindPasteboard() {
    static QString text;
    return text;
}

} // namespace

QString TerminalView::findPasteboard() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->supportsFindBuffer())
        return clipboard->text(QClipboard::FindBuffer);
    return localFindPasteboard();
}

// Tests the same condition as findPasteboard(), so a term stored here is read back from the same
// place.
void TerminalView::setFindPasteboard(const QString &text) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->supportsFindBuffer())
        clipboard->setText(text, QClipboard::FindBuffer);
    else
        localFindPasteboard() = text;
}

// Creates the bar on first use and returns the same one afterwards. It is a child of this view, so
// Qt deletes it with the view.
TerminalFindBarView &TerminalView::ensureFindBar() {
    if (findBar_)
        return *findBar_;
    findBar_ = new TerminalFindBarView(this);
    findBar_->setCursor(Qt::ArrowCursor);
    findBar_->hide();
    findBar_->onSearchChanged = [this](const QString &text) { handleFindBarSearchChanged(text); };
    findBar_->onFindNext = [this] { performFind(true); };
    findBar_->onFindPrevious = [this] { performFind(false); };
    findBar_->onClose = [this] {
        findBar_->hide();
        setFocus(Qt::OtherFocusReason);
    };
    findBar_->onOptionsChanged = [this](const SearchOptions &options) {
        findBarOptions_ = options;
        // Taken before the search moves the selection: repaintSelectionChange() needs the old rows
        // to wipe the old highlight.
        const ShownSelection before = shownSelection();
        if (!findBarTerm_.isEmpty())
            viewSearch_->findNext(findBarTerm_.toStdString(), options, true);
        repaintSelectionChange(before);
    };
    layoutFindBar();
    return *findBar_;
}

void TerminalView::layoutFindBar() {
    if (!findBar_)
        return;
    const int inset = TerminalFindBarView::inset;
    const int w = std::clamp(findBar_->sizeHint().width(), 0,
                             std::min(TerminalFindBarView::maximumBarWidth, width() - 2 * inset));
    // The bar keeps to the top right corner: in a view 800 wide, an inset of 10 and a bar of 300
    // give x = 800 - 10 - 300 = 490.
    findBar_->setGeometry(width() - inset - w, inset, std::max(w, 0),
                          findBar_->sizeHint().height());
    findBar_->raise();
}

// Opens the bar with the selected text if asked to and if there is any, otherwise with the shared
// find text, and searches for it at once.
void TerminalView::showFindBar(bool prefillSelection) {
    TerminalFindBarView &bar = ensureFindBar();
    layoutFindBar();
    bar.show();
    QString text = prefillSelection ? selectedText() : QString();
    if (text.isEmpty())
        text = findPasteboard();
    if (!text.isEmpty()) {
        bar.searchField()->setText(text);
        handleFindBarSearchChanged(text);
    }
    bar.searchField()->setFocus(Qt::OtherFocusReason);
    // The field comes up with its whole text selected, as a search field does when it takes the
    // focus: what the user types replaces the term left from the last search (of any terminal,
    // through the shared find text) instead of adding to it.
    bar.searchField()->selectAll();
}

// Records the scroll position and the selected rows counted from the top of the view. Rows may lie
// outside the screen: with yDisp 100, a selection from row 98 to 103 is stored as -2 to 3.
TerminalView::ShownSelection TerminalView::shownSelection() {
    return binding_->host().stateLock().withLock([&] {
        const Buffer &b = binding_->terminal().activeBuffer();
        ShownSelection shown{b.yDisp(), std::nullopt};
        if (selection_->active()) {
            const auto [first, last] = selection_->ordered();
            shown.rows = std::pair(first.row - b.yDisp(), last.row - b.yDisp());
        }
        return shown;
    });
}

void TerminalView::repaintSelectionChange(const ShownSelection &before) {
    const ShownSelection after = shownSelection();
    // If the view scrolled, every row shows other content, and row numbers from the two snapshots
    // no longer name the same places, so the whole view is repainted.
    if (gpu_ || after.top != before.top) {
        update();
        return;
    }
    const std::int64_t rows = terminal().rows();
    QRegion changed;
    // The old band is repainted to remove its highlight and the new one to draw it. On a 24-row
    // screen a band of -2 to 3 counts because part of it shows; one of 30 to 31 is skipped.
    for (const RowRange &band : {before.rows, after.rows})
        if (band && band->second >= 0 && band->first < rows)
            changed += RowRepaintArea::of(band, rows, cell_, size());
    if (!changed.isEmpty())
        update(changed);
}

void TerminalView::handleFindBarSearchChanged(const QString &text) {
    findBarTerm_ = text;
    const ShownSelection before = shownSelection();
    if (!text.isEmpty()) {
        setFindPasteboard(text);
        viewSearch_->findNext(text.toStdString(), findBarOptions_, true);
    } else {
        // An emptied field ends the search but leaves the shared find text as it was, so a later
        // find can still use the last term.
        viewSearch_->clearSearch();
    }
    repaintSelectionChange(before);
}

// Searches for the field's text while the bar is visible, otherwise for the shared find text, so
// repeating a search works with the bar closed or never opened.
void TerminalView::performFind(bool next) {
    const QString term =
        findBar_ && findBar_->isVisible() ? findBar_->searchField()->text() : findPasteboard();
    if (term.isEmpty())
        return;
    setFindPasteboard(term);
    SearchOptions options;
    // The buttons count even while the bar is hidden; before the bar exists, the default options
    // apply.
    if (findBar_) {
        options.caseSensitive = findBar_->caseSensitiveButton()->isChecked();
        options.regex = findBar_->regexButton()->isChecked();
        options.wholeWord = findBar_->wholeWordButton()->isChecked();
    }
    const ShownSelection before = shownSelection();
    if (next)
        viewSearch_->findNext(term.toStdString(), options, true);
    else
        viewSearch_->findPrevious(term.toStdString(), options, true);
    repaintSelectionChange(before);
}

void TerminalView::useSelectionForFind() {
    const QString text = selectedText();
    if (!text.isEmpty())
        setFindPasteboard(text);
    // The selection is still in place, so the bar picks it up itself. With nothing selected it
    // falls back to the shared find text.
    showFindBar(true);
}

} // namespace pictavo::term
