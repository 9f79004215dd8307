// The cloud history window against the fake service: its rows, usage, copy marks, confirmed
// deletes and failures, and a grab of the window for the eye.
#include "FakeCloud.h"
#include "LookGrab.h"
#include "TestEnvironment.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudDeleteQuestion.h"
#include "cloud/history/CloudHistoryController.h"
#include "cloud/history/CloudHistoryView.h"
#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Keychain.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using CloudFiles::Space;

// The condition is never true, so the full time passes while the event loop runs; 700 gives 0.7 s.
// A plain sleep would hold back the timers and replies these tests wait for.
void pause(int ms) {
    test::spinUntil([] { return false; }, ms / 1000.0);
}

// The index must be below list()->count(), because an item that does not exist has no row to
// return. Callers ask again each time instead of keeping the pointer, as the rows change with
// deletes and reloads.
QWidget *rowOf(CloudHistoryView &view, int index) {
    return view.list()->itemWidget(view.list()->item(index));
}

QString copyTitle(CloudHistoryView &view, int index) {
    return rowOf(view, index)->findChild<QPushButton *>(QStringLiteral("copy"))->text();
}

// QAbstractButton is the common base that finds push buttons and tool buttons alike. ASSERT needs
// a function returning void, and when it fails it leaves only this helper, so the calling test
// goes on.
void click(QWidget *row, const char *name) {
    QAbstractButton *button = row->findChild<QAbstractButton *>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

class CloudHistoryTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fake.running());
        L10n::shared().setLanguage(AppLanguage::ja);
        fake.useAsOrigin();
        // The limit of 2^30 bytes is what the usage line shows as 1.00 GB.
        fake.configure({{"anyToken", true}, {"storage", {{"limit", 1LL << 30}}}});
        Keychain::set(std::string("tok"), CloudAccount::tokenItem);
        // Three files of 1 MiB together: 600 KiB, 400 KiB and 24 KiB.
        for (auto [name, size] : {std::pair{"one.png", 600 << 10}, std::pair{"two.mp4", 400 << 10},
                                  std::pair{"three.jpg", 24 << 10}}) {
            // The .jpg is sent as image/png too. The tests only tell movies from pictures.
            const std::string type =
                std::string(name).ends_with(".mp4") ? "video/mp4" : "image/png";
            std::optional<CloudFiles::Result<CloudFile>> got;
            CloudFiles::send<CloudFile>(CloudFiles::upload(std::string(size, 'x'), name, type,
                                                           "tok", std::nullopt, Space::personal),
                                        [&](auto r) { got = r; });
            // Each upload is finished before the next starts, which fixes the order of the rows
            // and the ids f1, f2 and f3 that the tests name. A failure here is fatal, and gtest
            // then skips the test body.
            ASSERT_TRUE(test::spinUntil([&] { return got.has_value(); }, 30));
            ASSERT_TRUE(std::holds_alternative<CloudFile>(*got));
        }
    }
    void TearDown() override {
        // The hook outlives the fixture while its lambda holds the fixture's this pointer, so it
        // must be cleared before the fixture is destroyed.
        CloudDeleteQuestion::hooks().shown = nullptr;
        Keychain::remove(CloudAccount::tokenItem);
        ReportEndpoints::overrideBase("");
    }
    // A load that ended in an error counts as loaded too, so callers check the outcome themselves.
    // If loading had not begun yet, this would return at once.
    bool loaded(CloudHistoryView &view) {
        return test::spinUntil([&] { return !view.state().loading(); }, 30);
    }
    // The delete question is answered with the button named `answer`.
    void answerDeleteWith(const char *answer) {
        // Each call replaces the earlier answer, but the count in asked runs on through the test.
        // The answer is captured as a bare pointer, so it has to be a string that outlives the
        // call, such as a literal.
        CloudDeleteQuestion::hooks().shown = [this, answer](QMessageBox &box) {
            ++asked;
            box.findChild<QPushButton *>(QString::fromLatin1(answer))->click();
        };
    }
    test::FakeCloud fake;
    int asked = 0;
};

TEST_F(CloudHistoryTest, TheWindowListsThePersonalSpaceWithItsUsageAndIsKeptWhenClosed) {
    CloudHistoryController::shared().show();
    CloudHistoryView *view = CloudHistoryController::shared().window();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(loaded(*view));
    EXPECT_EQ(view->windowTitle(), "クラウド履歴");
    EXPECT_EQ(view->size(), QSize(460, 520));
    EXPECT_EQ(view->minimumSize(), QSize(400, 300));
    // Fatal, because the loop below takes rows 0 to 2 without checking that they exist.
    ASSERT_EQ(view->list()->count(), 3);
    EXPECT_TRUE(view->list()->isVisible());
    // The units are binary: 614,400 + 409,600 + 24,576 bytes are 1,048,576, which reads 1.0 MB
    // with one decimal, while GB gets two.
    EXPECT_EQ(view->usageLabel()->text(), "使用量: 1.0 MB / 1.00 GB");
    // The service's order; a movie shows the film symbol, a picture the photo one.
    const char *names[] = {"one.png", "two.mp4", "three.jpg"};
    const char *kinds[] = {"photo", "film", "photo"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rowOf(*view, i)->findChild<QLabel *>(QStringLiteral("name"))->text(), names[i]);
        EXPECT_NE(rowOf(*view, i)->findChild<QLabel *>(QString::fromLatin1(kinds[i])), nullptr);
        // Only the end of the text is compared, since what stands before the size is not fixed by
        // this test.
        EXPECT_TRUE(rowOf(*view, i)
                        ->findChild<QLabel *>(QStringLiteral("meta"))
                        ->text()
                        .endsWith(i == 0   ? " · 600 KB"
                                  : i == 1 ? " · 400 KB"
                                           : " · 24 KB"));
    }
    // For a look: PICTAVO_GRAB_DIR names the folder (nothing is written without it).
    if (const QString dir = test::lookGrabFolder(QStringLiteral("CloudHistory")); !dir.isEmpty()) {
        EXPECT_TRUE(view->grab().save(dir + QStringLiteral("/cloud-history.png")));
    }

    // Closing hides; the next show brings the same window back.
    view->close();
    EXPECT_FALSE(view->isVisible());
    CloudHistoryController::shared().show();
    // The same pointer proves that closing did not destroy the window; the lines around it use it
    // after the close as well.
    EXPECT_EQ(CloudHistoryController::shared().window(), view);
    EXPECT_TRUE(view->isVisible());
    // The controller is shared and keeps the window after this test, so it is left hidden.
    view->close();
}

TEST_F(CloudHistoryTest, ACopyMarksItsRowForASecondAndAHalfAndALaterCopyMovesTheMark) {
    CloudHistoryView view;
    view.show();
    ASSERT_TRUE(loaded(view));
    // A copy of the list, taken so that the links can be compared by row number.
    const auto files = view.state().files();
    click(rowOf(view, 0), "copy");
    ASSERT_TRUE(test::spinUntil([&] { return copyTitle(view, 0) == "コピー済み"; }, 2));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), files[0].url);
    // The gap keeps the two marks' ends apart. The first mark is due to end near 1.5 s and the
    // second near 2.2 s. The pause of a second further down then lands near 1.7 s, between the
    // two.
    pause(700);
    click(rowOf(view, 1), "copy");
    ASSERT_TRUE(test::spinUntil([&] { return copyTitle(view, 1) == "コピー済み"; }, 2));
    // There is one mark for the whole window, so the first row loses it before its own time is up.
    EXPECT_EQ(copyTitle(view, 0), "リンク");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), files[1].url);
    // The first timer finds the mark moved and leaves it; the second clears it.
    pause(1000);
    // A first timer that cleared the mark without looking whose it was would already have turned
    // this title back.
    EXPECT_EQ(copyTitle(view, 1), "コピー済み");
    EXPECT_TRUE(test::spinUntil([&] { return copyTitle(view, 1) == "リンク"; }, 2));
}

TEST_F(CloudHistoryTest, ADeleteIsAskedFirstAndLowersTheUsage) {
    CloudHistoryView view;
    view.show();
    ASSERT_TRUE(loaded(view));

    answerDeleteWith("cancel");
    click(rowOf(view, 0), "delete");
    ASSERT_TRUE(test::spinUntil([&] { return asked == 1; }, 5));
    // Time for a request sent by mistake to reach the fake; without it the check for an empty
    // record would prove little.
    pause(200);
    EXPECT_TRUE(fake.requests("/api/cloud/files/f1").empty());
    EXPECT_EQ(view.list()->count(), 3);

    answerDeleteWith("delete");
    click(rowOf(view, 0), "delete");
    // The row leaves the list only after the service has answered, so the count is waited for.
    ASSERT_TRUE(test::spinUntil([&] { return view.list()->count() == 2; }, 10));
    // One question for the cancelled delete and one for this one.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(fake.requests("/api/cloud/files/f1").at(0).value("method", ""), "DELETE");
    // What remains is 409,600 + 24,576 = 434,176 bytes, shown as 424 KB because it is below 1 MB.
    EXPECT_EQ(view.state().used(), (400 << 10) + (24 << 10));
    EXPECT_EQ(view.usageLabel()->text(), "使用量: 424 KB / 1.00 GB");
}

TEST_F(CloudHistoryTest, FailuresShowTheirTextWithAReloadAndAZeroLimitShowsNoUsage) {
    fake.configure({{"anyToken", true}, {"routes", {{"/api/cloud/files", {{"status", 500}}}}}});
    CloudHistoryView view;
    view.show();
    ASSERT_TRUE(loaded(view));
    EXPECT_TRUE(view.errorLabel()->isVisible());
    EXPECT_EQ(view.errorLabel()->text(), "一覧の取得に失敗しました");
    QPushButton *retry = view.findChild<QPushButton *>(QStringLiteral("retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isVisible());

    // This replaces the whole configuration: the failing route is gone and the limit becomes 0.
    // The reload then succeeds, and the usage line stays empty although the three files are still
    // listed.
    fake.configure({{"anyToken", true}, {"storage", {{"limit", 0}}}});
    retry->click();
    ASSERT_TRUE(loaded(view));
    EXPECT_FALSE(view.state().error());
    EXPECT_EQ(view.list()->count(), 3);
    EXPECT_TRUE(view.usageLabel()->text().isEmpty());

    // A failed delete hides the list behind its text until the next load.
    answerDeleteWith("delete");
    fake.configure({{"anyToken", true}, {"routes", {{"/api/cloud/files/f2", {{"status", 500}}}}}});
    // Row 1 is two.mp4, whose id f2 is the one the failing route names.
    click(rowOf(view, 1), "delete");
    ASSERT_TRUE(test::spinUntil([&] { return view.state().error().has_value(); }, 10));
    EXPECT_EQ(view.errorLabel()->text(), "削除に失敗しました");
    EXPECT_TRUE(view.errorLabel()->isVisible());
    EXPECT_FALSE(view.list()->isVisible());

    // Signed out: the not-signed-in text, nothing sent.
    Keychain::remove(CloudAccount::tokenItem);
    // Counted just before the load, so any request it sends would show as a difference.
    const auto before = fake.requests().size();
    view.load();
    ASSERT_TRUE(loaded(view));
    EXPECT_EQ(view.errorLabel()->text(), "クラウドにサインインしていません");
    EXPECT_EQ(fake.requests().size(), before);
}

TEST(CloudHistoryState, UsageNeverDropsBelowZeroAndOnlyHttpsLinksOpen) {
    // The state is driven by hand here, without a service or a window.
    CloudHistoryState state;
    CloudFiles::Listing listing;
    CloudFile big;
    big.id = "a";
    big.size = 5000;
    listing.files = {big};
    // The total is smaller than the file on purpose: 100 − 5000 would be −4900, and used() must
    // stop at 0.
    listing.used = 100;
    listing.limit = 1000;
    state.finishLoad(listing);
    state.removed(big);
    EXPECT_EQ(state.used(), 0);
    EXPECT_EQ(state.content(), CloudHistoryState::Content::empty);
    // A failed reload keeps what the last good one showed.
    state.beginLoad();
    EXPECT_EQ(state.content(), CloudHistoryState::Content::loading);
    state.finishLoad(CloudFiles::UploadError::server(QStringLiteral("x")));
    EXPECT_EQ(state.content(), CloudHistoryState::Content::error);
    // The limit still comes from the first listing, as the failed load brought none.
    EXPECT_EQ(state.limit(), 1000);

    std::vector<std::string> opened;
    CloudHistoryView::Services services;
    // The list service never calls its callback, so the view sends nothing and stays without a
    // reply. The other service records links instead of opening a browser.
    services.list = [](auto) {};
    services.openURL = [&](const std::string &url) {
        opened.push_back(url);
        return true;
    };
    CloudHistoryView view(services);
    const struct {
        const char *url;
        bool opens;
    } cases[] = {
        {"https://cloud.example/s/f1", true},
        {"HTTPS://cloud.example/s/f1", true},
        {"http://cloud.example/s/f1", false},
        {"file:///home/me/.ssh/id_rsa", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"", false},
    };
    for (const auto &c : cases) {
        CloudFile f;
        f.url = c.url;
        // Emptied for each case, so the count below belongs to this link alone.
        opened.clear();
        EXPECT_EQ(view.open(f), c.opens) << c.url;
        // The return value alone would not show that a refused link never reached openURL. The
        // scheme is compared without regard to case, and https with no host is refused.
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    }
}

} // namespace
} // namespace pictavo
