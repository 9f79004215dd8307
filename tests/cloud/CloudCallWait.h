#pragma once

#include "FakeCloud.h"
#include "cloud/CloudFiles.h"

#include <gtest/gtest.h>

namespace pictavo::test {

// Sends a formed call on the main thread and waits for its completion.
template <class T> CloudFiles::Result<T> sendAndWait(CloudFiles::Call<T> call) {
    std::optional<CloudFiles::Result<T>> got;
    CloudFiles::send<T>(std::move(call), [&](CloudFiles::Result<T> r) { got = std::move(r); });
    EXPECT_TRUE(spinUntil([&] { return got.has_value(); }, 60));
    return got.value_or(CloudFiles::UploadError::server(QStringLiteral("no completion")));
}

} // namespace pictavo::test
