#include "editor/terminal/PaneKeyFilter.h"

#include "editor/terminal/PVTermView.h"
#include "editor/terminal/PanePaste.h"
#include "editor/terminal/TerminalPane.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

namespace pictavo {

PaneKeyFilter::PaneKeyFilter(TerminalPane &pane) : pane_(pane) {
    qApp->installEventFilter(this);
}

PaneKeyFilter::~PaneKeyFilter() {
    qApp->removeEventFilter(this);
}

bool PaneKeyFilter::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    PVTermView *view = pane_.terminalView();
    // A key event travels up from the focus widget; only its delivery to the focused terminal
    // view counts.
    if (!view || watched != view || !pane_.terminalFocused())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    view->lastKeyAt = view->clock();
    pane_.agentWatch().keyPressed();

    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
    if (key->key() == Qt::Key_V && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        // A copied file comes as a URI list that Qt also offers as text: a local file or a
        // picture is pasted as a path; anything else is the view's ordinary text paste.
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!mime)
            return false;
        const PanePaste::Content content = PanePaste::read(*mime);
        if ((content.filePath || content.hasImageData || !mime->hasText()) &&
            pane_.pasteClipboardImage())
            return true;
        return false;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        mods == Qt::ShiftModifier && !view->hasMarkedText()) {
        auto &binding = view->binding();
        const bool enhanced = binding.host().stateLock().withLock(
            [&] { return binding.terminal().keyboardEnhancementFlags().rawValue != 0; });
        if (!enhanced) {
            static constexpr std::uint8_t escCr[] = {0x1B, 0x0D};
            view->send(escCr);
            return true;
        }
    }
    return false;
}

} // namespace pictavo
