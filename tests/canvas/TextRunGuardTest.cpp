/*
 * Applies one change at a time to a plain single-line text annotation and checks which refusal
 * reason, if any, splitMergeGuard gives for it. The annotation is built anew for each row, so a
 * change can't leak into the next one. The final check is on the message made from a reason, which
 * must end with that reason word for word.
 */
#include "canvas/interaction/TextRunGuard.h"

#include "InteractionTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

TEST(TextRunGuard, TheFirstReasonThatAppliesIsGiven) {
    struct Case {
        std::function<void(Annotation &)> change;
        const char *reason; // none: may be split and merged
    };
    // A wrap width of 1.5 is refused while 1 passes, so a width being set doesn't by itself count
    // as wrapping.
    const Case cases[] = {
        {[](Annotation &) {}, nullptr},
        {[](Annotation &a) { a.tool = Tool::callout; }, "not a text annotation"},
        {[](Annotation &a) { a.text = QStringLiteral("two\nlines"); },
         "multi-line text is not supported"},
        {[](Annotation &a) { a.vertical = true; },
         "vertical / path-following / wrapped text is not supported"},
        {[](Annotation &a) { a.textPathMode = 2; },
         "vertical / path-following / wrapped text is not supported"},
        {[](Annotation &a) { a.textWrapWidth = 1.5; },
         "vertical / path-following / wrapped text is not supported"},
        {[](Annotation &a) { a.textWrapWidth = 1; }, nullptr},
        {[](Annotation &a) { a.filled = true; }, "text with a background box is not supported"},
        {[](Annotation &a) { a.pitch = 0.1; }, "rotated text is not supported"},
        // Several reasons: the earlier check wins.
        {[](Annotation &a) {
             a.rotation = 1;
             a.text = QStringLiteral("a\nb");
         },
         "multi-line text is not supported"},
    };
    for (const Case &c : cases) {
        Annotation a = test::shape(Tool::text, {0, 0}, {100, 30});
        a.text = QStringLiteral("plain");
        c.change(a);
        const auto reason = TextRunGuard::splitMergeGuard(a);
        // The failure message dereferences the optional, which is fine because it is evaluated
        // only when the expectation fails, and then there is a value.
        if (c.reason)
            EXPECT_EQ(reason, std::optional<std::string>(c.reason));
        else
            EXPECT_FALSE(reason) << *reason;
    }
    EXPECT_TRUE(TextRunGuard::cannotSplitMessage("rotated text is not supported")
                    .endsWith(QStringLiteral("rotated text is not supported")));
}

} // namespace
} // namespace pictavo
