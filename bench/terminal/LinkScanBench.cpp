// Implicit link detection over one row's worth of text: our linear scanner against ICU's
// backtracking engine running the same expression. "unclosed host" is "http://[" and 40 hex
// digits that never close, the input on which the expression written with a nested repetition
// (`IcuNested`, at 20 digits only: it doubles with every digit) takes exponential time.
// `LinkMatch_*` is the whole hover lookup on a 200 x 60 screen full of link text, once wrapped
// softly and once broken by hand at the right edge (each row break checked by the seam test);
// it has no peer.
#include "terminal/core/Terminal.h"
#include "terminal/support/LinkScanner.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace pictavo::term;

namespace {

std::u32string unclosedHost(int digits) {
    return U"http://[" + std::u32string(std::size_t(digits), U'a');
}

const std::u32string typicalRow =
    U"user@host:~/src/app$ grep -rn TODO ./src/main.cpp https://example.com/docs/page?x=1 "
    U"/usr/share/doc/README.txt";

std::unique_ptr<icu::RegexPattern> compile(const std::string &expression) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(expression), 0, status));
    return U_SUCCESS(status) ? std::move(pattern) : nullptr;
}

void scan(benchmark::State &state, const std::u32string &text) {
    for (auto _ : state)
        benchmark::DoNotOptimize(findImplicitLinks(text));
}

void icuScan(benchmark::State &state, const std::string &expression, const std::u32string &text) {
    auto pattern = compile(expression);
    if (!pattern) {
        state.SkipWithError("the expression does not compile");
        return;
    }
    const icu::UnicodeString input = icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32 *>(text.data()), std::int32_t(text.size()));
    for (auto _ : state) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
        int found = 0;
        while (U_SUCCESS(status) && matcher->find(status))
            ++found;
        benchmark::DoNotOptimize(found);
    }
}

std::string nestedExpression() {
    std::string expression = implicitLinkExpression;
    const std::string run = R"([:0-9a-fA-F]+)";
    expression.replace(expression.find(run), run.size(), R"([:0-9a-fA-F]+(?:[:0-9a-fA-F]*)+)");
    return expression;
}

void BM_LinkScan_UnclosedHost(benchmark::State &state) {
    scan(state, unclosedHost(40));
}
void BM_LinkScan_UnclosedHost_Icu(benchmark::State &state) {
    icuScan(state, implicitLinkExpression, unclosedHost(40));
}
void BM_LinkScan_UnclosedHost20_IcuNested(benchmark::State &state) {
    icuScan(state, nestedExpression(), unclosedHost(20));
}
void BM_LinkScan_TypicalRow(benchmark::State &state) {
    scan(state, typicalRow);
}
void BM_LinkScan_TypicalRow_Icu(benchmark::State &state) {
    icuScan(state, implicitLinkExpression, typicalRow);
}

void hoverLookup(benchmark::State &state, bool hardBreaks) {
    TerminalOptions options;
    options.cols = 200;
    options.rows = 60;
    Terminal terminal(std::shared_ptr<TerminalDelegate>(), options);
    std::string text = "https://example.com/";
    for (int row = 0; row < 60; ++row) {
        const std::string line = std::string(199, char('a' + row % 26)) + "/";
        text += hardBreaks && row > 0 ? "\r\n" + line : line;
    }
    terminal.feed(text.substr(0, text.size() - 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(terminal.linkMatch(LinkLookupLocation::onScreen(Position{100, 30}),
                                                    LinkLookupMode::explicitAndImplicit));
}

void BM_LinkMatch_WrappedScreen(benchmark::State &state) {
    hoverLookup(state, false);
}
void BM_LinkMatch_HardBrokenScreen(benchmark::State &state) {
    hoverLookup(state, true);
}

} // namespace

BENCHMARK(BM_LinkMatch_WrappedScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkMatch_HardBrokenScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkScan_UnclosedHost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkScan_UnclosedHost_Icu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkScan_UnclosedHost20_IcuNested)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LinkScan_TypicalRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkScan_TypicalRow_Icu)->Unit(benchmark::kMicrosecond);
