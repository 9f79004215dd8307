/*
 * Carries a terminal's callbacks to a view's delegate by one of two routes: a journal of copied
 * events for later replay, or a direct call on the calling thread. The notifications funnel
 * through `report`, which picks the route by event family and counts the event either way; `apply`
 * later turns a journalled event back into its delegate call. Queries and image creation skip both
 * count and journal and go straight through `withTarget`. The collector guards its journal, counts
 * and family set with one mutex, so parser and main threads can share it. Direct reports flush the
 * journal first, which keeps them behind events recorded earlier.
 */
#include "terminal/host/DelegateRelay.h"

#include "platform/Dispatch.h"
#include "terminal/host/TerminalHost.h"

namespace pictavo::term {

namespace {
// Indexed by the numeric value of EventFamily, so the order here must follow the enum exactly. A
// new family needs an enumerator, a higher eventFamilyCount and a name; a missing name would leave
// a null pointer at the end of the array.
constexpr const char *familyNames[eventFamilyCount] = {
    "cursor",    "title",  "size",      "send",   "scrolled",    "linefeed", "buffer",
    "sync",      "bell",   "selection", "mouse",  "host",        "color",    "iterm",
    "clipboard", "notify", "progress",  "prompt", "reportColors"};
// Checked before an insertion, so the log can reach 512 entries, one more than this value.
constexpr std::size_t shadowLogLimit = 511;

// Merges the lambdas' call operators into one overload set, so std::visit picks the handler by the
// event's type. An alternative of the variant without a handler then fails to compile rather than
// being dropped at run time.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;
} // namespace

// Accepts 0 to 18; -1 or 19 gives nullopt. The check has to precede the cast, because the result
// is used elsewhere as an unchecked array index.
std::optional<EventFamily> eventFamilyFromRaw(int raw) {
    if (raw < 0 || raw >= eventFamilyCount)
        return std::nullopt;
    return EventFamily(raw);
}

const char *eventFamilyName(EventFamily family) {
    return familyNames[int(family)];
}

// Replaces the whole set rather than adding to it. Events already in the journal stay there even
// if their family is no longer recorded.
void EventCollector::setFamilies(std::set<EventFamily> families) {
    std::lock_guard lock(lock_);
    eventFamilies_ = std::move(families);
}

bool EventCollector::records(EventFamily family) const {
    std::lock_guard lock(lock_);
    return eventFamilies_.count(family) > 0;
}

// The count rises before the retention check, so `shadowCount` is complete even while no events
// are kept.
void EventCollector::recordShadow(const TerminalEvent &event, EventFamily family) {
    std::lock_guard lock(lock_);
    ++counts_[std::size_t(family)];
    if (!retainShadowEvents_)
        return;
    // Dropping half at once spreads the cost of shifting the vector over many calls. With 512
    // entries the oldest 256 go, and the push below leaves 257.
    if (shadowLog_.size() > shadowLogLimit)
        shadowLog_.erase(shadowLog_.begin(),
                         shadowLog_.begin() + std::ptrdiff_t(shadowLog_.size() / 2));
    shadowLog_.push_back(event);
}

// Journal order is delivery order, so events must be appended in the order the terminal raised
// them.
void EventCollector::append(TerminalEvent event) {
    std::lock_guard lock(lock_);
    deliveryJournal_.push_back(std::move(event));
}

// Only a snapshot: another thread may append or take the journal as soon as the lock is released.
std::size_t EventCollector::journalLength() const {
    std::lock_guard lock(lock_);
    return deliveryJournal_.size();
}

// Swapping under the lock puts every event in exactly one batch, either this one or the next. The
// reserve also hands the journal an empty buffer of the same capacity, so a similar burst can be
// recorded without growing it again.
std::vector<TerminalEvent> EventCollector::takeJournal() {
    std::lock_guard lock(lock_);
    std::vector<TerminalEvent> taken;
    taken.reserve(deliveryJournal_.size());
    taken.swap(deliveryJournal_);
    return taken;
}

std::map<std::string, std::int64_t> EventCollector::shadowCount() const {
    std::lock_guard lock(lock_);
    std::map<std::string, std::int64_t> out;
    for (int i = 0; i < eventFamilyCount; ++i)
        if (counts_[std::size_t(i)] > 0)
            out[familyNames[i]] = counts_[std::size_t(i)];
    return out;
}

// Switching retention off stops new entries but leaves those already logged in place.
void EventCollector::setRetainShadowEvents(bool retain) {
    std::lock_guard lock(lock_);
    retainShadowEvents_ = retain;
}

std::vector<TerminalEvent> EventCollector::shadowLog() const {
    std::lock_guard lock(lock_);
    return shadowLog_;
}

// Target and host are held weakly, so the relay keeps neither alive. The collector is dereferenced
// without a check and must not be null.
TerminalDelegateRelay::TerminalDelegateRelay(std::weak_ptr<TerminalDelegate> target,
                                             std::shared_ptr<EventCollector> collector,
                                             std::weak_ptr<TerminalHost> host)
    : target_(std::move(target)), collector_(std::move(collector)), host_(std::move(host)) {}

// False once the host is gone, in which case replies and colour reports follow the ordinary family
// rule.
bool TerminalDelegateRelay::offMainParserThread() const {
    auto host = host_.lock();
    return host && host->isOffMain() && !Dispatch::isMainThread();
}

// R cannot be void because the result is stored before the hold is given back; callers with
// nothing to return pass and return a dummy `true`.
template <class R, class Call> R TerminalDelegateRelay::withTarget(R fallback, Call &&call) {
    std::shared_ptr<TerminalDelegate> target = target_.lock();
    if (!target)
        return fallback;
    R result = call(*target);
    giveBack(std::move(target));
    return result;
}

void TerminalDelegateRelay::giveBack(std::shared_ptr<TerminalDelegate> hold) {
    std::unique_lock guard(waiting_->lock);
    if (waiting_->held) {
        // The waiting hold cannot go before this one: it is taken under the same lock.
        hold.reset();
        return;
    }
    // The hold is parked before the task is posted, and the lock released first, so the task can
    // take the same mutex without waiting for this thread.
    waiting_->held = std::move(hold);
    guard.unlock();
    // The task owns a share of the waiting state, so it still works if the relay is destroyed
    // before it runs.
    Dispatch::onMain([waiting = waiting_] {
        std::shared_ptr<TerminalDelegate> last;
        {
            // `last` is declared outside this block so that the target, if this was its final
            // owner, is destroyed after the mutex is released. Moving out leaves `held` empty, and
            // the next call then posts a fresh task.
            std::lock_guard lock(waiting->lock);
            last = std::move(waiting->held);
        }
    });
}

// Either journals the event or calls `forward` before returning. Because `forward` never outlives
// this call, callers may capture their arguments by reference, whereas the event must own copies
// of its data.
void TerminalDelegateRelay::report(Terminal &source, EventFamily family, TerminalEvent event,
                                   const std::function<void(TerminalDelegate &)> &forward,
                                   bool alwaysRecord) {
    if (alwaysRecord || collector_->records(family)) {
        collector_->recordShadow(event, family);
        collector_->append(std::move(event));
        return;
    }
    // Earlier journalled events go out first: with titles recorded and bells not, a bell would
    // otherwise overtake a title change still waiting. Without a live host there is no flush and
    // the journal stays as it is.
    if (collector_->journalLength() > 0)
        if (auto host = host_.lock())
            host->flushDelivery(source);
    collector_->recordShadow(event, family);
    withTarget(true, [&](TerminalDelegate &t) {
        forward(t);
        return true;
    });
}

// Calls the delegate directly, without `withTarget`, so the caller must keep the target alive
// throughout. Several handlers, such as those for size, buffer and directory, pass on only
// `source`; the values recorded in those events are not handed to the delegate.
void TerminalDelegateRelay::apply(const TerminalEvent &event, TerminalDelegate &t,
                                  Terminal &source) {
    using E = TerminalEvent;
    std::visit(
        Overloaded{
            [&](const E::Notify &e) { t.notify(source, e.title, e.body); },
            [&](const E::ClipboardCopy &e) { t.clipboardCopy(source, e.content); },
            [&](const E::Progress &e) { t.progressReport(source, e.report); },
            [&](const E::ITermContent &e) { t.iTermContent(source, e.content); },
            [&](const E::TitleChanged &e) { t.setTerminalTitle(source, e.title); },
            [&](const E::IconTitleChanged &e) { t.setTerminalIconTitle(source, e.title); },
            [&](const E::PaletteChanged &e) { t.colorChanged(source, e.index); },
            [&](const E::ReportColorsChanged &e) {
                if (e.fg)
                    t.setForegroundColor(source, *e.fg);
                if (e.bg)
                    t.setBackgroundColor(source, *e.bg);
                // Two levels of optional: an empty outer one means the cursor colour was not
                // reported, while a set outer one with an empty inner one calls `setCursorColor`
                // with nullopt.
                if (e.cursor)
                    t.setCursorColor(source, *e.cursor);
            },
            [&](const E::DirectoryChanged &) { t.hostCurrentDirectoryUpdated(source); },
            [&](const E::DocumentChanged &) { t.hostCurrentDocumentUpdated(source); },
            [&](const E::SizeChanged &) { t.sizeChanged(source); },
            [&](const E::BufferActivated &) { t.bufferActivated(source); },
            [&](const E::MouseModeChanged &) { t.mouseModeChanged(source); },
            [&](const E::CursorStyleChanged &e) { t.cursorStyleChanged(source, e.style); },
            [&](const E::CursorVisibilityChanged &e) {
                if (e.hidden)
                    t.hideCursor(source);
                else
                    t.showCursor(source);
            },
            [&](const E::SyncOutputChanged &e) { t.synchronizedOutputChanged(source, e.active); },
            [&](const E::Scrolled &e) { t.scrolled(source, e.yDisp); },
            [&](const E::Send &e) { t.send(source, e.data); },
            [&](const E::Bell &) { t.bell(source); },
            [&](const E::SelectionChanged &) { t.selectionChanged(source); },
            [&](const E::Linefeed &) { t.linefeed(source); },
        },
        event.value);
}

void TerminalDelegateRelay::showCursor(Terminal &s) {
    report(s, EventFamily::cursor, {TerminalEvent::CursorVisibilityChanged{false}},
           [&](TerminalDelegate &t) { t.showCursor(s); });
}
void TerminalDelegateRelay::hideCursor(Terminal &s) {
    report(s, EventFamily::cursor, {TerminalEvent::CursorVisibilityChanged{true}},
           [&](TerminalDelegate &t) { t.hideCursor(s); });
}
void TerminalDelegateRelay::cursorStyleChanged(Terminal &s, CursorStyle style) {
    report(s, EventFamily::cursor, {TerminalEvent::CursorStyleChanged{style}},
           [&](TerminalDelegate &t) { t.cursorStyleChanged(s, style); });
}
void TerminalDelegateRelay::setTerminalTitle(Terminal &s, const std::string &title) {
    report(s, EventFamily::title, {TerminalEvent::TitleChanged{title}},
           [&](TerminalDelegate &t) { t.setTerminalTitle(s, title); });
}
void TerminalDelegateRelay::setTerminalIconTitle(Terminal &s, const std::string &title) {
    report(s, EventFamily::title, {TerminalEvent::IconTitleChanged{title}},
           [&](TerminalDelegate &t) { t.setTerminalIconTitle(s, title); });
}
// Stamps the event with the host's resize generation at the time of the report, or 0 when the host
// is gone.
void TerminalDelegateRelay::sizeChanged(Terminal &s) {
    auto host = host_.lock();
    const std::uint64_t generation = host ? host->appliedResizeGeneration : 0;
    report(s, EventFamily::size, {TerminalEvent::SizeChanged{s.cols(), s.rows(), generation}},
           [&](TerminalDelegate &t) { t.sizeChanged(s); });
}
// The journalled event copies the bytes because the span is only borrowed for the call; the direct
// route passes the span itself. Off the main thread, replies are journalled whatever families are
// selected.
void TerminalDelegateRelay::send(Terminal &s, std::span<const std::uint8_t> data) {
    report(
        s, EventFamily::send, {TerminalEvent::Send{{data.begin(), data.end()}}},
        [&](TerminalDelegate &t) { t.send(s, data); }, offMainParserThread());
}
void TerminalDelegateRelay::scrolled(Terminal &s, std::int64_t yDisp) {
    report(s, EventFamily::scrolled, {TerminalEvent::Scrolled{yDisp}},
           [&](TerminalDelegate &t) { t.scrolled(s, yDisp); });
}
void TerminalDelegateRelay::linefeed(Terminal &s) {
    report(s, EventFamily::linefeed, {TerminalEvent::Linefeed{}},
           [&](TerminalDelegate &t) { t.linefeed(s); });
}
void TerminalDelegateRelay::bufferActivated(Terminal &s) {
    report(s, EventFamily::buffer, {TerminalEvent::BufferActivated{s.isCurrentBufferAlternate()}},
           [&](TerminalDelegate &t) { t.bufferActivated(s); });
}
void TerminalDelegateRelay::synchronizedOutputChanged(Terminal &s, bool active) {
    report(s, EventFamily::sync, {TerminalEvent::SyncOutputChanged{active}},
           [&](TerminalDelegate &t) { t.synchronizedOutputChanged(s, active); });
}
void TerminalDelegateRelay::bell(Terminal &s) {
    report(s, EventFamily::bell, {TerminalEvent::Bell{}}, [&](TerminalDelegate &t) { t.bell(s); });
}
void TerminalDelegateRelay::selectionChanged(Terminal &s) {
    report(s, EventFamily::selection, {TerminalEvent::SelectionChanged{}},
           [&](TerminalDelegate &t) { t.selectionChanged(s); });
}
void TerminalDelegateRelay::mouseModeChanged(Terminal &s) {
    report(s, EventFamily::mouse, {TerminalEvent::MouseModeChanged{s.mouseMode()}},
           [&](TerminalDelegate &t) { t.mouseModeChanged(s); });
}
void TerminalDelegateRelay::hostCurrentDirectoryUpdated(Terminal &s) {
    report(s, EventFamily::host,
           {TerminalEvent::DirectoryChanged{s.reports().hostCurrentDirectory}},
           [&](TerminalDelegate &t) { t.hostCurrentDirectoryUpdated(s); });
}
void TerminalDelegateRelay::hostCurrentDocumentUpdated(Terminal &s) {
    report(s, EventFamily::host, {TerminalEvent::DocumentChanged{s.reports().hostCurrentDocument}},
           [&](TerminalDelegate &t) { t.hostCurrentDocumentUpdated(s); });
}
void TerminalDelegateRelay::colorChanged(Terminal &s, std::optional<std::int64_t> idx) {
    report(s, EventFamily::color, {TerminalEvent::PaletteChanged{idx}},
           [&](TerminalDelegate &t) { t.colorChanged(s, idx); });
}
void TerminalDelegateRelay::setForegroundColor(Terminal &s, const Color &color) {
    report(
        s, EventFamily::reportColors, {TerminalEvent::ReportColorsChanged{color, {}, {}}},
        [&](TerminalDelegate &t) { t.setForegroundColor(s, color); }, offMainParserThread());
}
void TerminalDelegateRelay::setBackgroundColor(Terminal &s, const Color &color) {
    report(
        s, EventFamily::reportColors, {TerminalEvent::ReportColorsChanged{{}, color, {}}},
        [&](TerminalDelegate &t) { t.setBackgroundColor(s, color); }, offMainParserThread());
}
// The explicit wrapping keeps a nullopt colour distinct from no report: the outer optional is
// always set here, so `apply` still makes the call.
void TerminalDelegateRelay::setCursorColor(Terminal &s, const std::optional<Color> &color) {
    report(
        s, EventFamily::reportColors,
        {TerminalEvent::ReportColorsChanged{{}, {}, std::optional<std::optional<Color>>(color)}},
        [&](TerminalDelegate &t) { t.setCursorColor(s, color); }, offMainParserThread());
}
void TerminalDelegateRelay::iTermContent(Terminal &s, std::span<const std::uint8_t> content) {
    report(s, EventFamily::iterm, {TerminalEvent::ITermContent{{content.begin(), content.end()}}},
           [&](TerminalDelegate &t) { t.iTermContent(s, content); });
}
void TerminalDelegateRelay::clipboardCopy(Terminal &s, const std::vector<std::uint8_t> &content) {
    report(s, EventFamily::clipboard, {TerminalEvent::ClipboardCopy{content}},
           [&](TerminalDelegate &t) { t.clipboardCopy(s, content); });
}
void TerminalDelegateRelay::notify(Terminal &s, const std::string &title, const std::string &body) {
    report(s, EventFamily::notify, {TerminalEvent::Notify{title, body}},
           [&](TerminalDelegate &t) { t.notify(s, title, body); });
}
void TerminalDelegateRelay::progressReport(Terminal &s, const ProgressReport &r) {
    report(s, EventFamily::progress, {TerminalEvent::Progress{r}},
           [&](TerminalDelegate &t) { t.progressReport(s, r); });
}
void TerminalDelegateRelay::promptMarker(Terminal &s, const PromptMarker &marker) {
    // The prompt record is not defined yet, so it cannot be copied into the journal: it is
    // counted and forwarded on the calling thread, after the events waiting before it.
    if (collector_->journalLength() > 0)
        if (auto host = host_.lock())
            host->flushDelivery(s);
    // The Bell value is only filler: the count goes by the family argument, though a retained
    // shadow log will show a Bell here. The set of recorded families is not consulted for prompts.
    collector_->recordShadow({TerminalEvent::Bell{}}, EventFamily::prompt);
    withTarget(true, [&](TerminalDelegate &t) {
        t.promptMarker(s, marker);
        return true;
    });
}

// Queries need an answer now, so they neither flush nor enter the journal, and may reach the
// target ahead of events still waiting there.
std::optional<std::vector<std::uint8_t>>
TerminalDelegateRelay::windowCommand(Terminal &s, const WindowManipulationCommand &c) {
    return withTarget(std::optional<std::vector<std::uint8_t>>(),
                      [&](TerminalDelegate &t) { return t.windowCommand(s, c); });
}
bool TerminalDelegateRelay::isProcessTrusted(Terminal &s) {
    return withTarget(true, [&](TerminalDelegate &t) { return t.isProcessTrusted(s); });
}
std::optional<std::pair<std::int64_t, std::int64_t>>
TerminalDelegateRelay::cellSizeInPixels(Terminal &s) {
    return withTarget(std::optional<std::pair<std::int64_t, std::int64_t>>(),
                      [&](TerminalDelegate &t) { return t.cellSizeInPixels(s); });
}
// The Sixel handler asks for this before decoding. Without a target it gets nullopt, and the
// picture is decoded at its full size.
std::optional<std::int64_t> TerminalDelegateRelay::pictureWidthBound(Terminal &s) {
    return withTarget(std::optional<std::int64_t>(),
                      [&](TerminalDelegate &t) { return t.pictureWidthBound(s); });
}
std::pair<Color, Color> TerminalDelegateRelay::getColors(Terminal &s) {
    return withTarget(std::make_pair(Color::defaultForeground(), Color::defaultBackground()),
                      [&](TerminalDelegate &t) { return t.getColors(s); });
}
std::optional<std::vector<std::uint8_t>> TerminalDelegateRelay::clipboardRead(Terminal &s) {
    return withTarget(std::optional<std::vector<std::uint8_t>>(),
                      [&](TerminalDelegate &t) { return t.clipboardRead(s); });
}
// Runs during the call, so the pixels are passed by reference and never copied into an event.
// Without a target the image is dropped.
void TerminalDelegateRelay::createImageFromBitmap(Terminal &s, std::vector<std::uint8_t> &bytes,
                                                  std::int64_t width, std::int64_t height) {
    withTarget(true, [&](TerminalDelegate &t) {
        t.createImageFromBitmap(s, bytes, width, height);
        return true;
    });
}
void TerminalDelegateRelay::createImage(Terminal &s, const std::vector<std::uint8_t> &data,
                                        const ImageSizeRequest &width,
                                        const ImageSizeRequest &height, bool preserveAspectRatio) {
    withTarget(true, [&](TerminalDelegate &t) {
        t.createImage(s, data, width, height, preserveAspectRatio);
        return true;
    });
}

} // namespace pictavo::term
