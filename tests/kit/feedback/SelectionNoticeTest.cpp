#include "kit/feedback/EditorSelectionNotice.h"
#include "kit/feedback/SelectionNoticeText.h"

#include "document/Annotation.h"

#include <QLabel>
#include "../SourceLanguage.h"

#include <gtest/gtest.h>

using namespace pictavo;

TEST(SelectionNoticeTest, Texts) {
    const test::SourceLanguage japanese;
    struct Case {
        const char *name;
        int n, locked, hidden;
        QString heading;
        int detailLines;
    } cases[] = {
        {"three, one locked, two hidden", 3, 1, 2,
         QStringLiteral("代表の値を表示 · 1/3 ロック · 2 件が非表示"), 2},
        {"one locked", 1, 1, 0, QStringLiteral("1/1 ロック"), 1},
        {"one hidden", 1, 0, 1, QStringLiteral("1 件が非表示"), 0},
        {"one plain", 1, 0, 0, QString(), 0},
        {"none", 0, 0, 0, QString(), 0},
        {"two plain", 2, 0, 0, QStringLiteral("代表の値を表示"), 1},
    };
    for (const Case &c : cases) {
        const auto t = SelectionNoticeText::compose(c.n, c.locked, c.hidden);
        EXPECT_EQ(t.heading(), c.heading) << c.name;
        EXPECT_EQ(t.detailLines.size(), c.detailLines) << c.name;
        EXPECT_EQ(t.visible(), !c.heading.isEmpty()) << c.name;
    }
}

TEST(SelectionNoticeTest, WidgetFollowsTheSelection) {
    const test::SourceLanguage japanese;
    EditorSelectionNotice notice(268);
    Annotation locked(Tool::rect, {0, 0}, {10, 10}, Color::rgba(1, 0, 0));
    Annotation plain = locked;
    locked.locked = true;
    notice.update({&locked});
    EXPECT_FALSE(notice.isHidden());
    EXPECT_EQ(notice.message(), notice.toolTip());
    EXPECT_TRUE(notice.message().startsWith(QStringLiteral("1/1 ロック\n")));
    notice.update({&plain});
    EXPECT_TRUE(notice.isHidden());
    EXPECT_TRUE(notice.message().isEmpty());
    notice.update({&plain, &plain});
    EXPECT_FALSE(notice.isHidden());
    EXPECT_FALSE(notice.detailLabel()->isHidden());
}
