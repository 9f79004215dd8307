// The cloud history window on a real X server, driven as a person would with xdotool: a click
// on a row's delete button, Escape on the question keeps the file, Return deletes it.
#include "CloudCallWait.h"
#include "FakeCloud.h"
#include "TestEnvironment.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudDeleteQuestion.h"
#include "cloud/history/CloudHistoryController.h"
#include "cloud/history/CloudHistoryView.h"
#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Keychain.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QToolButton>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Runs xdotool with `args` and waits for it while this process keeps answering the server.
void xdotool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    test::spinUntil([&] { return p.state() == QProcess::NotRunning; }, 10);
}

class CloudHistoryX11 : public testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";
        ASSERT_TRUE(fake.running());
        L10n::shared().setLanguage(AppLanguage::ja);
        fake.useAsOrigin();
        fake.configure({{"anyToken", true}});
        Keychain::set(std::string("tok"), CloudAccount::tokenItem);
        for (const char *name : {"a.png", "b.png"})
            ASSERT_TRUE(std::holds_alternative<CloudFile>(test::sendAndWait(CloudFiles::upload(
                "pixels", name, "image/png", "tok", std::nullopt, CloudFiles::Space::personal))));
    }
    void TearDown() override {
        CloudDeleteQuestion::hooks().shown = nullptr;
        Keychain::remove(CloudAccount::tokenItem);
        ReportEndpoints::overrideBase("");
    }
    // A real click on the first row's delete button; the question is answered with `key`,
    // pressed on it through the server.
    void deleteFirstRowAnswering(CloudHistoryView &view, const char *key) {
        CloudDeleteQuestion::hooks().shown = [key](QMessageBox &box) {
            QProcess::startDetached(QStringLiteral("xdotool"),
                                    {QStringLiteral("sleep"), QStringLiteral("0.3"),
                                     QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                     QString::number(box.winId()), QStringLiteral("key"),
                                     QString::fromLatin1(key)});
        };
        QWidget *row = view.list()->itemWidget(view.list()->item(0));
        auto *button = row->findChild<QToolButton *>(QStringLiteral("delete"));
        ASSERT_NE(button, nullptr);
        const QPoint at = button->mapToGlobal(button->rect().center());
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
    }
    test::FakeCloud fake;
};

TEST_F(CloudHistoryX11, EscapeKeepsTheFileAndReturnDeletesIt) {
    CloudHistoryController::shared().show();
    CloudHistoryView *view = CloudHistoryController::shared().window();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return view->list()->count() == 2; }, 30));
    test::spinUntil([] { return false; }, 0.5); // mapped and placed

    deleteFirstRowAnswering(*view, "Escape");
    test::spinUntil([] { return false; }, 2);
    EXPECT_EQ(view->list()->count(), 2);
    EXPECT_TRUE(fake.requests("/api/cloud/files/f1").empty());

    deleteFirstRowAnswering(*view, "Return");
    EXPECT_TRUE(test::spinUntil([&] { return view->list()->count() == 1; }, 10));
    const auto sent = fake.requests("/api/cloud/files/f1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("method", ""), "DELETE");
    view->close();
}

} // namespace
} // namespace pictavo
