#include "kit/controls/EditorButton.h"
#include "kit/hosting/BlendScroller.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/hosting/OverlayScrollers.h"
#include "kit/inspector/IV2Chip.h"
#include "kit/pills/DragShareView.h"
#include "kit/rows/CloudFileRowView.h"
#include "kit/rows/InspectorSwitch.h"
#include "kit/rows/SidebarFolderRow.h"
#include "kit/tabs/InspectorTabBar.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The kit's widgets that editors and tests look up by their type. Each sits behind an object of
// its nearest Qt base class made first: without a meta-object of its own, findChild<T *> and
// qobject_cast<T *> take that object for a T.
template <class T, class Base = QWidget> void expectFoundByType(T *(*make)(QWidget *parent)) {
    QWidget parent;
    auto *decoy = new Base(&parent);
    T *typed = make(&parent);
    SCOPED_TRACE(T::staticMetaObject.className());
    EXPECT_EQ(parent.findChild<T *>(), typed);
    EXPECT_EQ(parent.findChildren<T *>(), QList<T *>{typed});
    EXPECT_EQ(qobject_cast<T *>(decoy), nullptr);
}

TEST(TypedChildLookup, EachLookedUpWidgetIsFoundByItsOwnTypeOnly) {
    expectFoundByType<BlendScroller, QScrollBar>(
        [](QWidget *p) { return new BlendScroller(Qt::Vertical, p); });
    expectFoundByType<CanvasScrollView, QScrollArea>(
        [](QWidget *p) { return new CanvasScrollView(p); });
    expectFoundByType<EditorButton, QPushButton>([](QWidget *p) { return new EditorButton(p); });
    expectFoundByType<InspectorSwitch, QPushButton>(
        [](QWidget *p) { return new InspectorSwitch(p); });
    expectFoundByType<SidebarFolderRow, QPushButton>([](QWidget *p) {
        return new SidebarFolderRow(QStringLiteral("f"), SidebarFolderRow::Kind::folder, 2, {}, p);
    });
    expectFoundByType<IV2Chip>([](QWidget *p) {
        return new IV2Chip(QStringLiteral("g"), QStringLiteral("t"), QIcon(), p);
    });
    expectFoundByType<InspectorTabBar>([](QWidget *p) {
        return new InspectorTabBar({QStringLiteral("a"), QStringLiteral("b")}, 200, false, p);
    });
    expectFoundByType<CloudFileRowView>([](QWidget *p) {
        return new CloudFileRowView(QStringLiteral("id"), {}, QStringLiteral("n"), {}, {}, false,
                                    p);
    });
    expectFoundByType<DragShareView>([](QWidget *p) { return new DragShareView(p); });
}

// The overlay scrollers are an object among the scroll area's own children (its viewport and
// bars), found by type when the area's scrollers fade or are asked for.
TEST(TypedChildLookup, TheOverlayScrollersAreFoundAmongTheAreasOwnChildren) {
    QScrollArea area;
    auto *scrollers = new OverlayScrollers(&area);
    EXPECT_EQ(area.findChild<OverlayScrollers *>(), scrollers);
    EXPECT_EQ(qobject_cast<OverlayScrollers *>(area.viewport()), nullptr);
}

} // namespace
