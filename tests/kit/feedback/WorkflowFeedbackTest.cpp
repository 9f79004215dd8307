#include "kit/controls/EditorButton.h"
#include "kit/feedback/EditorWorkflowFeedback.h"
#include "kit/feedback/EditorWorkflowState.h"

#include "foundation/Toast.h"
#include "foundation/ToastPanel.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(WorkflowFeedbackTest, CardPartsFollowTheArguments) {
    int actions = 0;
    EditorWorkflowState bare(QStringLiteral("T"), {}, QStringLiteral("sparkles"), false,
                             std::nullopt, [&] { ++actions; });
    EXPECT_EQ(bare.detailLabel(), nullptr);
    EXPECT_EQ(bare.actionButton(), nullptr);
    EditorWorkflowState full(QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("sparkles"),
                             true, QStringLiteral("Go"), [&] { ++actions; });
    ASSERT_NE(full.actionButton(), nullptr);
    EXPECT_EQ(full.detailLabel()->text(), QStringLiteral("D"));
    full.actionButton()->click();
    EXPECT_EQ(actions, 1);
}

TEST(WorkflowFeedbackTest, ErrorOverASheetFallsBackToAToastWithTheDetail) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EditorWorkflowFeedback::showError(QStringLiteral("Export failed"), QStringLiteral("Disk full"),
                                      &window);
    ASSERT_TRUE(EditorWorkflowFeedback::hasSheet(&window));
    auto *box = window.findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(), QStringLiteral("Disk full"));

    const std::size_t toastsBefore = Toast::panels().size();
    EditorWorkflowFeedback::showError(QStringLiteral("Second"), QStringLiteral("Why"), &window);
    EXPECT_EQ(window.findChildren<QMessageBox *>().size(), 1) << "no second alert";
    ASSERT_EQ(Toast::panels().size(), toastsBefore + 1);
    auto *toast = dynamic_cast<ToastPanel *>(Toast::panels().back());
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->text().contains(QStringLiteral("Why"))) << "the detail is not lost";

    // A busy sheet is refused while the alert shows, and its callback is harmless.
    auto end = EditorWorkflowFeedback::beginTask(QStringLiteral("Busy"), &window);
    EXPECT_EQ(window.findChildren<QDialog *>().size(), 1);
    end();
}

TEST(WorkflowFeedbackTest, BusySheetAndCardEndSafely) {
    auto *window = new QWidget;
    window->resize(800, 500);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto endSheet = EditorWorkflowFeedback::beginTask(QStringLiteral("Busy"), window);
    auto *sheet = window->findChild<QDialog *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->size(), QSize(380, 80));
    endSheet();
    QTest::qWait(10);
    EXPECT_FALSE(EditorWorkflowFeedback::hasSheet(window));

    auto endCard = EditorWorkflowFeedback::beginBackgroundTask(QStringLiteral("Busy"), window);
    EditorWorkflowState *card = nullptr;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (auto *c = dynamic_cast<EditorWorkflowState *>(w))
            card = c;
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->geometry().right() + 1, 800 - 20);
    EXPECT_EQ(card->geometry().bottom() + 1, 500 - 64);
    EXPECT_EQ(card->width(), 320);
    delete window;
    endCard();
    endSheet();
}
