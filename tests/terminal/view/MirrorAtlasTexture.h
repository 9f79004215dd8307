#pragma once

#include "terminal/view/gpu/AtlasTexture.h"

#include <gtest/gtest.h>
#include <vector>

namespace pictavo::term::test {

// A texture kept in memory: uploads land in `pixels`, so a test sees what the GPU would hold.
struct MirrorState {
    std::int64_t side = 0;
    std::int64_t bpp = 1;
    std::vector<std::uint8_t> pixels;
    int allocations = 0;
    int uploads = 0;
    bool failAllocations = false;
};

class MirrorTexture final : public AtlasTexture {
public:
    explicit MirrorTexture(MirrorState &state) : state_(state) {}
    bool allocate(std::int64_t side) override {
        if (state_.failAllocations)
            return false;
        ++state_.allocations;
        state_.side = side;
        // Fresh storage is zeroed, as Mesa does; only uploads change it.
        state_.pixels.assign(std::size_t(side * side * state_.bpp), 0);
        return true;
    }
    void upload(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                const std::uint8_t *data, std::int64_t rowStride) override {
        ++state_.uploads;
        ASSERT_GE(x0, 0);
        ASSERT_GE(y0, 0);
        ASSERT_LE(x1, state_.side);
        ASSERT_LE(y1, state_.side);
        for (std::int64_t y = y0; y < y1; ++y)
            for (std::int64_t b = x0 * state_.bpp; b < x1 * state_.bpp; ++b)
                state_.pixels[std::size_t(y * state_.side * state_.bpp + b)] =
                    data[y * rowStride + b];
    }

private:
    MirrorState &state_;
};

} // namespace pictavo::term::test
