/*
 * Shows the island's tab panel with real widgets over a small made-up library and checks its
 * layout, texts and clicks, then tests the thumbnail, text and clipboard helpers on their own.
 * NotchLibrary holds the files and the state that the content's hooks read, and NotchTab puts a
 * panel controller on top of it. Clicks end in the library's lists and in one shared timeline,
 * which gives the order of dismissals, delays and calls. The list of files must be kept newest
 * first by the test, since the hooks hand it on as it stands. Texts depend on the shared interface
 * language, so tests that compare them set it first.
 */
#include "panels/island/NotchTabContentView.h"
#include "../../support/EventuallyTrue.h"
#include "../../support/HeldWaits.h"
#include "LookGrab.h"
#include "foundation/Localization.h"
#include "panels/island/NotchActionButton.h"
#include "panels/island/NotchElidedLabel.h"
#include "panels/island/NotchHistoryRow.h"
#include "panels/island/NotchTabPanel.h"
#include "panels/island/NotchTabPanelController.h"
#include "panels/island/NotchThumb.h"
#include "panels/island/NotchThumbView.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// The pixel and margin checks below rest on this size of 640 × 420.
const QRectF notchFrame(200, 0, 640, 420);


// Makes a picture that shows its own size in the middle, so a saved grab reveals at a glance which
// capture is drawn and whether it was cropped.
QImage notchGradient(int w, int h, QColor from, QColor to) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", h / 6));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("%1×%2").arg(w).arg(h));
    return image;
}

// A library in a temporary folder and the content's hooks over it.
struct NotchLibrary {
    // Removed with its contents when the library goes.
    QTemporaryDir dir;
    // Newest first: the first entry becomes the large picture and the following ones the rows.
    // Nothing here sorts by the stored times.
    std::vector<HistoryStore::DatedFile> files;
    int toggles = 0;
    int areaCaptures = 0;
    // With `holding`, the content's delays do not run by themselves: each is held with the time
    // it asked for until the test ends it.
    bool holding = false;
    // The panel's dismissals, the coordinator's calls and the ends of held delays, in order.
    std::vector<std::string> timeline;
    // Must be declared after `timeline`, which its initialiser uses.
    test::HeldWaits held{timeline};
    // The hooks read this and `startedAt` at the time of the call, so a test can switch the
    // recorder's state while the panel is up.
    bool recording = false;
    std::optional<QDateTime> startedAt;
    std::vector<fs::path> opened;
    std::vector<fs::path> copied;
    // Used for the folder line alone; the files lie in `dir`. It sits under the real home folder
    // so that it reads "~/Desktop" on whichever machine runs the test.
    fs::path exportDir = fs::path(QDir::homePath().toStdString()) / "Desktop";

    fs::path root() const { return dir.path().toStdString(); }

    // Appends without sorting. A test that adds a newer file after older ones has to move it into
    // place itself.
    fs::path addPNG(const std::string &name, QImage image, int ageSeconds) {
        const fs::path file = root() / name;
        image.save(QString::fromStdString(file.string()));
        files.push_back({file, Clock::now() - std::chrono::seconds(ageSeconds)});
        return file;
    }
    void addCaptures(int n) {
        const QColor colours[] = {QColor(220, 90, 60), QColor(60, 120, 220), QColor(70, 170, 110),
                                  QColor(180, 80, 200)};
        // One picture in three is a 400 × 800 portrait, the others are 1280 × 800. The ages grow
        // with the square of the position, 60, 240, 540 seconds and so on, which keeps the list
        // newest first and varies the times shown.
        for (int i = 0; i < n; ++i)
            addPNG("Capture " + std::to_string(i + 1) + ".png",
                   notchGradient(i % 3 == 2 ? 400 : 1280, i % 3 == 2 ? 800 : 800, colours[i % 4],
                                 colours[(i + 1) % 4]),
                   60 * (i + 1) * (i + 1));
    }

    NotchTabContentView::Hooks hooks() {
        NotchTabContentView::Hooks h;
        // The limit is cut to the number of files, because an iterator past the end would be
        // undefined. Eight files with a limit of 7 give the first seven.
        h.recent = [this](int limit) {
            return std::vector<HistoryStore::DatedFile>(
                files.begin(), files.begin() + std::min<std::size_t>(files.size(), limit));
        };
        // Not subject to the limit above: the footer counts the whole library, including files
        // that have no row.
        h.totalCount = [this] { return int(files.size()); };
        h.exportDirectory = [this] { return exportDir; };
        h.isRecording = [this] { return recording; };
        h.recordingStartedAt = [this] { return startedAt; };
        h.coordinator.toggleRecording = [this](bool gif) {
            // The tab's record button must ask for a movie, not a GIF.
            EXPECT_FALSE(gif);
            ++toggles;
            timeline.push_back("toggleRecording");
        };
        h.coordinator.captureArea = [this] {
            ++areaCaptures;
            timeline.push_back("captureArea");
        };
        h.coordinator.openFile = [this](const fs::path &f) {
            opened.push_back(f);
            timeline.push_back("open " + f.filename().string());
        };
        // Records the request and leaves the clipboard alone; the real copying is tested
        // separately at the end.
        h.copyFile = [this](const fs::path &f) { copied.push_back(f); };
        // With `holding`, a test runs the step by hand through `held`, so it can look at the state
        // between the click and its effect and check the delay asked for without waiting for it.
        h.later = [this](int ms, std::function<void()> step) {
            if (holding)
                held.hold(ms, std::move(step));
            else
                QTimer::singleShot(ms, std::move(step));
        };
        return h;
    }
};

struct NotchTab {
    // A reference, and the hooks point to the library as well, so the library must be declared
    // before the tab and outlive it.
    NotchLibrary &library;
    NotchTabPanelController controller;
    int dismissed = 0;
    explicit NotchTab(NotchLibrary &l) : library(l), controller(l.hooks()) {
        // The callback captures this object, so a NotchTab has to stay where it was built. Each
        // dismissal is both counted and put on the timeline, where its place among the other calls
        // can be checked.
        controller.onDismissed = [this] {
            ++dismissed;
            library.timeline.push_back("dismissed");
        };
    }
    NotchTabContentView &content() { return *controller.content(); }
    void showAndGrab(const QString &name) {
        controller.show(notchFrame);
        // Waits out the fade with 100 ms to spare; a grab taken earlier would catch a
        // half-transparent card.
        QTest::qWait(NotchTabPanelController::fadeMs + 100);
        test::saveLookGrab(controller.panel()->grab(), "notch-tab", name);
    }
};

class NotchTabContent : public ::testing::Test {
protected:
    // The language is shared by the whole process and other tests change it, so it is set before
    // each test of this fixture.
    void SetUp() override { L10n::shared().setLanguage(AppLanguage::en); }
};

TEST_F(NotchTabContent, EightCapturesShowTheLatestLargeAndTheNextSixAsRows) {
    NotchLibrary library;
    library.addCaptures(8);
    NotchTab tab(library);
    tab.showAndGrab("eight");
    NotchTabContentView &c = tab.content();
    EXPECT_TRUE(c.hero()->isVisible());
    EXPECT_FALSE(c.heroEmpty()->isVisible());
    // files[0] is the large picture and files[1] to files[6] are the six rows. files[7] appears in
    // neither and counts only in the footer's "8 items".
    EXPECT_EQ(c.hero()->file(), library.files[0].url);
    EXPECT_EQ(c.hero()->width(), NotchTabContentView::heroWidth);
    const auto rows = c.rows();
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->thumb()->file(), library.files[i + 1].url);
        EXPECT_EQ(rows[i]->height(), NotchHistoryRow::rowHeight);
        EXPECT_EQ(rows[i]->thumb()->size(), QSize(66, 42));
    }
    EXPECT_EQ(rows[0]->nameLabel()->text(), QString("Capture 2.png"));
    EXPECT_EQ(c.footerLabel()->text(), QString("~/Desktop · 8 items"));
    EXPECT_EQ(c.footerLabel()->fullText(), QString("~/Desktop · 8 items"));
    ASSERT_EQ(c.barButtons().size(), 4u);
    EXPECT_EQ(c.barButtons()[0]->text().trimmed(), QString("Capture Area"));
    EXPECT_EQ(c.recordButton()->text().trimmed(), QString("Record Screen"));
    EXPECT_EQ(c.folderButton()->text().trimmed(), QString("Open Folder"));

    // The card: black inside, its lower corners cut round (transparent), its top corners square.
    const QImage shot = tab.controller.panel()->grab().toImage();
    // The mask drops the alpha byte, so 0 means pure black whatever the opacity. Alpha is checked
    // separately at the corners.
    EXPECT_EQ(QColor(shot.pixel(320, 200)).rgb() & 0xFFFFFF, 0u);
    EXPECT_EQ(qAlpha(shot.pixel(1, shot.height() - 2)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(shot.width() - 2, shot.height() - 2)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(1, 1)), 255);
    // Round, not merely cut: half-way along each lower corner the card ends a radius from the
    // corner's centre (a quarter circle of 24), so the pixel 24.75 from it is nearly clear and
    // the one 23.3 from it nearly solid.
    const int h = shot.height(), w = shot.width();
    // The centre of pixel (6, h - 7) is (6.5, h - 6.5), which is 17.5 px from the arc's centre
    // (24, h - 24) both ways: 17.5 × √2 ≈ 24.75, just outside the radius of 24. A plain diagonal
    // cut would give other values here.
    EXPECT_LT(qAlpha(shot.pixel(6, h - 7)), 100);
    EXPECT_LT(qAlpha(shot.pixel(w - 7, h - 7)), 100);
    // These pixels lie inside the arc: their centres are 16.5 px across and 15.5 px down from its
    // centre, about 22.6 px away.
    EXPECT_GT(qAlpha(shot.pixel(7, h - 9)), 155);
    EXPECT_GT(qAlpha(shot.pixel(w - 8, h - 9)), 155);
}

// The only capture goes to the large picture, so the rows are empty. With no capture at all, the
// text takes the picture's place and the footer still states its count.
TEST_F(NotchTabContent, OneCaptureHasNoRowsAndNoneSaysSo) {
    NotchLibrary one;
    one.addCaptures(1);
    NotchTab tab(one);
    tab.showAndGrab("one");
    EXPECT_TRUE(tab.content().hero()->isVisible());
    EXPECT_TRUE(tab.content().rows().empty());

    NotchLibrary none;
    NotchTab empty(none);
    empty.showAndGrab("none");
    EXPECT_FALSE(empty.content().hero()->isVisible());
    EXPECT_TRUE(empty.content().heroEmpty()->isVisible());
    EXPECT_EQ(empty.content().heroEmpty()->text(), QString("No captures yet"));
    EXPECT_EQ(empty.content().footerLabel()->fullText(), QString("~/Desktop · 0 items"));
}

TEST_F(NotchTabContent, ACaptureSavedWhileHiddenShowsAtTheNextShowNotBefore) {
    NotchLibrary library;
    library.addCaptures(2);
    NotchTab tab(library);
    tab.controller.show(notchFrame);
    // Saved while shown: the rows follow at once.
    library.files.insert(library.files.begin(), library.files.back());
    // Three files now make one large picture and two rows. The events are processed so that a
    // refresh queued by the notification has run before the check.
    NotificationCenter::shared().post(HistoryStore::didChange);
    QCoreApplication::processEvents();
    EXPECT_EQ(tab.content().rows().size(), 2u);

    // Not under a running drag: its row must outlive it.
    const NotchHistoryRow *dragged = tab.content().rows()[0];
    // From here to dragEnded neither a notification nor another show may rebuild the rows.
    // Comparing the pointer shows that the very same widget is still there; equal contents would
    // not prove it.
    tab.controller.dragBegan();
    NotificationCenter::shared().post(HistoryStore::didChange);
    QCoreApplication::processEvents();
    EXPECT_EQ(tab.content().rows()[0], dragged);
    tab.controller.show(notchFrame);
    EXPECT_EQ(tab.content().rows()[0], dragged);
    tab.controller.dragEnded(false);

    tab.controller.hide();
    // A fourth file arrives while the panel is hidden. The notification leaves the old two rows in
    // place, and it is the next show that reads the library and makes three.
    library.files.insert(library.files.begin(), library.files.back());
    NotificationCenter::shared().post(HistoryStore::didChange);
    QCoreApplication::processEvents();
    EXPECT_EQ(tab.content().rows().size(), 2u);
    tab.controller.show(notchFrame);
    EXPECT_EQ(tab.content().rows().size(), 3u);
}

TEST_F(NotchTabContent, TheFolderLineShortensOnlyALeadingHomeFolder) {
    struct Case {
        const char *folder;
        const char *home;
        const char *line;
    } cases[] = {
        {"/home/a/Desktop", "/home/a", "~/Desktop · 3 items"},
        {"/home/a", "/home/a", "~ · 3 items"},
        {"/home/a/Desktop", "/home/a/", "~/Desktop · 3 items"},
        // The home folder's name as the start of another folder's, or in the middle: kept.
        {"/home/ab/x", "/home/a", "/home/ab/x · 3 items"},
        {"/srv/home/a/x", "/home/a", "/srv/home/a/x · 3 items"},
        {"/mnt/captures", "/home/a", "/mnt/captures · 3 items"},
    };
    // The home folder is passed in, so the cases do not depend on the machine. It is matched by
    // whole path parts and only at the start: /home/a is no prefix of /home/ab/x, and a trailing
    // slash on the home folder makes no difference.
    for (const Case &c : cases)
        EXPECT_EQ(NotchTabContentView::folderLine(c.folder, c.home, 3), QString(c.line))
            << c.folder;
}

TEST_F(NotchTabContent, LongNamesAndFoldersShortenInsideTheCard) {
    // A long name or folder is shortened in its middle; the copy and folder buttons stay whole
    // inside the card.
    NotchLibrary library;
    library.addCaptures(2);
    const std::string longName =
        "Screenshot of the quarterly planning board with every sticky note and arrow.png";
    library.addPNG(longName, notchGradient(800, 500, QColor(200, 60, 90), QColor(40, 40, 60)), 30);
    // The long name was appended as the third file. The swap makes it the second, which is the
    // first row; as the first file it would have become the large picture, which has no such
    // label.
    std::swap(library.files[1], library.files[2]);
    library.exportDir =
        "/media/archive/team-shared/screen captures/2026/December/week 51/raw exports "
        "for the quarterly review of the design system";
    NotchTab tab(library);
    tab.showAndGrab("long-names");
    NotchTabContentView &c = tab.content();
    NotchHistoryRow *row = c.rows()[0];
    // text() is what is drawn and fullText() the unshortened name. An ellipsis with both the
    // beginning and ".png" still present means that the cut was made in the middle.
    const QString shown = row->nameLabel()->text();
    EXPECT_EQ(row->nameLabel()->fullText().toStdString(), longName);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Screenshot"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".png"))) << shown.toStdString();
    for (NotchHistoryRow *r : c.rows()) {
        const QRect copy = r->copyButton()->geometry();
        // QRect::right() is left + width - 1, hence the extra 1 beside the margin of 8. The button
        // keeps its place however long the name is; the label has to give way.
        EXPECT_EQ(copy.right(), r->width() - 8 - 1);
        EXPECT_LE(r->mapTo(&c, QPoint(r->width(), 0)).x(), c.width() - 12);
        EXPECT_LE(r->nameLabel()->geometry().right(), copy.left() - 8);
    }
    const QString footer = c.footerLabel()->text();
    EXPECT_TRUE(footer.contains(QChar(0x2026))) << footer.toStdString();
    EXPECT_TRUE(footer.startsWith(QStringLiteral("/media/"))) << footer.toStdString();
    // The count at the end survives the shortening, since it is the folder's middle that gives
    // way.
    EXPECT_TRUE(footer.endsWith(QStringLiteral(" · 3 items"))) << footer.toStdString();
    EXPECT_TRUE(
        c.footerLabel()->fullText().startsWith(QString::fromStdString(library.exportDir.string())));
    const QRect folder = c.folderButton()->geometry();
    EXPECT_EQ(folder.right(), c.width() - 12 - 1);
    EXPECT_LE(c.footerLabel()->geometry().right(), folder.left() - 10);
}

TEST_F(NotchTabContent, ElapsedTimeReadsMinutesAndSeconds) {
    // Seconds are padded to two digits, as 125 = 2 × 60 + 5 gives 2:05. Minutes are not carried
    // into hours, so 3600 reads 60:00.
    EXPECT_EQ(NotchTabContentView::elapsedText(75), QString("1:15"));
    EXPECT_EQ(NotchTabContentView::elapsedText(125), QString("2:05"));
    EXPECT_EQ(NotchTabContentView::elapsedText(3600), QString("60:00"));
    EXPECT_EQ(NotchTabContentView::elapsedText(0), QString("0:00"));
}

TEST_F(NotchTabContent, TheRecordButtonStopsAtOnceAndFollowsTheRecorder) {
    NotchLibrary library;
    library.addCaptures(3);
    library.recording = true;
    // 75 seconds back reads 1:15. The check below relies on the label's last update coming before
    // another second has passed.
    library.startedAt = QDateTime::currentDateTimeUtc().addSecs(-75);
    NotchTab tab(library);
    tab.showAndGrab("recording");
    NotchTabContentView &c = tab.content();
    EXPECT_EQ(c.recordButton()->text().trimmed(), QString("Stop Recording"));
    EXPECT_TRUE(c.timerLabel()->isVisible());
    EXPECT_EQ(c.timerLabel()->text(), QString("1:15"));
    EXPECT_TRUE(c.recordTimerRunning());

    QTest::mouseClick(c.recordButton(), Qt::LeftButton);
    // Counted right after the click with no events processed in between: stopping takes no delay
    // and leaves the panel open, unlike starting, which closes it first.
    EXPECT_EQ(library.toggles, 1);
    EXPECT_TRUE(tab.controller.isShowing());
    EXPECT_EQ(tab.dismissed, 0);
    // The recorder reports the stop.
    library.recording = false;
    // Called directly in place of the recorder's notification. It reads the hooks again, so the
    // library's flag has to change before it.
    c.syncRecordingState();
    EXPECT_EQ(c.recordButton()->text().trimmed(), QString("Record Screen"));
    EXPECT_FALSE(c.timerLabel()->isVisible());
    EXPECT_FALSE(c.recordTimerRunning());

    // A teardown stops the timer of a running recording.
    library.recording = true;
    c.syncRecordingState();
    EXPECT_TRUE(c.recordTimerRunning());
    // The library still says it is recording, so the timer can only have been stopped by the hide.
    // The content outlives the hide, which is why `c` may still be read.
    tab.controller.hide();
    EXPECT_FALSE(c.recordTimerRunning());
}

TEST_F(NotchTabContent, TheBarAndTheFolderLineFitInEveryLanguage) {
    // The longest titles, with a recording's time beside them: every button whole, none over
    // its neighbour, the time inside the card's margin.
    NotchLibrary library;
    library.addCaptures(3);
    library.recording = true;
    for (const AppLanguage language : AppLanguages::allCases) {
        // Set anew for each language, because showing and grabbing the panel takes time and the
        // label has to read 60:00 every time.
        library.startedAt = QDateTime::currentDateTimeUtc().addSecs(-3600);
        const QString code = QString::fromUtf8(AppLanguages::rawValue(language).data());
        SCOPED_TRACE(code.toStdString());
        // The language is switched before the tab is built, so that the widgets are laid out with
        // the titles under test.
        L10n::shared().setLanguage(language);
        NotchTab tab(library);
        tab.showAndGrab(QStringLiteral("bar-") + code);
        NotchTabContentView &c = tab.content();
        // Long titles must not widen the panel beyond the frame that the host has given.
        EXPECT_EQ(tab.controller.panel()->geometry(), notchFrame.toRect());
        EXPECT_EQ(c.width(), int(notchFrame.width()));
        // Starts at -1 so that the first button may begin at 0. After that each button has to
        // begin beyond the last pixel of the one before it.
        int right = -1;
        for (NotchActionButton *b : c.barButtons()) {
            const QRect g = b->geometry();
            EXPECT_GE(g.width(), b->minimumSizeHint().width()) << b->text().toStdString();
            EXPECT_GT(g.left(), right);
            right = g.right();
        }
        EXPECT_EQ(c.timerLabel()->text(), QString("60:00"));
        // The label's geometry is relative to its parent, so it is moved by the parent's offset
        // before being compared with the card's margin. The check against the buttons two lines on
        // uses the untranslated value, like theirs.
        const QRect timer = c.timerLabel()->geometry().translated(
            c.timerLabel()->parentWidget()->mapTo(&c, QPoint(0, 0)));
        EXPECT_GT(c.timerLabel()->geometry().left(), right);
        EXPECT_LE(timer.right(), c.width() - 16);
        EXPECT_LE(c.footerLabel()->geometry().right(), c.folderButton()->geometry().left() - 10);
        EXPECT_GE(c.folderButton()->width(), c.folderButton()->sizeHint().width());
        for (NotchHistoryRow *r : c.rows())
            EXPECT_LE(r->mapTo(&c, r->copyButton()->geometry().topRight()).x(), c.width() - 12);
    }
    // Puts the process-wide language back for whatever runs next.
    L10n::shared().setLanguage(AppLanguage::en);
}

TEST_F(NotchTabContent, TheRecordButtonStartsARecordingLikeACapture) {
    // Not recording: the panel goes first and tells the host; the area selection of the new
    // recording comes after the same delay as a capture's, so it never sees the panel.
    NotchLibrary library;
    library.addCaptures(2);
    library.holding = true;
    NotchTab tab(library);
    tab.controller.show(notchFrame);
    QTest::mouseClick(tab.content().recordButton(), Qt::LeftButton);
    // Read right after the click: the panel is gone and the host has been told, while the
    // recording has not begun. The held step is what starts it.
    EXPECT_FALSE(tab.controller.isShowing());
    EXPECT_EQ(tab.dismissed, 1);
    EXPECT_EQ(library.toggles, 0);
    ASSERT_TRUE(library.held.runNext());
    // Nothing else may be waiting; a second held step would mean that one click had asked for two
    // actions.
    EXPECT_FALSE(library.held.runNext());
    EXPECT_EQ(library.timeline,
              (std::vector<std::string>{"dismissed", "after 550 ms", "toggleRecording"}));
    EXPECT_EQ(library.toggles, 1);
    EXPECT_EQ(tab.dismissed, 1);
}

TEST_F(NotchTabContent, CaptureAreaClosesTellsTheHostAndStartsAfterTheDelay) {
    NotchLibrary library;
    library.addCaptures(2);
    library.holding = true;
    NotchTab tab(library);
    tab.controller.show(notchFrame);
    QTest::mouseClick(tab.content().barButtons()[0], Qt::LeftButton);
    EXPECT_FALSE(tab.controller.isShowing());
    EXPECT_EQ(tab.dismissed, 1);
    // At this point the delay has been asked for but not ended, so a capture counted here would
    // still have the panel in its picture.
    EXPECT_EQ(library.areaCaptures, 0);
    ASSERT_TRUE(library.held.runNext());
    EXPECT_FALSE(library.held.runNext());
    // The order is the point of this check: the counters alone would also match a capture begun
    // before the host was told.
    EXPECT_EQ(library.timeline,
              (std::vector<std::string>{"dismissed", "after 550 ms", "captureArea"}));
    EXPECT_EQ(library.areaCaptures, 1);
}

TEST_F(NotchTabContent, AClickOnARowOpensItsFileAndClosesThePanel) {
    NotchLibrary library;
    library.addCaptures(3);
    library.holding = true;
    NotchTab tab(library);
    tab.controller.show(notchFrame);
    // The second row is the third file, as the first file is the large picture.
    NotchThumbView *thumb = tab.content().rows()[1]->thumb();
    QTest::mouseClick(thumb, Qt::LeftButton);
    EXPECT_EQ(tab.dismissed, 1);
    // The editor comes once the panel is out of the way.
    EXPECT_TRUE(library.opened.empty());
    // Opening a file asks for 50 ms, as the timeline below shows, against the 550 ms of a capture.
    ASSERT_TRUE(library.held.runNext());
    EXPECT_FALSE(library.held.runNext());
    ASSERT_EQ(library.opened.size(), 1u);
    EXPECT_EQ(library.opened[0], library.files[2].url);

    // The hero the same way.
    tab.controller.show(notchFrame);
    QTest::mouseClick(tab.content().hero(), Qt::LeftButton);
    EXPECT_EQ(library.opened.size(), 1u);
    ASSERT_TRUE(library.held.runNext());
    ASSERT_EQ(library.opened.size(), 2u);
    EXPECT_EQ(library.opened[1], library.files[0].url);
    EXPECT_EQ(tab.dismissed, 2);
    EXPECT_EQ(library.timeline,
              (std::vector<std::string>{"dismissed", "after 50 ms", "open Capture 3.png",
                                        "dismissed", "after 50 ms", "open Capture 1.png"}));
}

TEST_F(NotchTabContent, ACopyButtonCopiesItsOwnFileAfterRefreshes) {
    NotchLibrary library;
    library.addCaptures(4);
    NotchTab tab(library);
    tab.controller.show(notchFrame);
    QToolButton *copy = tab.content().rows()[2]->copyButton();
    const fs::path own = library.files[3].url;
    // Each refresh replaces the rows. If the new ones were wired to a wrong file, or handlers
    // piled up, the single click below would copy another file or copy more than once.
    for (int i = 0; i < 3; ++i) {
        tab.content().refresh();
        QCoreApplication::processEvents();
    }
    // The old row is gone from the list; its successor in the same place copies the same file.
    QTest::mouseClick(tab.content().rows()[2]->copyButton(), Qt::LeftButton);
    ASSERT_EQ(library.copied.size(), 1u);
    EXPECT_EQ(library.copied[0], own);
    (void)copy;
}

// Thumbnails.

fs::path notchWriteGif(const fs::path &file, int frames) {
    // Qt writes no GIF; two frames are made by hand with the smallest valid encoder output.
    std::string data = "GIF89a";
    // GIF stores its numbers low byte first, so 16 becomes the bytes 16 and 0.
    auto u16 = [&](int v) {
        data.push_back(char(v & 0xFF));
        data.push_back(char(v >> 8));
    };
    u16(16);
    u16(16);
    data += std::string("\xF0\x00\x00", 3);
    data += std::string("\xFF\xFF\xFF\x00\x00\x00", 6); // palette: white, black
    // A single frame goes without the looping extension and so remains a plain still picture.
    if (frames > 1) {
        data +=
            std::string("\x21\xFF\x0B", 3) + "NETSCAPE2.0" + std::string("\x03\x01\x00\x00\x00", 5);
    }
    for (int f = 0; f < frames; ++f) {
        data += std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        data += ",";
        u16(0);
        u16(0);
        u16(16);
        u16(16);
        data.push_back('\0');
        // LZW minimum code size 2; clear, then 256 pixels of index 0 as a run of literal codes.
        data.push_back('\x02');
        std::vector<unsigned char> bits;
        std::uint32_t acc = 0;
        int nbits = 0;
        // Packs codes from the lowest bit up and writes a byte whenever eight bits are there.
        // Three codes 4, 0, 4 of 3 bits give 4 + 0 + (4 << 6) = 260 in nine bits: the byte 4 goes
        // out, and the value 1 stays as one waiting bit.
        auto put = [&](int code, int size) {
            acc |= std::uint32_t(code) << nbits;
            nbits += size;
            while (nbits >= 8) {
                bits.push_back(acc & 0xFF);
                acc >>= 8;
                nbits -= 8;
            }
        };
        // Clear (4) before every literal keeps the code size at 3 bits.
        for (int i = 0; i < 256; ++i) {
            put(4, 3);
            // Frames alternate between the two palette entries, beginning with white, so the first
            // frame is the same in the still and the moving file.
            put(f % 2, 3);
        }
        put(5, 3); // end of information
        // 512 codes and the end code make 513 × 3 = 1539 bits, that is 192 bytes and 3 bits over.
        // Without this line those 3 bits, the end code, would be lost.
        if (nbits)
            bits.push_back(acc & 0xFF);
        // A block's length is held in one byte, so a block carries at most 255 bytes. The 193
        // bytes of a frame fit into one, and the zero written after the loop ends the frame's
        // data.
        for (std::size_t i = 0; i < bits.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, bits.size() - i);
            data.push_back(char(n));
            data.append(reinterpret_cast<const char *>(bits.data() + i), n);
        }
        data.push_back('\0');
    }
    data.push_back(';');
    FILE *out = std::fopen(file.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), out);
    std::fclose(out);
    return file;
}

TEST(NotchThumb, AnAnimatedGIFIsBadgedAStillOneIsNot) {
    QTemporaryDir dir;
    const fs::path still = notchWriteGif(fs::path(dir.path().toStdString()) / "still.gif", 1);
    const fs::path moving = notchWriteGif(fs::path(dir.path().toStdString()) / "moving.gif", 2);
    const auto a = NotchThumb::image(still, NotchThumb::rowPixels);
    const auto b = NotchThumb::image(moving, NotchThumb::rowPixels);
    ASSERT_TRUE(a && b);
    test::saveLookGrab(*a, "notch-tab", "gif-still");
    test::saveLookGrab(*b, "notch-tab", "gif-animated");
    // The still GIF is white throughout; the badge's dark disc darkens the centre.
    EXPECT_GT(qGray(a->pixel(a->width() / 2 - 3, a->height() / 2)), 200);
    // A seventh of the width left of the centre lies on the badge's disc but beside its light play
    // sign. As the first frame is white, a dark pixel here can only come from the badge.
    EXPECT_LT(qGray(b->pixel(b->width() / 2 - b->width() / 7, b->height() / 2)), 200);
}

TEST(NotchThumb, APortraitPictureFitsInsideTheRowThumbnail) {
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "portrait.png";
    QImage portrait(400, 800, QImage::Format_RGB32);
    portrait.fill(Qt::red);
    portrait.save(QString::fromStdString(file.string()));
    const auto thumb = NotchThumb::image(file, NotchThumb::rowPixels);
    ASSERT_TRUE(thumb);
    // The longer side is brought to 120, so 400 × 800 becomes 60 × 120 with its proportions kept.
    EXPECT_EQ(thumb->size(), QSize(60, 120));
    NotchTabPanelController controller;
    NotchThumbView view(false, controller);
    view.resize(66, 42);
    view.setFile(file, *thumb);
    const QImage shot = view.grab().toImage();
    test::saveLookGrab(shot, "notch-tab", "portrait-row-thumb");
    // Fitted, not cropped: 21 × 42 of red in the middle, nothing of it at the sides.
    const auto red = [&](int x) {
        // Sampled half-way down the view of 66 × 42. The picture scales to 21 × 42 and spans x
        // from 22.5 to 43.5, so 25 and 33 hit it while 3, 19 and 62 miss. Taking green from red
        // keeps a white or grey background from counting as red.
        return qRed(shot.pixel(x, 21)) - qGreen(shot.pixel(x, 21)) > 150;
    };
    EXPECT_TRUE(red(33));
    EXPECT_TRUE(red(25));
    EXPECT_FALSE(red(19));
    EXPECT_FALSE(red(3));
    EXPECT_FALSE(red(62));
}

TEST(NotchThumb, AMovieMetaLineStartsWithThePlaySignAPictureDoesNot) {
    QTemporaryDir dir;
    // The upper-case extension is deliberate: it must count as a movie too. The content is mere
    // filler, so the play sign can only come from the name.
    const fs::path movie = fs::path(dir.path().toStdString()) / "clip.MP4";
    const fs::path png = fs::path(dir.path().toStdString()) / "shot.png";
    std::FILE *f = std::fopen(movie.c_str(), "wb");
    std::fwrite(std::string(12345, 'x').data(), 1, 12345, f);
    std::fclose(f);
    f = std::fopen(png.c_str(), "wb");
    std::fwrite(std::string(512, 'x').data(), 1, 512, f);
    std::fclose(f);
    L10n::shared().setLanguage(AppLanguage::en);
    const auto now = Clock::now();
    // `now` is passed in, which makes the age exact. Sizes are in powers of 1000: 12,345 bytes
    // read 12 KB, and 3,400,000 read 3.4 MB, where 1024 would give 3.2.
    EXPECT_EQ(NotchHistoryRow::meta(movie, now - std::chrono::minutes(3), now),
              QString("▶ 12 KB · 3 min. ago"));
    EXPECT_EQ(NotchHistoryRow::meta(png, now - std::chrono::hours(2), now),
              QString("512 bytes · 2 hr. ago"));
    // A file that has vanished counts as 0 bytes instead of failing. Only the first seven
    // characters are compared, which leaves the wording of an age of zero open.
    EXPECT_EQ(NotchHistoryRow::meta(png.parent_path() / "gone.png", now, now).left(7),
              QString("0 bytes"));
    EXPECT_EQ(NotchHistoryRow::byteCount(3'400'000), QString("3.4 MB"));
    // Small files read in the interface language, with its plural.
    const struct {
        AppLanguage language;
        std::uintmax_t bytes;
        const char *text;
    } small[] = {{AppLanguage::en, 1, "1 byte"},
                 {AppLanguage::ja, 512, "512 バイト"},
                 {AppLanguage::de, 512, "512 Byte"},
                 {AppLanguage::fr, 512, "512\u00a0octets"},
                 {AppLanguage::ja, 12'345, "12 KB"}};
    for (const auto &c : small) {
        L10n::shared().setLanguage(c.language);
        EXPECT_EQ(NotchHistoryRow::byteCount(c.bytes), QString::fromUtf8(c.text)) << c.text;
    }
    L10n::shared().setLanguage(AppLanguage::en);
}

TEST(NotchThumb, AMoveOfExactlyFivePixelsIsNoDrag) {
    EXPECT_FALSE(NotchThumbView::startsDrag(QPointF(10, 10), QPointF(15, 10)));
    // 3 across and 4 down is a distance of exactly 5, so this tells a straight distance from the
    // sum of both, which would be 7 and start a drag. The limit itself still counts as a click.
    EXPECT_FALSE(NotchThumbView::startsDrag(QPointF(10, 10), QPointF(13, 14)));
    EXPECT_TRUE(NotchThumbView::startsDrag(QPointF(10, 10), QPointF(15.1, 10)));
}

// A two-second movie of ffmpeg's test pattern; empty when ffmpeg is missing.
fs::path notchMovie(const fs::path &file) {
    // -y overwrites an existing file without asking, which would otherwise wait for input. A
    // non-zero status, for a missing ffmpeg or a failed run alike, gives the empty path on which
    // the caller skips.
    const std::string command =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25 "
        "-t 2 -pix_fmt yuv420p '" +
        file.string() + "'";
    return std::system(command.c_str()) == 0 ? file : fs::path();
}

TEST(NotchThumb, AMovieShowsItsPosterElseItsFrameBothBadged) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path plain = notchMovie(root / "plain.mp4");
    const fs::path posted = notchMovie(root / "posted.mov");
    if (plain.empty() || posted.empty())
        GTEST_SKIP() << "no ffmpeg";
    QImage poster(200, 100, QImage::Format_RGB32);
    poster.fill(QColor(0, 200, 0));
    // The poster is a hidden file beside the movie, named after the movie's full name with its
    // extension. It has to exist before the thumbnail is asked for.
    poster.save(QString::fromStdString((root / ".posted.mov.pvposter.png").string()));

    const auto frame = NotchThumb::image(plain, NotchThumb::rowPixels);
    const auto withPoster = NotchThumb::image(posted, NotchThumb::rowPixels);
    ASSERT_TRUE(frame && withPoster);
    test::saveLookGrab(*frame, "notch-tab", "movie-frame");
    test::saveLookGrab(*withPoster, "notch-tab", "movie-poster");
    // The two sources differ in shape, so the size already tells which was used: the 320 × 240
    // frame gives 120 × 90, the 200 × 100 poster 120 × 60.
    EXPECT_EQ(frame->size(), QSize(120, 90));
    EXPECT_EQ(withPoster->size(), QSize(120, 60));
    // The poster's green at the edge; the play triangle's white at the centre of both.
    EXPECT_EQ(QColor(withPoster->pixel(2, 2)), QColor(0, 200, 0));
    for (const QImage &image : {*frame, *withPoster})
        EXPECT_GT(qGray(image.pixel(image.width() / 2, image.height() / 2)), 220);
}

TEST(NotchTabContentCopy, APictureIsCopiedAsFileAndImageAMovieAsFileOnly) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path png = root / "shot.png";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(QString::fromStdString(png.string()));
    const fs::path movie = root / "clip.mp4";
    std::FILE *f = std::fopen(movie.c_str(), "wb");
    std::fputs("not really a movie", f);
    std::fclose(f);

    // Uses the application's real clipboard and replaces what it held.
    NotchTabContentView::copyToClipboard(png);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    ASSERT_EQ(mime->urls().size(), 1);
    EXPECT_EQ(mime->urls()[0].toLocalFile().toStdString(), png.string());
    // The picture travels both as a file and as pixels, so a program that takes only one of the
    // two can still paste it.
    ASSERT_TRUE(mime->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).size(), QSize(40, 30));

    NotchTabContentView::copyToClipboard(movie);
    // Fetched again, since the clipboard owns the data and the earlier pointer is not to be used
    // once the content has been replaced. The missing image also shows that nothing of the first
    // copy remains.
    mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_EQ(mime->urls().size(), 1);
    EXPECT_EQ(mime->urls()[0].toLocalFile().toStdString(), movie.string());
    EXPECT_FALSE(mime->hasImage());
}

} // namespace
} // namespace pictavo
