/*
 * Runs LinkedInstances::refresh on documents whose objects point to outside sources, then checks
 * the picture and embedded copy left in each object, the return value, the edit notifications and
 * the pictures reported as replaced. Image sources are real files in a temporary directory; video
 * projects are answered by functions the test supplies. Objects start with recognisable old bytes,
 * so a field that still holds them was left alone. Several tests rewrite a source or swap the
 * object and call refresh again with the same readings, to see how a later pass behaves.
 */
#include "canvas/state/LinkedInstances.h"

#include "InteractionTestSupport.h"
#include "canvas/state/CanvasDocument.h"
#include "document/payload/EditablePayload.h"
#include "document/payload/PNGSidecar.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// The picture shows `expected` and carries no document of its own.
void expectLinkedPicture(const std::optional<QByteArray> &png, const QImage &expected) {
    // A failed ASSERT leaves this helper only, and the calling test goes on. Callers therefore
    // check for themselves whatever they dereference afterwards.
    ASSERT_TRUE(png);
    EXPECT_FALSE(PNGSidecar::extract(*png));
    const QImage shown = QImage::fromData(*png, "PNG");
    ASSERT_FALSE(shown.isNull());
    // Both sides are brought to one pixel format, since the format the PNG decoder picks need not
    // be that of the expected image.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
              expected.convertToFormat(QImage::Format_ARGB32));
}

// One solid colour at a fixed size, so two versions of a source differ in their pixels and not in
// their dimensions.
QImage linkedFill(QColor c, QSize size = {48, 32}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// Owns the temporary directory, which is deleted together with this object. It has to outlive
// every refresh that reads a path taken from it.
struct LinkedFiles {
    QTemporaryDir dir;
    std::filesystem::path path(const char *name) const {
        return std::filesystem::path(dir.path().toStdString()) / name;
    }
    // Opening for writing truncates, so writing to the same path again is how a test changes a
    // source. The file closes when the function returns, which puts the bytes on disk before
    // refresh reads them.
    void write(const std::filesystem::path &file, const QByteArray &bytes) const {
        QFile f(QString::fromStdString(file.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An editable PNG of `image` whose document holds one annotation carrying an embedded copy
    // of its own (which must not travel one level further) and a text of `label`.
    void editable(const std::filesystem::path &file, const QImage &image,
                  const QString &label) const {
        // The image is both the base picture and the visible rendering, while the label lives in
        // the document alone. A caller can thus change the document without changing the
        // rendering, by passing the same image with another label.
        EditablePayload p;
        p.basePointWidth = image.width();
        p.basePointHeight = image.height();
        p.baseImagePNG = test::pngBytes(image);
        Annotation nested(Tool::object, {0, 0}, {10, 10}, Color::rgba(1, 1, 1));
        nested.smartPayload = QByteArray("nested");
        Annotation text(Tool::text, {1, 1}, {30, 10}, Color::rgba(0, 0, 0));
        text.text = label;
        // The order matters to the tests: index 0 is the annotation with the nested copy, index 1
        // the text with the label.
        p.annotations = {nested, text};
        write(file, PNGSidecar::encodeOrThrow(p, image));
    }
};

// The old picture and old copy are plain words and not valid data, so they cannot be mistaken for
// anything read from a source.
Annotation linkedObject(const std::filesystem::path &source) {
    Annotation a(Tool::object, {10, 10}, {110, 80}, Color::rgba(1, 1, 1));
    a.linkedSourceURL = QString::fromStdString(source.string());
    a.imagePNG = QByteArray("old picture");
    a.smartPayload = QByteArray("old copy");
    // Set so that a test can see it cleared once a new picture arrives.
    a.imageBalanceCrop = std::vector<double>{0.1, 0.1, 0.1, 0.1};
    return a;
}

TEST(LinkedInstances, EditableSourceGivesItsRenderingAndItsDocumentOneLevelDeep) {
    LinkedFiles files;
    const auto b = files.path("b.png");
    files.editable(b, linkedFill(Qt::red), QStringLiteral("first"));
    CanvasDocument doc = test::bareDocument();
    doc.setAnnotations({linkedObject(b), Annotation(Tool::rect, {0, 0}, {5, 5}, Color::rgba(1, 0, 0))});
    int edits = 0;
    // Attached after setAnnotations, so the count covers only what refresh does.
    doc.onEdited = [&] { ++edits; };
    std::vector<QByteArray> dropped;
    // Shared by all refreshes of this test, so each later call starts from what the earlier ones
    // recorded.
    LinkedInstances::SourceReadings readings;

    ASSERT_TRUE(LinkedInstances::refresh(doc, readings,
                                         [&](const QByteArray &old) { dropped.push_back(old); }));
    const Annotation &a = doc.annotations()[0];
    expectLinkedPicture(a.imagePNG, linkedFill(Qt::red));
    ASSERT_TRUE(a.smartPayload);
    // The embedded copy is the source's document as JSON text, so it can be parsed back and looked
    // at annotation by annotation.
    const EditablePayload copy = EditablePayload::fromJsonText(a.smartPayload->toStdString());
    ASSERT_EQ(copy.annotations.size(), 2u);
    // Embedding stops after one level: the annotation itself is copied, but the payload it carried
    // in the source file is removed.
    EXPECT_FALSE(copy.annotations[0].smartPayload);
    EXPECT_EQ(copy.annotations[1].text, QStringLiteral("first"));
    EXPECT_FALSE(a.imageBalanceCrop);
    // The callback receives the bytes of the picture that was replaced, once, which lets a cache
    // keyed by those bytes let go of it.
    EXPECT_EQ(dropped, std::vector<QByteArray>{QByteArray("old picture")});
    EXPECT_EQ(edits, 1);

    // Nothing changed: nothing happens.
    EXPECT_FALSE(LinkedInstances::refresh(doc, readings, {}));
    EXPECT_EQ(edits, 1);

    // A changed document with an unchanged rendering leaves the object as it was.
    files.editable(b, linkedFill(Qt::red), QStringLiteral("second"));
    // The rendering decides. The file now says "second", but its picture is still the same red, so
    // refresh reports no change and the copy keeps "first".
    EXPECT_FALSE(LinkedInstances::refresh(doc, readings, {}));
    EXPECT_EQ(EditablePayload::fromJsonText(doc.annotations()[0].smartPayload->toStdString())
                  .annotations[1]
                  .text,
              QStringLiteral("first"));

    // A new rendering brings the new document along.
    files.editable(b, linkedFill(Qt::blue), QStringLiteral("third"));
    // Blue differs from the red picture held by the object, so picture and copy are replaced
    // together. The copy goes from "first" straight to "third".
    EXPECT_TRUE(LinkedInstances::refresh(doc, readings, {}));
    expectLinkedPicture(doc.annotations()[0].imagePNG, linkedFill(Qt::blue));
    EXPECT_EQ(EditablePayload::fromJsonText(doc.annotations()[0].smartPayload->toStdString())
                  .annotations[1]
                  .text,
              QStringLiteral("third"));
}

TEST(LinkedInstances, PlainSourceUpdatesThePictureAndKeepsTheCopy) {
    LinkedFiles files;
    const auto plain = files.path("plain.png");
    // These bytes hold a picture without a document, so there is nothing to replace the embedded
    // copy with and the old one must stay.
    files.write(plain, test::pngBytes(linkedFill(Qt::green)));
    CanvasDocument doc = test::bareDocument();
    doc.setAnnotations({linkedObject(plain)});
    LinkedInstances::SourceReadings readings;
    EXPECT_TRUE(LinkedInstances::refresh(doc, readings, {}));
    expectLinkedPicture(doc.annotations()[0].imagePNG, linkedFill(Qt::green));
    EXPECT_EQ(doc.annotations()[0].smartPayload, QByteArray("old copy"));

    // Another format is written as PNG.
    const auto bmp = files.path("plain.bmp");
    ASSERT_TRUE(linkedFill(Qt::cyan).save(QString::fromStdString(bmp.string()), "BMP"));
    // Puts a fresh object with the old picture and copy in place of the refreshed one, so the
    // second half does not build on the first.
    doc.setAnnotations({linkedObject(bmp)});
    EXPECT_TRUE(LinkedInstances::refresh(doc, readings, {}));
    expectLinkedPicture(doc.annotations()[0].imagePNG, linkedFill(Qt::cyan));
    // A PNG file begins with byte 0x89 followed by the letters PNG. Checking the stored bytes
    // shows that the BMP was converted and not merely copied.
    EXPECT_TRUE(doc.annotations()[0].imagePNG->startsWith("\x89PNG"));
}

TEST(LinkedInstances, MissingBrokenAndOversizedSourcesAreSkipped) {
    LinkedFiles files;
    const auto broken = files.path("broken.png");
    files.write(broken, QByteArray("not a picture"));
    const auto big = files.path("big.png");
    files.write(big, test::pngBytes(linkedFill(Qt::green)));
    // Lengthens a valid PNG to one byte over the limit. The picture data at its start is intact,
    // so the size is what sets this source apart.
    std::filesystem::resize_file(big, LinkedInstances::maxSourceBytes + 1);
    CanvasDocument doc = test::bareDocument();
    const std::vector<Annotation> list = {linkedObject(files.path("missing.png")),
                                          linkedObject(broken), linkedObject(big)};
    doc.setAnnotations(list);
    LinkedInstances::SourceReadings readings;
    // A source that cannot be used is no error and no change: refresh passes over all three and
    // returns false.
    EXPECT_FALSE(LinkedInstances::refresh(doc, readings, {}));
    for (const Annotation &a : doc.annotations()) {
        EXPECT_EQ(a.imagePNG, QByteArray("old picture"));
        EXPECT_EQ(a.smartPayload, QByteArray("old copy"));
    }
}

// An object that links to the document it sits in must not carry a copy of that document. Losing
// the copy counts as a change, while the picture stays as it was even though the file shows red.
TEST(LinkedInstances, ALinkToTheOpenDocumentLosesItsCopyAlsoThroughDotSegments) {
    LinkedFiles files;
    const auto self = files.path("b.png");
    files.editable(self, linkedFill(Qt::red), QStringLiteral("me"));
    // The second spelling has an extra "." element, so the two paths compare unequal as they
    // stand. They match only after the path has been normalised.
    for (const std::filesystem::path &link :
         {self, std::filesystem::path(files.dir.path().toStdString()) / "." / "b.png"}) {
        QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // The fourth argument is the document's own file path, the one the link is compared with.
        CanvasDocument doc(CapturedImage(image, QSizeF(64, 48), std::nullopt, self, false));
        doc.setAnnotations({linkedObject(link)});
        LinkedInstances::SourceReadings readings;
        EXPECT_TRUE(LinkedInstances::refresh(doc, readings, {})) << link;
        EXPECT_FALSE(doc.annotations()[0].smartPayload) << link;
        EXPECT_EQ(doc.annotations()[0].imagePNG, QByteArray("old picture")) << link;
    }
}

TEST(LinkedInstances, AnEmptyDocumentReturnsAtOnce) {
    CanvasDocument doc = test::bareDocument();
    int edits = 0;
    doc.onEdited = [&] { ++edits; };
    LinkedInstances::SourceReadings readings;
    EXPECT_FALSE(LinkedInstances::refresh(doc, readings, {}));
    EXPECT_EQ(edits, 0);
}

// A video object of `movie` with an old poster and an old embedded project.
Annotation linkedVideoObject(const char *movie) {
    // The movie is named by videoObjectPath and not by linkedSourceURL, which is what sends the
    // object down the video route. The file need not exist, because the test's own reader answers
    // for it.
    Annotation a(Tool::object, {10, 10}, {110, 80}, Color::rgba(1, 1, 1));
    a.videoObjectPath = QString::fromLatin1(movie);
    a.imagePNG = QByteArray("old poster");
    a.smartPayload = QByteArray("old project");
    return a;
}

// Linked videos, through a reader that answers from a table: what each case leaves in the
// object, whether it counts as a change and which pictures leave the cache.
TEST(LinkedInstances, LinkedVideosFollowTheirProjectsAndNeverEmbedTheirOwnMovie) {
    using Reading = LinkedInstances::LinkedVideo::Reading;
    struct Case {
        const char *name;
        const char *movie;
        // Emptiness has two levels. No Reading at all means the project could not be read and
        // everything is kept; a Reading without a copy removes the embedded one, and a Reading
        // without a poster leaves the old poster.
        std::optional<Reading> reading; // what the project reader answers
        // The order is the reverse of Reading's, which lists the project copy first and the poster
        // second.
        std::optional<QByteArray> poster, payload;
        bool changed;
        // Filled only where a poster was really replaced. A changed or removed copy is a change of
        // the object but drops no picture.
        std::vector<QByteArray> dropped;
    } const cases[] = {
        {"new project and poster",
         "/v/a.mp4",
         Reading{QByteArray("p2"), QByteArray("poster2")},
         QByteArray("poster2"),
         QByteArray("p2"),
         true,
         {QByteArray("old poster")}},
        {"no poster saved: the copy alone",
         "/v/a.mp4",
         Reading{QByteArray("p2"), std::nullopt},
         QByteArray("old poster"),
         QByteArray("p2"),
         true,
         {}},
        {"unchanged",
         "/v/a.mp4",
         Reading{QByteArray("old project"), QByteArray("old poster")},
         QByteArray("old poster"),
         QByteArray("old project"),
         false,
         {}},
        {"a copy that cannot be encoded goes",
         "/v/a.mp4",
         Reading{std::nullopt, QByteArray("old poster")},
         QByteArray("old poster"),
         std::nullopt,
         true,
         {}},
        {"unreadable project: kept",
         "/v/a.mp4",
         std::nullopt,
         QByteArray("old poster"),
         QByteArray("old project"),
         false,
         {}},
        {"the canvas's own movie: the copy goes",
         "/v/host.mp4",
         Reading{QByteArray("p2"), QByteArray("poster2")},
         QByteArray("old poster"),
         std::nullopt,
         true,
         {}},
        {"the host through dot segments",
         "/v/./x/../host.mp4",
         Reading{QByteArray("p2"), QByteArray("poster2")},
         QByteArray("old poster"),
         std::nullopt,
         true,
         {}},
        {"an old copy of the movie's own footage goes, then the reading counts",
         "/v/own.mp4",
         std::nullopt,
         QByteArray("old poster"),
         std::nullopt,
         true,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocument doc = test::bareDocument();
        doc.setAnnotations({linkedVideoObject(c.movie)});
        LinkedInstances::LinkedVideo video;
        // The movie the canvas itself belongs to. "/v/./x/../host.mp4" comes down to the same path
        // once its dot segments are resolved, so that row expects the same result.
        video.host = [] { return std::optional<std::filesystem::path>("/v/host.mp4"); };
        // True only for one movie together with the old copy. In that row the reader answers
        // nothing, so the expected change comes from removing the copy alone, and the poster
        // stays.
        video.isOwnFootage = [](const QByteArray &payload, const std::filesystem::path &movie) {
            return movie == "/v/own.mp4" && payload == "old project";
        };
        // Records each movie the reader is asked for, to tell a project that was not read from one
        // that was read and ignored.
        std::vector<std::filesystem::path> asked;
        video.read = [&](const std::filesystem::path &movie) {
            asked.push_back(movie);
            return c.reading;
        };
        std::vector<QByteArray> dropped;
        LinkedInstances::SourceReadings readings;
        const bool changed = LinkedInstances::refresh(
            doc, readings, [&](const QByteArray &old) { dropped.push_back(old); }, video);
        EXPECT_EQ(changed, c.changed);
        const Annotation &a = doc.annotations()[0];
        EXPECT_EQ(a.imagePNG, c.poster);
        EXPECT_EQ(a.smartPayload, c.payload);
        EXPECT_EQ(dropped, c.dropped);
        // Picks out the two host rows by their path. Both have a usable reading prepared, so an
        // answer that leaked through would also show in the poster or the copy.
        if (std::string(c.movie).find("host") != std::string::npos) {
            EXPECT_TRUE(asked.empty()) << "the host movie's project is never read";
        }
    }
}

// Without a project reader (an image editor's canvas before the video layer is wired) video
// objects are left as they are.
TEST(LinkedInstances, WithoutAReaderVideoObjectsAreLeftAlone) {
    CanvasDocument doc = test::bareDocument();
    doc.setAnnotations({linkedVideoObject("/v/a.mp4")});
    LinkedInstances::SourceReadings readings;
    // The video argument is left out here, so no project can be read. The old copy must survive,
    // since a missing reader says nothing about the project.
    EXPECT_FALSE(LinkedInstances::refresh(doc, readings, {}));
    EXPECT_EQ(doc.annotations()[0].smartPayload, QByteArray("old project"));
}

} // namespace
} // namespace pictavo
