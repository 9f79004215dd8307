/*
 * Builds one row for each shortcut action and keeps the trailing side of the rows in step with the
 * recorder, the stored combinations and the hot-key centre. A click starts the recorder; its
 * change callback, the page's refresher and the shortcuts-changed notification all lead to
 * showTrailing(), which rebuilds only rows whose state text differs. Where the session withholds
 * global shortcuts, rows show a command instead and take no part in those updates. The maps keyed
 * by action tie each row to its layout and last shown state.
 */
#include "settings/tabs/ShortcutsTab.h"

#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "kit/color/stores/ColorPalettes.h"
#include "kit/rows/RetireLayoutItems.h"
#include "panels/HotKeyCenter.h"
#include "platform/Session.h"
#include "settings/KeyRecorder.h"
#include "settings/SettingsBridge.h"
#include "settings/blocks/CommandChip.h"
#include "settings/blocks/FooterNote.h"
#include "settings/blocks/KeyChips.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// A whole-row button: every point of it starts the recording.
class ShortcutRowButton : public QAbstractButton {
public:
    explicit ShortcutRowButton(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // Neither a click nor the Tab key moves the keyboard focus to a row.
        setFocusPolicy(Qt::NoFocus);
    }
    // QAbstractButton does not derive a size from its layout, so the row passes on the layout's
    // own; without one the hint is an invalid size.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // QAbstractButton leaves painting pure virtual. Nothing is drawn here because the child labels
    // and chips are the whole look of the row.
    void paintEvent(QPaintEvent *) override {}
};

// The chips of a combination another program holds, after a warning: pressing it does nothing
// here until that program lets it go.
QWidget *heldElsewhere(const KeyCombo &combo, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *warning =
        new QLabel(QStringLiteral("⚠ ") + SettingsStyle::text("shortcut.heldElsewhereRow"), box);
    warning->setObjectName(QStringLiteral("heldElsewhere"));
    warning->setFont(SettingsStyle::font(11));
    // The system orange: a warning, not an error. Set as the label's own style: a palette set
    // on a label inside the row's button gave way to the button's and was drawn grey.
    warning->setStyleSheet(
        QStringLiteral("color: %1;").arg(ColorPalettes::systemOrange().name(QColor::HexRgb)));
    line->addWidget(warning);
    line->addWidget(new KeyComboChips(combo, box));
    return box;
}

} // namespace

std::function<bool()> &ShortcutsTab::clearAllQuestion() {
    static std::function<bool()> ask = [] {
        using SettingsStyle::text;
        QMessageBox box;
        box.setIcon(QMessageBox::Warning);
        box.setText(text("shortcut.clearAllTitle"));
        box.setInformativeText(text("shortcut.clearAllBody"));
        QPushButton *remove =
            box.addButton(text("shortcut.clearAllConfirm"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(text("common.cancel"), QMessageBox::RejectRole);
        // Enter confirms the removal and Escape cancels it.
        box.setDefaultButton(remove);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == remove;
    };
    return ask;
}

// Callers write center()(): the first call returns the replaceable function, the second the centre
// itself. The recorder receives its centre in the constructor, so a replacement has to be in place
// before the page is built.
std::function<HotKeyCenter &()> &ShortcutsTab::center() {
    static std::function<HotKeyCenter &()> c = []() -> HotKeyCenter & {
        return HotKeyCenter::shared();
    };
    return c;
}

ShortcutsTab::ShortcutsTab(QWidget *parent)
    : SettingsPage(14, parent), recorder_(new KeyRecorder(center()(), this)) {
    using SettingsStyle::text;
    // Where the desktop takes no global shortcuts from an app, each row shows the command its
    // own keyboard settings bind instead, and nothing records a combination here.
    const char *noGlobalShortcuts = Session::withheldReason(Session::Withheld::globalShortcuts);
    // A null reason means global shortcuts are available; otherwise the reason is the text of the
    // note.
    if (noGlobalShortcuts) {
        auto *note = new FooterNote(LE(QString::fromUtf8(noGlobalShortcuts)), this);
        note->setObjectName(QStringLiteral("desktopBindsCommands"));
        add(note);
    }
    for (const auto &[title, actions] : ShortcutActions::groups()) {
        auto *section = new QWidget(this);
        auto *col = new QVBoxLayout(section);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(8);
        col->addWidget(new SectionCaption(title, 12, section));
        auto *card = new SettingsCard(section);
        for (ShortcutAction action : actions) {
            auto *button = new ShortcutRowButton(card);
            auto *line = new QHBoxLayout(button);
            line->setContentsMargins(14, 10, 14, 10);
            line->setSpacing(12);
            auto *name = new QLabel(ShortcutActions::title(action), button);
            name->setFont(SettingsStyle::font(13));
            name->setMinimumWidth(200);
            // Mouse events pass through the label to the row's button, so a click on the name
            // counts as a click on the row.
            name->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(name);
            line->addStretch(1);
            button->setMinimumHeight(48);
            rows_[action] = button;
            card->addRow(button);
            if (noGlobalShortcuts) {
                button->setCursor(Qt::ArrowCursor);
                // Unlike the name, the chip keeps its mouse events, as its Copy button has to be
                // clickable.
                line->addWidget(new CommandChip(ShortcutActions::commandLine(action), button));
                // Skipping the rest leaves the action out of trailing_, so showTrailing() does not
                // touch this row, trailingState() stays empty for it and a click starts nothing.
                continue;
            }
            auto *trail = new QHBoxLayout;
            trail->setContentsMargins(0, 0, 0, 0);
            line->addLayout(trail);
            // window() is looked up at the click, not now, because the page may be placed in its
            // final window only after construction.
            connect(button, &QAbstractButton::clicked, this,
                    [this, action] { recorder_->start(action, window()); });
            trailing_[action] = trail;
        }
        col->addWidget(card);
        add(section);
    }
    // The footer and Clear All speak of combinations recorded here: none are, without global
    // shortcuts.
    if (!noGlobalShortcuts) {
        add(new FooterNote(text("shortcut.footer"), this));
        auto *bar = new QHBoxLayout;
        bar->addStretch(1);
        auto *clear = new PVPillButton(
            text("shortcut.clearAll"), false, [this] { clearAll(); }, this);
        clear->setFixedHeight(30);
        clear->setObjectName(QStringLiteral("clearAll"));
        bar->addWidget(clear);
        column()->addLayout(bar);
    }
    column()->addStretch(1);

    recorder_->onChange = [this] { showTrailing(); };
    addRefresher([this] { showTrailing(); });
    // Whoever changes the shortcuts, every row follows.
    QPointer<ShortcutsTab> self(this);
    // The destructor removes the observer; the QPointer also turns a call that comes after the
    // page is gone into nothing.
    changedToken_ = NotificationCenter::shared().addObserver(
        HotKeyCenter::changedNotification, [self](const Notification &) {
            if (self)
                SettingsBridge::shared().refresh();
        });
    showTrailing();
}

// The callback is cleared before stop(), so ending a recording here cannot call showTrailing() on
// a page that is being destroyed.
ShortcutsTab::~ShortcutsTab() {
    NotificationCenter::shared().removeObserver(changedToken_);
    recorder_->onChange = nullptr;
    recorder_->stop();
}

void ShortcutsTab::hideEvent(QHideEvent *e) {
    // Leaving the tab or closing the window ends a recording.
    recorder_->stop();
    SettingsPage::hideEvent(e);
}

// Works in two steps for each row: first describe what it should show as text, then rebuild the
// widget only if that text changed. The text is also what trailingState() reports, so everything
// visible that can change must be part of it.
void ShortcutsTab::showTrailing() {
    const auto recording = recorder_->recording();
    for (auto &[action, trail] : trailing_) {
        QString state;
        std::optional<KeyCombo> combo;
        if (recording == action) {
            // The combination is not read in this branch, so `combo` stays empty while the row
            // records.
            state = QStringLiteral("recording");
        } else if ((combo = Settings::shared().shortcut(action))) {
            state = combo->displayParts().join(QStringLiteral(" "));
            // The suffix makes a change of refusal alone count as a new state: "Ctrl A" becomes
            // "Ctrl A held elsewhere" and the warning appears though the keys are the same.
            if (center()().isRefused(action))
                state += QStringLiteral(" held elsewhere");
        } else {
            state = QStringLiteral("none");
        }
        // A matching state is skipped only if the layout still holds a widget; an empty trail is
        // filled again.
        if (states_[action] == state && trail->count() > 0)
            continue;
        states_[action] = state;
        // The old widget leaves the layout before the new one is added, so a row shows one
        // trailing widget at a time.
        retireLayoutItems(trail);
        QWidget *w;
        if (recording == action) {
            w = new RecordingChip(rows_[action]);
        } else if (combo && center()().isRefused(action)) {
            w = heldElsewhere(*combo, rows_[action]);
        } else if (combo) {
            w = new KeyComboChips(*combo, rows_[action]);
        } else {
            auto *none = new QLabel(SettingsStyle::text("common.notSet"), rows_[action]);
            none->setFont(SettingsStyle::font(11));
            QPalette pal = none->palette();
            pal.setColor(QPalette::WindowText, SettingsStyle::tertiary(this));
            none->setPalette(pal);
            w = none;
        }
        // The chips must let clicks through as the name does, or the right end of the row would
        // not start a recording.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        trail->addWidget(w);
    }
}

// Gives null for an action that has no row. Rows exist in both modes, with or without global
// shortcuts.
QWidget *ShortcutsTab::row(ShortcutAction action) const {
    auto it = rows_.find(action);
    return it == rows_.end() ? nullptr : it->second;
}

// An empty result means the row was never given a state, which differs from "none", a row with no
// combination.
QString ShortcutsTab::trailingState(ShortcutAction action) const {
    auto it = states_.find(action);
    return it == states_.end() ? QString() : it->second;
}

// Any recording ends before the question, so it stays ended even if the answer is no. After a yes
// the empty set is stored first, then applied to the hot-key centre, and only then announced, so
// observers that read either one find the cleared state.
void ShortcutsTab::clearAll() {
    recorder_->stop();
    if (!clearAllQuestion()())
        return;
    Settings::shared().setShortcuts({});
    center()().applyAll();
    NotificationCenter::shared().post(HotKeyCenter::changedNotification);
    SettingsBridge::shared().refresh();
}

} // namespace pictavo
