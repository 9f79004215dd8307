#include "html/HTMLRenderer.h"

#include <gtest/gtest.h>

namespace pictavo {

namespace {

// The renderer's pages go before the application object that the shared test main destroys.
class HTMLRendererEnvironment : public testing::Environment {
public:
    void TearDown() override { HTMLRenderer::shared().shutdown(); }
};

[[maybe_unused]] testing::Environment *const htmlRendererEnvironment =
    testing::AddGlobalTestEnvironment(new HTMLRendererEnvironment);

} // namespace

} // namespace pictavo
