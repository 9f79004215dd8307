/*
 * Feeds annotations to routeSmartObject and checks which openers it calls, in order. Recorder
 * supplies the openers as lambdas that append one string per call, so comparing the whole list
 * also proves that no other opener ran. The builders give a plain object with a small picture, and
 * a test adds the fields that should change the route. The nested opener also keeps its captured
 * image, whose size tells which picture was opened. File existence is answered from a set of
 * paths, so the disk is not touched.
 */
#include "editor/html/SmartObjectEntry.h"

#include "document/Annotation.h"
#include "document/payload/CapturedImage.h"
#include "document/payload/EditablePayload.h"
#include "foundation/Localization.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace pictavo {
namespace {

// Pictures get different sizes on purpose: 8×8 for the object, 30×20 for an embedded base, 12×6
// for an unframed original. The size that arrives names the source.
QByteArray png(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every opener records what it was asked; files "exist" when listed.
struct Recorder {
    bool alt = false;
    std::set<std::string> files;
    std::vector<std::string> calls;
    std::optional<CapturedImage> nested;

    // The lambdas hold this, so the returned openers must not outlive the recorder. They read alt
    // and files when called, so later changes to either still count.
    SmartObjectOpeners openers() {
        SmartObjectOpeners o;
        o.altHeld = [this] { return alt; };
        o.fileExists = [this](const std::filesystem::path &p) {
            return files.count(p.string()) > 0;
        };
        o.presentHTMLEditSheet = [this](int i) { calls.push_back("sheet " + std::to_string(i)); };
        o.openHTMLSmartObjectWindow = [this](int i) {
            calls.push_back("nested-html " + std::to_string(i));
        };
        o.presentLinkedVideo = [this](const std::filesystem::path &p) {
            calls.push_back("video " + p.string());
        };
        o.presentLinkedSource = [this](const std::filesystem::path &p) {
            calls.push_back("source " + p.string());
        };
        o.presentNested = [this](const CapturedImage &c, int i) {
            calls.push_back("nested " + std::to_string(i));
            nested = c;
        };
        o.toast = [this](const QString &t) { calls.push_back("toast " + t.toStdString()); };
        return o;
    }
    // The object sits at index 1 behind an arrow, which is why expected calls end in 1. Calls pile
    // up across routes, so a recorder used again needs calls cleared first.
    std::vector<std::string> route(const Annotation &a) {
        routeSmartObject({Annotation(Tool::arrow, {}, {1, 1}, Color::rgba(0, 0, 0)), a}, 1,
                         openers());
        return calls;
    }
};

Annotation object() {
    Annotation a(Tool::object, QPointF(0, 0), QPointF(50, 50), Color::rgba(0, 0, 0));
    a.imagePNG = png({8, 8}, Qt::red);
    return a;
}

Annotation html(double duration) {
    Annotation a = object();
    a.htmlSource = "<div>hi</div>";
    a.htmlDuration = duration;
    return a;
}

using Calls = std::vector<std::string>;

// A positive duration leads to the nested editor unless Alt is held. NaN fails ordered
// comparisons, so it must count as still.
TEST(SmartObjectEntry, HTMLObjectsOpenTheSheetOrTheNestedEditor) {
    Annotation withMovie = html(2.5);
    withMovie.videoObjectPath = "/clips/a.mov";
    struct Case {
        const char *name;
        Annotation a;
        bool alt;
        Calls expected;
    } cases[] = {
        {"still", html(0), false, {"sheet 1"}},
        {"animated", html(2.5), false, {"nested-html 1"}},
        {"still with Alt", html(0), true, {"sheet 1"}},
        {"animated with Alt", html(2.5), true, {"sheet 1"}},
        {"NaN duration is no animation", html(std::nan("")), false, {"sheet 1"}},
        {"rendered movie beside the HTML", withMovie, false, {"nested-html 1"}},
    };
    for (const Case &c : cases) {
        Recorder r;
        r.alt = c.alt;
        // The movie is listed as existing, so the last case shows the HTML winning over a playable
        // movie rather than over a missing one.
        r.files.insert("/clips/a.mov");
        EXPECT_EQ(r.route(c.a), c.expected) << c.name;
    }
}

TEST(SmartObjectEntry, LinkedMoviesAndDocuments) {
    const std::string gone = "toast " + LE("リンク元の動画が見つかりません").toStdString();
    const std::string fallback =
        "toast " + LE("リンク元が見つかりません。埋め込みコピーを編集します").toStdString();
    Annotation movie = object();
    movie.videoObjectPath = "/m/clip.mov";
    Annotation movieURL = object();
    // A file URL and a bare path must reach the opener as the same plain path.
    movieURL.videoObjectPath = "file:///m/clip.mov";
    Annotation source = object();
    source.linkedSourceURL = "file:///docs/shot.png";

    Recorder present;
    present.files = {"/m/clip.mov", "/docs/shot.png"};
    EXPECT_EQ(present.route(movie), Calls{"video /m/clip.mov"});
    present.calls.clear();
    EXPECT_EQ(present.route(movieURL), Calls{"video /m/clip.mov"});
    present.calls.clear();
    EXPECT_EQ(present.route(source), Calls{"source /docs/shot.png"});

    // With no files listed, a movie ends at the toast, while a linked document shows its toast
    // first and then opens the embedded 8×8 picture.
    Recorder missing;
    EXPECT_EQ(missing.route(movie), Calls{gone}); // nothing opens
    missing.calls.clear();
    // The parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(missing.route(source), (Calls{fallback, "nested 1"}));
    ASSERT_TRUE(missing.nested);
    EXPECT_EQ(missing.nested->cgImage.size(), QSize(8, 8));
}

TEST(SmartObjectEntry, EmbeddedDocumentThenThePlainPicture) {
    EditablePayload payload;
    payload.baseImagePNG = png({30, 20}, Qt::blue);
    payload.basePointWidth = 30;
    payload.basePointHeight = 20;
    payload.annotations.push_back(Annotation(Tool::arrow, {1, 1}, {9, 9}, Color::rgba(1, 0, 0)));
    Annotation embedded = object();
    embedded.smartPayload = QByteArray::fromStdString(payload.toJson().dump());
    Recorder r;
    EXPECT_EQ(r.route(embedded), Calls{"nested 1"});
    // Stops the test here if either is absent, because the next lines dereference both.
    ASSERT_TRUE(r.nested && r.nested->editable);
    EXPECT_EQ(r.nested->cgImage.size(), QSize(30, 20));
    EXPECT_EQ(r.nested->editable->annotations.size(), 1u);

    // A payload that does not decode, or whose base picture does not, opens the picture.
    EditablePayload badBase = payload;
    // This JSON still parses; the failure comes later, at the picture. "{broken" fails at the
    // parse.
    badBase.baseImagePNG = "not a png";
    for (const QByteArray &bad :
         {QByteArray("{broken"), QByteArray::fromStdString(badBase.toJson().dump())}) {
        Annotation a = object();
        a.smartPayload = bad;
        Recorder fallback;
        EXPECT_EQ(fallback.route(a), Calls{"nested 1"});
        ASSERT_TRUE(fallback.nested);
        EXPECT_FALSE(fallback.nested->editable);
        EXPECT_EQ(fallback.nested->cgImage.size(), QSize(8, 8));
    }

    // The unframed original wins over the framed picture.
    Annotation framed = object();
    framed.objectFrameOriginalPNG = png({12, 6}, Qt::green);
    Recorder f;
    f.route(framed);
    ASSERT_TRUE(f.nested);
    EXPECT_EQ(f.nested->cgImage.size(), QSize(12, 6));
}

TEST(SmartObjectEntry, WhatIsNoSmartObjectOpensNothing) {
    Annotation text(Tool::text, {0, 0}, {10, 10}, Color::rgba(0, 0, 0));
    text.htmlSource = "<b>x</b>"; // only objects are smart objects
    Annotation noPicture = object();
    // No picture at all, as against bytes that are present but do not decode.
    noPicture.imagePNG.reset();
    Annotation badPicture = object();
    badPicture.imagePNG = QByteArray("garbage");
    for (const Annotation &a : {text, noPicture, badPicture}) {
        Recorder r;
        EXPECT_TRUE(r.route(a).empty());
    }
    Recorder r;
    // Two objects make 0 and 1 the valid indices, so 2 is the first one past the end. Both could
    // be opened, which leaves the index as the reason nothing happens.
    for (int index : {-1, 2, 50})
        routeSmartObject({object(), object()}, index, r.openers());
    EXPECT_TRUE(r.calls.empty());
}

} // namespace
} // namespace pictavo
