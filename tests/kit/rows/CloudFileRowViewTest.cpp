/*
 * Checks a cloud file's row in the sidebar: click against drag, the context menu, the badges and
 * the shortening of long names. The fixture shows one row in a window and replaces the drag runner
 * with one that notes what the drag carried. Mouse events are built by hand and sent straight to
 * the row, and the edit callback of each row made by the fixture feeds one counter. Menu tests
 * build the menu and trigger its actions without opening it.
 */
#include "kit/rows/CloudFileRowView.h"
#include "kit/controls/KitDrag.h"
#include "kit/rows/SidebarFolderRow.h"

#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"

#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// What a drag carried, copied out while the runner is called so that the tests need not hold on to
// the QDrag.
struct Drag {
    QStringList formats;
    QByteArray id;
    QSize pixmap;
    bool pixmapBlank = true;
};

struct CloudRowFixture : ::testing::Test {
    QWidget window;
    CloudFileRowView *row = nullptr;
    int edits = 0;
    std::vector<Drag> drags;
    KitDrag::Runner previous;

    void SetUp() override {
        row = make(&window);
        row->setGeometry(0, 0, 268, 50);
        // The earlier runner is kept for TearDown, since the setting outlives this fixture. Here
        // the answer is MoveAction, as if a folder had taken the file.
        previous = KitDrag::setRunner([this](QDrag *d) {
            Drag seen{d->mimeData()->formats(),
                      d->mimeData()->data(CloudFileRowView::cloudDragType()), d->pixmap().size(),
                      true};
            const QImage img = d->pixmap().toImage();
            // Looks for one pixel that is not fully transparent. The break leaves the current line
            // and the outer condition then ends the scan.
            for (int y = 0; y < img.height() && seen.pixmapBlank; ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(img.pixel(x, y)) > 0) {
                        seen.pixmapBlank = false;
                        break;
                    }
            drags.push_back(seen);
            return Qt::MoveAction;
        });
        window.resize(300, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { KitDrag::setRunner(previous); }

    // The id and link are fixed, and the menu test expects exactly these. With a parent the row
    // belongs to it; with a null parent the caller has to delete it.
    CloudFileRowView *make(QWidget *parent, const QString &name = QStringLiteral("shot.png"),
                           bool video = false) {
        auto *r = new CloudFileRowView(QStringLiteral("f1"), QStringLiteral("https://c.test/f/f1"),
                                       name, QStringLiteral("1.2 MB  3/4 10:20"),
                                       QStringLiteral("photo"), video, parent);
        r->onEdit = [this] { ++edits; };
        return r;
    }

    // A press at (60, 25), one move by `distance` along a 3-4-5 diagonal, a release there.
    void pressMoveRelease(double distance) {
        // Fractional positions matter: distance 4 ends at (2.4, 3.2) from the press and 4.01 at
        // (2.406, 3.208), a difference that whole-pixel test clicks could not express.
        const QPointF from(60, 25);
        const QPointF to = from + QPointF(distance * 0.6, distance * 0.8);
        QMouseEvent press(QEvent::MouseButtonPress, from, row->mapTo(&window, from),
                          row->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(row, &press);
        // A move names no button of its own but lists the left one as held; the release below does
        // the reverse.
        QMouseEvent move(QEvent::MouseMove, to, row->mapTo(&window, to), row->mapToGlobal(to),
                         Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(row, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, row->mapTo(&window, to),
                            row->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(row, &release);
    }
};

// Separators become a dash, so one list comparison checks the items, their order and their
// grouping.
QStringList titles(QMenu *menu) {
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

} // namespace

TEST_F(CloudRowFixture, FourPointsClickMoreDragsOnlyThePrivateType) {
    // Exactly 4 points is still a click, which edits once on release.
    pressMoveRelease(4.0);
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(drags.empty());

    pressMoveRelease(4.01);
    // The count is still 1: the release that follows a drag must not open the editor.
    EXPECT_EQ(edits, 1);
    ASSERT_EQ(drags.size(), 1u);
    // Only the private type, so no other program takes it; the folder rows read the same type.
    EXPECT_EQ(drags[0].formats, QStringList{SidebarFolderRow::cloudDragType});
    EXPECT_EQ(drags[0].id, "f1");
    // Without a thumbnail the preview is the photo symbol in the 48 × 36 frame.
    EXPECT_EQ(drags[0].pixmap, QSize(48, 36));
    EXPECT_FALSE(drags[0].pixmapBlank);
}

TEST_F(CloudRowFixture, ARowInNoShownWindowEditsAtOnce) {
    // With no window to track the pointer in, the press alone triggers the edit; no move or
    // release is sent. The row has no parent, so the unique_ptr owns it.
    std::unique_ptr<CloudFileRowView> loose(make(nullptr));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), QPointF(10, 10),
                      Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(loose.get(), &press);
    EXPECT_EQ(edits, 1);
}

TEST_F(CloudRowFixture, MenuFollowsVisibilityAndTheMoveProvider) {
    // The expected titles go through the same LE lookup as the interface texts, so the comparison
    // does not depend on the language in use.
    const QString edit = LE(QStringLiteral("編集")), open = LE(QStringLiteral("ブラウザで開く")),
                  copy = LE(QStringLiteral("リンクをコピー")), del = LE(QStringLiteral("削除")),
                  on = LE(QStringLiteral("公開リンクを有効にする")),
                  off = LE(QStringLiteral("公開リンクを無効にする")), sep = QStringLiteral("—"),
                  move = LE(QStringLiteral("移動"));
    std::vector<QString> toggled;
    row->onToggleVisibility = [&](const QString &v) { toggled.push_back(v); };
    struct Case {
        std::optional<QString> visibility;
        int provider; // 0 none, 1 answers a menu, 2 answers none
        QStringList expected;
        std::optional<QString> toggleTo;
    };
    // Without a visibility there is no public-link item. "private" offers to enable the link and
    // reports "public"; other values, even the unknown "x", offer to disable it and report
    // "private". The move item appears, with a separator of its own, only if the provider returns
    // a menu; a provider that returns null counts as none.
    const std::vector<Case> cases = {
        {std::nullopt, 0, {edit, open, copy, sep, del}, std::nullopt},
        {QStringLiteral("public"), 0, {edit, open, copy, off, sep, del}, QStringLiteral("private")},
        {QStringLiteral("private"), 0, {edit, open, copy, on, sep, del}, QStringLiteral("public")},
        {QStringLiteral("x"), 0, {edit, open, copy, off, sep, del}, QStringLiteral("private")},
        {QStringLiteral("public"),
         1,
         {edit, open, copy, off, sep, move, sep, del},
         QStringLiteral("private")},
        {QStringLiteral("public"), 2, {edit, open, copy, off, sep, del}, QStringLiteral("private")},
    };
    for (const Case &c : cases) {
        row->setVisibility(c.visibility);
        if (c.provider == 0)
            row->moveMenuProvider = nullptr;
        else
            row->moveMenuProvider = [p = c.provider]() -> QMenu * {
                return p == 1 ? new QMenu : nullptr;
            };
        // The caller owns the menu that buildMenu returns. It is built afresh for each case, after
        // the visibility and provider are set, because it reflects their values at that moment.
        std::unique_ptr<QMenu> menu(row->buildMenu());
        EXPECT_EQ(titles(menu.get()), c.expected)
            << (c.visibility ? c.visibility->toStdString() : "none");
        toggled.clear();
        // At most one of the two titles is present, so a single trigger is expected, or none when
        // the item is missing.
        for (QAction *a : menu->actions())
            if (a->text() == on || a->text() == off)
                a->trigger();
        if (c.toggleTo) {
            ASSERT_EQ(toggled.size(), 1u);
            EXPECT_EQ(toggled[0], *c.toggleTo);
        } else {
            EXPECT_TRUE(toggled.empty());
        }
    }
    // Without a closure the public-link item is not offered at all.
    row->onToggleVisibility = nullptr;
    row->setVisibility(QStringLiteral("private"));
    row->moveMenuProvider = nullptr;
    std::unique_ptr<QMenu> menu(row->buildMenu());
    EXPECT_EQ(titles(menu.get()), (QStringList{edit, open, copy, sep, del}));
}

TEST_F(CloudRowFixture, MenuActionsPassTheUrlAndId) {
    QString opened, copied, deleted;
    row->onOpen = [&](const QString &u) { opened = u; };
    row->onCopyLink = [&](const QString &u) { copied = u; };
    row->onDelete = [&](const QString &id) { deleted = id; };
    std::unique_ptr<QMenu> menu(row->buildMenu());
    // Triggers the whole menu, separator included. Edit, open, copy and delete each have to reach
    // their own callback, and `edits` shows that the edit item fired once.
    for (QAction *a : menu->actions())
        a->trigger();
    EXPECT_EQ(opened, QStringLiteral("https://c.test/f/f1"));
    EXPECT_EQ(copied, opened);
    EXPECT_EQ(deleted, QStringLiteral("f1"));
    EXPECT_EQ(edits, 1);
}

TEST_F(CloudRowFixture, SelectedBusyAndThumbnailStates) {
    EXPECT_TRUE(row->placeholderShown());
    EXPECT_FALSE(row->playBadgeShown());
    EXPECT_FALSE(row->lockBadgeShown());

    row->setSelected(true);
    // The tolerance leaves room for 8-bit colour: 0.08 × 255 rounds to 20, and 20 / 255 is about
    // 0.0784.
    EXPECT_NEAR(row->rowBackground().alphaF(), 0.08, 0.002);
    EXPECT_EQ(row->tileBorderWidth(), 2);
    EXPECT_EQ(row->tileBorder(), EditorTheme::accent());
    // Setting the same value twice must keep the row selected; it is an assignment, not a toggle.
    row->setSelected(true);
    EXPECT_TRUE(row->selected());
    row->setSelected(false);
    EXPECT_EQ(row->rowBackground().alpha(), 0);
    EXPECT_EQ(row->tileBorderWidth(), 1);

    // Busy hides the placeholder; without an image it comes back after.
    row->setBusy(true);
    EXPECT_TRUE(row->spinnerShown());
    EXPECT_FALSE(row->placeholderShown());
    row->setBusy(false);
    EXPECT_FALSE(row->spinnerShown());
    EXPECT_TRUE(row->placeholderShown());

    // With an image it stays hidden, busy or not.
    QImage image(112, 84, QImage::Format_ARGB32);
    image.fill(Qt::red);
    row->setThumbnail(image);
    EXPECT_FALSE(row->placeholderShown());
    // Ending the busy state must not bring the placeholder back on top of the thumbnail.
    row->setBusy(true);
    row->setBusy(false);
    EXPECT_FALSE(row->placeholderShown());

    // The lock is tied to "private"; the row made in SetUp has no visibility set and shows none.
    row->setVisibility(QStringLiteral("private"));
    EXPECT_TRUE(row->lockBadgeShown());
    row->setVisibility(QStringLiteral("public"));
    EXPECT_FALSE(row->lockBadgeShown());

    // The video flag passed to the constructor turns the play badge on, with no thumbnail needed.
    auto *movie = make(&window, QStringLiteral("clip.mov"), true);
    EXPECT_TRUE(movie->playBadgeShown());
    // An unknown symbol leaves the tile empty.
    auto *unknown = new CloudFileRowView(QStringLiteral("f2"), {}, QStringLiteral("x"), {},
                                         QStringLiteral("no.such.symbol"), false, &window);
    EXPECT_FALSE(unknown->placeholderShown());
}

TEST_F(CloudRowFixture, ALongNameStopsAt150PointsCutInTheMiddle) {
    const QString name = QStringLiteral("a-very-long-screenshot-name-that-goes-on-and-on-"
                                        "and-on-until-the-end.png");
    auto *longRow = make(&window, name);
    longRow->setGeometry(0, 0, 268, 50);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    longRow->show();
    // The label holds the shortened text itself, so the cut can be read from it: both ends of the
    // name survive, with the ellipsis character U+2026 between them.
    const QString shown = longRow->nameLabel()->text();
    SCOPED_TRACE(shown.toStdString());
    EXPECT_LE(longRow->nameLabel()->width(), 150);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a-very")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("end.png")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}
