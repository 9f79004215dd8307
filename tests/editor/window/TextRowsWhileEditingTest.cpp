// The text rows of a real editor window's inspector show the text they act on: the selected
// text's size, line spacing and weight, and the same values once that text is open for typing
// in the canvas, whichever tool the pointer holds (the select tool leaves no next style to fall
// back on; the text tool's next style is another text's).
#include "EditorWindowFixture.h"
#include "LookGrab.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/state/CanvasDocument.h"
#include "editor/inspector/AnnotationInspector.h"
#include "kit/pills/PulldownPill.h"
#include "kit/slider/LabeledSlider.h"

#include <QDir>

using namespace pictavo;
using namespace pictavo::test;

namespace {

class TextRowsWhileEditing : public EditorWindowTest {};

struct TextRowsShown {
    double size = 0;
    QString sizeField;
    double lineSpacing = 0;
    QString lineSpacingField;
    QString weight;
};

TextRowsShown textRowsShown(AnnotationEditor &e) {
    InspectorRowRegistry &rows = e.inspector()->rows();
    auto *size = rows.as<LabeledSlider>("fontSizeLS");
    auto *spacing = rows.as<LabeledSlider>("lineSpacingLS");
    auto *weight = rows.as<PulldownPill>("fontWeightPill");
    EXPECT_TRUE(size && spacing && weight);
    if (!size || !spacing || !weight)
        return {};
    return {size->value(), size->field()->text(), spacing->value(), spacing->field()->text(),
            weight->pillTitle()};
}

TEST_F(TextRowsWhileEditing, SizeLineSpacingAndWeightAreTheEditedTextsOwn) {
    AnnotationEditor::present(shot(writeShot("text-rows-editing.png", 900, 600)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    e->window()->resize(1400, 900);
    CanvasView &canvas = *e->canvas();
    CanvasDocument &doc = canvas.document();
    settle(50);
    waitForInspectorRows(*e);

    // The text tool's next text is set apart from every case, so that showing it is caught.
    canvas.styles().style().styleLineSpacingMul = 1.9;
    canvas.styles().style().styleFontWeight = 0.23;

    struct Case {
        const char *name;
        double size, lineSpacing, weight;
        const char *weightTitle;
    };
    const Case cases[] = {
        // The typing benchmark's long text: 22 points, regular, natural line spacing (1.0).
        {"regular 22", 22, 1.0, 0, "標準"},
        {"bold 40 loose", 40, 1.8, 0.4, "太"},
        {"light 14 tight", 14, 0.8, -0.4, "細"},
        {"heavy 96", 96, 1.3, 0.56, "極太"},
    };
    const Tool tools[] = {Tool::select, Tool::text};
    const QString gallery = test::lookGrabFolder(QStringLiteral("TextRowsWhileEditing"));
    for (const Case &c : cases)
        for (Tool tool : tools) {
            SCOPED_TRACE(std::string(c.name) + (tool == Tool::text ? ", text tool" : ", select"));
            Annotation neighbour(Tool::rect, {500, 300}, {700, 450}, Color::rgba(0.9, 0.2, 0.2));
            Annotation text(Tool::text, {60, 80}, {60, 80}, Color::rgba(0.1, 0.1, 0.1));
            text.text = QStringLiteral("The quick brown fox jumps over the lazy dog");
            text.fontFamily = QStringLiteral("DejaVu Sans");
            text.fontSize = c.size;
            text.lineSpacingMul = c.lineSpacing;
            text.fontWeight = c.weight;
            text.textWrapWidth = 400;
            doc.setAnnotations({neighbour, text});
            canvas.pointer().tool = tool;
            doc.setSelection({1});
            settle(50);
            const double scale = std::max(doc.layout().contentScale, 0.05);

            const TextRowsShown selected = textRowsShown(*e);
            EXPECT_NEAR(selected.size, c.size * scale, 1e-6);
            EXPECT_NEAR(selected.lineSpacing, c.lineSpacing, 1e-6);
            EXPECT_EQ(selected.weight, LE(QString::fromUtf8(c.weightTitle)));

            // Another annotation's values go through the rows first (the rectangle's text
            // fields are the defaults: 24 points, bold), then nothing is selected, as when the
            // text is opened straight from the canvas: rows left as they were are caught.
            doc.setSelection({0});
            settle(30);
            doc.setSelection({});
            settle(30);
            ASSERT_TRUE(canvas.textEditor().session().beginTextEditing(1));
            settle(50);
            ASSERT_NE(canvas.textEditor().textView(), nullptr);
            const TextRowsShown editing = textRowsShown(*e);
            EXPECT_NEAR(editing.size, c.size * scale, 1e-6);
            EXPECT_EQ(editing.sizeField, selected.sizeField);
            EXPECT_NEAR(editing.lineSpacing, c.lineSpacing, 1e-6);
            EXPECT_EQ(editing.lineSpacingField, selected.lineSpacingField);
            EXPECT_EQ(editing.weight, selected.weight);
            if (!gallery.isEmpty() && tool == Tool::select)
                e->window()->grab().save(
                    QDir(gallery).filePath(QStringLiteral("text-rows-editing-%1.png")
                                               .arg(QString::fromLatin1(c.name))
                                               .replace(QLatin1Char(' '), QLatin1Char('-'))));

            // Typing leaves the rows as they were.
            QTest::keyClicks(canvas.textEditor().textView(), QStringLiteral("abc"));
            settle(30);
            const TextRowsShown typed = textRowsShown(*e);
            EXPECT_EQ(typed.sizeField, selected.sizeField);
            EXPECT_EQ(typed.lineSpacingField, selected.lineSpacingField);
            EXPECT_EQ(typed.weight, selected.weight);

            // Committed, the text is selected again and keeps its style.
            EXPECT_TRUE(canvas.textEditor().session().commitTextField());
            settle(30);
            ASSERT_EQ(doc.annotations().size(), 2u);
            EXPECT_TRUE(doc.annotations()[1].text.contains(QStringLiteral("abc")));
            EXPECT_DOUBLE_EQ(doc.annotations()[1].fontSize, c.size);
            EXPECT_DOUBLE_EQ(doc.annotations()[1].lineSpacingMul, c.lineSpacing);
            EXPECT_DOUBLE_EQ(doc.annotations()[1].fontWeight, c.weight);
        }
    canvas.pointer().tool = Tool::select;
}

} // namespace
