#include "kit/fullscreen/EditorFullScreenChrome.h"
#include "kit/fullscreen/FullScreenLayout.h"
#include "kit/fullscreen/RectText.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace pictavo;
using nlohmann::json;

namespace {

TEST(FullScreenConfig, ApplyTakesNumbersAndBooleansOnly) {
    struct Case {
        const char *name;
        json values;
        json expected; // the dict afterwards
    };
    const json defaults = EditorFullScreenConfig().dict();
    const auto with = [&](json patch) {
        json d = defaults;
        d.update(patch);
        return d;
    };
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    const std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    const Case cases[] = {
        {"defaults",
         json::object(),
         {{"spacerHeight", 18.0},
          {"unclip", true},
          {"edgeEffect", 1},
          {"hideTailShadow", true},
          {"dropFullSize", false}}},
        {"numbers",
         {{"spacerHeight", 24}, {"edgeEffect", 2.9}, {"dropFullSize", 1}},
         with({{"spacerHeight", 24.0}, {"edgeEffect", 2}, {"dropFullSize", true}})},
        {"booleans as numbers",
         {{"spacerHeight", true}, {"edgeEffect", false}},
         with({{"spacerHeight", 1.0}, {"edgeEffect", 0}})},
        {"zero is false",
         {{"unclip", 0}, {"hideTailShadow", 0.0}},
         with({{"unclip", false}, {"hideTailShadow", false}})},
        {"any other number is true", {{"dropFullSize", -0.5}}, with({{"dropFullSize", true}})},
        {"strings, arrays, objects and null ignored",
         {{"spacerHeight", "30"},
          {"unclip", json::array({false})},
          {"edgeEffect", json::object()},
          {"dropFullSize", nullptr}},
         defaults},
        {"other keys ignored", {{"SpacerHeight", 3}, {"bogus", 1}}, defaults},
        {"negative kept", {{"edgeEffect", -3}}, with({{"edgeEffect", -3}})},
        {"truncated toward zero", {{"edgeEffect", -2.7}}, with({{"edgeEffect", -2}})},
        {"huge saturates", {{"edgeEffect", 1e300}}, with({{"edgeEffect", top}})},
        {"huge negative saturates", {{"edgeEffect", -1e300}}, with({{"edgeEffect", bottom}})},
        {"2^63 saturates", {{"edgeEffect", 9223372036854775808.0}}, with({{"edgeEffect", top}})},
    };
    for (const Case &c : cases) {
        EditorFullScreenConfig config;
        config.apply(c.values);
        EXPECT_EQ(config.dict(), c.expected) << c.name;
    }
}

TEST(FullScreenConfig, NonFiniteEdgeEffectsAndNonObjects) {
    EditorFullScreenConfig config;
    EXPECT_EQ(EditorFullScreenConfig::edgeEffectFrom(std::nan("")), std::nullopt);
    EXPECT_EQ(EditorFullScreenConfig::edgeEffectFrom(INFINITY),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(EditorFullScreenConfig::edgeEffectFrom(-INFINITY),
              std::numeric_limits<std::int64_t>::min());
    config.apply(json::array({{"edgeEffect", 2}}));
    EXPECT_EQ(config.edgeEffect, 1);
    // -3 acts as automatic, 7 as hard.
    const std::pair<std::int64_t, int> clamps[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {7, 2}};
    for (auto [in, out] : clamps)
        EXPECT_EQ(EditorFullScreenConfig::clampedEdgeEffect(in), out) << in;
}

TEST(FullScreenLayoutDecisions, PresentationOptions) {
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {3077, 1029}, // full screen, auto-hide dock/menu bar/toolbar: the toolbar one dropped
        {1033, 1029}, // hide menu bar becomes auto-hide menu bar
        {1025, 1029}, // full screen and auto-hide dock stay
        {0, 4},       {8 | 2048, 4},
    };
    for (auto [proposed, result] : cases)
        EXPECT_EQ(fullScreenPresentationOptions(proposed), result) << proposed;
}

TEST(FullScreenLayoutDecisions, EveryInput) {
    using H = FullScreenLayoutDecision::Host;
    using A = FullScreenLayoutDecision::Accessory;
    struct Case {
        bool fs, attached, permanent, drop;
        H host;
        double slot;
        A accessory;
        bool dropStyle, housekeeping;
    };
    const Case cases[] = {
        // Windowed: slot, whatever else is claimed.
        {false, false, false, false, H::slot, 56, A::unchanged, false, false},
        {false, true, true, true, H::slot, 56, A::unchanged, false, false},
        {false, false, true, false, H::slot, 56, A::unchanged, false, false},
        // Full screen before the chrome is attached: slot, accessory untouched.
        {true, false, true, true, H::slot, 56, A::unchanged, false, false},
        {true, false, false, false, H::slot, 56, A::unchanged, false, false},
        // Band hiding (X11, always): slot of 56, strip hidden, dropFullSize has no say.
        {true, true, false, false, H::slot, 56, A::hidden, false, false},
        {true, true, false, true, H::slot, 56, A::hidden, false, false},
        // Permanent band: header in the band; dropFullSize collapses the slot.
        {true, true, true, false, H::band, 56, A::shown, false, true},
        {true, true, true, true, H::band, 0, A::shown, true, true},
    };
    for (const Case &c : cases) {
        const FullScreenLayoutDecision d =
            decideFullScreenLayout({c.fs, c.attached, c.permanent, c.drop});
        FullScreenLayoutDecision want;
        want.headerHost = c.host;
        want.slotHeight = c.slot;
        want.accessory = c.accessory;
        want.dropFullSizeStyle = c.dropStyle;
        want.bandHousekeeping = c.housekeeping;
        EXPECT_EQ(d, want) << c.fs << c.attached << c.permanent << c.drop;
    }
}

TEST(FullScreenText, Rectangles) {
    EXPECT_EQ(rectText(QRectF(0, 0, 1920, 56)), QStringLiteral("{{0, 0}, {1920, 56}}"));
    EXPECT_EQ(rectText(QRectF(-4, 2.5, 10, 0)), QStringLiteral("{{-4, 2.5}, {10, 0}}"));
}

TEST(HeaderStripViews, StripSwallowsClicksAndIgnoresOrdinaryWindows) {
    QWidget window;
    window.resize(200, 100);
    int calls = 0;
    auto *strip = new HeaderStripView;
    strip->onMovedIntoBand = [&] { ++calls; };
    strip->setParent(&window);
    strip->setGeometry(0, 0, 200, 56);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    press.ignore();
    QCoreApplication::sendEvent(strip, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(calls, 0);

    EXPECT_FALSE(isBandWindow(&window));
    // Ordinary windows and superviews, however often it moves, are never a band.
    QWidget other;
    strip->setParent(&other);
    strip->setParent(new QWidget(&other));
    strip->setParent(&window);
    EXPECT_EQ(calls, 0);
}

// A header of 300 x 56 with a button at (200, 10) and a spacer laid over it.
struct SpacerFixture {
    QWidget window;
    QWidget *behind = new QWidget(&window);
    QPushButton *under = new QPushButton(QStringLiteral("Under"), behind);
    QWidget *header = new QWidget(&window);
    QPushButton *button = new QPushButton(QStringLiteral("Save"), header);
    PassThroughFillView *spacer = new PassThroughFillView(&window);
    SpacerFixture() {
        window.resize(300, 200);
        behind->setGeometry(0, 0, 300, 200);
        header->setGeometry(0, 0, 300, 56);
        button->setGeometry(200, 10, 60, 30);
        under->setGeometry(10, 80, 80, 30);
        spacer->setGeometry(0, 0, 300, 120);
    }
};

TEST(HeaderStripViews, SpacerHandsClicksToTheHeaderOnly) {
    SpacerFixture f;
    EXPECT_EQ(f.spacer->hitTest({210, 20}), nullptr) << "no target: everything passes";
    f.spacer->hitForwardTarget = f.header;
    struct Case {
        QPoint point;
        QWidget *expected;
        const char *what;
    };
    const Case cases[] = {
        {{210, 20}, f.button, "over the header's button"},
        {{20, 20}, f.spacer, "over the header's background"},
        {{20, 90}, nullptr, "below the header"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.spacer->hitTest(c.point), c.expected) << c.what;

    QWidget other;
    auto *foreignHeader = new QWidget(&other);
    foreignHeader->setGeometry(0, 0, 300, 56);
    f.spacer->hitForwardTarget = foreignHeader;
    for (const Case &c : cases)
        EXPECT_EQ(f.spacer->hitTest(c.point), nullptr) << "other window: " << c.what;
}

TEST(HeaderStripViews, SpacerForwardsARealClickToTheButton) {
    SpacerFixture f;
    int clicks = 0;
    int underClicks = 0;
    QObject::connect(f.button, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(f.under, &QPushButton::clicked, [&] { ++underClicks; });
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // Without a target every click reaches what lies behind.
    QTest::mouseClick(f.spacer, Qt::LeftButton, {}, QPoint(20, 90));
    EXPECT_EQ(underClicks, 1);
    f.spacer->hitForwardTarget = f.header;
    QTest::mouseClick(f.spacer, Qt::LeftButton, {}, QPoint(20, 90));
    EXPECT_EQ(underClicks, 2) << "outside the header it still passes";
    QTest::mouseClick(f.spacer, Qt::LeftButton, {}, QPoint(210, 20));
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(f.spacer, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);
}

TEST(FullScreenChromeState, AttachDetachAndMount) {
    EditorFullScreenChrome chrome;
    QWidget window;
    window.resize(800, 600);
    QWidget slot(&window);
    auto *header = new QWidget(&slot);
    chrome.installToolbar(&window);
    EXPECT_TRUE(chrome.spacerAttached());
    EXPECT_EQ(chrome.spacer()->height(), 28);
    EXPECT_TRUE(chrome.toolbarIdentifier().startsWith(QStringLiteral("Pictavo.editor.chrome.")));

    chrome.config.spacerHeight = 24;
    chrome.attach(&window);
    chrome.attach(&window); // a second attach changes nothing
    EXPECT_TRUE(chrome.isAttached());
    EXPECT_EQ(chrome.strip()->height(), 38);
    EXPECT_EQ(chrome.spacer()->height(), 24);
    EXPECT_TRUE(chrome.trafficLights().entries().empty());

    chrome.mount(header, chrome.strip(), 1440);
    EXPECT_TRUE(chrome.containsHeader(header));
    EXPECT_EQ(header->geometry(), QRect(0, 38 + 24 - 56, 1440, 56));
    EXPECT_EQ(chrome.headerLeading(), 0.0);
    EXPECT_EQ(chrome.debugInfo()["headerLeadingOffset"], 0.0);

    chrome.mount(header, &slot, 1440);
    EXPECT_EQ(header->parentWidget(), &slot);
    EXPECT_FALSE(chrome.containsHeader(header));
    EXPECT_EQ(chrome.headerLeading(), std::nullopt);
    EXPECT_EQ(chrome.spacer()->hitForwardTarget, header);

    chrome.startWatchdog();
    chrome.detach();
    EXPECT_FALSE(chrome.isAttached());
    EXPECT_FALSE(chrome.watchdogRunning());
    EXPECT_EQ(chrome.spacer()->height(), 28);
    EXPECT_EQ(chrome.spacer()->fill, QColor(Qt::transparent));
    chrome.detach(); // detached: still resets, no harm
    EXPECT_TRUE(chrome.spacerAttached());
}

} // namespace
