// A cloud file's round trip on a real X server, driven with xdotool against the fake cloud
// service: a click on its sidebar row opens it, a rectangle dragged on the canvas edits it,
// Ctrl+S writes it back, and the row's thumbnail is fetched again from the new content. The
// window is grabbed before and after to $PICTAVO_GRAB_DIR (the temporary folder when unset).
#include "EditorCloudFixture.h"
#include "LookGrab.h"
#include "TestEnvironment.h"
#include "editor/sidebars/CloudSidebar.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/sidebars/SidebarFrame.h"
#include "editor/window/CloudEditSession.h"
#include "kit/rows/CloudFileRowView.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

class CloudEditRoundTripX : public EditorCloudTest {
protected:
    void TearDown() override {
        CloudEditSession::hooks() = {};
        CloudSidebar::hooks() = {};
        HistorySidebar::hooks() = {};
        EditorCloudTest::TearDown();
    }

    static void xdotool(const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        ASSERT_TRUE(p.waitForFinished(5000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QTest::qWait(60);
    }
    static void moveTo(QPoint global) {
        xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    }
};

} // namespace

TEST_F(CloudEditRoundTripX, OpenFromTheRowEditSaveBackAndTheRowFollows) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs xdotool";
    CloudSidebar::install();
    CloudEditSession::install();
    // The downloaded copy goes into this process's own folder, not the shared temporary one.
    CloudEditSession::hooks().tempRoot = [] { return tempHome(); };
    // A plain picture in the cloud, the only file of the listing.
    QFile source(QString::fromStdString(writeShot("roundtrip-src.png", 320, 200).string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const std::optional<CloudFile> file =
        uploadBytes(source.readAll().toStdString(), "trip.png", "image/png");
    ASSERT_FALSE(file->id.empty());

    const fs::path start = writeShot("roundtrip-start.png", 500, 320, QColor(230, 230, 230));
    AnnotationEditor *e = AnnotationEditor::makeEditorRestoring(shot(start), start);
    ASSERT_NE(e, nullptr);
    e->state().window.panelState.select(EditorPanel::history);
    e->applyPanelState(false);
    e->window()->resize(1280, 800);
    e->window()->move(30, 30);
    e->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e->window()));
    e->historySidebar().frame().setMode(SidebarMode::cloud);
    ASSERT_TRUE(spinUntil([&] {
        const auto &rows = CloudSidebar::of(e->historySidebar()).rows();
        auto it = rows.find(file->id);
        return it != rows.end() && it->second && it->second->isVisible() &&
               !it->second->thumbnail().isNull();
    }));
    QTest::qWait(300);
    const QImage before = CloudSidebar::of(e->historySidebar()).rows().at(file->id)->thumbnail();
    saveLookGrab(e->window()->grab(), QStringLiteral("CloudEditRoundTripX"),
                 QStringLiteral("cloud-roundtrip-listed"));

    // The row's click opens the file here.
    CloudFileRowView *row = CloudSidebar::of(e->historySidebar()).rows().at(file->id);
    moveTo(row->mapToGlobal(row->rect().center()));
    xdotool({"click", "1"});
    ASSERT_TRUE(spinUntil([&] { return e->document().cloudEditSession.has_value(); }));
    ASSERT_TRUE(spinUntil([&] { return e->canvas()->document().layout().canvas.width() >= 320; }));
    EXPECT_EQ(e->terminalContentKey(), "cloud:" + file->id);
    settle(300);

    // A rectangle dragged across the middle of the canvas.
    e->selectTool(Tool::rect);
    const std::size_t annotations = e->canvas()->document().annotations().size();
    const QPoint middle = e->canvas()->mapToGlobal(e->canvas()->rect().center());
    moveTo(middle - QPoint(60, 40));
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 6; ++step)
        moveTo(middle - QPoint(60, 40) + QPoint(20 * step, 13 * step));
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(spinUntil(
        [&] { return e->canvas()->document().annotations().size() == annotations + 1; }, 5));
    ASSERT_TRUE(e->hasUnsavedEdits());

    // Ctrl+S typed to the window writes it back over the same cloud file.
    const std::size_t raws = cloud.requests("/s/" + file->id + "/raw").size();
    e->window()->activateWindow();
    e->canvas()->setFocus();
    settle(200);
    xdotool({"key", "--clearmodifiers", "ctrl+s"});
    ASSERT_TRUE(spinUntil([&] { return !e->hasUnsavedEdits(); }, 15));
    std::vector<nlohmann::json> puts;
    for (const auto &r : cloud.requests("/api/cloud/files/" + file->id))
        if (r.value("method", "") == "PUT")
            puts.push_back(r);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0]["headers"].value("Content-Type", ""), "image/png");

    // The row follows: the new content is fetched for its thumbnail, which now shows the edit.
    ASSERT_TRUE(spinUntil([&] {
        const auto &rows = CloudSidebar::of(e->historySidebar()).rows();
        auto it = rows.find(file->id);
        return cloud.requests("/s/" + file->id + "/raw").size() > raws && it != rows.end() &&
               it->second && !it->second->thumbnail().isNull() && it->second->thumbnail() != before;
    }));
    CloudFileRowView *after = CloudSidebar::of(e->historySidebar()).rows().at(file->id);
    EXPECT_TRUE(after->selected()) << "the open file's row stays marked";
    // The tool switch showed the inspector: the history panel again, for the picture.
    e->state().window.panelState.select(EditorPanel::history);
    e->applyPanelState(false);
    QTest::qWait(300);
    saveLookGrab(e->window()->grab(), QStringLiteral("CloudEditRoundTripX"),
                 QStringLiteral("cloud-roundtrip-saved"));
}
