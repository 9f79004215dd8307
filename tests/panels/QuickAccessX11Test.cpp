// The cards and pins on a real X server: where the windows are, which desktop they claim, what
// another client reads from the clipboard, and real pointer drags (run under Xvfb).
#include "panels/HoverThumbnailView.h"
#include "LookGrab.h"
#include "panels/PinnedContentView.h"
#include "panels/QAPanelButton.h"
#include "panels/QuickAccessSlots.h"

#include "QuickAccessFixture.h"
#include "XdotoolDrag.h"
#include "foundation/Localization.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <filesystem>

using namespace pictavo;
using namespace pictavo::test;

namespace {

bool qaX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs a program while the event loop keeps running (this process may be the one answering it).
QByteArray qaRun(const QString &program, const QStringList &args, int timeoutMs = 10000) {
    // Gives back an empty array both when the program can't start and when it prints nothing, and
    // doesn't look at the exit code. On a timeout p leaves scope still running, and the QProcess
    // destructor then kills the child.
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(3000))
        return {};
    // Waiting with QProcess's own blocking call would stall xclip, which asks this very process
    // for the clipboard data, and would leave the events made by xdotool unhandled until the
    // program had ended.
    qaWaitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    return p.readAllStandardOutput();
}

// The window's absolute frame as the X server reports it; a null rect when it is not mapped.
QRect qaXFrame(WId id) {
    const QString out = QString::fromUtf8(
        qaRun(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)}));
    // xwininfo prints IsViewable only for a window that is mapped along with its ancestors. An
    // unmapped window, or an id that no longer exists, lacks the word, so callers can compare with
    // QRect() to test that a window is gone.
    if (!out.contains(QLatin1String("IsViewable")))
        return {};
    // Takes the first match, and the sign is allowed because a window may start left of or above
    // the screen. The match is case-sensitive, which keeps "Width" from hitting the "Border width"
    // line. A missing field reads as 0, since toInt() on an empty capture gives 0.
    const auto field = [&](const char *name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height")};
}

QRect qaXFrame(QWidget *w) {
    return qaXFrame(w->winId());
}

// Slot 0 is the lowest one and larger numbers lie higher up. The host screen is looked up on each
// call and depends on the pointer, so a frame worked out here holds only while the pointer stays
// on that screen.
QRect qaX11Slot(int k) {
    return QuickAccessSlots::slotFrame(
               QRectF(QuickAccessOverlay::hostScreen()->availableGeometry()),
               QGuiApplication::primaryScreen()->geometry().height(), k)
        .toRect();
}

// Window id 0 stands for the whole desktop, so the picture shows the windows of all clients as
// they are stacked, not just one widget.
void qaGrab(const QString &name) {
    test::saveLookGrab(QGuiApplication::primaryScreen()->grabWindow(0), "quick-access", name);
}

// A window of another kind that takes dropped files.
class QaDropTarget : public QWidget {
public:
    // Holds the urls of the latest drop only, as dropEvent replaces the list. Empty means that
    // nothing has been dropped yet.
    QList<QUrl> dropped;
    QaDropTarget() {
        setAcceptDrops(true);
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(700, 250, 300, 300);
        setStyleSheet(QStringLiteral("background: #3a6ea5"));
    }

protected:
    // Qt passes on the moves and the drop only after the enter event was accepted. This format
    // check therefore guards the other two handlers, which accept without looking.
    void dragEnterEvent(QDragEnterEvent *e) override {
        if (e->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent *e) override {
        dropped = e->mimeData()->urls();
        e->acceptProposedAction();
    }
};

class QuickAccessX11 : public QuickAccessTest {
protected:
    // GTEST_SKIP returns from SetUp at once, so off X11 the base set-up, the pointer move and the
    // test body don't run. The pointer is put at a fixed place because the host screen, and with
    // it each slot, follows from it.
    void SetUp() override {
        if (!qaX11())
            GTEST_SKIP() << "needs the xcb platform and an X server";
        QuickAccessTest::SetUp();
        QCursor::setPos(400, 300);
        QTest::qWait(50);
    }
};

TEST_F(QuickAccessX11, CardsSitInTheirSlotsOnEveryDesktopAndTheSeventhPushesOut) {
    std::vector<QuickAccessOverlay *> cards;
    for (int i = 0; i < 6; ++i)
        cards.push_back(QuickAccessOverlay::show(qaCapture(QColor::fromHsv(i * 50, 180, 220))));
    QTest::qWait(400);
    // The newest card takes slot 0 and pushes the older ones up: card 5 is in slot 0 and card 0 in
    // slot 5.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(qaXFrame(cards[i]->panel()), qaX11Slot(5 - i)) << "card " << i;
    const QRect vf = QuickAccessOverlay::hostScreen()->availableGeometry();
    // QRect::bottom() is top + height - 1, hence the + 1 on both sides. The lowest card ends 36
    // above the bottom of the available area.
    EXPECT_EQ(qaXFrame(cards[5]->panel()).bottom() + 1, vf.bottom() + 1 - 36);
    // Card 4 sits one slot above card 5. Y grows downwards on X11, so a slot pitch of 184 shows up
    // as -184.
    EXPECT_EQ(qaXFrame(cards[4]->panel()).top() - qaXFrame(cards[5]->panel()).top(), -184);

    const QString desktop =
        QString::fromUtf8(qaRun(QStringLiteral("xprop"),
                                {QStringLiteral("-id"), QString::number(cards[0]->panel()->winId()),
                                 QStringLiteral("_NET_WM_DESKTOP"), QStringLiteral("WM_HINTS")}));
    // 4294967295 is 0xFFFFFFFF, the value by which _NET_WM_DESKTOP puts a window on all desktops.
    EXPECT_TRUE(desktop.contains(QLatin1String("_NET_WM_DESKTOP(CARDINAL) = 4294967295")))
        << desktop.toStdString();
    // This is xprop's wording of the input hint in WM_HINTS: the window manager is told not to
    // give the card the keyboard focus.
    EXPECT_TRUE(desktop.contains(QLatin1String("accepts input or input focus: False")))
        << desktop.toStdString();

    // The id is saved before the seventh card is shown. Afterwards the test asks the X server
    // about this number and doesn't touch cards[0] again, as that card has left the stack.
    const WId oldest = cards[0]->panel()->winId();
    cards.push_back(QuickAccessOverlay::show(qaCapture(Qt::white)));
    ASSERT_EQ(QuickAccessOverlay::exitWindows().size(), 1u);
    const WId exit = QuickAccessOverlay::exitWindows()[0]->winId();
    // The exit animation runs in a window of its own: this one is mapped at the top slot's right
    // edge while the oldest card's own window is already unmapped.
    EXPECT_EQ(qaXFrame(exit).right(), qaX11Slot(5).right());
    EXPECT_EQ(qaXFrame(oldest), QRect()) << "the pushed-out card is still mapped";
    EXPECT_TRUE(qaWaitFor([] { return QuickAccessOverlay::exitWindows().empty(); }, 450));
    // The list of exit windows being empty says nothing about the X server yet, so the unmapping
    // gets a little time before the id is looked up.
    QTest::qWait(300);
    EXPECT_EQ(qaXFrame(exit), QRect()) << "the exit window is still mapped";
    // Everyone has moved up by one slot: card 6 is now in slot 0 and card 1 in slot 5, where card
    // 0 was.
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(qaXFrame(cards[i]->panel()), qaX11Slot(6 - i)) << "card " << i;
}

TEST_F(QuickAccessX11, AnotherClientReadsTheFilesCurrentPixelsFromTheClipboard) {
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "xclip is not installed";
    const std::filesystem::path file = folder / "copy.png";
    QuickAccessOverlay *card = QuickAccessOverlay::show(qaCapture(Qt::red, {64, 48}, file));
    // Colour and size both differ from the first capture, so pixels remembered from when the card
    // was shown would fail the comparison below.
    qaCapture(QColor(10, 120, 240), {96, 72}, file); // edited after the card appeared
    card->perform(QuickAccessOverlay::Action::copy);
    const QByteArray png =
        qaRun(QStringLiteral("xclip"),
              {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
               QStringLiteral("image/png"), QStringLiteral("-o")});
    // QImage compares unequal when the formats differ, even with the same pixels, so both sides
    // are brought to one format first.
    const QImage fromClipboard =
        QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
    const QImage onDisk =
        QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_ARGB32);
    // Two null images compare equal. Without this check an empty clipboard and an unreadable file
    // would pass together.
    ASSERT_FALSE(fromClipboard.isNull());
    EXPECT_EQ(fromClipboard, onDisk);
}

TEST_F(QuickAccessX11, ADropElsewhereDeliversTheFileAndEscapeBringsTheCardBack) {
    QaDropTarget target;
    target.show();
    QuickAccessOverlay *card = QuickAccessOverlay::show(qaCapture(Qt::darkYellow, {320, 200}));
    QTest::qWait(400);
    // A point inside the panel, in global coordinates because the panel is a top-level window.
    // Both drags below start here, the second one relying on the card being back in the same slot.
    const QPoint thumb = card->panel()->geometry().topLeft() + QPoint(110, 69);

    // Escape in mid-air: the card comes back to its slot.
    const QStringList escape = {QStringLiteral("mousemove"),
                                QString::number(thumb.x()),
                                QString::number(thumb.y()),
                                QStringLiteral("sleep"),
                                QStringLiteral("0.2"),
                                QStringLiteral("mousedown"),
                                QStringLiteral("1"),
                                QStringLiteral("mousemove"),
                                QString::number(thumb.x() + 30),
                                QString::number(thumb.y()),
                                QStringLiteral("sleep"),
                                QStringLiteral("0.1"),
                                QStringLiteral("mousemove"),
                                QString::number(thumb.x() + 200),
                                QString::number(thumb.y() - 200),
                                QStringLiteral("sleep"),
                                QStringLiteral("0.4"),
                                QStringLiteral("key"),
                                QStringLiteral("Escape"),
                                QStringLiteral("sleep"),
                                QStringLiteral("0.2"),
                                QStringLiteral("mouseup"),
                                QStringLiteral("1")};
    // Escape is sent while button 1 is still held, and the release follows 0.2 s later. That late
    // release must not count as a drop, which the empty list and the one remaining card confirm.
    qaRun(QStringLiteral("xdotool"), escape);
    QTest::qWait(400);
    EXPECT_TRUE(target.dropped.isEmpty());
    ASSERT_EQ(QuickAccessOverlay::stack().size(), 1u);
    EXPECT_EQ(qaXFrame(card->panel()), qaX11Slot(0));

    // A drop on the other window: it gets the card's file, and the card leaves.
    QPointer<QuickAccessOverlay> alive(card);
    qaRun(QStringLiteral("xdotool"), xdotoolDragArgs(thumb, target.geometry().center(), 12, "0.4"));
    // The drop and the end of the card may come in either order, so both are awaited. The QPointer
    // turns null when the card is destroyed; from here on the raw card pointer must not be used.
    qaWaitFor([&] { return !target.dropped.isEmpty() && alive.isNull(); }, 3000);
    ASSERT_EQ(target.dropped.size(), 1);
    const std::filesystem::path file = target.dropped[0].toLocalFile().toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    EXPECT_EQ(QImage(QString::fromStdString(file.string())).size(), QSize(320, 200));
    EXPECT_TRUE(QuickAccessOverlay::stack().empty());
}

TEST_F(QuickAccessX11, DraggingAPinsCornerOrEdgeKeepsTheOppositeSide) {
    QCursor::setPos(300, 300);
    QTest::qWait(50);
    PinnedWindow::pinned().push_back(PinnedWindow::create(qaCapture(Qt::darkMagenta, {240, 160})));
    QWidget *panel = PinnedWindow::pinned().back()->panel();
    QTest::qWait(300);
    QRect start = qaXFrame(panel);
    ASSERT_EQ(start.size(), QSize(240, 160));

    // The top-left corner pulled 60 left and 20 up: wider by a quarter, bottom-right fixed.
    qaRun(QStringLiteral("xdotool"), xdotoolDragArgs(start.topLeft() + QPoint(3, 3),
                                                     start.topLeft() + QPoint(-57, -17), 8, "0.2"));
    QTest::qWait(200);
    QRect now = qaXFrame(panel);
    // The pin keeps its 3:2 shape. The sideways pull gives 300 / 240 = 1.25 and so a height of 160
    // * 1.25 = 200, whereas the upward pull alone would give only 180 / 160 = 1.125.
    EXPECT_EQ(now.size(), QSize(300, 200));
    // One pixel of slack, over both axes together, leaves room for rounding in the scaled frame.
    EXPECT_LE((now.bottomRight() - start.bottomRight()).manhattanLength(), 1);

    // The left edge's middle pulled 60 left: the right edge and the vertical centre stay.
    start = now;
    const QPoint edge(start.left() + 3, start.center().y());
    qaRun(QStringLiteral("xdotool"), xdotoolDragArgs(edge, edge + QPoint(-60, 25), 8, "0.2"));
    QTest::qWait(200);
    now = qaXFrame(panel);
    // Only the horizontal part of the drag counts here: 360 / 300 = 1.2 and 200 * 1.2 = 240, while
    // the 25 downwards changes nothing. The 40 extra rows are shared between top and bottom.
    EXPECT_EQ(now.size(), QSize(360, 240));
    EXPECT_EQ(now.right(), start.right());
    EXPECT_LE(std::abs((now.top() + now.height() / 2.0) - (start.top() + start.height() / 2.0)), 1);

    // A drag from the middle moves the pin without resizing it.
    const QPoint middle = now.center();
    qaRun(QStringLiteral("xdotool"), xdotoolDragArgs(middle, middle + QPoint(-80, 40), 8, "0.2"));
    QTest::qWait(200);
    const QRect moved = qaXFrame(panel);
    EXPECT_EQ(moved.size(), now.size());
    EXPECT_EQ(moved.topLeft(), now.topLeft() + QPoint(-80, 40));

    // A double click closes it and brings a card back.
    qaRun(QStringLiteral("xdotool"),
          {QStringLiteral("mousemove"), QString::number(moved.center().x()),
           QString::number(moved.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"),
           QStringLiteral("2"), QStringLiteral("1")});
    EXPECT_TRUE(qaWaitFor([] { return PinnedWindow::pinned().empty(); }, 1000));
    // The pin was created directly and no card was shown before, so the one card in the stack is
    // the one that closing the pin brought back.
    EXPECT_EQ(QuickAccessOverlay::stack().size(), 1u);
}

TEST_F(QuickAccessX11, TheSaveDialogOffersTheSourceAndSavesWhatIsChosen) {
    QuickAccessOverlayHooks::shared().chooseSaveTarget = nullptr; // the real dialog
    const std::filesystem::path source = folder / "Pictavo shot.png";
    QuickAccessOverlay *card = QuickAccessOverlay::show(qaCapture(Qt::darkGreen, {64, 48}, source));
    card->perform(QuickAccessOverlay::Action::save);
    QFileDialog *dialog = nullptr;
    // perform() comes back while the dialog is still open, so the dialog is looked up among the
    // visible top-level widgets.
    qaWaitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    });
    ASSERT_TRUE(dialog);
    QTest::qWait(300);
    qaGrab(QStringLiteral("save-dialog"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("PNG (*.png)")});
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(folder.string()));
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_TRUE(dialog->selectedFiles()[0].endsWith(QStringLiteral("/Pictavo shot.png")));
    // Typing a new name and accepting writes the copy and lets the card go.
    const std::filesystem::path dest = folder / "chosen.png";
    // This is the object name of the name field in Qt's own widget dialog. A native platform
    // dialog has no such child, and the test would stop at the next line.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    // A bare name is resolved against the dialog's directory, which was checked above to be
    // folder, so the file lands at dest.
    name->setText(QStringLiteral("chosen.png"));
    // Has to be armed before accept(): a question box opened in there runs its own event loop and
    // would hold the test up. The timer still fires inside that loop, records the failure and
    // rejects the box.
    QTimer::singleShot(800, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                ADD_FAILURE() << "the dialog asked: " << box->text().toStdString();
                box->reject();
            }
    });
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the cast
    // still runs the file dialog's own version.
    static_cast<QDialog *>(dialog)->accept(); // the dialog's own Save button
    EXPECT_TRUE(qaWaitFor([&] { return std::filesystem::exists(dest); }));
    EXPECT_EQ(QImage(QString::fromStdString(dest.string())).size(), QSize(64, 48));
    EXPECT_TRUE(qaWaitFor([] { return QuickAccessOverlay::stack().empty(); }));
}

TEST_F(QuickAccessX11, AStackOfThreeAndAPinForTheEye) {
    QImage shot(480, 300, QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(245, 245, 247));
    for (int i = 0; i < 3; ++i) {
        QImage s = shot.copy();
        QPainter p(&s);
        p.fillRect(QRect(30, 30, 200 + i * 60, 120), QColor::fromHsv(200 + i * 40, 160, 230));
        // The painter must let go of the image before it is handed on. The braces around the pin's
        // painter below serve the same end.
        p.end();
        QuickAccessOverlay::show(CapturedImage(s, QSizeF(480, 300)));
    }
    QCursor::setPos(700, 300);
    QTest::qWait(50);
    QImage pinShot(300, 200, QImage::Format_ARGB32_Premultiplied);
    pinShot.fill(Qt::transparent);
    {
        QPainter p(&pinShot);
        p.fillRect(QRect(20, 20, 260, 160), QColor(250, 200, 90));
        p.fillRect(QRect(40, 40, 100, 60), QColor(40, 90, 200));
    }
    PinnedWindow::pinned().push_back(
        PinnedWindow::create(CapturedImage(pinShot, QSizeF(300, 200))));
    QTest::qWait(500);
    qaGrab(QStringLiteral("stack-at-rest"));

    // The pointer over the bottom card's copy button and the pin's surface.
    QuickAccessOverlay *bottom = QuickAccessOverlay::stack().back();
    // Tag 1 is Copy and tag 100 is Close, as the table in the tooltip test lists them.
    const QPoint copy = bottom->view()->button(1)->mapToGlobal(QPoint(14, 14));
    qaRun(QStringLiteral("xdotool"),
          {QStringLiteral("mousemove"), QString::number(copy.x()), QString::number(copy.y())});
    QTest::qWait(200);
    EXPECT_TRUE(bottom->view()->button(1)->hovered());
    qaGrab(QStringLiteral("copy-hovered"));
    const QPoint close = bottom->view()->button(100)->mapToGlobal(QPoint(12, 12));
    qaRun(QStringLiteral("xdotool"),
          {QStringLiteral("mousemove"), QString::number(close.x()), QString::number(close.y())});
    QTest::qWait(200);
    EXPECT_TRUE(bottom->view()->button(100)->hovered());
    // The hover must move with the pointer: the copy button has to lose it once the close button
    // gets it.
    EXPECT_FALSE(bottom->view()->button(1)->hovered());
    qaGrab(QStringLiteral("close-hovered"));
    QWidget *pin = PinnedWindow::pinned().back()->panel();
    qaRun(QStringLiteral("xdotool"),
          {QStringLiteral("mousemove"), QString::number(pin->geometry().center().x()),
           QString::number(pin->geometry().center().y())});
    QTest::qWait(200);
    qaGrab(QStringLiteral("pointer-over-pin"));
    EXPECT_TRUE(PinnedWindow::pinned().back()->contentView()->closeButton()->isVisible());
}

} // namespace

// The card never becomes the active window, yet resting the pointer on any of its buttons shows
// what the button does, in the interface language.
TEST_F(QuickAccessX11, EveryButtonNamesItsActionInATooltip) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    L10n::shared().setLanguage(AppLanguage::en);
    QuickAccessOverlay *card = QuickAccessOverlay::show(qaCapture(Qt::darkCyan, {320, 200}));
    ASSERT_TRUE(qaWaitFor([&] { return !qaXFrame(card->panel()).isNull(); }));
    QTest::qWait(300); // the slide-in ends
    const struct {
        int tag;
        const char *tip;
    } buttons[] = {{0, "Markup"}, {1, "Copy"},    {2, "Save"}, {3, "Share"},
                   {4, "Upload"}, {100, "Close"}, {101, "Pin"}};
    // Qt shows tooltips in a private class, QTipLabel, which can only be recognised by name; its
    // text is read through the QLabel base. An empty string means that no tip is on show.
    auto shownTip = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                if (auto *label = qobject_cast<QLabel *>(w))
                    return label->text();
        return QString();
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.tip);
        QAPanelButton *button = card->view()->button(b.tag);
        ASSERT_TRUE(button);
        // Away first, so that each tip is a new one.
        qaRun(QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")});
        // The result is left unchecked on purpose of the flow: a tip that lingers has another
        // button's text and can't satisfy the comparison below.
        qaWaitFor([&] { return shownTip().isEmpty(); }, 1500);
        const QPoint at = button->mapToGlobal(button->rect().center());
        qaRun(QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        EXPECT_TRUE(qaWaitFor([&] { return shownTip() == QString::fromUtf8(b.tip); }, 4000))
            << "shown: " << shownTip().toStdString();
        if (b.tag == 0)
            qaGrab(QStringLiteral("card-tooltip"));
    }
}
