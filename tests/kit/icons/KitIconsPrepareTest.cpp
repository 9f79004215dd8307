// Symbols drawn ahead on another thread: what the panels then draw takes them as they were drawn,
// and looks as it does when the panels draw every symbol themselves.
#include "kit/icons/KitIcons.h"

#include "canvas/icons/IconSet.h"
#include "canvas/icons/Icons.h"
#include "document/Tool.h"
#include "kit/controls/EditorButtons.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/shell/EditorRailButton.h"
#include "platform/Defaults.h"

#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo;

namespace {

// Runs `work` on a thread of its own, as start-up's worker does, and waits for it.
void onWorker(const std::function<void()> &work) {
    std::thread worker(work);
    worker.join();
}

int toolCode(Tool tool) {
    return int(ToolInfo::rawValue(tool));
}

QImage railLook(EditorPanel panel, bool selected) {
    EditorRailButton button(panel);
    button.setSelected(selected);
    return button.grab().toImage();
}

struct Drawn {
    std::vector<QImage> images;
    std::size_t rasterised = 0; // the icon set's rasterisations while drawing
};

// What `draw` shows with the icon set read afresh, `ahead` run on a worker first.
Drawn drawFresh(const std::function<void()> &ahead,
                const std::function<std::vector<QImage>()> &draw) {
    Icons::resetLucideForTesting();
    if (ahead)
        onWorker(ahead);
    const std::size_t before = IconImage::rasterisedCount();
    Drawn out;
    out.images = draw();
    out.rasterised = IconImage::rasterisedCount() - before;
    return out;
}

} // namespace

TEST(KitIconsPrepareTest, ToolImagesAndRailIconsDrawnAheadAreTakenAsDrawnAndLookTheSame) {
    struct Case {
        const char *what;
        std::function<void()> ahead;
        std::function<std::vector<QImage>()> draw;
    };
    const std::vector<int> tools{toolCode(Tool::crop), toolCode(Tool::text),
                                 toolCode(Tool::magnifier)};
    const std::vector<Case> cases{
        {"tool images", [tools] { EditorImages::prepareToolImages(tools); },
         [tools] {
             std::vector<QImage> images;
             for (int code : tools)
                 images.push_back(EditorImages::toolImage(code).toImage());
             return images;
         }},
        {"rail icons", [] { EditorRailButton::prepareIcons(); },
         [] {
             std::vector<QImage> images;
             for (EditorPanel panel : allEditorPanels)
                 for (bool selected : {false, true})
                     images.push_back(railLook(panel, selected));
             return images;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn cold = drawFresh({}, c.draw);
        const Drawn warm = drawFresh(c.ahead, c.draw);
        // Drawn by the panels themselves, every symbol is rasterised; drawn ahead, none is.
        EXPECT_GT(cold.rasterised, 0u);
        EXPECT_EQ(warm.rasterised, 0u);
        ASSERT_EQ(cold.images.size(), warm.images.size());
        for (std::size_t i = 0; i < cold.images.size(); ++i) {
            EXPECT_FALSE(cold.images[i].isNull()) << i;
            EXPECT_TRUE(cold.images[i] == warm.images[i]) << i;
        }
    }
}

TEST(KitIconsPrepareTest, ChipIconsDrawnAheadAreTheOnesThePanelAsksFor) {
    // The panel keeps every chip icon it made for the whole process: symbols no panel of the
    // kit's tests shows as a chip.
    const std::vector<QString> names{QStringLiteral("timer"), QStringLiteral("terminal"),
                                     QStringLiteral("folder")};
    QWidget container;
    IV2PanelBuilder builder(&container, 268, Defaults::standard());
    Icons::resetLucideForTesting();
    onWorker([names] { IV2PanelBuilder::prepareChipIcons(names); });
    const std::size_t before = IconImage::rasterisedCount();
    for (const QString &name : names) {
        const QIcon icon = builder.symbolIcon(name, IV2PanelBuilder::chipIconPoints, QFont::Medium);
        EXPECT_FALSE(icon.isNull()) << name.toStdString();
    }
    EXPECT_EQ(IconImage::rasterisedCount(), before);
    // A size not drawn ahead is rasterised when asked for.
    EXPECT_FALSE(
        builder.symbolIcon(names.front(), IV2PanelBuilder::chipIconPoints + 1, QFont::Medium)
            .isNull());
    EXPECT_EQ(IconImage::rasterisedCount(), before + 1);
}
