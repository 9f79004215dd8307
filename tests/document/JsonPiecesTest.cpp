#include "RandomAnnotation.h"
#include "document/Annotation.h"
#include "document/JsonPieces.h"
#include "document/payload/EditablePayload.h"
#include "foundation/DecodeError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {

Annotation textAnnotation(const QString &text) {
    Annotation a(Tool::text, QPointF(1, 2), QPointF(30, 40), Color::rgba(0, 0, 0, 1));
    a.text = text;
    return a;
}

std::string listText(const std::vector<Annotation> &list) {
    return Annotation::listToJsonText(list);
}

// What reading the list gives: its annotations' texts, or the error. `pieces` 0 reads the text
// whole (simdjson, or nlohmann's parser for text simdjson refuses); otherwise the text must be
// read in that many pieces or fewer, or whole when they do not work out (`inPieces` tells which).
std::string outcome(const std::string &text, int pieces, bool *inPieces = nullptr) {
    const auto read = [](const auto &list) { return Annotation::listFromJson(list, ""); };
    try {
        std::vector<Annotation> out;
        if (pieces == 0) {
            out = jsonread::readTextWith<std::vector<Annotation>>(text, read);
        } else {
            // An error thrown out of the pieces counts as read in pieces.
            if (inPieces)
                *inPieces = true;
            const bool used = jsonpieces::readInPieces(
                text, "[", pieces, [&](const jsonread::Dom &root) { out = read(root); });
            if (inPieces)
                *inPieces = used;
            if (!used)
                out = jsonread::readTextWith<std::vector<Annotation>>(text, read);
        }
        std::string s = "read";
        for (const Annotation &a : out)
            s += " " + a.toJsonText();
        return s;
    } catch (const DecodeError &e) {
        return "refused " + e.key() + ": " + e.what();
    } catch (const nlohmann::json::exception &e) {
        return std::string("not JSON: ") + e.what();
    }
}

} // namespace

// Cuts fall only between two objects of the array whose first element begins at `from`: never
// inside a nested array of other objects; ascending, and the parts come out about equally long.
TEST(JsonPieces, CutsFallBetweenTheListsObjects) {
    std::mt19937_64 rng(5);
    std::vector<Annotation> list;
    for (int i = 0; i < 120; ++i)
        list.push_back(test::randomAnnotation(rng));
    const std::string text = listText(list);
    for (const int pieces : {2, 3, 5, 8}) {
        SCOPED_TRACE(pieces);
        const auto cuts = jsonpieces::cutsBetweenObjects(text, 1, pieces);
        ASSERT_GE(cuts.size(), 2u);
        ASSERT_LE(cuts.size(), std::size_t(pieces));
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            EXPECT_EQ(text[cuts[i]], ',');
            EXPECT_EQ(text[cuts[i] - 1], '}');
            EXPECT_EQ(text.compare(cuts[i] + 1, 7, R"({"tool")"), 0);
            if (i) {
                EXPECT_LT(cuts[i - 1], cuts[i]);
            }
        }
        // Each cut is between two whole annotations: the text before it holds whole elements.
        for (const std::size_t c : cuts)
            EXPECT_NO_THROW(Annotation::listFromJsonText(text.substr(0, c) + "]"));
        const std::size_t share = text.size() / std::size_t(pieces);
        const std::size_t standIn = cuts.front() + (text.size() - cuts.back());
        EXPECT_LT(standIn, 2 * share);
        for (std::size_t i = 1; i < cuts.size(); ++i)
            EXPECT_LT(cuts[i] - cuts[i - 1], 2 * share);
    }

    // Nested objects that begin otherwise than the list's are never cut between.
    const std::string inner = R"({"t":0,"cx":1},{"t":1,"cx":2},{"t":2,"cx":3})";
    std::string nested = "[";
    for (int i = 0; i < 50; ++i)
        nested += std::string(i ? "," : "") + R"({"tool":1,"animKeys":[)" + inner + "]}";
    nested += "]";
    for (const std::size_t c : jsonpieces::cutsBetweenObjects(nested, 1, 6))
        EXPECT_EQ(nested.compare(c - 2, 10, R"(]},{"tool")"), 0) << c;

    EXPECT_TRUE(jsonpieces::cutsBetweenObjects(text, 1, 1).empty());
    EXPECT_TRUE(jsonpieces::cutsBetweenObjects("[1,2,3]", 1, 2).empty());
    EXPECT_TRUE(jsonpieces::cutsBetweenObjects(R"([{"tool":1}])", 1, 2).empty());
    EXPECT_TRUE(jsonpieces::cutsBetweenObjects(text, text.size(), 2).empty());
    EXPECT_TRUE(jsonpieces::cutsBetweenObjects(text, 0, 2).empty()); // no element begins there
}

// Read in pieces, a list gives what reading it whole gives: the same annotations, or the same
// error naming the same element, however the cuts fall: between annotations, inside a text that
// looks like the list's objects, inside a nested array of look-alikes, inside text that is no
// JSON. The good lists must really be read in pieces.
TEST(JsonPieces, ReadingInPiecesGivesWhatReadingWholeGives) {
    std::mt19937_64 rng(17);
    std::vector<Annotation> list;
    for (int i = 0; i < 90; ++i)
        list.push_back(i % 4 ? test::randomAnnotation(rng) : textAnnotation("plain"));
    const std::string good = listText(list);
    // Texts holding what a cut looks for, escaped there.
    std::vector<Annotation> lookalikes;
    for (int i = 0; i < 60; ++i)
        lookalikes.push_back(textAnnotation(QString(R"(},{"tool":1},{"tool":2})").repeated(40)));
    const std::string head = R"({"tool":1,"start":[0,0],"end":[1,1],"color":[0,0,0,1])";
    const std::string one = list[1].toJsonText();
    auto join = [](const std::vector<std::string> &elements) {
        std::string out = "[";
        for (std::size_t i = 0; i < elements.size(); ++i)
            out += (i ? "," : "") + elements[i];
        return out + "]";
    };
    auto withAt = [&](std::initializer_list<std::pair<std::size_t, std::string>> changed) {
        std::vector<std::string> elements;
        for (const auto &a : list)
            elements.push_back(a.toJsonText());
        for (const auto &[at, element] : changed)
            elements[at] = element;
        return join(elements);
    };
    // An unknown key holding a long array of look-alike objects: cuts may fall there, and the
    // marker standing in for them is never met by the list reader.
    std::string unknownArray = head + R"(,"x":[)";
    for (int i = 0; i < 200; ++i)
        unknownArray += std::string(i ? "," : "") + one;
    unknownArray += "]}";
    const std::string wrongType = head + R"(,"lineWidth":"x"})";
    // Keyframes that begin as the list's objects do: cuts fall among them, and the marker standing
    // in for them is met by the keyframe reader, which refuses it, where the whole text reads.
    std::string keyframe = AnimKeyframe().toJson().dump();
    keyframe.insert(1, R"("tool":0,)");
    std::string lookalikeKeys = head + R"(,"animKeys":[)";
    for (int i = 0; i < 2000; ++i)
        lookalikeKeys += (i ? "," : "") + keyframe;
    lookalikeKeys += "]}";

    struct Case {
        const char *name;
        std::string text;
        bool inPieces; // whether the pieces must have been used
    };
    const Case cases[] = {
        {"a written list", good, true},
        {"with blanks between the elements",
         [&] {
             std::string t = good;
             for (std::size_t at = t.find("},{\"tool\""); at != std::string::npos;
                  at = t.find("},{\"tool\"", at + 6))
                 t.replace(at, 3, "}\n ,\t{");
             return t;
         }(),
         true},
        {"texts that look like the list's objects", listText(lookalikes), true},
        {"keyframes that look like the list's objects", join({one, lookalikeKeys, one}), false},
        {"an unknown array of look-alikes", join({one, unknownArray, one}), false},
        {"failing elements in the middle and at the end",
         withAt({{45, wrongType}, {89, wrongType}}), true},
        {"failing at the last", withAt({{89, wrongType}}), true},
        {"an element that is no object", withAt({{60, "7"}}), true},
        {"no JSON in the middle", withAt({{50, "{]"}}), false},
        {"a trailing comma", good.substr(0, good.size() - 1) + ",]", false},
        {"cut short", good.substr(0, good.size() * 3 / 4), false},
        {"text after the list", good + " x", false},
        {"two lists", good + good, false},
        {"a list inside a list", "[" + good + "]", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = outcome(c.text, 0);
        for (const int pieces : {2, 3, 7}) {
            SCOPED_TRACE(pieces);
            bool used = false;
            EXPECT_EQ(outcome(c.text, pieces, &used), whole);
            if (c.inPieces) {
                EXPECT_TRUE(used);
            }
        }
    }
    // The first failing element is named by its place in the whole list.
    EXPECT_EQ(outcome(withAt({{45, wrongType}, {89, wrongType}}), 3).rfind("refused [45].lineWidth:",
                                                                          0),
              0u);
}

// A document's text is read in pieces cut inside its annotations: the same document as the text
// read whole, and a failing annotation named under "annotations".
TEST(JsonPieces, DocumentsAreReadInPiecesCutInTheirAnnotations) {
    std::mt19937_64 rng(29);
    EditablePayload p;
    p.baseImagePNG = QByteArray(200000, 'x');
    p.basePointWidth = 800;
    p.basePointHeight = 600;
    for (int i = 0; i < 300; ++i)
        p.annotations.push_back(test::randomAnnotation(rng));
    const std::string text = p.toJsonText();
    const EditablePayload whole = EditablePayload::fromJson(nlohmann::json::parse(text));
    EXPECT_EQ(EditablePayload::fromJsonText(text), whole);

    // Cut after the anchor: the base image and the fields around the list are in the stand-in.
    std::vector<Annotation> annotations;
    EXPECT_TRUE(jsonpieces::readInPieces(text, R"("annotations":[)", 4, [&](const jsonread::Dom &root) {
        annotations = Annotation::listFromJson(*jsonread::find(root, "annotations"), "annotations");
    }));
    EXPECT_EQ(annotations, whole.annotations);

    std::string failing = text;
    const std::string bad = R"({"tool":1,"start":[0,0],"end":[1,1],"color":[0,0,0,1],"opacity":"x"})";
    std::size_t at = failing.find(R"("annotations":[)") + 15;
    for (int i = 0; i < 250; ++i)
        at = failing.find(R"(},{"tool")", at) + 2;
    const std::size_t end = failing.find(R"(},{"tool")", at) + 1;
    failing.replace(at, end - at, bad);
    for (const std::string &t : {failing, "\xef\xbb\xbf" + failing}) {
        try {
            (void)EditablePayload::fromJsonText(t);
            ADD_FAILURE();
        } catch (const DecodeError &e) {
            EXPECT_EQ(e.key(), "annotations[250].opacity");
        }
    }
}
