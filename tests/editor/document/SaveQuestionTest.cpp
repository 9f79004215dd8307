/*
 * Checks the question asked before unsaved changes are lost: which answer gives which choice, its
 * wording and button order, and that it stays away when nothing was edited. confirmUnsavedChanges
 * returns only after the box is answered, so the tests first put a handler into the questionShown
 * hook; it reads the open box into locals and answers it. The expectations then run on those
 * copies. Wanted texts are Japanese source strings passed through LE, so they follow the current
 * language.
 */
#include "DocumentTestSupport.h"
#include "LookGrab.h"

#include "foundation/Localization.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace pictavo {
namespace {

using test::DocumentFixture;

using SaveQuestion = DocumentFixture;

// Goes by position and visibility, so the box must be on screen: hidden buttons are left out, and
// a closed box would give an empty list.
QStringList questionButtonTexts(QMessageBox &box) {
    QStringList texts;
    // The order on screen, left to right.
    QList<QPushButton *> buttons = box.findChildren<QPushButton *>();
    // x() alone is relative to a button's parent, which may be a container inside the box; mapTo
    // makes the positions comparable.
    std::sort(buttons.begin(), buttons.end(), [&](QPushButton *a, QPushButton *b) {
        return a->mapTo(&box, QPoint()).x() < b->mapTo(&box, QPoint()).x();
    });
    for (QPushButton *b : buttons)
        if (b->isVisible())
            texts << b->text();
    return texts;
}

QPushButton *questionButtonTitled(QMessageBox &box, const QString &text) {
    for (QPushButton *b : box.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST_F(SaveQuestion, AnswersByButtonAndEscape) {
    struct Case {
        const char *name;
        const char *button; // none: Escape
        SaveChoice expected;
    };
    const Case cases[] = {
        {"save", "保存", SaveChoice::save},
        {"don't save", "保存しない", SaveChoice::discard},
        {"cancel", "キャンセル", SaveChoice::cancel},
        {"Escape", nullptr, SaveChoice::cancel},
    };
    QWidget window;
    window.resize(500, 400);
    window.show();
    doc.hooks().dialogParent = [&] { return &window; };
    // One edit serves all four rounds, as the question has to come up again whatever the round
    // before answered.
    edit();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh in each round: if the question did not come up, the comparisons below would meet
        // empty values instead of those of the round before.
        QString text, informative;
        QStringList buttons;
        Qt::WindowModality modality = Qt::NonModal;
        doc.hooks().questionShown = [&](QMessageBox &box) {
            text = box.text();
            informative = box.informativeText();
            buttons = questionButtonTexts(box);
            modality = box.windowModality();
            if (c.button) {
                QPushButton *b = questionButtonTitled(box, LE(QString::fromUtf8(c.button)));
                ASSERT_NE(b, nullptr);
                b->click();
            } else {
                QTest::keyClick(&box, Qt::Key_Escape);
            }
        };
        EXPECT_EQ(doc.confirmUnsavedChanges(), c.expected);
        // The texts as the user's language shows them.
        EXPECT_EQ(text, LE(QStringLiteral("スクリーンショットへの変更を保存しますか？")));
        EXPECT_EQ(informative, LE(QStringLiteral("保存しないと、加えた変更は失われます。")));
        EXPECT_EQ(buttons, (QStringList{LE("保存"), LE("保存しない"), LE("キャンセル")}));
        EXPECT_EQ(modality, Qt::WindowModal);
    }
}

TEST_F(SaveQuestion, NoQuestionWithoutUnsavedEditsAndTheVideoWording) {
    int shown = 0;
    QString text;
    doc.hooks().questionShown = [&](QMessageBox &box) {
        ++shown;
        text = box.text();
        QTest::keyClick(&box, Qt::Key_Escape);
    };
    EXPECT_EQ(doc.confirmUnsavedChanges(), SaveChoice::discard);
    EXPECT_EQ(shown, 0);
    // No edit() in this test: in video mode the unsaved state comes from the videoHasUnsavedEdits
    // hook.
    doc.hooks().isVideoMode = [] { return true; };
    doc.hooks().videoHasUnsavedEdits = [] { return true; };
    EXPECT_EQ(doc.confirmUnsavedChanges(), SaveChoice::cancel);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(text, LE(QStringLiteral("動画への変更を保存しますか？")));
}

// On the real server: the question over an editor-sized window, in the source language and in
// English, grabbed for a look (PICTAVO_GRAB_DIR names the folder; nothing is written without it).
TEST_F(SaveQuestion, ShowsOverItsWindowOnTheRealServer) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QWidget window;
    window.setWindowTitle(QStringLiteral("Pictavo"));
    window.resize(880, 560);
    window.move(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    doc.hooks().dialogParent = [&] { return &window; };
    edit();
    // The language is shared by the whole process, so it is put back after the loop for the tests
    // that follow.
    const AppLanguage before = L10n::shared().language();
    for (const AppLanguage language : {AppLanguage::ja, AppLanguage::en}) {
        L10n::shared().setLanguage(language);
        const QString tag = language == AppLanguage::ja ? "ja" : "en";
        SCOPED_TRACE(tag.toStdString());
        bool visible = false;
        QRect boxGeometry;
        QStringList buttons;
        doc.hooks().questionShown = [&](QMessageBox &box) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
            QTest::qWait(200);
            visible = box.isVisible();
            boxGeometry = box.frameGeometry();
            buttons = questionButtonTexts(box);
            if (const QString dir = test::lookGrabFolder(QStringLiteral("SaveQuestion"));
                !dir.isEmpty()) {
                // grab() paints the box alone, while grabWindow(0) takes the screen with whatever
                // lies around the box.
                box.grab().save(dir + "/save-question-" + tag + ".png");
                box.screen()->grabWindow(0).save(dir + "/save-question-" + tag + "-screen.png");
            }
            QTest::keyClick(&box, Qt::Key_Escape);
        };
        EXPECT_EQ(doc.confirmUnsavedChanges(), SaveChoice::cancel);
        EXPECT_TRUE(visible);
        // Both rectangles are in screen coordinates. Any overlap is enough, and the null rectangle
        // left by a box that never came up intersects nothing.
        EXPECT_TRUE(window.frameGeometry().intersects(boxGeometry)) << "shown over its window";
        EXPECT_EQ(buttons, (QStringList{LE("保存"), LE("保存しない"), LE("キャンセル")}));
    }
    L10n::shared().setLanguage(before);
}

} // namespace
} // namespace pictavo
