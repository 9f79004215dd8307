// The card's upload against the fake cloud service: the share link on the clipboard (as another
// client reads it on an X server), the card gone, the library file untouched.
#include "../kit/SourceLanguage.h"
#include "FakeCloud.h"
#include "QuickAccessFixture.h"
#include "cloud/CloudAccount.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Keychain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// The clipboard's text as xclip reads it on an X server, else as this process has it.
QString qaCloudClipboardText() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QGuiApplication::clipboard()->text();
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    qaWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000);
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

class QuickAccessCloudTest : public QuickAccessTest {
protected:
    void SetUp() override {
        QuickAccessTest::SetUp();
        ASSERT_TRUE(cloud.running());
        cloud.useAsOrigin();
        cloud.configure({{"anyToken", true}});
        Keychain::set(std::string("tok"), CloudAccount::tokenItem);
    }
    void TearDown() override {
        Keychain::remove(CloudAccount::tokenItem);
        ReportEndpoints::overrideBase("");
        QuickAccessTest::TearDown();
    }
    FakeCloud cloud;
    SourceLanguage japanese;
};

TEST_F(QuickAccessCloudTest, AnUploadCopiesTheShareLinkAndTheCardGoes) {
    const auto file = folder / "card-upload.png";
    QuickAccessOverlay *card = QuickAccessOverlay::show(qaCapture(Qt::magenta, {64, 48}, file));
    QPointer<QuickAccessOverlay> alive(card);
    const auto before = std::filesystem::file_size(file);
    card->perform(QuickAccessOverlay::Action::upload);
    ASSERT_TRUE(qaWaitFor([&] { return !toasts.empty(); }, 30000));
    EXPECT_EQ(toasts.back(), QStringLiteral("クラウドへアップロードしました — リンクをコピー"));
    EXPECT_EQ(qaCloudClipboardText().toStdString(), cloud.origin() + "/s/f1");
    const auto &stack = QuickAccessOverlay::stack();
    EXPECT_TRUE(!alive || std::find(stack.begin(), stack.end(), alive.data()) == stack.end());
    const auto sent = cloud.requests("/api/cloud/upload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["headers"].value("X-File-Name", ""), "card-upload.png");
    EXPECT_FALSE(sent[0]["headers"].contains("X-Folder"));
    EXPECT_EQ(std::filesystem::file_size(file), before);
}

} // namespace
