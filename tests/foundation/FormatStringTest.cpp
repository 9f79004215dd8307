#include "foundation/FormatString.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {
template <class... A> QString fmt(const char *f, A... a) {
    const std::vector<FormatArg> args{toFormatArg(a)...};
    return formatString(QString::fromUtf8(f), args);
}
} // namespace

TEST(FormatString, FormatsLikePrintf) {
    struct Case {
        QString got;
        const char *expected;
    } cases[] = {
        {fmt("%d 文字をコピーしました", 5), "5 文字をコピーしました"},
        {fmt("Downloading… %d%%", 40), "Downloading… 40%"},
        {fmt("◆ %02d:%04.1f · Interpolated", 3, 7.25), "◆ 03:07.2 · Interpolated"},
        {fmt("%@ ×%d", "Arrow", 3), "Arrow ×3"},
        {fmt("%@ · %d members", QString("Owner"), 12), "Owner · 12 members"},
        {fmt("[%5d|%-5d|%+d|%05d]", 42, 42, 42, -42), "[   42|42   |+42|-0042]"},
        {fmt("%.3f %e %g", 3.14159, 1234.5, 0.0001), "3.142 1.234500e+03 0.0001"},
        {fmt("%x %X %u", 255, 255, 7), "ff FF 7"},
        {fmt("%s and %@", "a", "b"), "a and b"},
        {fmt("%lld %ld", 10LL, 11L), "10 11"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
}

TEST(FormatString, IsIndependentOfTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(fmt("%.1f", 2.5), "2.5");
    QLocale::setDefault(saved);
}

TEST(FormatString, MismatchesNeverCrash) {
    struct Case {
        QString got;
        const char *expected;
    } cases[] = {
        {fmt("%d and %d", 1), "1 and %d"},    // missing argument: placeholder stays
        {fmt("%d", "12"), "12"},              // numeric text for an integer
        {fmt("%d", "abc"), "abc"},            // text for an integer
        {fmt("%@", 7), "7"},                  // integer for a text
        {fmt("%f", 2), "2.000000"},           // integer for a double
        {fmt("%d", 2.9), "2"},                // double for an integer
        {fmt("%1$@ %k %", "x"), "%1$@ %k %"}, // unknown forms are copied as they stand
        {fmt("100%", 1), "100%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
    // Widths are capped, so a stray huge width cannot exhaust memory.
    EXPECT_EQ(fmt("%999999999d", 1), QString(1023, ' ') + "1");
}
