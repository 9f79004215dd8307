/*
 * Checks the tray icon's menu, history, recording display, capture warning and shortcut texts
 * without a real recorder or capture library. The StatusItem under test asks for its state through
 * hooks that read the fixture's members, so a test changes a member and then tells the item by a
 * call, by a notification or by letting its own timers run. Results are read from the menu's
 * actions, the tool tip and the drawn icon. Language, session kind and the notification center are
 * shared by the whole process, so changes to the first two are undone after use.
 */
#include "app/status/StatusItem.h"
#include "foundation/Localization.h"
#include "panels/HotKeyCenter.h"
#include "platform/NotificationCenter.h"
#include "platform/Session.h"

#include "../support/EventuallyTrue.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Command = StatusMenuModel::Command;

// A status item over fakes: a library of files, a recorder switch, a clock and a shortcut map.
class StatusItemTest : public ::testing::Test {
protected:
    // Sets the language before the item is built, so its first menu is already Japanese. The hooks
    // capture the fixture and read its members when they are called, so later changes to those
    // members reach the item without building it again.
    void SetUp() override {
        L10n::shared().setLanguage(AppLanguage::ja);
        StatusItem::Hooks hooks;
        hooks.perform = [this](Command c) { performed.push_back(c); };
        hooks.showLastEditor = [this] { ++lastShown; };
        hooks.recentCaptures = [this](int limit) {
            // Gives at most the number asked for, counted from the front, so a test lists its
            // files newest first. A library shorter than the limit is returned whole.
            std::vector<std::filesystem::path> out(
                library.begin(), library.begin() + std::min<int>(limit, int(library.size())));
            return out;
        };
        hooks.isRecording = [this] { return recording; };
        hooks.captureUnavailable = [this] { return unavailable; };
        hooks.desktopIconsHidden = [] { return false; };
        hooks.now = [this] { return clock; };
        hooks.shortcuts = [this] { return shortcuts; };
        item = std::make_unique<StatusItem>(hooks);
    }
    // The language belongs to the whole process, and other tests expect English.
    void TearDown() override { L10n::shared().setLanguage(AppLanguage::en); }

    // Writes a plain grey picture of the given size into the temporary folder, with the format
    // taken from the name's ending, and returns its path.
    std::filesystem::path image(const std::string &name, QSize size) {
        const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / name;
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::gray);
        img.save(QString::fromStdString(file.string()));
        return file;
    }
    // Fills the history submenu first, so the titles reflect the library as it is now, and writes
    // each separator as "---" so that its place can be compared too.
    std::vector<std::string> historyTitles() {
        item->fillHistory();
        std::vector<std::string> titles;
        for (QAction *a : item->historyMenu()->actions())
            titles.push_back(a->isSeparator() ? "---" : a->text().toStdString());
        return titles;
    }

    QTemporaryDir dir;
    std::vector<std::filesystem::path> library;
    bool recording = false;
    // The reason capture can't be used, or empty while it can.
    std::optional<QString> unavailable;
    // A fixed moment that moves when a test moves it, which makes elapsed times exact.
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    std::map<std::string, KeyCombo> shortcuts;
    std::vector<Command> performed;
    int lastShown = 0;
    // Declared last and so destroyed first, while the members its hooks read still exist.
    std::unique_ptr<StatusItem> item;
};

TEST_F(StatusItemTest, TheMenuListsTheItemsInJapaneseAndFollowsTheLanguage) {
    std::vector<std::string> titles;
    int separators = 0;
    for (QAction *a : item->menu()->actions()) {
        if (a->isSeparator())
            ++separators;
        else
            titles.push_back(a->text().toStdString());
    }
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(titles.size(), 20u);
    EXPECT_EQ(separators, 7);
    EXPECT_EQ(titles.front(), "エディタを開く");
    EXPECT_EQ(titles[1], "範囲をキャプチャ");
    EXPECT_EQ(titles.back(), "終了\tCtrl+Q"); // with its own keys
    // Triggers the action as a click would. The list must then hold this one command, so a second
    // connection that performs it twice would show.
    item->action(Command::captureWindow)->trigger();
    EXPECT_EQ(performed, std::vector<Command>{Command::captureWindow});

    L10n::shared().setLanguage(AppLanguage::en);
    // One pass of the event loop, so that a title update queued by the language change counts as
    // well. The actions are looked up again afterwards rather than kept from before, which also
    // holds if the menu was rebuilt.
    QCoreApplication::processEvents();
    EXPECT_EQ(item->action(Command::openEditor)->text().toStdString(), "Open Editor");
    EXPECT_EQ(item->action(Command::quit)->text().toStdString(), "Quit\tCtrl+Q");
}

TEST_F(StatusItemTest, HistoryShowsTheEightNewestWithThumbnailsOrSaysItIsEmpty) {
    // An empty library still gives three rows: the notice, a separator and the entry that opens
    // the folder. The notice is there to be read, so it must be disabled.
    EXPECT_EQ(historyTitles(),
              (std::vector<std::string>{"履歴はありません", "---", "履歴フォルダを開く"}));
    EXPECT_FALSE(item->historyMenu()->actions().front()->isEnabled());

    // At a height of 32 the wide picture would be 128 across and the tall one 8. The sizes
    // expected below, 56 and 20, show that the width is held within limits. The third file doesn't
    // exist and must still be listed, without a picture.
    library = {image("wide.png", {4000, 1000}), image("tall.png", {500, 2000}),
               dir.path().toStdString() + "/missing.png"};
    EXPECT_EQ(historyTitles(),
              (std::vector<std::string>{"wide", "tall", "missing", "---", "履歴フォルダを開く"}));
    const auto actions = item->historyMenu()->actions();
    EXPECT_EQ(actions[0]->property("thumbnailSize").toSize(), QSize(56, 32));
    EXPECT_EQ(actions[1]->property("thumbnailSize").toSize(), QSize(20, 32));
    EXPECT_TRUE(actions[2]->icon().isNull()) << "an unreadable file gets no image";

    library.clear();
    // Twenty files against a limit of eight: 8 titles, a separator and the folder entry make 10
    // rows, and row 7 is the eighth file, shot7. None of them exists on disk, which doesn't keep
    // them out of the list.
    for (int i = 0; i < 20; ++i)
        library.push_back(dir.path().toStdString() + "/shot" + std::to_string(i) + ".png");
    const auto titles = historyTitles();
    ASSERT_EQ(titles.size(), 10u);
    EXPECT_EQ(titles[7], "shot7");
}

TEST_F(StatusItemTest, RecordingDisablesCapturesShowsStopAndTheElapsedTime) {
    // Kept to show that the icon changes while recording and comes back identical afterwards.
    const QImage plain = item->iconImage();
    recording = true;
    // Changing the flag alone tells the item nothing. This call makes it read the hook again.
    item->recordingStateChanged();
    for (Command c : {Command::captureArea, Command::capturePreviousArea,
                      Command::captureFullscreen, Command::captureWindow, Command::scrollCapture,
                      Command::captureWithTimer, Command::captureOCR, Command::toggleRecordGIF})
        EXPECT_FALSE(item->action(c)->isEnabled()) << int(c);
    // Stays enabled because the same entry stops the recording. The blank canvas takes no capture,
    // so it stays too.
    EXPECT_TRUE(item->action(Command::toggleRecord)->isEnabled());
    EXPECT_TRUE(item->action(Command::newBlankCanvas)->isEnabled());
    EXPECT_EQ(item->action(Command::toggleRecord)->text().toStdString(), "録画を停止 — 0:00");
    EXPECT_TRUE(item->showsStopIcon());
    EXPECT_NE(item->iconImage(), plain);
    EXPECT_EQ(item->toolTip().toStdString(), " 0:00");
    // 65 seconds must read as 1:05, which covers both the carry into minutes and the padded
    // seconds.
    clock = clock.addSecs(65);
    // The fake clock has moved, but the item refreshes its texts from the event loop in real time.
    // The wait therefore turns the loop and sleeps, for about 3 s at most, and ends as soon as the
    // tip is right.
    for (int i = 0; i < 30 && item->toolTip() != QStringLiteral(" 1:05"); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50), QThread::msleep(50);
    EXPECT_EQ(item->toolTip().toStdString(), " 1:05");
    EXPECT_EQ(item->action(Command::toggleRecord)->text().toStdString(), "録画を停止 — 1:05");

    recording = false;
    item->recordingStateChanged();
    EXPECT_TRUE(item->action(Command::captureArea)->isEnabled());
    EXPECT_EQ(item->action(Command::toggleRecord)->text().toStdString(), "画面を録画");
    EXPECT_FALSE(item->showsStopIcon());
    EXPECT_EQ(item->iconImage(), plain);
    EXPECT_TRUE(item->toolTip().isEmpty());
}

// What a Wayland session withholds (hiding the desktop's icons, scrolling another window) leaves
// its item off with the reason as its tip, through a recording and after it; on X11 both work.
TEST_F(StatusItemTest, ItemsTheSessionWithholdsAreOffAndSayWhy) {
    L10n::shared().setLanguage(AppLanguage::en);
    // Pairs a session kind with whether it withholds the two items.
    struct Case {
        Session::Kind kind;
        bool off;
    } cases[] = {{Session::Kind::wayland, true}, {Session::Kind::x11, false}};
    for (const Case &c : cases) {
        Session::setKindForTesting(c.kind);
        // The kind is forced after the item was built, so the menu is rebuilt to take it into
        // account.
        item->rebuildMenu();
        // Goes into a recording and out again, because ending one enables the capture items and
        // must not enable a withheld one along with them.
        for (bool recordingNow : {false, true, false}) {
            recording = recordingNow;
            item->recordingStateChanged();
            for (auto [command, what] :
                 {std::pair{Command::toggleDesktopIcons, Session::Withheld::desktopIcons},
                  std::pair{Command::scrollCapture, Session::Withheld::syntheticScroll}}) {
                SCOPED_TRACE(int(command));
                QAction *a = item->action(command);
                // On X11 the scrolling capture is off just while recording, like other captures,
                // and the desktop icons entry stays on throughout. On Wayland both are off in all
                // three rounds.
                const bool enabled = !c.off && !(recordingNow && command == Command::scrollCapture);
                EXPECT_EQ(a->isEnabled(), enabled) << int(c.kind) << recordingNow;
                if (c.off) {
                    EXPECT_EQ(a->toolTip(), LE(QString::fromUtf8(Session::withheldReason(what))));
                    // The tip equals the translated reason but must differ from the untranslated
                    // text, which proves that an English translation exists and wasn't replaced by
                    // the source text.
                    EXPECT_NE(a->toolTip(), QString::fromUtf8(Session::withheldReason(what)))
                        << "in English";
                }
            }
        }
        // Only the reasons show as tips: on X11 the menu shows none, as it always has.
        EXPECT_EQ(item->menu()->toolTipsVisible(), c.off);
    }
    recording = false;
    // Takes back the forced kind, which would otherwise stay in force for later tests in this
    // process.
    Session::setKindForTesting(std::nullopt);
}

// Where capture is unavailable the icon shows a red dot in a hole at its top right and the reason
// as tool tip, within the 2 s check; a recording leaves the warning alone until it stops.
TEST_F(StatusItemTest, UnavailableCaptureShowsThePulsingDotAndItsReason) {
    const QImage plain = item->iconImage();
    // Samples one pixel of the drawn icon: the products 29.25 and 6.975 are cut to (29, 6). The
    // limits accept a range of reds, nearly opaque, so slight differences in drawing don't matter.
    const auto dotIsRed = [this] {
        // The dot's centre: 13 of 16 units across, 3.1 down, on the 18-point icon at 2x.
        const QColor c = item->iconImage().pixelColor(int(18 * 13 / 16.0 * 2),
                                                      int(18 * 3.1 / 16.0 * 2));
        return c.alpha() > 200 && c.red() > 180 && c.green() < 120;
    };
    EXPECT_FALSE(dotIsRed());
    unavailable = QStringLiteral("no capture here");
    // Nobody calls the item here, so its own periodic check has to notice the reason. The 4 s
    // allow for two of its 2 s periods.
    ASSERT_TRUE(::pictavo::test::eventuallyTrue([&] { return item->permissionWarned(); }, 4000));
    EXPECT_EQ(item->toolTip().toStdString(), "no capture here");
    EXPECT_TRUE(dotIsRed());
    // The heartbeat redraws the dot at another size a few tenths of a second later.
    const QImage first = item->iconImage();
    // The clock stands still unless moved, so it is advanced by hand before waiting for a redraw
    // with a different picture.
    clock = clock.addMSecs(120);
    ASSERT_TRUE(::pictavo::test::eventuallyTrue([&] { return item->iconImage() != first; }, 1000));

    recording = true;
    item->recordingStateChanged();
    // The reason disappears during the recording and the check is run by hand. The warning must
    // stay as it was, while the tool tip belongs to the elapsed time.
    unavailable.reset();
    item->updatePermissionBadge();
    EXPECT_TRUE(item->permissionWarned()) << "unchanged while recording";
    EXPECT_EQ(item->toolTip().toStdString(), " 0:00");

    recording = false;
    // Ending the recording must itself bring the warning up to date: there is no further check by
    // hand, yet the warning, its tip and the dot are gone at once.
    item->recordingStateChanged();
    EXPECT_FALSE(item->permissionWarned());
    EXPECT_TRUE(item->toolTip().isEmpty());
    EXPECT_EQ(item->iconImage(), plain);
}

TEST_F(StatusItemTest, ShortcutsFollowTheStoredMapAtEachChange) {
    constexpr std::uint16_t keyA = 0, keyR = 15, keyN = 45, keyF5 = 96;
    // A menu text holds the title and the keys with a tab between them, as in "Quit" and "Ctrl+Q".
    // Section 1 is the part after the tab, and is empty when an entry has no keys.
    const auto shortcutOf = [this](Command c) {
        return item->action(c)->text().section(QLatin1Char('\t'), 1).toStdString();
    };
    // Stored flags and shown keys differ: control shows as Super, option as Alt and command as
    // Ctrl. F5 with control and option thus reads Super+Alt+F5. The stored name can differ from
    // the command's as well: blankCanvas belongs to newBlankCanvas.
    shortcuts = {{"captureArea", {keyF5, KeyCombo::controlFlag | KeyCombo::optionFlag}},
                 {"captureWindow", {keyA, KeyCombo::controlFlag | KeyCombo::shiftFlag}},
                 {"toggleRecord", {keyR, KeyCombo::commandFlag | KeyCombo::shiftFlag}},
                 {"blankCanvas", {keyN, KeyCombo::controlFlag}}};
    // The texts are read straight after the post, without a turn of the event loop, so the item
    // must update them while the notification is being delivered.
    NotificationCenter::shared().post(HotKeyCenter::changedNotification);
    EXPECT_EQ(shortcutOf(Command::captureArea), "Super+Alt+F5") << "named keys show their names";
    // Named as grabbed: the stored control is Super, the stored command Ctrl.
    EXPECT_EQ(shortcutOf(Command::captureWindow), "Super+Shift+A");
    EXPECT_EQ(shortcutOf(Command::toggleRecord), "Ctrl+Shift+R");
    EXPECT_EQ(shortcutOf(Command::newBlankCanvas), "Super+N");

    shortcuts.erase("toggleRecord");
    EXPECT_EQ(shortcutOf(Command::toggleRecord), "Ctrl+Shift+R") << "until the notification";
    NotificationCenter::shared().post(HotKeyCenter::changedNotification);
    EXPECT_EQ(shortcutOf(Command::toggleRecord), "");

    // Data that does not decode reads as no map: all go but the blank canvas's.
    shortcuts.clear();
    NotificationCenter::shared().post(HotKeyCenter::changedNotification);
    EXPECT_EQ(shortcutOf(Command::captureWindow), "");
    EXPECT_EQ(shortcutOf(Command::newBlankCanvas), "Super+N");
}

// A double click reaches the tray icon as a single click followed by a double one. The first must
// therefore not open the menu at once, and the second has to cancel it and show the editor,
// exactly once.
TEST_F(StatusItemTest, AnEditorOnDoubleClickAndTheMenuOnlyAfterASingleOne) {
    item->activated(QSystemTrayIcon::Trigger);
    item->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(lastShown, 1);
    // Waits 50 ms past the double-click interval and then handles events, so that a delayed menu
    // still pending from the first click would open now and be caught.
    QThread::msleep(QApplication::doubleClickInterval() + 50);
    QCoreApplication::processEvents();
    EXPECT_FALSE(item->menu()->isVisible());
}

} // namespace
} // namespace pictavo
