// The keyboard and the input method: keys that type, the enhanced key protocol, the view's own
// shortcuts and the text being composed.

#include "terminal/view/widget/TerminalView.h"

#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/selection/SelectionService.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/widget/EnhancedKeyEvents.h"
#include "terminal/view/widget/LegacyKeyEncoder.h"
#include "terminal/view/widget/MarkedTextOverlay.h"
#include "terminal/view/widgets/CaretView.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace pictavo::term {

namespace {

// Keys that only change the modifiers: they neither type nor end the selection.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

TerminalView::KeyModes TerminalView::keyModes() {
    return binding_->host().stateLock().withLock([&] {
        Terminal &t = binding_->terminal();
        return KeyModes{t.keyboardEnhancementFlags(), t.modes().applicationCursor};
    });
}

bool TerminalView::enhancedKey(QKeyEvent *event, bool release, const KeyModes &modes) {
    const auto [flags, applicationCursor] = modes;
    if (flags.rawValue == 0)
        return false;
    // While a composition is shown, keys belong to the input method.
    if (!markedText_.isEmpty())
        return true;
    const EnhancedKeyStroke stroke{event->key(),          event->modifiers(),
                                   event->text(),         event->nativeScanCode(),
                                   event->isAutoRepeat(), release};
    if (const auto bytes = EnhancedKeyEvents::encode(stroke, flags, applicationCursor,
                                                     backspaceSendsControlH, optionAsMetaKey))
        send(std::span(reinterpret_cast<const std::uint8_t *>(bytes->data()), bytes->size()));
    else if (!release && !isModifierKey(event->key()) && !event->text().isEmpty() &&
             event->text().front().unicode() >= 0x20 && event->text().front().unicode() != 0x7f)
        insertText(event->text());
    return true;
}

void TerminalView::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Super_L || event->key() == Qt::Key_Super_R ||
        event->key() == Qt::Key_Meta)
        setCommandActive(false);
    enhancedKey(event, true, keyModes());
    event->accept();
}

void TerminalView::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Super_L || event->key() == Qt::Key_Super_R ||
        event->key() == Qt::Key_Meta)
        setCommandActive(true);
    if (!isModifierKey(event->key()) && viewShortcut(*event)) {
        event->accept();
        return;
    }
    // Every key press ends the selection, also one that sends nothing; modifiers alone do not.
    // Only a selection that was there costs a repaint of the whole view: a typed key's own
    // echo repaints its row alone. The key's bytes go first: waking the parser thread for the
    // selection before them would only delay them.
    struct SelectionEnd {
        TerminalView *view;
        ~SelectionEnd() {
            if (view)
                view->endSelectionAfterKey();
        }
    } selectionEnd{isModifierKey(event->key()) ? nullptr : this};
    const KeyModes current = keyModes();
    if (enhancedKey(event, false, current)) {
        event->accept();
        return;
    }
    if (isModifierKey(event->key())) {
        event->accept();
        return;
    }
    LegacyKeyEncoder::Modes modes;
    modes.optionAsMeta = optionAsMetaKey;
    modes.backspaceSendsControlH = backspaceSendsControlH;
    modes.applicationCursor = current.applicationCursor;
    const KeyOutcome outcome =
        LegacyKeyEncoder::encode({event->key(), event->modifiers(), event->text()}, modes);
    switch (outcome.kind) {
    case KeyOutcome::Kind::send:
        for (const std::string &write : outcome.writes)
            send(std::span(reinterpret_cast<const std::uint8_t *>(write.data()), write.size()));
        break;
    case KeyOutcome::Kind::text:
        insertText(outcome.text);
        break;
    case KeyOutcome::Kind::pageUp:
        viewport_->pageUp();
        break;
    case KeyOutcome::Kind::pageDown:
        viewport_->pageDown();
        break;
    case KeyOutcome::Kind::toggleMeta:
        optionAsMetaKey = !optionAsMetaKey;
        break;
    case KeyOutcome::Kind::nothing:
        break;
    }
    event->accept();
}

void TerminalView::endSelectionAfterKey() {
    // With the host idle, every selection change asked for has been made: no selection now means
    // nothing to end. Waking the host for nothing would also keep the key's echo, arriving
    // meanwhile, from being parsed on the thread that reads it.
    if (!binding_->host().isParserBusy() && !selectionActive())
        return;
    binding_->host().submitUser([this] {
        if (!selection_->active())
            return;
        selection_->setActive(false);
        binding_->terminal().updateFullScreen();
        binding_->display().displayImmediately();
    });
}

bool TerminalView::event(QEvent *event) {
    // Every key belongs to the program: window shortcuts do not take them first.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::WindowActivate) {
        windowActive_ = true;
        // Back in the active window: a blinking caret blinks again.
        caret_->updateCursorStyle();
        gpuRedraw("windowActivate");
    } else if (event->type() == QEvent::WindowDeactivate) {
        windowActive_ = false;
        // An inactive window's caret stands still, fully drawn. Super may be released in the
        // other window, out of this view's sight: links stop reacting to it now.
        caret_->updateAnimation(false);
        caret_->update();
        setCommandActive(false);
        gpuRedraw("windowDeactivate");
    }
    return QWidget::event(event);
}

bool TerminalView::viewShortcut(const QKeyEvent &event) {
    const auto mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods != (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_C:
        copy();
        return true;
    case Qt::Key_V:
        paste();
        return true;
    case Qt::Key_F:
        showFindBar(true);
        return true;
    case Qt::Key_G:
        performFind(true);
        return true;
    case Qt::Key_H:
        performFind(false);
        return true;
    case Qt::Key_A:
        selectAll();
        return true;
    case Qt::Key_E:
        useSelectionForFind();
        return true;
    default:
        return false;
    }
}

void TerminalView::inputMethodEvent(QInputMethodEvent *event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty()) {
        unmarkText();
        insertText(commit);
    }
    if (!event->preeditString().isEmpty())
        setMarkedText(event->preeditString());
    else if (commit.isEmpty())
        unmarkText();
    event->accept();
}

void TerminalView::setMarkedText(const QString &text) {
    markedText_ = text;
    updateMarkedTextOverlay();
}

void TerminalView::unmarkText() {
    markedText_.clear();
    updateMarkedTextOverlay();
}

void TerminalView::updateMarkedTextOverlay() {
    if (markedText_.isEmpty()) {
        if (markedOverlay_)
            markedOverlay_->hide();
        updateCaret();
        return;
    }
    updateCaret(); // places the caret, hidden while composing
    if (!markedOverlay_)
        markedOverlay_ = new MarkedTextOverlay(this);
    markedOverlay_->show(markedText_, cell_, QPointF(caret_->pos()), font_, wideFont,
                         contents_.nativeForeground, contents_.nativeBackground);
    if (auto *im = QGuiApplication::inputMethod())
        im->update(Qt::ImCursorRectangle);
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // The candidate window opens at the caret's cell.
        return QRect(caret_->pos(), cell_.toSize());
    case Qt::ImFont:
        return font_;
    case Qt::ImHints:
        return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

} // namespace pictavo::term
