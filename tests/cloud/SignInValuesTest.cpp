/*
 * Pins the values a browser sign-in exchanges: the PKCE verifier, challenge and state, and the
 * callback address that brings a code and a state back. The Pkce tests compare fixed inputs with
 * known encodings, then check the length, alphabet and uniqueness of random ones. The
 * SignInCallback test runs a table of addresses through the parser and expects either both decoded
 * fields or nothing at all.
 */
#include "cloud/Pkce.h"
#include "cloud/SignInCallback.h"

#include <gtest/gtest.h>
#include <set>

namespace pictavo {
namespace {

TEST(Pkce, TheChallengeOfTheRfcVerifier) {
    // RFC 7636, appendix B.
    EXPECT_EQ(Pkce::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // In plain base64 these two bytes give "+/8=", so one input shows both replaced characters
    // ("-" and "_") and the dropped padding.
    EXPECT_EQ(Pkce::base64url(std::string("\xfb\xff", 2)), "-_8");
    // One, two and three bytes cover every remainder of a three-byte group: 2, 3 and 4 characters,
    // with no "=" filling the short ones.
    EXPECT_EQ(Pkce::base64url("f"), "Zg");
    EXPECT_EQ(Pkce::base64url("fo"), "Zm8");
    EXPECT_EQ(Pkce::base64url("foo"), "Zm9v");
}

TEST(Pkce, RandomValuesHaveTheirLengthsAndAlphabet) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const auto verifier = Pkce::randomURLBase64(32);
        const auto state = Pkce::randomURLBase64(16);
        // Both results are optionals that are dereferenced below, so the test has to stop here if
        // either is empty.
        ASSERT_TRUE(verifier && state);
        const std::string challenge = Pkce::challenge(*verifier);
        // The argument counts random bytes, not characters: 32 bytes are 256 bits, which take 43
        // characters of 6 bits. The SHA-256 challenge is also 32 bytes long, and the 16 bytes of
        // the state (128 bits) take 22.
        EXPECT_EQ(verifier->size(), 43u);
        EXPECT_EQ(challenge.size(), 43u);
        EXPECT_EQ(state->size(), 22u);
        for (const std::string *s : {&*verifier, &challenge, &*state})
            EXPECT_EQ(s->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                           "0123456789-_"),
                      std::string::npos)
                << *s;
        seen.insert(*verifier);
    }
    EXPECT_EQ(seen.size(), 50u);
}

// The rows fix how strict the parser is: the scheme matches in any case but the host only as
// "auth", and a user or port is refused. "%2B" decodes to "+" while a bare "+" stays one. Of a
// repeated key the first counts, even when it is empty.
TEST(SignInCallback, OnlyTheAuthHostAsSentWithACodeAndAStateIsRead) {
    struct Case {
        const char *address;
        const char *code; // null: refused
        const char *state;
    } cases[] = {
        {"pictavo://auth?code=c1&state=s1", "c1", "s1"},
        {"pictavo://auth/?state=s1&code=c1", "c1", "s1"},
        {"PICTAVO://auth?code=c1&state=s1", "c1", "s1"},
        {"pictavo://auth?code=a%2Bb%20c&state=s+1", "a+b c", "s+1"},
        {"pictavo://auth?code=c1&code=c2&state=s1&state=s2", "c1", "s1"},
        {"pictavo://auth?code=c1&state=s1#code=x", "c1", "s1"},
        {"pictavo://AUTH?code=c1&state=s1", nullptr, nullptr},
        {"pictavo://Auth?code=c1&state=s1", nullptr, nullptr},
        {"pictavo://evil?code=c1&state=s1", nullptr, nullptr},
        {"pictavo://auth.evil?code=c1&state=s1", nullptr, nullptr},
        {"pictavo://x@auth?code=c1&state=s1", nullptr, nullptr},
        {"pictavo://auth:80?code=c1&state=s1", nullptr, nullptr},
        {"https://auth?code=c1&state=s1", nullptr, nullptr},
        {"pictavo://auth?state=s1", nullptr, nullptr},
        {"pictavo://auth?code&state=s1", nullptr, nullptr},
        {"pictavo://auth?code=&state=s1", nullptr, nullptr},
        {"pictavo://auth?code=c1&state=", nullptr, nullptr},
        {"pictavo://auth?code=c1", nullptr, nullptr},
        {"pictavo://auth", nullptr, nullptr},
        {"pictavo://auth?code=%FF&state=s1", nullptr, nullptr},
        {"pictavo://auth?foo=1&code=abc&bar&state=xyz", "abc", "xyz"},
        {"pictavo://auth?code=abc&state=&state=t", nullptr, nullptr}, // the first state counts
        {"pictavo://auth?code=abc&state", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const auto fields = SignInCallback::parse(c.address);
        // A null code marks a refused address; there are no fields to compare then, so the loop
        // moves on.
        if (!c.code) {
            EXPECT_FALSE(fields) << c.address;
            continue;
        }
        ASSERT_TRUE(fields) << c.address;
        EXPECT_EQ(fields->code, c.code) << c.address;
        EXPECT_EQ(fields->state, c.state) << c.address;
    }
}

} // namespace
} // namespace pictavo
