#include "video/timeline/TrackHeaderColumn.h"
#include "TimelineTestSupport.h"
#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TrackHeaderLine.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace pictavo::test {
namespace {

using Rows = std::vector<TrackHeaderRow>;

// A column with every callback recorded as one line of text.
class HeaderColumn : public ::testing::Test {
protected:
    void SetUp() override {
        column.resize(200, 300);
        column.onSelectRow = [this](bool a, int i) {
            calls << QString("select %1 %2").arg(a).arg(i);
        };
        column.onToggleLock = [this](bool a, int i) {
            calls << QString("lock %1 %2").arg(a).arg(i);
        };
        column.onToggleHidden = [this](bool a, int i) {
            calls << QString("eye %1 %2").arg(a).arg(i);
        };
        column.onToggleMute = [this](int i) { calls << QString("mute %1").arg(i); };
        column.onToggleSolo = [this](int i) { calls << QString("solo %1").arg(i); };
        column.onRename = [this](bool a, int i, const QString &t) {
            calls << QString("rename %1 %2 [%3]").arg(a).arg(i).arg(t);
        };
        column.onReorder = [this](int from, int to) {
            calls << QString("reorder %1 %2").arg(from).arg(to);
        };
    }

    void send(QEvent::Type type, QPointF p, Qt::MouseButtons buttons = Qt::LeftButton) {
        QMouseEvent e(type, p, column.mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons, Qt::NoModifier);
        QApplication::sendEvent(&column, &e);
    }
    void click(QPointF p) {
        send(QEvent::MouseButtonPress, p);
        send(QEvent::MouseButtonRelease, p);
    }
    // The events Qt delivers for a double-click on X: the second press comes as the
    // double-click alone (TimelineChromeX shows it on the real server).
    void doubleClick(QPointF p) {
        click(p);
        send(QEvent::MouseButtonDblClick, p);
        send(QEvent::MouseButtonRelease, p);
    }
    double rowMid(int i) const { return column.layout().rowY()[i] + column.rows()[i].rowH / 2; }

    TrackHeaderColumn column;
    QStringList calls;
};

TEST_F(HeaderColumn, WithoutRowsItDrawsOnlyTheBackgroundHairlineAndBand) {
    EXPECT_EQ(column.sizeHint().height(), 43);
    const QImage img = renderWidget(&column);
    EXPECT_TRUE(sameRgb(img.pixelColor(100, 150), TLTheme::sideBg(), 0));
    // The right hairline: white at 7 % over the background.
    const QColor hair = img.pixelColor(199, 150);
    EXPECT_GT(hair.red(), TLTheme::sideBg().red() + 10);
    EXPECT_TRUE(sameRgb(img.pixelColor(198, 150), TLTheme::sideBg(), 0));
    // The caption is drawn in the band, nothing anywhere below it.
    int inBand = 0, below = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < 198; ++x)
            if (!sameRgb(img.pixelColor(x, y), TLTheme::sideBg(), 0))
                ++(y < 33 ? inBand : below);
    EXPECT_GT(inBand, 10);
    EXPECT_EQ(below, 0);
    click(QPointF(100, 40));
    click(QPointF(8, 36));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HeaderColumn, AnnotationWithTwoSoundsIsOneCardWithTheGripBesideItsMiddle) {
    auto ann = headerRow(false, 2, "Arrow", 30);
    ann.selected = true;
    column.setRows(Rows{ann, headerRow(true, -1002, "Sound", 24, true),
                        headerRow(true, -1002, "Sound 2", 24, true)});
    const double top = column.layout().rowY()[0];
    const double bottom = column.layout().rowBottom(2);
    const QImage img = renderWidget(&column, 4);
    auto at = [&](double x, double y) { return img.pixelColor(int(x * 4), int(y * 4)); };
    // The selection bar runs down the whole card, across the row joins.
    for (double y :
         {top + 1, column.layout().rowY()[1] - 0.5, column.layout().rowY()[2] + 3, bottom - 1})
        EXPECT_TRUE(sameRgb(at(0.5, y), TLTheme::brandText())) << y;
    // Grip dots beside the card's middle, none beside the first row's middle.
    const double mid = (top + bottom) / 2;
    for (double dy : {-3.0, 0.0, 3.0})
        EXPECT_FALSE(sameRgb(at(5.75, mid + dy + 0.75), at(9, mid + dy + 0.75), 0)) << dy;
    EXPECT_TRUE(sameRgb(at(5.75, top + 15), at(9, top + 15), 0));
}

// The column keeps each row's drawing across synchronisations that leave the row as it was:
// after every change it must draw exactly what a column given those rows afresh draws.
TEST_F(HeaderColumn, ASynchronisedColumnDrawsAsAFreshOne) {
    const auto standalone = headerRow(true, 5, "Music", 24);
    // Tall enough for the larger icon of a card's first row.
    const auto sound = headerRow(true, -1001, "Sound", 40, true);
    auto renamed = headerRow(false, 2, "Text");
    renamed.label = QStringLiteral("Renamed");
    auto locked = headerRow(false, 2, "Text");
    locked.locked = true;
    const std::vector<std::pair<const char *, Rows>> steps = {
        {"first", Rows{headerRow(false, -1, "Movie"), headerRow(false, 1, "Arrow"), sound,
                       headerRow(false, 2, "Text")}},
        {"same rows", Rows{headerRow(false, -1, "Movie"), headerRow(false, 1, "Arrow"), sound,
                           headerRow(false, 2, "Text")}},
        {"renamed",
         Rows{headerRow(false, -1, "Movie"), headerRow(false, 1, "Arrow"), sound, renamed}},
        {"locked",
         Rows{headerRow(false, -1, "Movie"), headerRow(false, 1, "Arrow"), sound, locked}},
        // The sound row itself is unchanged, but it no longer joins the card above it.
        {"own card", Rows{headerRow(false, -1, "Movie"), standalone, sound, locked}},
        {"fewer", Rows{headerRow(false, -1, "Movie"), standalone}},
    };
    for (const auto &[name, rows] : steps) {
        column.setRows(rows);
        TrackHeaderColumn fresh;
        fresh.resize(column.size());
        fresh.setRows(rows);
        EXPECT_EQ(renderWidget(&column), renderWidget(&fresh)) << name;
    }
    column.resize(160, 300); // a new width lays every row out again
    TrackHeaderColumn fresh;
    fresh.resize(column.size());
    fresh.setRows(steps.back().second);
    EXPECT_EQ(renderWidget(&column), renderWidget(&fresh));
}

TEST_F(HeaderColumn, BadgeClicksToggleWithoutSelecting) {
    auto base = headerRow(false, -1, "Movie");
    auto ann = headerRow(false, 3, "Arrow");
    auto audio = headerRow(true, 0, "Music");
    column.setRows(Rows{base, ann, audio});
    const double w = column.width();
    const QRectF eye = TrackHeaderLayout::badgeRect(QRectF(0, 0, w, 1), 0);
    const QRectF second = TrackHeaderLayout::badgeRect(QRectF(0, 0, w, 1), 1);
    click(QPointF(eye.left() - 10, rowMid(1)));
    click(QPointF(eye.right() - 1, rowMid(1))); // the rightmost 2 points: the row, not the eye
    click(QPointF(second.center().x() - 6, rowMid(1)));
    click(QPointF(eye.center().x() - 6, rowMid(0)));
    click(QPointF(eye.center().x() - 6, rowMid(2)));
    click(QPointF(second.center().x() - 6, rowMid(2)));
    click(QPointF(second.center().x() - 6, rowMid(0))); // the base row has one badge
    EXPECT_EQ(calls, (QStringList{"eye 0 3", "select 0 3", "lock 0 3", "mute -1", "mute 0",
                                  "solo 0", "select 0 -1"}));
}

TEST_F(HeaderColumn, ADoubleClickOnARowThatCannotBeRenamedSelectsTwiceAndOpensNothing) {
    auto ann = headerRow(false, 3, "Arrow");
    ann.renamable = false;
    column.setRows(Rows{ann});
    doubleClick(QPointF(80, rowMid(0)));
    EXPECT_EQ(calls, (QStringList{"select 0 3", "select 0 3"}));
    EXPECT_EQ(column.renameField(), nullptr);
    EXPECT_TRUE(column.findChildren<QLineEdit *>().isEmpty());
}

TEST_F(HeaderColumn, GripDragsReportPositionsAmongNonAudioRows) {
    column.setRows(Rows{headerRow(false, -1, "Movie"), headerRow(false, 1, "Ann"),
                        headerRow(true, -1001, "Ann sound", 30, true), headerRow(true, 0, "Music"),
                        headerRow(false, 2, "Text")});
    // A press on the grip of an annotation's own sound arms a drag of the annotation.
    send(QEvent::MouseButtonPress, QPointF(8, rowMid(2)));
    EXPECT_EQ(column.draggedRow(), 1);
    send(QEvent::MouseButtonRelease, QPointF(8, rowMid(2)));
    EXPECT_FALSE(column.draggedRow());
    // The base row dragged below everything goes to the end.
    send(QEvent::MouseButtonPress, QPointF(6, rowMid(0)));
    send(QEvent::MouseMove, QPointF(6, rowMid(2)));
    EXPECT_EQ(column.reorderTo(), 4);
    send(QEvent::MouseMove, QPointF(6, 290));
    EXPECT_EQ(column.reorderTo(), 5);
    const QImage during = renderWidget(&column);
    send(QEvent::MouseButtonRelease, QPointF(6, 290));
    // A standalone audio row cannot be dragged; x past the grip zone arms nothing.
    send(QEvent::MouseButtonPress, QPointF(8, rowMid(3)));
    EXPECT_FALSE(column.draggedRow());
    send(QEvent::MouseButtonRelease, QPointF(8, rowMid(3)));
    send(QEvent::MouseButtonPress, QPointF(14.5, rowMid(4)));
    EXPECT_FALSE(column.draggedRow());
    send(QEvent::MouseButtonRelease, QPointF(14.5, rowMid(4)));
    EXPECT_EQ(calls, (QStringList{"select 1 -1001", "reorder 1 1", "select 0 -1", "reorder 0 3",
                                  "select 1 0", "select 0 2"}));
    // The drop line at the end: 3 below the last non-audio row's bottom, in the brand colour.
    const int lineY = int(column.layout().rowBottom(4) + 3);
    EXPECT_TRUE(sameRgb(during.pixelColor(100, lineY), TLTheme::brand(), 6));
}

TEST_F(HeaderColumn, RenameCommitsTheTextAsTypedToTheRowItWasOpenedOn) {
    auto movie = headerRow(false, -1, "Movie");
    auto ann = headerRow(false, 3, "Arrow");
    auto text = headerRow(false, 5, "Text");
    column.setRows(Rows{movie, ann, text});
    doubleClick(QPointF(80, rowMid(1)));
    QLineEdit *field = column.renameField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Arrow");
    EXPECT_EQ(field->geometry(), QRect(36, int(rowMid(1) - 9), 200 - 82, 18));
    field->setText(QStringLiteral("  New name "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(column.renameField(), nullptr);
    EXPECT_EQ(calls.mid(2), (QStringList{"rename 0 3 [  New name ]"}));

    // The rows are replaced while the field is open: the row it was opened on is renamed, not
    // the one that now sits at its place.
    calls.clear();
    doubleClick(QPointF(80, rowMid(1)));
    field = column.renameField();
    ASSERT_NE(field, nullptr);
    column.setRows(Rows{movie, text, ann});
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(calls.mid(2), (QStringList{"rename 0 3 []"}));

    // With that row gone there is no callback, and the field goes all the same.
    calls.clear();
    doubleClick(QPointF(80, rowMid(2)));
    field = column.renameField();
    ASSERT_NE(field, nullptr);
    QPointer<QLineEdit> watch(field);
    column.setRows(Rows{movie, text});
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(calls.mid(2), QStringList{});
}

TEST_F(HeaderColumn, APressInTheColumnCommitsTheOpenFieldOnce) {
    column.setRows(Rows{headerRow(false, -1, "Movie"), headerRow(false, 3, "Arrow")});
    doubleClick(QPointF(80, rowMid(1)));
    ASSERT_NE(column.renameField(), nullptr);
    column.renameField()->setText("Pointer");
    calls.clear();
    click(QPointF(80, rowMid(0)));
    EXPECT_EQ(calls, (QStringList{"rename 0 3 [Pointer]", "select 0 -1"}));
    EXPECT_EQ(column.renameField(), nullptr);
}

// A column of `rows` shown in a 200 x 240 scroll area without scrollers, as the video bar has it.
TrackHeaderColumn *showInArea(QScrollArea &area, const Rows &rows) {
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setFrameShape(QFrame::NoFrame);
    area.resize(200, 240);
    auto *col = new TrackHeaderColumn;
    col->setRows(rows);
    col->resize(200, col->sizeHint().height());
    area.setWidget(col);
    area.show();
    return col;
}

TEST_F(HeaderColumn, TheBandStaysOnTopOfTheVisibleAreaWhileRowsScrollUnderIt) {
    Rows rows;
    for (int i = 0; i < 20; ++i) {
        auto r = headerRow(false, i, QString("Track %1").arg(i), 40);
        r.selected = true;
        rows.push_back(r);
    }
    QScrollArea area;
    TrackHeaderColumn *col = showInArea(area, rows);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.verticalScrollBar()->setValue(300);
    EXPECT_DOUBLE_EQ(col->headerTop(), 300);
    const QImage view = area.viewport()->grab().toImage();
    // Under the band: the background, not the selected card's bar; below it the bar shows.
    EXPECT_TRUE(sameRgb(view.pixelColor(0, 5), TLTheme::sideBg(), 0));
    const double firstBelow = col->layout().rowY()[7] - 300 + 5; // a row top below the band
    EXPECT_TRUE(sameRgb(view.pixelColor(0, int(firstBelow)), TLTheme::brandText()));
    // The same at the grab of the column itself, at the scrolled top.
    const QImage whole = renderWidget(col);
    EXPECT_TRUE(sameRgb(whole.pixelColor(0, 305), TLTheme::sideBg(), 0));
    EXPECT_EQ(col->anchorRect(false, 7), QRectF(0, col->layout().rowY()[7], 194, 40));
}

// Every timeline edit gives the column new rows; of 600 rows a short view shows a handful, and
// only those are laid out for drawing (all of them took most of an edit's frame).
TEST_F(HeaderColumn, OnlyTheRowsInViewAreMadeReadyToDraw) {
    Rows rows;
    for (int i = 0; i < 600; ++i)
        rows.push_back(headerRow(false, i, QString("Track %1").arg(i), 40));
    QScrollArea area;
    TrackHeaderColumn *col = showInArea(area, rows);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    for (int pass = 0; pass < 2; ++pass) {
        area.viewport()->grab();
        EXPECT_GT(col->madeLines(), 0);
        EXPECT_LE(col->madeLines(), 8) << "240 points show six 40-point rows";
        rows[3].label = QStringLiteral("Renamed"); // an edit: new rows, the view unchanged
        col->setRows(rows);
    }
    area.verticalScrollBar()->setValue(4000);
    const QImage view = area.viewport()->grab().toImage();
    EXPECT_LE(col->madeLines(), 16) << "the rows scrolled to, and those seen before";
}

} // namespace
} // namespace pictavo::test

namespace pictavo::test {
namespace {

TEST(TrackHeaderLine, NamesAreTruncatedAtTheTailAndTheSecondLineNeedsATallRow) {
    const double width = 200;
    struct Case {
        const char *label;
        const char *detail;
        double rowH;
        bool elided, twoLines;
    } cases[] = {
        {"Arrow", "0:12.00", 44, false, true},
        {"Arrow", "0:12.00", 35, false, false}, // too low for two lines
        {"Arrow", "", 44, false, false},
        {"Screen recording 2026-12-16 at 10.42.07", "", 30, true, false},
    };
    for (const Case &c : cases) {
        auto row = headerRow(false, 1, c.label, c.rowH);
        row.detail = c.detail;
        const TrackHeaderLine line(row, width, true);
        EXPECT_EQ(line.twoLines(), c.twoLines) << c.label << " " << c.rowH;
        EXPECT_EQ(line.shownName() != c.label, c.elided) << c.label;
        if (c.elided) {
            EXPECT_TRUE(line.shownName().endsWith(QChar(0x2026)));
            // Icon at 25, 11 or 13 wide, 6 to the name, 44 kept for the badges.
            const double avail = width - (25 + 11 + 6) - 44;
            const QFontMetricsF fm(EditorTheme::font(TrackHeaderLine::nameSize, QFont::Medium));
            EXPECT_LE(fm.horizontalAdvance(line.shownName()), avail);
        }
    }
}

} // namespace
} // namespace pictavo::test
