#include "StubHttpServer.h"
#include "platform/HttpClient.h"

#include <chrono>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// A waiting caller takes a deadline, waits the time left to it, and reads "wait ended" as the
// deadline having passed. A wait that is not a whole number of milliseconds must not let the
// transfer end before it: the caller would find time left, take the ended transfer for a
// connection failure and report that instead of its time-out.
TEST(HttpClientWait, ATransferCutByItsWaitEndsOnlyOnceTheWaitHasPassed) {
    test::StubHttpServer stub;
    ASSERT_TRUE(stub.running());
    stub.configure({{"routes", {{"/stall", {{"stall", 5}}}}}});
    HttpRequest request;
    request.url = stub.url("/stall");
    for (const double wait : {0.2009, 0.2504, 0.1999, 0.3}) {
        SCOPED_TRACE(wait);
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(wait));
        const HttpResponse response = HttpClient::shared().perform(request, wait);
        EXPECT_EQ(response.status, 0);
        EXPECT_EQ(response.error, "wait ended");
        const auto left = deadline - std::chrono::steady_clock::now();
        EXPECT_LE(left.count(), 0) << "ended with time left (ns): " << left.count();
    }
}

} // namespace
} // namespace pictavo
