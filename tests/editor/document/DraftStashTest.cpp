/*
 * Checks the life of a draft: unsaved edits are stashed into a library PNG that is marked as a
 * draft, and a discard brings the file back to what it held before. The fixture tests go through
 * EditorDocument, then look at the file, its mark and the recorded hooks. Command-line readers
 * confirm the written draft where they are installed. The last test skips the editor and calls
 * DraftStashPng on PNG bytes with different forms of Description.
 */
#include "DocumentTestSupport.h"

#include "ReadOnlyFolder.h"
#include "document/payload/DraftMark.h"
#include "document/payload/PNGSidecar.h"
#include "editor/document/DocumentExport.h"
#include "editor/document/DraftStashPng.h"
#include "platform/PngChunks.h"

#include <QBuffer>
#include <string>

using namespace std::string_literals;

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using test::DocumentFixture;

using DraftStash = DocumentFixture;

// The Description text of a PNG as exiftool reads it, byte for byte; none without one.
std::optional<QByteArray> exifDescription(const fs::path &file) {
    const test::ToolRun r =
        test::runTool("exiftool", {"-b", "-Description", QString::fromStdString(file.string())});
    // Empty output counts as no Description, so an absent one and one with an empty text look the
    // same here.
    if (!r.ran || r.exitCode != 0 || r.out.isEmpty())
        return std::nullopt;
    return r.out;
}

// What the outside readers say of a stashed draft: pngcheck passes, the mark is the one byte
// 0x01 under the user namespace, and the Description decodes to a document whose draft is true.
void expectOutsideReadersSeeADraft(const fs::path &file) {
    // Every reader is optional: a missing tool drops its own check and leaves the others running.
    if (test::haveTool("pngcheck")) {
        const test::ToolRun check =
            test::runTool("pngcheck", {"-q", QString::fromStdString(file.string())});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    }
    if (test::haveTool("getfattr")) {
        const test::ToolRun mark =
            test::runTool("getfattr", {"--only-values", "-n", "user.com.zantrel.pictavo.draft",
                                       QString::fromStdString(file.string())});
        EXPECT_EQ(mark.out, QByteArray("\x01", 1));
    }
    if (test::haveTool("exiftool") && test::haveTool("jq") && test::haveTool("base64")) {
        const std::optional<QByteArray> description = exifDescription(file);
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_TRUE(description);
        // The Description is base64 text around JSON, so it is decoded first and the result is
        // piped to jq as standard input.
        const test::ToolRun decoded = test::runTool("base64", {"-d"}, *description);
        const test::ToolRun draft = test::runTool("jq", {".draft"}, decoded.out);
        // jq ends its output with a newline, hence the trim.
        EXPECT_EQ(draft.out.trimmed(), "true");
    }
}

TEST_F(DraftStash, ACleanDocumentStashesNothing) {
    EXPECT_EQ(doc.stashDraftIfUnsaved(), StashOutcome::nothingToStash);
    EXPECT_TRUE(libraryFiles().empty());
    EXPECT_EQ(rebinds.size(), 1u) << "the terminal key is rebound on every way out";
}

TEST_F(DraftStash, ADocumentWithoutAFileBecomesAMarkedLibraryDraft) {
    edit();
    // The fixture's document starts without a file, so the stash has to create one in the library
    // and point currentHistoryURL at it.
    ASSERT_EQ(doc.stashDraftIfUnsaved(), StashOutcome::stashed);
    ASSERT_TRUE(doc.currentHistoryURL);
    EXPECT_EQ(doc.currentHistoryURL->parent_path(), library);
    EXPECT_TRUE(DraftMark::isSet(*doc.currentHistoryURL));
    const auto payload = PNGSidecar::extract(test::readBytes(*doc.currentHistoryURL));
    ASSERT_TRUE(payload);
    EXPECT_TRUE(payload->draft);
    EXPECT_EQ(test::storedForm(payload->annotations),
              test::storedForm(canvas->document().annotations()));
    EXPECT_EQ(historyPosts, 1);
    expectOutsideReadersSeeADraft(*doc.currentHistoryURL);
    EXPECT_TRUE(doc.hasUnsavedEdits()) << "a draft is no save";

    // Discarding gives back the plain capture: no document, no mark.
    doc.clearDraftState();
    // The discard does not delete the file that the stash created. currentHistoryURL still names
    // it, and the checks read it again.
    EXPECT_FALSE(PNGSidecar::extract(test::readBytes(*doc.currentHistoryURL)));
    EXPECT_FALSE(DraftStashPng::hasKeptDocument(test::readBytes(*doc.currentHistoryURL)));
    EXPECT_FALSE(DraftMark::isSet(*doc.currentHistoryURL));
    EXPECT_FALSE(doc.hasUnsavedEdits()) << "the discarded edits are not stashed again";
    EXPECT_EQ(doc.stashDraftIfUnsaved(), StashOutcome::nothingToStash);
    if (test::haveTool("exiftool")) {
        EXPECT_FALSE(exifDescription(*doc.currentHistoryURL));
    }
}

TEST_F(DraftStash, DiscardingAStashRestoresTheSavedDocumentByteForByte) {
    edit();
    // This save, with one arrow, is the state that the discard has to bring back.
    ASSERT_TRUE(doc.saveBeforeLeaving());
    const fs::path file = *doc.currentHistoryURL;
    const QByteArray saved = test::readBytes(file);
    // Stays empty when exiftool is missing, and the comparison after the discard is then left out.
    const std::optional<QByteArray> savedDescription =
        test::haveTool("exiftool") ? exifDescription(file) : std::nullopt;

    // Two stashes before the discard: the file still returns to the saved document.
    for (int round = 0; round < 2; ++round) {
        edit();
        ASSERT_EQ(doc.stashDraftIfUnsaved(), StashOutcome::stashed);
        EXPECT_EQ(doc.currentHistoryURL, file) << "the library file takes the draft";
        expectOutsideReadersSeeADraft(file);
        const auto draft = PNGSidecar::extract(test::readBytes(file));
        ASSERT_TRUE(draft);
        // One arrow was saved and each round adds one before stashing, which makes 2 in round 0
        // and 3 in round 1.
        EXPECT_EQ(draft->annotations.size(), std::size_t(2 + round));
    }
    // The second stash met a file that was already a draft. Had it kept what it found there, this
    // discard would bring back the two-arrow draft instead of the one-arrow save.
    doc.clearDraftState();
    EXPECT_EQ(test::readBytes(file), saved) << "the whole file is as it was saved";
    if (savedDescription) {
        EXPECT_EQ(exifDescription(file), savedDescription);
    }
    EXPECT_FALSE(DraftMark::isSet(file));
    EXPECT_FALSE(doc.hasUnsavedEdits());
    EXPECT_EQ(libraryFiles().size(), 1u);
}

TEST_F(DraftStash, AReadOnlyLibraryKeepsTheFileAndReportsFailure) {
    struct Case {
        const char *name;
        bool withFile, marked;
    };
    const Case cases[] = {
        {"saved file, no mark", true, false},
        {"file already marked as a draft", true, true},
        {"no file yet", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one document and one library, so each round first empties the folder and
        // forgets the file.
        for (const fs::path &f : libraryFiles())
            fs::remove(f);
        doc.currentHistoryURL.reset();
        edit();
        std::optional<fs::path> file;
        QByteArray hash;
        if (c.withFile) {
            ASSERT_TRUE(doc.saveBeforeLeaving());
            file = doc.currentHistoryURL;
            // The mark is forced to the case's value after the save, so the check below shows that
            // a failed stash neither adds nor removes it.
            DraftMark::set(*file, c.marked);
            // The save left the document clean; without another edit there would be nothing to
            // stash and no write to fail.
            edit();
            hash = test::sha256(*file);
        }
        {
            // The guard lives for this block only. The checks follow once it is gone, as does the
            // next round, which must remove and write files again.
            test::ReadOnlyFolder readOnly(library);
            // Folder permissions do not bind every process, root for example, so the guard is
            // asked whether the folder is really closed. The skip ends the whole test, not just
            // this round.
            if (!readOnly.holds())
                GTEST_SKIP() << "the folder cannot be made read-only here";
            EXPECT_EQ(doc.stashDraftIfUnsaved(), StashOutcome::failed);
        }
        // With no file yet, both sides are empty: a failed stash must not leave the document
        // pointing at a file that was never written.
        EXPECT_EQ(doc.currentHistoryURL, file);
        if (file) {
            EXPECT_EQ(test::sha256(*file), hash);
            EXPECT_EQ(DraftMark::isSet(*file), c.marked);
        }
        EXPECT_EQ(libraryFiles().size(), c.withFile ? 1u : 0u);
        EXPECT_TRUE(doc.hasUnsavedEdits()) << "the edits stay in the editor";
    }
}

TEST_F(DraftStash, ADiscardThatCannotWriteKeepsTheFileMarkedAsADraft) {
    edit();
    ASSERT_TRUE(doc.saveBeforeLeaving());
    edit();
    ASSERT_EQ(doc.stashDraftIfUnsaved(), StashOutcome::stashed);
    const fs::path file = *doc.currentHistoryURL;
    // Taken after the stash, so this is the hash of the draft and not of the saved document.
    const QByteArray hash = test::sha256(file);
    {
        test::ReadOnlyFolder readOnly(library);
        if (!readOnly.holds())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        // Restoring the saved document needs a write, which the folder refuses. Removing the mark
        // anyway would make a file that still holds the draft look like an ordinary one.
        doc.clearDraftState();
    }
    EXPECT_EQ(test::sha256(file), hash);
    EXPECT_TRUE(DraftMark::isSet(file)) << "the file still holds the draft, and shows it";
    EXPECT_FALSE(doc.hasUnsavedEdits()) << "the user discarded the edits all the same";
}

TEST_F(DraftStash, AFileOutsideTheLibraryIsNeverRewritten) {
    const fs::path own = outside / "mine.png";
    // The user's file is a real PNG of the same capture, so its location is what keeps it from
    // taking the draft.
    test::writeBytes(own, *canvas->document().image().data("png"));
    const QByteArray hash = test::sha256(own);
    doc.currentHistoryURL = own;
    edit();
    ASSERT_EQ(doc.stashDraftIfUnsaved(), StashOutcome::stashed);
    EXPECT_EQ(test::sha256(own), hash);
    EXPECT_FALSE(DraftMark::isSet(own));
    ASSERT_TRUE(doc.currentHistoryURL);
    EXPECT_EQ(doc.currentHistoryURL->parent_path(), library);
    // The hook receives the key from before the stash, which is the path set on currentHistoryURL
    // above.
    EXPECT_EQ(rebinds.back(), QString::fromStdString(own.string()))
        << "the terminal bound to the old file follows the draft";
}

TEST_F(DraftStash, AnOlderDraftWithoutAKeptDocumentBecomesAnOrdinaryEntry) {
    // Put together by hand instead of through a stash, so the file has a draft payload and a mark
    // but no earlier document to return to.
    EditablePayload draft = canvas->editablePayload();
    draft.draft = true;
    const fs::path file = library / "old draft.png";
    test::writeBytes(file,
                     PNGSidecar::embedOrThrow(draft, *canvas->document().image().data("png")));
    DraftMark::set(file, true);
    doc.currentHistoryURL = file;
    doc.clearDraftState();
    const auto payload = PNGSidecar::extract(test::readBytes(file));
    ASSERT_TRUE(payload);
    // With nothing to restore, the discard keeps the payload in the file and turns its draft flag
    // off.
    EXPECT_FALSE(payload->draft);
    EXPECT_FALSE(DraftMark::isSet(file));
}

TEST_F(DraftStash, DiscardWithoutADraftMarkLeavesTheFileAlone) {
    edit();
    ASSERT_TRUE(doc.saveBeforeLeaving());
    const fs::path file = *doc.currentHistoryURL;
    const QByteArray hash = test::sha256(file);
    const int posts = historyPosts;
    // This edit lives in the canvas only. The file is the saved document without a mark, so the
    // discard has nothing to undo on disk and posts no history change.
    edit();
    doc.clearDraftState();
    EXPECT_EQ(test::sha256(file), hash);
    EXPECT_EQ(historyPosts, posts);
    EXPECT_FALSE(doc.hasUnsavedEdits());
}

// The kept entry against files other programs wrote: a compressed Description, none at all, or
// bytes that are no PNG.
TEST(DraftStashPng, KeepsAndRestoresDescriptionsOfEveryForm) {
    QImage image(8, 6, QImage::Format_RGBA8888);
    image.fill(QColor(10, 200, 30));
    QByteArray plain;
    {
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    const auto chunks = pngchunks::parse({plain.constData(), std::size_t(plain.size())});
    ASSERT_TRUE(chunks);
    // The plain PNG with a text chunk of `type` named Description before its image data.
    const auto withDescription = [&](std::string_view type, std::string_view data) {
        // The signature is written by hand because the loop below adds chunks only. Its length is
        // given so that exactly eight bytes are taken.
        std::string out("\x89PNG\r\n\x1a\n", 8);
        for (const auto &c : *chunks) {
            // Emptying data after the insert makes it happen once, even if the image data is split
            // over several IDAT chunks.
            if (c.type == "IDAT" && !data.empty()) {
                pngchunks::append(out, type, data);
                data = {};
            }
            out.append(c.whole);
        }
        return QByteArray::fromStdString(out);
    };
    EditablePayload draft;
    draft.baseImagePNG = plain;
    draft.basePointWidth = 8;
    draft.basePointHeight = 6;
    draft.draft = true;

    struct Case {
        const char *name;
        QByteArray file;
    };
    // The s suffix makes strings that know their length. As plain character pointers they would
    // end at the NUL that follows the keyword, and the chunk would lose its text.
    const Case cases[] = {
        {"no Description", plain},
        {"prose in tEXt", withDescription("tEXt", "Description\0a holiday"s)},
        {"zTXt of an empty text",
         withDescription("zTXt", "Description\0\0\x78\x9c\x03\0\0\0\0\x01"s)},
        {"iTXt", withDescription("iTXt", "Description\0\0\0en\0\0caf\xc3\xa9"s)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stashed = DraftStashPng::stash(c.file, draft);
        ASSERT_TRUE(PNGSidecar::extract(stashed));
        EXPECT_TRUE(PNGSidecar::extract(stashed)->draft);
        EXPECT_TRUE(DraftStashPng::hasKeptDocument(stashed));
        EditablePayload second = draft;
        // Width 4 instead of 8 makes the second draft differ from the first, so the repeated stash
        // has something new to write.
        second.basePointWidth = 4;
        const QByteArray again = DraftStashPng::stash(stashed, second);
        // One unstash undoes both stashes. The kept entry must therefore still come from the
        // original file after the second one, whatever form its Description had.
        EXPECT_EQ(DraftStashPng::unstash(again), c.file);
    }
    // A PNG without a kept entry and bytes that are no PNG both give no result, so a caller can
    // tell them from a restored file.
    EXPECT_FALSE(DraftStashPng::unstash(plain)) << "nothing kept";
    EXPECT_FALSE(DraftStashPng::unstash("not a png"));
    EXPECT_FALSE(DraftStashPng::hasKeptDocument("not a png"));
}

} // namespace
} // namespace pictavo
