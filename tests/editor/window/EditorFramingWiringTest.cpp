// The framing controls the editor wires into its object inspector: the shadow switch folds the
// shadow body, and the annotations' fill and stroke choosers offer the framing section's meshes
// and pictures.
#include "EditorWindowFixture.h"
#include "EventuallyTrue.h"
#include "LookGrab.h"
#include "editor/framing/FramingInspector.h"
#include "editor/inspector/AnnotationInspector.h"
#include "kit/accordion/AccordionBody.h"
#include "kit/swatches/FramingSwatchButton.h"
#include "kit/tabs/FramingFillTabs.h"
#include "kit/tabs/TabPanelContainer.h"

#include <QPushButton>

using namespace pictavo;
using namespace pictavo::test;

namespace {

class EditorFramingWiring : public EditorWindowTest {
protected:
    AnnotationEditor *openWithRectangle(const std::string &name) {
        AnnotationEditor::present(shot(writeShot(name)));
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        addRectangle(*e);
        e->canvas()->document().setSelection({0});
        settle();
        return e;
    }
};

// The alignment grid marks the cell the card sits in, and none for a card between cells.
TEST_F(EditorFramingWiring, TheAlignmentGridMarksTheCardsCell) {
    AnnotationEditor *e = openWithRectangle("align-grid.png");
    FramingInspector *in = e->framingInspector();
    ASSERT_NE(in, nullptr);
    QWidget *grid = in->rows().get("alignButtons");
    ASSERT_NE(grid, nullptr);
    const auto button = [grid](int t) {
        return grid->findChild<QPushButton *>(QStringLiteral("align%1").arg(t));
    };
    const auto marked = [&] {
        std::vector<int> out;
        for (int t = 0; t < 9; ++t)
            if (button(t) && button(t)->isChecked())
                out.push_back(t);
        return out;
    };
    CanvasFraming &f = e->canvas()->document().framing;
    for (int t : {0, 4, 8, 5, 5}) { // the last: the marked cell picked again stays marked
        ASSERT_NE(button(t), nullptr) << t;
        button(t)->click();
        settle();
        EXPECT_DOUBLE_EQ(f.bgAlignX, (t % 3) * 0.5);
        EXPECT_DOUBLE_EQ(f.bgAlignY, (t / 3) * 0.5);
        EXPECT_EQ(marked(), std::vector<int>{t}) << "after picking " << t;
    }
    f.bgAlignX = 0.3;
    in->syncControls();
    EXPECT_TRUE(marked().empty()) << "a card between cells marks none";
}

TEST_F(EditorFramingWiring, TheShadowSwitchFoldsTheShadowBody) {
    AnnotationEditor *e = openWithRectangle("shadow-body.png");
    InspectorRowRegistry &rows = e->inspector()->rows();
    auto *body = rows.as<AccordionBody>("shadowAdvBody");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->content(), rows.get("rowShadowAdvGrid"));
    auto *toggle = qobject_cast<QAbstractButton *>(rows.get("shadowOnToggle"));
    ASSERT_NE(toggle, nullptr);
    for (bool on : {true, false, true}) {
        if (toggle->isChecked() != on)
            toggle->click();
        settle(AccordionBody::durationMs + 80);
        EXPECT_EQ(e->canvas()->document().annotations()[0].shadowsOn, on);
        EXPECT_EQ(body->expanded(), on);
        // The fold animates: a busy machine can leave its last step for later.
        ASSERT_EVENTUALLY_EQ(body->heightLimited() && body->heightLimit() == 0, !on, 3000);
    }
    // Open, the body sits 12 points below the switch and ends where its last row ends (once
    // the layout request the last change posted has run: a loaded machine can leave it queued).
    ASSERT_EVENTUALLY_EQ(body->content()->geometry().top(), 12, 2000);
    ASSERT_EVENTUALLY_EQ(body->sizeHint().height(), body->content()->geometry().bottom() + 1,
                         2000);
}

TEST_F(EditorFramingWiring, FillAndStrokeChoosersCarryTheSectionsMeshesAndPictures) {
    AnnotationEditor *e = openWithRectangle("paint-grids.png");
    QWidget *column = e->inspector()->column();
    for (const char *name : {"fillArtGridMesh0", "strokeArtGridMesh0", "outlineArtGridMeshAdd",
                             "fillPicture0", "fillPicture-1", "outline2PictureAdd"})
        EXPECT_NE(column->findChild<FramingSwatchButton *>(QString::fromLatin1(name)), nullptr)
            << name;
    auto *stroke = column->findChild<FramingSwatchButton *>(QStringLiteral("strokeArtGridMesh1"));
    ASSERT_NE(stroke, nullptr);
    QTest::mouseClick(stroke, Qt::LeftButton);
    const Annotation &a = e->canvas()->document().annotations()[0];
    EXPECT_EQ(a.strokeKind, 2);
    EXPECT_EQ(a.strokeMesh, 1);
}

} // namespace

namespace {

// The object choosers' art and picture tabs and the shadow body, grabbed into PICTAVO_GRAB_DIR
// (when set) to be looked at.
TEST_F(EditorFramingWiring, GrabsOfThePaintGridsAndTheShadowBody) {
    AnnotationEditor *e = openWithRectangle("paint-grabs.png");
    InspectorRowRegistry &rows = e->inspector()->rows();
    const QString out = test::lookGrabFolder(QStringLiteral("EditorFramingWiring"));
    for (const char *name : {"fillFillTabs", "objStrokeFillTabs", "objOutline2FillTabs"}) {
        auto *tabs = rows.as<FramingFillTabs>(name);
        ASSERT_NE(tabs, nullptr) << name;
        for (int tab : {0, 3}) {
            tabs->select(tab);
            tabs->container()->show(tab);
            settle(400);
            tabs->adjustSize();
            const QImage image = tabs->grab().toImage();
            EXPECT_GT(image.height(), 60) << name << " " << tab;
            if (!out.isEmpty())
                image.save(out + QStringLiteral("/paint-%1-%2.png").arg(name).arg(tab));
        }
    }
    auto *body = rows.as<AccordionBody>("shadowAdvBody");
    ASSERT_NE(body, nullptr);
    body->setExpanded(true, false);
    body->adjustSize();
    EXPECT_GT(body->height(), 200) << "the open body holds the type, colour, sliders and details";
    if (!out.isEmpty())
        body->grab().save(out + QStringLiteral("/object-shadow-body.png"));
}

} // namespace
