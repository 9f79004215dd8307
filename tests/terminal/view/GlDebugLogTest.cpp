/*
 * Raises one GL error on purpose and expects the debug log to count it and keep its message.
 */
#include "terminal/view/gpu/GlDebugLog.h"
#include "GlTestContext.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

TEST(GlDebugLog, HearsAnErrorTheContextRaises) {
    test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    GlDebugLog log;
    ASSERT_TRUE(log.active()) << "the test context is made with KHR_debug";
    EXPECT_EQ(log.errors(), 0);
    context.gl()->glBindTexture(0x1234, 0); // not a texture target
    // The bad target raises GL_INVALID_ENUM, heard without calling glGetError.
    EXPECT_EQ(log.errors(), 1);
    EXPECT_FALSE(log.lastError().empty());
}

} // namespace
