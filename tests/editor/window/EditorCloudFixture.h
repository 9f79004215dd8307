#pragma once

#include "EditorWindowFixture.h"
#include "FakeCloud.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudFiles.h"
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

    // Uploads `bytes` to the personal space under `name`; the record as the listing gives it
    // (an empty id when the service refused it).
    static CloudFile uploadBytes(const std::string &bytes, const std::string &name,
                                 const std::string &type) {
        std::optional<CloudFile> made;
        CloudFiles::send<CloudFile>(
            CloudFiles::upload(bytes, name, type, "tok", std::nullopt, CloudFilesSpace::personal),
            [&](CloudFiles::Result<CloudFile> r) {
                auto *f = std::get_if<CloudFile>(&r);
                made = f ? *f : CloudFile{};
            });
        if (!spinUntil([&] { return made.has_value(); }))
            return {};
        made->name = name;
        made->contentType = type;
        made->size = std::int64_t(bytes.size());
        return *made;
    }

    FakeCloud cloud;
};

} // namespace pictavo::test
