#include "html/HTMLRenderFail.h"
#include "foundation/Localization.h"

#include <gtest/gtest.h>

namespace pictavo {

// The text agents get stays as it is; what users see is in their language.
TEST(HTMLRenderFail, KeepsItsTextAndTranslatesWhatUsersSee) {
    const AppLanguage before = L10n::shared().language();
    L10n::shared().setLanguage(AppLanguage::en);
    const HTMLRenderFail timeout(QString::fromUtf8(HTMLRenderFail::loadTimedOut));
    EXPECT_EQ(timeout.m, QStringLiteral("HTML のロードがタイムアウトしました"));
    EXPECT_STREQ(timeout.what(), "HTML のロードがタイムアウトしました");
    EXPECT_EQ(timeout.localizedDescription(), QStringLiteral("The HTML took too long to load"));
    for (const char *text : {HTMLRenderFail::processEnded, HTMLRenderFail::pngFailed,
                             HTMLRenderFail::tooFewRecords, HTMLRenderFail::tooFewPieces}) {
        SCOPED_TRACE(text);
        EXPECT_NE(HTMLRenderFail(QString::fromUtf8(text)).localizedDescription(),
                  QString::fromUtf8(text));
    }
    // The scene's English reasons are shown as they are.
    EXPECT_EQ(HTMLRenderFail(QStringLiteral("steps() easing")).localizedDescription(),
              QStringLiteral("steps() easing"));
    L10n::shared().setLanguage(before);
}

} // namespace pictavo
