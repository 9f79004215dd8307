/*
 * Moves an editor's header between its window and a strip with a spacer below, and keeps the flags
 * that describe the window's title area. attach sizes the pair and marks the chrome attached,
 * mount reparents and places the header, and detach returns the spacer to its clear windowed look.
 * The strip's move callback and the watchdog both ask for a new layout through onBandRelayout,
 * which the owner sets. The watchdog and the focus hook have their own start and stop calls,
 * though detach also ends the watchdog.
 */
#include "kit/fullscreen/EditorFullScreenChrome.h"

#include "kit/fullscreen/RectText.h"
#include "kit/theme/EditorTheme.h"

#include <QApplication>
#include <QScreen>
#include <QUuid>
#include <cmath>

namespace pictavo {

namespace {
constexpr double chromeHeaderHeight = 56;
constexpr double windowedSpacerHeight = 28;

QString chromeClassName(const QObject *o) {
    return o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("nil");
}

// The strip is "in a window" once it has been placed under some window's widget tree.
bool chromeInWindow(const QWidget *w) {
    return w && w->parentWidget();
}

QRectF chromeOnScreen(const QWidget *w) {
    return QRectF(w->mapToGlobal(QPoint(0, 0)), QSizeF(w->size()));
}
} // namespace

EditorFullScreenChrome::EditorFullScreenChrome()
    : strip_(std::make_unique<HeaderStripView>()), spacer_(std::make_unique<PassThroughFillView>()),
      bandHeaderHost_(std::make_unique<HeaderStripView>()),
      toolbarIdentifier_(QStringLiteral("Pictavo.editor.chrome.") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {
    strip_->fill = EditorTheme::titleBg();
    strip_->setGeometry(0, 0, 1920, int(chromeHeaderHeight));
    // The callback looks up onBandRelayout when it runs, so the owner may set or replace it after
    // construction.
    strip_->onMovedIntoBand = [self = QPointer(this)] {
        if (self && self->onBandRelayout)
            self->onBandRelayout();
    };
    spacer_->fill = EditorTheme::titleBg();
}

EditorFullScreenChrome::~EditorFullScreenChrome() {
    // The header is the editor's: never delete it with the strip.
    for (QWidget *host :
         {static_cast<QWidget *>(strip_.get()), static_cast<QWidget *>(bandHeaderHost_.get())})
        for (QObject *child : host->children())
            if (auto *w = qobject_cast<QWidget *>(child))
                w->setParent(nullptr);
}

double EditorFullScreenChrome::screenWidthOf(const QWidget *window) const {
    if (const QScreen *s = window->screen())
        return s->geometry().width();
    return window->frameGeometry().width();
}

void EditorFullScreenChrome::installToolbar(QWidget *window) {
    spacer_->fill = Qt::transparent;
    spacer_->update();
    spacer_->setGeometry(0, 0, window->frameGeometry().width(), int(windowedSpacerHeight));
    spacerAttached_ = true;
    separatorStyle_ = separatorStyleNone;
}

void EditorFullScreenChrome::attachToolbar(QWidget *window) {
    toolbarWindow_ = window;
    toolbarStyle_ = toolbarStyleUnifiedCompact;
    toolbarVisible_ = true;
}

void EditorFullScreenChrome::removeToolbar(QWidget *window) {
    // Only the window that holds the toolbar loses it, but the style falls back to automatic
    // whichever window is passed.
    if (toolbarAttached(window))
        toolbarWindow_ = nullptr;
    toolbarStyle_ = toolbarStyleAutomatic;
}

void EditorFullScreenChrome::attach(QWidget *window) {
    // A repeated attach must leave the current host and geometry alone; detach has to come before
    // a move to another window.
    if (isAttached_)
        return;
    const double w = screenWidthOf(window);
    // On a 1920-point screen, with the initial row height of 38 and spacer height of 18, the strip
    // becomes 1924 by 38 and the spacer 1924 by 18; together they are as tall as the 56-point
    // header.
    strip_->setGeometry(0, 0, int(w + 4), int(rowHeight_));
    accessoryHidden_ = false;
    isAttached_ = true;
    hostWindow_ = window;
    trafficLights_.attach(window);
    spacer_->fill = EditorTheme::titleBg();
    spacer_->update();
    spacer_->resize(int(w + 4), int(config.spacerHeight));
    spacerAttached_ = true;
}

void EditorFullScreenChrome::detach() {
    trafficLights_.detach();
    hostWindow_ = nullptr;
    bandHeaderHost_->setParent(nullptr);
    stopWatchdog();
    // Qt widgets always clip their children; nothing the chrome unclipped needs restoring.
    unclipped_.clear();
    spacer_->fill = Qt::transparent;
    spacer_->update();
    spacer_->resize(spacer_->width(), int(windowedSpacerHeight));
    if (isAttached_)
        isAttached_ = false;
}

void EditorFullScreenChrome::mount(QWidget *header, QWidget *target, double screenWidth) {
    QWidget *host = target;
    const bool toStrip = target == strip_.get();
    // Reparenting happens only when the host changes. setParent hides a widget, so the show below
    // must follow it, and a repeated layout pass skips both.
    if (header->parentWidget() != host) {
        header->setParent(host);
        spacer_->hitForwardTarget = header;
        if (toStrip) {
            headerLeading_ = 0;
            headerWidth_ = screenWidth;
        } else {
            headerLeading_.reset();
            headerWidth_.reset();
        }
        header->show();
    }
    if (!toStrip) {
        bandHeaderHost_->setParent(nullptr);
        return;
    }
    headerWidth_ = screenWidth;
    if (chromeInWindow(strip_.get())) {
        const QRectF r = chromeOnScreen(strip_.get());
        const QWidget *window = strip_->window();
        const double x = window->screen() ? window->screen()->geometry().x() : 0;
        // Shifts the header from the strip's left edge to the screen's: a strip at global x -2 on
        // a screen starting at 0 gives 2. A strip outside a window keeps the last leading, which
        // is 0 right after the header moves in.
        headerLeading_ = std::round(x - r.left());
    }
    // The header reaches below the strip, over the spacer.
    const double bottom = strip_->height() + config.spacerHeight;
    // The top is counted up from the bottom of the configured spacer: a 38-point strip and an
    // 18-point spacer give 38 + 18 - 56 = 0.
    header->setGeometry(int(*headerLeading_), int(bottom - chromeHeaderHeight), int(*headerWidth_),
                        int(chromeHeaderHeight));
}

// Looks at the direct parent alone; a header nested deeper inside the strip does not count.
bool EditorFullScreenChrome::containsHeader(const QWidget *header) const {
    const QWidget *parent = header ? header->parentWidget() : nullptr;
    return parent && (parent == strip_.get() || parent == bandHeaderHost_.get());
}

void EditorFullScreenChrome::applyBandTweaks() {
    // Resizing a visible spacer delivers its resize event at once, and a handler may lead back
    // here; the flag makes such a nested call return.
    if (applyingBandTweaks_)
        return;
    // The tweaks adapt a toolbar band; without one (X11) there is nothing to adapt.
    if (!chromeInWindow(strip_.get()) || !isBandWindow(strip_->window()))
        return;
    applyingBandTweaks_ = true;
    // A row is believed only between 1 and 55 points, so a collapsed or oversized container leaves
    // the previous height in use.
    if (const QWidget *row = strip_->parentWidget(); row->height() > 0 && row->height() < 56)
        rowHeight_ = row->height();
    double s = config.spacerHeight;
    // 18 is a marker here, not a height: the spacer fills the row up to 56, so a 30-point row
    // gives 26 and a 38-point row gives 18. Other values are used as they are.
    if (s == 18)
        s = std::max(chromeHeaderHeight - rowHeight_, 0.0);
    if (std::abs(spacer_->height() - s) > 0.5)
        spacer_->resize(spacer_->width(), int(s));
    applyingBandTweaks_ = false;
}

void EditorFullScreenChrome::startWatchdog() {
    if (watchdog_)
        return;
    watchdog_ = std::make_unique<QTimer>();
    watchdog_->setInterval(500);
    // The conditions are tested on each tick, not at the start, so the timer may run before the
    // strip is placed in a window.
    QObject::connect(watchdog_.get(), &QTimer::timeout, this, [this] {
        if (isAttached_ && chromeInWindow(strip_.get()) && onBandRelayout)
            onBandRelayout();
    });
    watchdog_->start();
}

void EditorFullScreenChrome::stopWatchdog() {
    watchdog_.reset();
}

void EditorFullScreenChrome::startReturningKey(QWidget *editorWindow) {
    if (keyReturn_)
        return;
    // Gives activation back to the editor when focus lands in a band window that is its child or
    // is on its screen. The new focus widget is null when focus leaves the application, and the
    // QPointer turns null if the editor is deleted first.
    keyReturn_ =
        QObject::connect(qApp, &QApplication::focusChanged, this,
                         [w = QPointer(editorWindow)](QWidget *, QWidget *now) {
                             QWidget *key = now ? now->window() : nullptr;
                             if (w && key && key != w && isBandWindow(key) &&
                                 (key->parentWidget() == w || key->screen() == w->screen()))
                                 w->activateWindow();
                         });
}

void EditorFullScreenChrome::stopReturningKey() {
    QObject::disconnect(keyReturn_);
    keyReturn_ = {};
}

nlohmann::json EditorFullScreenChrome::debugInfo() const {
    const auto text = [](const QString &s) { return s.toStdString(); };
    nlohmann::json info = nlohmann::json::object();
    info["accessoryAttached"] = isAttached_;
    info["accessoryHidden"] = accessoryHidden_;
    info["spacerAttached"] = spacerAttached_;
    info["stripFrame"] = text(rectText(strip_->geometry()));
    info["spacerFrame"] = text(rectText(spacer_->geometry()));
    const bool stripIn = chromeInWindow(strip_.get());
    const bool spacerIn = chromeInWindow(spacer_.get());
    info["stripWindow"] = stripIn ? text(chromeClassName(strip_->window())) : "-";
    info["stripFrameOnScreen"] = stripIn ? text(rectText(chromeOnScreen(strip_.get()))) : "-";
    info["spacerFrameOnScreen"] = spacerIn ? text(rectText(chromeOnScreen(spacer_.get()))) : "-";
    // The leading offset counts only while the strip has a child; otherwise 0 is reported, even if
    // a value is still stored.
    if (headerLeading_ && !strip_->children().isEmpty())
        info["headerLeadingOffset"] = *headerLeading_;
    else
        info["headerLeadingOffset"] = 0;
    info["unclipped"] = nlohmann::json::array();
    for (const auto &v : unclipped_)
        if (v)
            info["unclipped"].push_back(text(chromeClassName(v)));
    // Every Qt widget clips its children; none has a layer that masks.
    if (const QWidget *c = strip_->parentWidget())
        info["containerClips"] = "true/false " + text(rectText(c->geometry()));
    else
        info["containerClips"] = "-";
    info["edgeEffectStyle"] = "unsupported";
    info["toolbarIdentifier"] = text(toolbarIdentifier_);
    info["toolbarVisible"] = toolbarVisible_;
    info["rowHeight"] = rowHeight_;
    info["config"] = config.dict();
    return info;
}

nlohmann::json
EditorFullScreenChrome::hitProbe(const QWidget *view,
                                 const std::vector<std::pair<QString, QPointF>> &points) {
    nlohmann::json out = nlohmann::json::object();
    if (!view || !view->parentWidget())
        return out;
    const QWidget *root = view->window();
    for (const auto &[name, point] : points) {
        const QPoint inRoot = view->mapTo(root, point.toPoint());
        // childAt returns the deepest visible child at the point, so a widget covering the view is
        // reported in its place. It returns null where only the root itself lies, which stays
        // "nil".
        QWidget *hit = root->childAt(inRoot);
        std::string value = "nil";
        if (hit) {
            value = chromeClassName(hit).toStdString();
            if (hit == view || view->isAncestorOf(hit))
                value += " (in header)";
        }
        out[name.toStdString()] = value;
    }
    return out;
}

} // namespace pictavo
