#pragma once

#include "EditorWindowFixture.h"
#include "FakeCloud.h"
#include "cloud/CloudAccount.h"
#include "editor/sidebars/CloudSignInPrompt.h"
#include "foundation/ReportEndpoints.h"
#include "foundation/Toast.h"
#include "foundation/ToastPanel.h"
#include "platform/Keychain.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pictavo::test {

// Editor tests against the fake cloud service: its address is the cloud's, any token is taken,
// and a token is stored (signed in). The clipboard starts empty.
class EditorCloudTest : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        ASSERT_TRUE(cloud.running());
        cloud.useAsOrigin();
        cloud.configure({{"anyToken", true}});
        Keychain::set(std::string("tok"), CloudAccount::tokenItem);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        CloudSignInPrompt::hooks().shown = nullptr;
        Keychain::remove(CloudAccount::tokenItem);
        ReportEndpoints::overrideBase("");
        EditorWindowTest::TearDown();
    }

    static bool toastShows(const QString &source) {
        for (QWidget *w : Toast::panels())
            if (auto *panel = dynamic_cast<ToastPanel *>(w); panel && panel->text() == LE(source))
                return true;
        return false;
    }

    FakeCloud cloud;
};

} // namespace pictavo::test
