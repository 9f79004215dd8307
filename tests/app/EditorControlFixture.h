#pragma once

#include "CloseEditors.h"
#include "app/ControlWiring.h"
#include "control/server/ControlServer.h"
#include "document/payload/CapturedImage.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo::test {

// The control server wired as the program wires it, on a free port, with no editor window open
// when a test starts or ends, and a scratch folder for the test's files.
class EditorControlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("PICTAVO_CONTROL_PORT", "0", 1);
        ControlWiring::startControlServer(server, Settings::shared());
        closeEveryEditor();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { closeEveryEditor(); }

    // A command answered on the spot.
    nlohmann::json send(const nlohmann::json &request) { return server.handle(request.dump()); }

    // The same, then the main thread runs what the command posted (repaints, deferred syncs).
    nlohmann::json sendSettled(const nlohmann::json &request) {
        nlohmann::json reply = send(request);
        QCoreApplication::processEvents();
        return reply;
    }

    // A long-running command, answered once on the main thread; "no reply" when it does not
    // answer within the minute.
    nlohmann::json async(const nlohmann::json &request) {
        std::optional<nlohmann::json> reply;
        server.handleAsync(request.dump(), [&](nlohmann::json r) { reply = std::move(r); });
        QElapsedTimer clock;
        clock.start();
        while (!reply && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return reply.value_or(nlohmann::json{{"ok", false}, {"error", "no reply"}});
    }

    // An editor window on `pixels`, saved as `name` in the scratch folder and opened as a capture
    // is; null when the picture could not be saved or read back.
    AnnotationEditor *presentPicture(const QImage &pixels, const QString &name = "shot.png") {
        const QString file = dir.filePath(name);
        if (!pixels.save(file, "PNG"))
            return nullptr;
        const auto capture = CapturedImage::load(file.toStdString());
        if (!capture)
            return nullptr;
        AnnotationEditor::present(*capture);
        QCoreApplication::processEvents();
        return AnnotationEditor::debugCurrent();
    }

    ControlServer &server = ControlServer::shared();
    QTemporaryDir dir;
};

} // namespace pictavo::test
