#include "kit/hosting/BackingStorePrefault.h"
#include "ResidentPages.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace pictavo;
using pictavo::test::residentPages;

namespace {

const std::size_t page = test::pageBytes();

} // namespace

TEST(BackingStorePrefaultTest, LeavesAPlatformWithoutAKeptImageAlone) {
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        GTEST_SKIP() << "the xcb case is BackingStorePrefaultX11Test";
    QWidget window;
    window.resize(320, 200);
    window.winId();
    EXPECT_FALSE(BackingStorePrefault::start(window).has_value());
}

// On X: the window's store is sized to the window before its first paint, and every page of
// the pixels the first paint writes is in memory once the workers are done.
TEST(BackingStorePrefaultX11Test, SizesTheStoreAndPopulatesItsPixels) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QWidget window;
    window.resize(1000, 700);
    window.winId(); // the native window and its store, as a show makes them
    const auto done = BackingStorePrefault::start(window);
    ASSERT_TRUE(done.has_value());
    ASSERT_EQ(done->wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(done->get());
    QBackingStore *store = window.backingStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), window.size());
    const auto *image = static_cast<const QImage *>(store->paintDevice());
    ASSERT_FALSE(image->isNull());
    EXPECT_GE(image->width(), 1000);
    const std::size_t bytes = std::size_t(image->sizeInBytes());
    EXPECT_EQ(
        residentPages(image->constBits(), bytes),
        (bytes + (reinterpret_cast<std::uintptr_t>(image->constBits()) & (page - 1)) + page - 1) /
            page);
}
