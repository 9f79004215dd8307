/*
 * Drives QuickAccessOverlay cards and checks their places in the stack, the actions they perform
 * and what they leave behind. A card is made by show() from a capture, then acted on through
 * perform(), a button or mouse events, and the outcome is read from the clipboard, the files on
 * disk and the fixture's hook records. The stack, pins and hooks are process-wide and cleared by
 * the fixture; tests that store a token or override the service address undo that themselves.
 * Captures differ in colour, so a result tells whether it came from the file or from memory.
 */
#include "panels/HoverThumbnailView.h"
#include "panels/QAPanelButton.h"
#include "panels/QuickAccessSlots.h"

#include "../kit/SourceLanguage.h"
#include "QuickAccessFixture.h"
#include "ReadOnlyFolder.h"
#include "TimerMark.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudConfig.h"
#include "foundation/ReportEndpoints.h"
#include "platform/GifWriter.h"
#include "platform/Keychain.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDrag>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <fstream>
#include <optional>
#include <sys/stat.h>

using namespace pictavo;
using namespace pictavo::test;
using Action = QuickAccessOverlay::Action;
namespace fs = std::filesystem;

namespace {

// The expected frame of slot k on the screen that hosts the cards, where 0 is the bottom slot and
// larger numbers lie higher. It is rounded to whole pixels because widget geometry is a QRect, and
// the comparisons are exact.
QRect qaSlot(int k) {
    const QScreen *s = QuickAccessOverlay::hostScreen();
    return QuickAccessSlots::slotFrame(QRectF(s->availableGeometry()),
                                       QGuiApplication::primaryScreen()->geometry().height(), k)
        .toRect();
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray qaFileBytes(const fs::path &p) {
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray qaSha(const fs::path &p) {
    return QCryptographicHash::hash(qaFileBytes(p), QCryptographicHash::Sha256);
}

// Compares the pointer without following it, so it can also be asked about a card that has already
// left the stack.
bool qaInStack(const QuickAccessOverlay *card) {
    const auto &s = QuickAccessOverlay::stack();
    return std::find(s.begin(), s.end(), card) != s.end();
}

using QuickAccessOverlayTest = QuickAccessTest;

TEST_F(QuickAccessOverlayTest, SixCardsStackAndASeventhPushesTheOldestOut) {
    std::vector<QuickAccessOverlay *> cards;
    for (int i = 0; i < 7; ++i)
        cards.push_back(QuickAccessOverlay::show(qaCapture(QColor::fromHsv(i * 40, 200, 200))));
    ASSERT_EQ(QuickAccessOverlay::stack().size(), 6u);
    EXPECT_FALSE(qaInStack(cards[0]));
    // Newest at the bottom slot, the oldest remaining one at the top.
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(cards[i]->panel()->geometry(), qaSlot(6 - i)) << "card " << i;
    // QRect::bottom() is top + height - 1, so both sides add 1 to get the true edge. With an
    // available area from y 25 and 835 high, bottom() is 859, the edge 860, and the card must end
    // at 824, which is 36 above it.
    EXPECT_EQ(cards[6]->panel()->geometry().bottom() + 1,
              QuickAccessOverlay::hostScreen()->availableGeometry().bottom() + 1 - 36);
    // The pushed-out card leaves through an exit window that is gone after 0.3 s (waited for
    // longer: a busy machine runs the animation's last step late).
    ASSERT_EQ(QuickAccessOverlay::exitWindows().size(), 1u);
    // A card on its way out must not catch clicks meant for whatever lies beneath it.
    EXPECT_TRUE(
        QuickAccessOverlay::exitWindows()[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(qaWaitFor([] { return QuickAccessOverlay::exitWindows().empty(); }, 3000));
    // Once the slides have settled every card shows its whole face, also those whose fade-in a
    // restack cut short.
    QTest::qWait(400);
    // Card 0 was pushed out, so the loop starts at 1. A view at (0, 0) has finished sliding inside
    // its panel, and an alpha above 200 near the card's lower edge means the face is practically
    // opaque.
    for (int i = 1; i < 7; ++i) {
        EXPECT_EQ(cards[i]->view()->pos(), QPoint(0, 0)) << "card " << i;
        const QImage face = cards[i]->panel()->grab().toImage();
        EXPECT_GT(face.pixelColor(110, 150).alpha(), 200) << "card " << i;
    }
}

TEST_F(QuickAccessOverlayTest, ClosingTheMiddleCardMovesTheOlderOneDownATenthOfASecondLater) {
    QuickAccessOverlay *oldest = QuickAccessOverlay::show(qaCapture(Qt::red));
    QuickAccessOverlay *middle = QuickAccessOverlay::show(qaCapture(Qt::green));
    QuickAccessOverlay *newest = QuickAccessOverlay::show(qaCapture(Qt::blue));
    ASSERT_EQ(oldest->panel()->geometry(), qaSlot(2));
    // When the older card moves is told by the order of the restack's timer against marks of
    // the test's own, each reading the card's place as it fires: one due a millisecond before
    // the tenth of a second (started before the click) must find it where it was, one due a
    // millisecond after it (started after the click) in the slot below. A busy machine delays
    // them all alike.
    std::optional<QRect> atShorter, atLonger;
    const TimerMark shorter(std::chrono::milliseconds(99),
                            [&] { atShorter = oldest->panel()->geometry(); });
    // This click closes the middle card and starts the restack's delay, so it has to stand between
    // the two marks: the 99 ms mark is already running and the 101 ms mark starts afterwards.
    middle->view()->button(100)->click();
    const TimerMark longer(std::chrono::milliseconds(101),
                           [&] { atLonger = oldest->panel()->geometry(); });
    EXPECT_FALSE(qaInStack(middle));
    // Waiting for the later mark is enough, since the earlier one was started first and with a
    // shorter delay. The long limit only matters on a very slow machine.
    EXPECT_TRUE(qaWaitFor([&] { return atLonger.has_value(); }, 20000));
    ASSERT_TRUE(atShorter && atLonger);
    EXPECT_EQ(*atShorter, qaSlot(2)) << "moved before 0.1 s";
    EXPECT_EQ(*atLonger, qaSlot(1)) << "not moved by 0.1 s";
    // Only cards older than the closed one move down; the newest was already in the bottom slot
    // and stays there.
    EXPECT_EQ(newest->panel()->geometry(), qaSlot(0));
}

TEST_F(QuickAccessOverlayTest, CopyPutsTheFilesCurrentPixelsOnTheClipboard) {
    const fs::path file = folder / "shot.png";
    const CapturedImage shot = qaCapture(Qt::red, {64, 48}, file);
    QuickAccessOverlay *card = QuickAccessOverlay::show(shot);
    // The editor saved over the file after the card appeared.
    qaCapture(Qt::blue, {80, 60}, file);
    card->perform(Action::copy);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime && mime->hasFormat("image/png"));
    const QImage copied = QImage::fromData(mime->data("image/png"), "PNG");
    // The rewritten file differs from the held capture in both size and colour, so 80 x 60 and
    // blue can only have come from reading the file again at the time of the copy.
    EXPECT_EQ(copied.size(), QSize(80, 60));
    EXPECT_EQ(qaCentreColour(copied), QColor(Qt::blue));
    EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("クリップボードにコピーしました")});
    EXPECT_FALSE(qaInStack(card));
}

// Each action gets a card of its own, because copying, annotating and pinning take the card off
// the stack. With no source file, the magenta pixels can only come from the capture in memory.
TEST_F(QuickAccessOverlayTest, ACardWithoutAFileWorksOnTheHeldCapture) {
    QuickAccessOverlay *card = QuickAccessOverlay::show(qaCapture(Qt::magenta, {30, 20}));
    card->perform(Action::copy);
    EXPECT_EQ(qaCentreColour(QImage::fromData(
                  QGuiApplication::clipboard()->mimeData()->data("image/png"), "PNG")),
              QColor(Qt::magenta));

    card = QuickAccessOverlay::show(qaCapture(Qt::magenta, {30, 20}));
    card->perform(Action::annotate);
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(qaCentreColour(presented[0].cgImage), QColor(Qt::magenta));
    EXPECT_FALSE(qaInStack(card));

    card = QuickAccessOverlay::show(qaCapture(Qt::magenta, {30, 20}));
    // Counted relative to what is there already, so the check does not depend on the list of pins
    // starting empty.
    const std::size_t pinsBefore = PinnedWindow::pinned().size();
    card->perform(Action::pin);
    ASSERT_EQ(PinnedWindow::pinned().size(), pinsBefore + 1);
    EXPECT_EQ(qaCentreColour(PinnedWindow::pinned().back()->sourceImage().cgImage),
              QColor(Qt::magenta));
    EXPECT_FALSE(qaInStack(card));

    card = QuickAccessOverlay::show(qaCapture(Qt::magenta, {30, 20}));
    // The answer must be set before perform(), because the fixture's save hook calls back with it
    // at once instead of waiting for a dialog.
    saveAnswer = folder / "out" / "held.png";
    fs::create_directories(folder / "out");
    card->perform(Action::save);
    ASSERT_EQ(saveOffers.size(), 1u);
    // Without a source file there is no name to take over, so the dialog is offered a general one.
    EXPECT_EQ(saveOffers[0], std::make_pair(QStringLiteral("Pictavo.png"), QStringLiteral("png")));
    const QImage written(QString::fromStdString(saveAnswer->string()));
    EXPECT_EQ(written.size(), QSize(30, 20));
    EXPECT_EQ(qaCentreColour(written), QColor(Qt::magenta));
}

TEST_F(QuickAccessOverlayTest, OpeningAClickedCardUsesTheEditedFile) {
    const fs::path file = folder / "edited.png";
    QuickAccessOverlay *card = QuickAccessOverlay::show(qaCapture(Qt::red, {64, 48}, file));
    qaCapture(Qt::green, {64, 48}, file);
    // Goes through the view's callback, the way a click on the card arrives, and not straight to
    // perform(). The capture in the card is still red, so green shows that the file was read
    // again.
    card->view()->onAction(Action::open);
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(qaCentreColour(presented[0].cgImage), QColor(Qt::green));
    // The opened picture keeps its link to the file, although its pixels were loaded afresh.
    EXPECT_EQ(presented[0].sourceURL, file);
}

// A recording's card shows the movie's first picture and an animated GIF's card its first
// frame; opening either goes to video mode with the file itself, never an editor of the still
// (which would save the picture over the movie). Stills keep opening as pictures.
TEST_F(QuickAccessOverlayTest, MoviesAndAnimatedGIFsOpenInVideoMode) {
    std::vector<fs::path> videos;
    // The fixture records stills only, so the test adds its own hook for videos. It refers to a
    // local list, and the fixture's TearDown drops it by resetting all hooks.
    QuickAccessOverlayHooks::shared().presentVideo = [&](const fs::path &p) {
        videos.push_back(p);
    };
    QImage first(64, 48, QImage::Format_RGB32);
    first.fill(Qt::blue);
    // GIFs of two frames and of one, through the same writer the recorder's GIFs go through.
    auto writeGif = [](const fs::path &path, std::vector<QColor> colours) {
        auto gif = GifWriter::open(path, 8, 8, nullptr);
        if (!gif)
            return false;
        for (const QColor &colour : colours) {
            QImage frame(8, 8, QImage::Format_ARGB32);
            frame.fill(colour);
            if (!gif->addFrame(frame, 0.1, nullptr))
                return false;
        }
        return gif->finish(nullptr);
    };
    const fs::path animated = folder / "two frames.gif";
    ASSERT_TRUE(writeGif(animated, {Qt::red, Qt::green}));
    const fs::path stillGif = folder / "still.gif";
    ASSERT_TRUE(writeGif(stillGif, {Qt::blue}));
    const fs::path png = folder / "shot.png";
    ASSERT_TRUE(first.save(QString::fromStdString(png.string()), "PNG"));
    struct Case {
        fs::path file;
        bool video;
    };
    const Case cases[] = {
        {folder / "recording.mov", true},
        {folder / "recording.mp4", true},
        {animated, true},
        {stillGif, false},
        {png, false},
    };
    for (const Case &c : cases) {
        // The GIFs and the PNG were written above, so only the two recordings are made here. They
        // hold plain text, so the choice of video mode must not depend on the movie being
        // playable.
        if (!fs::exists(c.file))
            std::ofstream(c.file) << "movie bytes";
        for (Action action : {Action::open, Action::annotate}) {
            SCOPED_TRACE(c.file.filename().string() +
                         (action == Action::open ? " open" : " annotate"));
            // Both records are emptied for each pairing of file and action, so that what is found
            // afterwards belongs to this card alone.
            videos.clear();
            presented.clear();
            // Every card carries the same blue still. Only the file differs, so the file alone has
            // to decide between video mode and the picture editor.
            QuickAccessOverlay *card = QuickAccessOverlay::show(
                CapturedImage(first, QSizeF(64, 48), std::nullopt, c.file, false));
            card->perform(action);
            EXPECT_FALSE(qaInStack(card));
            if (c.video) {
                EXPECT_EQ(videos, std::vector<fs::path>{c.file});
                EXPECT_TRUE(presented.empty());
            } else {
                EXPECT_TRUE(videos.empty());
                ASSERT_EQ(presented.size(), 1u);
                EXPECT_EQ(presented[0].sourceURL, c.file);
            }
        }
    }
}

TEST_F(QuickAccessOverlayTest, SaveAs) {
    SourceLanguage japanese;
    struct Case {
        const char *what;
        const char *target;  // relative to the test folder; "" is the source itself
        bool readOnlyFolder; // the target's folder refuses new files
        bool sourceDeleted;  // the source file was removed after the card appeared
        bool saved;
    };
    const Case cases[] = {
        {"onto the source itself", "", false, false, true},
        {"a copy elsewhere", "copies/copy.png", false, false, true},
        {"over an older file", "copies/existing.png", false, false, true},
        {"into a read-only folder", "locked/existing.png", true, false, false},
        {"the source deleted", "copies/fromheld.png", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        const fs::path source = folder / "src" / "Pictavo shot.png";
        qaCapture(Qt::yellow, {50, 40}, source); // the file as saved
        // qaCapture() also writes its picture to the file, so making the cyan capture overwrites
        // the yellow source, and the next line puts yellow back. The card then holds cyan while
        // the disk holds yellow, which tells the two origins apart.
        const CapturedImage held = qaCapture(Qt::cyan, {50, 40}, source);
        qaCapture(Qt::yellow, {50, 40}, source);
        const QByteArray sourceSha = qaSha(source);
        const fs::path dest = *c.target ? folder / c.target : source;
        fs::create_directories(dest.parent_path());
        std::optional<ReadOnlyFolder> lock;
        // Targets named "existing" are filled first, for two reasons: one case must replace old
        // content, and the other must leave it as it was.
        if (std::string(c.target).find("existing") != std::string::npos) {
            QFile old(QString::fromStdString(dest.string()));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("what was there");
        }
        // The folder is locked only after the older file has been put into it, since a read-only
        // folder takes no new files.
        if (c.readOnlyFolder) {
            lock.emplace(dest.parent_path());
            ASSERT_TRUE(lock->holds());
        }
        QuickAccessOverlay *card = QuickAccessOverlay::show(held);
        // Deleted after show(), so the card was made while its file still existed and must fall
        // back on the capture it holds.
        if (c.sourceDeleted)
            fs::remove(source);
        saveAnswer = dest;
        card->perform(Action::save);
        ASSERT_EQ(toasts.size(), 1u);
        if (c.saved) {
            EXPECT_EQ(toasts[0], QStringLiteral("保存しました: ") +
                                     QString::fromStdString(dest.filename().string()));
            EXPECT_FALSE(qaInStack(card));
            if (c.sourceDeleted) {
                EXPECT_EQ(qaCentreColour(QImage(QString::fromStdString(dest.string()))),
                          QColor(Qt::cyan));
            } else {
                // Equal hashes mean the target has the very bytes of the source file, and not the
                // cyan picture held in memory.
                EXPECT_EQ(qaSha(dest), sourceSha);
            }
        } else {
            EXPECT_EQ(toasts[0], QStringLiteral("保存に失敗しました"));
            // A failed save must cost nothing: the card stays for another try and the older file
            // keeps its content. The card is then dismissed by hand so that it does not linger
            // into the next case.
            EXPECT_TRUE(qaInStack(card));
            EXPECT_EQ(qaFileBytes(dest), "what was there");
            card->dismiss(false, false);
        }
        if (!c.sourceDeleted) {
            EXPECT_EQ(qaSha(source), sourceSha) << "the source changed";
        }
        // The lock goes first, because entries cannot be deleted from a folder that is still
        // read-only. Removing both folders gives the next case a clean start.
        lock.reset();
        fs::remove_all(folder / "locked");
        fs::remove_all(folder / "copies");
    }
    // A cancelled dialog does nothing.
    toasts.clear();
    // With no answer set, the save hook reports a cancel.
    saveAnswer.reset();
    QuickAccessOverlay *card = QuickAccessOverlay::show(qaCapture(Qt::red));
    card->perform(Action::save);
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(qaInStack(card));
}

TEST_F(QuickAccessOverlayTest, DragsAndSharesHandOutOnePrivateFilePerCard) {
    const fs::path file = folder / "drag.png";
    QuickAccessOverlay *a = QuickAccessOverlay::show(qaCapture(Qt::red, {64, 48}, file));
    QuickAccessOverlay *b = QuickAccessOverlay::show(qaCapture(Qt::blue));
    std::vector<QList<QUrl>> drops;
    // Replaces the running of the drag, which would otherwise wait for a real pointer. The URLs
    // are noted while the QDrag is alive, and IgnoreAction reports that nobody took the drop, so
    // the card survives for the next step.
    for (QuickAccessOverlay *card : {a, b})
        card->view()->runDrag = [&drops](QDrag &d) {
            drops.push_back(d.mimeData()->urls());
            return Qt::IgnoreAction;
        };
    // A press followed by a 40-pixel move is far enough to count as a drag. The release ends the
    // gesture, so that the second round starts a new one.
    for (int i = 0; i < 2; ++i) {
        qaMouse(a->view(), QEvent::MouseButtonPress, {100, 60});
        qaMouse(a->view(), QEvent::MouseMove, {140, 60});
        qaMouse(a->view(), QEvent::MouseButtonRelease, {140, 60});
    }
    a->perform(Action::share);
    qaMouse(b->view(), QEvent::MouseButtonPress, {100, 60});
    qaMouse(b->view(), QEvent::MouseMove, {140, 60});
    // The entries in order are two drags of card a and one of card b. The share shows up in the
    // revealed list, not here.
    ASSERT_EQ(drops.size(), 3u);
    ASSERT_EQ(revealed.size(), 1u);
    // Two drags and the share of one card use one file; the other card has its own.
    EXPECT_EQ(drops[0], drops[1]);
    EXPECT_EQ(drops[0][0].toLocalFile().toStdString(), revealed[0].string());
    EXPECT_NE(drops[0], drops[2]);
    struct stat st {};
    ASSERT_EQ(::stat(revealed[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(revealed[0].parent_path().parent_path(),
              fs::path(std::getenv("XDG_RUNTIME_DIR")) / "pictavo");
    // Card b has no source file, so its private file must have been written from the blue capture
    // in memory.
    EXPECT_EQ(qaCentreColour(QImage(drops[2][0].toLocalFile())), QColor(Qt::blue));
    // Share keeps the card.
    EXPECT_TRUE(qaInStack(a));
}

TEST_F(QuickAccessOverlayTest, ADropClosesTheCardAndACancelledDragBringsItBack) {
    QuickAccessOverlay *card = QuickAccessOverlay::show(qaCapture(Qt::red));
    bool hiddenDuringDrag = false;
    Qt::DropAction answer = Qt::IgnoreAction;
    // The lambda reads the answer by reference, so changing the variable later makes the same hook
    // report an accepted drop. Visibility is noted inside the drag because the panel is shown
    // again once the drag is cancelled.
    card->view()->runDrag = [&](QDrag &) {
        hiddenDuringDrag = !card->panel()->isVisible();
        return answer;
    };
    qaMouse(card->view(), QEvent::MouseButtonPress, {100, 60});
    qaMouse(card->view(), QEvent::MouseMove, {140, 60});
    EXPECT_TRUE(hiddenDuringDrag);
    // Gives queued events a turn before the card's return is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->panel()->isVisible());
    EXPECT_TRUE(qaInStack(card));
    EXPECT_EQ(card->panel()->geometry(), qaSlot(0));

    // From here the drag reports a copy, meaning that some target took the file. The release first
    // closes the gesture of the cancelled drag.
    answer = Qt::CopyAction;
    qaMouse(card->view(), QEvent::MouseButtonRelease, {140, 60});
    qaMouse(card->view(), QEvent::MouseButtonPress, {100, 60});
    qaMouse(card->view(), QEvent::MouseMove, {140, 60});
    QCoreApplication::processEvents();
    EXPECT_FALSE(qaInStack(card));
}

TEST_F(QuickAccessOverlayTest, UploadAsksToSignInNeedsAFileAndLosesNothingOnFailure) {
    // The store is chosen before the token is removed, so that the removal and the later set() act
    // on the file store.
    Keychain::useStore(Keychain::Store::file);
    Keychain::remove(CloudAccount::tokenItem);
    int asked = 0;
    QuickAccessOverlayHooks::shared().askCloudSignIn = [&] { ++asked; };
    const auto file = folder / "up.png";
    QuickAccessOverlay *card = QuickAccessOverlay::show(qaCapture(Qt::red, {64, 48}, file));
    EXPECT_TRUE(card->view()->button(4)->isEnabled());

    // Signed out: the question, and the card stays for the upload after signing in.
    card->perform(Action::upload);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(qaInStack(card));
    EXPECT_TRUE(toasts.empty());

    // Signed in, but no cloud address is set: nothing leaves, the card and its file stay.
    Keychain::set(std::string("tok"), CloudAccount::tokenItem);
    // The size is noted before the attempt and compared after it, to show that a failed upload
    // leaves the file alone.
    const auto before = std::filesystem::file_size(file);
    card->perform(Action::upload);
    ASSERT_TRUE(qaWaitFor([&] { return !toasts.empty(); }, 10000));
    EXPECT_EQ(toasts.back(), CloudConfig::unavailableText());
    EXPECT_TRUE(qaInStack(card));
    EXPECT_EQ(std::filesystem::file_size(file), before);
    // Still one: with a token present, a failed upload shows its message and does not ask to sign
    // in again.
    EXPECT_EQ(asked, 1);

    // A capture held only in memory has nothing to upload.
    QuickAccessOverlay *held = QuickAccessOverlay::show(qaCapture(Qt::blue));
    // The refusal comes at once, since nothing is sent, so the message is checked without waiting.
    held->perform(Action::upload);
    EXPECT_EQ(toasts.back(), "保存に失敗しました");
    EXPECT_TRUE(qaInStack(held));
    // The fixture's TearDown does not touch the keychain, so the token is removed here to keep
    // later tests signed out.
    Keychain::remove(CloudAccount::tokenItem);
}

TEST_F(QuickAccessOverlayTest, ACardWithAnUploadRunningStartsNoSecond) {
    // A service that takes connections and never answers, so the first upload stays under way.
    QTcpServer silent;
    // No port is given, so the system picks a free one, and the address below is built from
    // serverPort().
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket *> held;
    // Each accepted connection is kept, so the size of this list counts the uploads that reached
    // the service. The loop empties the queue because one signal may stand for several waiting
    // connections.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held.push_back(socket);
    });
    ReportEndpoints::overrideBase("https://127.0.0.1:" + std::to_string(silent.serverPort()));
    Keychain::useStore(Keychain::Store::file);
    Keychain::set(std::string("tok"), CloudAccount::tokenItem);

    QuickAccessOverlay *card =
        QuickAccessOverlay::show(qaCapture(Qt::red, {64, 48}, folder / "once.png"));
    card->perform(Action::upload);
    // The second attempt must come while the first is under way, so the test waits until the first
    // connection has arrived.
    ASSERT_TRUE(qaWaitFor([&] { return !held.empty(); }, 10000));
    card->perform(Action::upload);
    // Half a second gives a second connection time to show up, if one had been started.
    QTest::qWait(500);
    EXPECT_EQ(held.size(), 1u);

    // The service goes away: the failure is shown, the card stays, and a retry may start.
    for (QTcpSocket *socket : held)
        socket->abort();
    ASSERT_TRUE(qaWaitFor([&] { return !toasts.empty(); }, 10000));
    EXPECT_TRUE(qaInStack(card));
    card->perform(Action::upload);
    // The aborted first socket remains in the list, so the retry brings the count to 2.
    EXPECT_TRUE(qaWaitFor([&] { return held.size() == 2u; }, 10000));
    for (QTcpSocket *socket : held)
        socket->abort();
    silent.close();
    // Lets the retry's failure come in before the address and the token are reset, while the
    // objects that the hooks and lambdas refer to still exist.
    qaWaitFor([&] { return toasts.size() >= 2u; }, 10000);
    ReportEndpoints::overrideBase("");
    Keychain::remove(CloudAccount::tokenItem);
}

} // namespace
