#include "terminal/view/draw/AsciiShaping.h"

#include "DrawTestSupport.h"

#include "terminal/view/draw/ShaperCache.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// Glyphs the face makes of `text` shaped as one run.
std::size_t shapedGlyphs(const QFont &font, const QString &text) {
    ShaperCache shaper(1);
    return shaper.shape(text, font)->glyphCount;
}

TEST(AsciiShaping, AMonospaceFaceCanBeCutAndFacesWithLigaturesCannot) {
    const QFont mono = pictavo::term::test::dejaVuMono();
    EXPECT_TRUE(AsciiShaping::probe(mono));
    EXPECT_TRUE(AsciiShaping::oneGlyphEach(mono, mono.key()));

    // Typesetting faces that set "fi" as one glyph, where installed.
    int seen = 0;
    for (const char *family : {"C059", "P052", "URW Bookman"}) {
        SCOPED_TRACE(family);
        QFont font = mono;
        font.setFamily(family);
        // Another face stands in for a family not installed.
        if (!QFontInfo(font).family().startsWith(QLatin1String(family)) ||
            shapedGlyphs(font, "fi") == 2)
            continue;
        ++seen;
        EXPECT_FALSE(AsciiShaping::probe(font));
        EXPECT_FALSE(AsciiShaping::oneGlyphEach(font, font.key()));
    }
    if (seen == 0)
        GTEST_SKIP() << "no face with an fi ligature installed";
}

} // namespace
