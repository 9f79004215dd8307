/*
 * Checks when a document counts as unsaved and what each way of saving does: writing over a
 * library file, creating a new one, handing the document to a parent editor, asking the video
 * hook, or writing to a file chosen elsewhere. Tests edit the fixture's document, call a save,
 * then compare the files on disk, currentHistoryURL, the draft mark and the recorded hooks.
 * Failures are mostly forced with a read-only folder, and must leave the file and the unsaved
 * state as they were.
 */
#include "DocumentTestSupport.h"

#include "ReadOnlyFolder.h"
#include "document/payload/DraftMark.h"
#include "document/payload/PNGSidecar.h"
#include "editor/document/DocumentExport.h"
#include "foundation/Localization.h"

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using test::DocumentFixture;

using EditorDocumentSave = DocumentFixture;

TEST_F(EditorDocumentSave, UnsavedEditsFollowTheCanvasTheFramingAndTheVideoHook) {
    struct Case {
        const char *name;
        bool annotate, framing, video, videoDirty;
        bool expected;
    };
    // In video mode the video hook alone decides: with an annotation and the framing both edited,
    // the answer is still false while the hook reports nothing unsaved.
    const Case cases[] = {
        {"fresh document", false, false, false, false, false},
        {"annotation added", true, false, false, false, true},
        {"framing edited", false, true, false, false, true},
        {"video without unsaved edits", true, true, true, false, false},
        {"video with unsaved edits", false, false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas and a cleared framing flag start each round clean. The document must be
        // given the new pointer, because the assignment frees the canvas it held.
        canvas = test::openCanvas(test::plainCapture(160, 100));
        doc.setCanvas(canvas.get());
        doc.setUserEditedFraming(false);
        doc.hooks().isVideoMode = [&] { return c.video; };
        doc.hooks().videoHasUnsavedEdits = [&] { return c.videoDirty; };
        canvas->document().markSaved();
        if (c.annotate)
            edit();
        if (c.framing)
            doc.setUserEditedFraming(true);
        EXPECT_EQ(doc.hasUnsavedEdits(), c.expected);
    }
}

TEST_F(EditorDocumentSave, MarkCleanReportsTheCleanState) {
    edit();
    doc.setUserEditedFraming(true);
    ASSERT_TRUE(doc.hasUnsavedEdits());
    // Drops whatever the two edits reported, so the list holds just what markClean sends.
    unsavedReports.clear();
    doc.markClean();
    EXPECT_FALSE(doc.hasUnsavedEdits());
    EXPECT_FALSE(doc.userEditedFraming());
    // Two kinds of edit are cleared, but the change is reported once.
    EXPECT_EQ(unsavedReports, std::vector<bool>{false});
}

TEST_F(EditorDocumentSave, SaveToMasterWritesTheLibraryFile) {
    struct Case {
        const char *name;
        enum { none, inLibrary, outsideLibrary, libraryJPEG } where;
    };
    const Case cases[] = {
        {"a document without a file gets a new library file", Case::none},
        {"a library file is written over in place", Case::inLibrary},
        {"a file outside the library stays; a new library file takes over", Case::outsideLibrary},
        {"a library JPEG stays; a new library PNG takes over", Case::libraryJPEG},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path &f : libraryFiles())
            fs::remove(f);
        // The file holds no image data, so its name is all that makes it a JPEG. The upper-case
        // extension checks that letter case does not matter.
        const fs::path own = c.where == Case::libraryJPEG
                                 ? library / "own.JPG"
                                 : (c.where == Case::inLibrary ? library : outside) / "own.png";
        // Written in every round. For the case without a file it lies outside the library, and the
        // document is never told of it.
        test::writeBytes(own, "old bytes");
        DraftMark::set(own, true);
        doc.currentHistoryURL.reset();
        if (c.where != Case::none)
            doc.currentHistoryURL = own;
        edit();
        doc.setUserEditedFraming(true);
        rebinds.clear();
        const int posts = historyPosts;

        // Exported before the save so that the written file can be compared with these bytes
        // exactly.
        const std::optional<QByteArray> png = DocumentExport::exportEditablePNG(*canvas);
        ASSERT_TRUE(png);
        const std::optional<fs::path> saved = doc.saveToMaster(*png);
        ASSERT_TRUE(saved);
        EXPECT_EQ(doc.currentHistoryURL, saved);
        EXPECT_EQ(test::readBytes(*saved), *png);
        EXPECT_FALSE(doc.hasUnsavedEdits());
        // Only in the in-library case is this the file marked above, so there the save itself has
        // to remove the mark.
        EXPECT_FALSE(DraftMark::isSet(*saved));
        EXPECT_EQ(historyPosts, posts + 1);
        ASSERT_FALSE(rebinds.empty()) << "the terminal follows the document's file";
        if (c.where == Case::inLibrary) {
            EXPECT_EQ(*saved, own);
            EXPECT_EQ(libraryFiles().size(), 1u);
        } else {
            EXPECT_EQ(saved->parent_path(), library);
            EXPECT_EQ(saved->extension(), ".png");
            // The JPEG stays beside the new PNG, which makes 2. In the other two cases the old
            // file lies outside the library, so the new PNG is alone.
            EXPECT_EQ(libraryFiles().size(), c.where == Case::libraryJPEG ? 2u : 1u);
            EXPECT_EQ(test::readBytes(own), "old bytes");
            // The first rebind carries the key from before the save: "window:1" for a document
            // without a file, otherwise the path of the file it had.
            EXPECT_EQ(rebinds.front(), c.where == Case::none
                                           ? QStringLiteral("window:1")
                                           : QString::fromStdString(own.string()));
        }
    }
}

TEST_F(EditorDocumentSave, AReadOnlyLibraryFailsTheSaveAndChangesNothing) {
    const fs::path own = library / "own.png";
    test::writeBytes(own, "old bytes");
    doc.currentHistoryURL = own;
    edit();
    const QByteArray before = test::sha256(own);
    {
        test::ReadOnlyFolder readOnly(library);
        if (!readOnly.holds())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        // Both calls fail, yet a single toast is expected below, so only one of them tells the
        // user. A caller of the other learns of the failure from the empty result.
        EXPECT_FALSE(doc.saveToMaster("new bytes"));
        EXPECT_FALSE(doc.saveBeforeLeaving());
    }
    EXPECT_EQ(test::sha256(own), before);
    EXPECT_EQ(doc.currentHistoryURL, own);
    EXPECT_TRUE(doc.hasUnsavedEdits());
    EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("書き出しに失敗しました")});
}

TEST_F(EditorDocumentSave, SaveBeforeLeavingWritesAnEditablePngAndSaysWhere) {
    edit();
    ASSERT_TRUE(doc.saveBeforeLeaving());
    ASSERT_TRUE(doc.currentHistoryURL);
    ASSERT_EQ(toasts.size(), 1u);
    // Only the end of the message is compared, so its wording may change as long as the file name
    // comes last.
    EXPECT_TRUE(toasts[0].endsWith(QString::fromStdString(doc.currentHistoryURL->filename())));
    const auto payload = PNGSidecar::extract(test::readBytes(*doc.currentHistoryURL));
    ASSERT_TRUE(payload);
    EXPECT_EQ(test::storedForm(payload->annotations),
              test::storedForm(canvas->document().annotations()));
    EXPECT_FALSE(payload->draft);
    EXPECT_FALSE(doc.hasUnsavedEdits());
}

TEST_F(EditorDocumentSave, AVideoDocumentIsSavedByItsProjectOnly) {
    doc.hooks().isVideoMode = [] { return true; };
    doc.hooks().videoHasUnsavedEdits = [] { return true; };
    EXPECT_FALSE(doc.saveBeforeLeaving()) << "no project save exists yet";
    // Only a JSON true counts as saved. The number 1 is not equal to true in this library, so the
    // last reply must be treated as a failure.
    for (const nlohmann::json &reply :
         {nlohmann::json{{"ok", true}}, nlohmann::json{{"ok", false}}, nlohmann::json{{"ok", 1}}}) {
        doc.hooks().videoSaveProjectReporting = [&] { return reply; };
        EXPECT_EQ(doc.saveBeforeLeaving(), reply["ok"] == true) << reply.dump();
    }
    // No library PNG may appear, whatever the hook answered: a video document does not fall back
    // to the image save.
    EXPECT_TRUE(libraryFiles().empty());
}

TEST_F(EditorDocumentSave, ANestedChildHandsItsDocumentToTheParentAndWritesNoFile) {
    std::vector<std::pair<std::optional<QByteArray>, std::optional<QByteArray>>> handed;
    doc.nestedOnDone = [&](const std::optional<QByteArray> &png,
                           const std::optional<QByteArray> &json) {
        // Checked inside the callback because the order matters: the document has to be marked
        // clean before the parent is called, not after it returns.
        EXPECT_FALSE(doc.hasUnsavedEdits()) << "clean before the parent may close this editor";
        handed.emplace_back(png, json);
    };
    edit();
    ASSERT_TRUE(doc.saveBeforeLeaving());
    ASSERT_EQ(handed.size(), 1u);
    ASSERT_TRUE(handed[0].first);
    ASSERT_TRUE(handed[0].second);
    // The parent gets two separate things: a flattened picture to show, and the document as JSON
    // to edit again later.
    EXPECT_FALSE(PNGSidecar::extract(*handed[0].first)) << "the flattened PNG carries no document";
    const EditablePayload payload = EditablePayload::fromJsonText(handed[0].second->toStdString());
    EXPECT_EQ(test::storedForm(payload.annotations),
              test::storedForm(canvas->document().annotations()));
    EXPECT_TRUE(libraryFiles().empty());
    EXPECT_FALSE(doc.currentHistoryURL);
    EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("親のオブジェクトへ反映しました")});
    EXPECT_TRUE(doc.nestedOnDone) << "a quick apply keeps the callback";
    // Nothing was edited since the first hand-over, but the quick save calls the parent again,
    // which makes 2 entries.
    EXPECT_TRUE(doc.quickSave());
    EXPECT_EQ(handed.size(), 2u);
    EXPECT_TRUE(libraryFiles().empty());
}

TEST_F(EditorDocumentSave, DoneSavesTheLibraryFileAndHandsBackItsCapture) {
    edit();
    const EditorDocument::DoneSave done = doc.saveForDone();
    ASSERT_TRUE(done.saved);
    ASSERT_TRUE(done.capture);
    // The capture points at the library file just written and carries the document, so it can be
    // opened for editing again.
    EXPECT_EQ(done.capture->sourceURL, doc.currentHistoryURL);
    ASSERT_TRUE(done.capture->editable);
    EXPECT_EQ(test::storedForm(done.capture->editable->annotations),
              test::storedForm(canvas->document().annotations()));
    EXPECT_FALSE(doc.hasUnsavedEdits());
    EXPECT_TRUE(toasts.empty()) << "the quick-access overlay shows the result instead";

    // The document now has a library file, so the second half tests a failed write over an
    // existing file.
    edit();
    {
        test::ReadOnlyFolder readOnly(library);
        if (!readOnly.holds())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        EXPECT_FALSE(doc.saveForDone().saved);
    }
    EXPECT_TRUE(doc.hasUnsavedEdits());
    // This is the only toast of the test: the successful save before it added none.
    EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("書き出しに失敗しました")});
}

TEST_F(EditorDocumentSave, QuickSaveWritesTheLibraryFileOrSaysItFailed) {
    edit();
    ASSERT_TRUE(doc.quickSave());
    EXPECT_EQ(libraryFiles().size(), 1u);
    // Without a canvas there is nothing to export, which makes the save fail while the folder
    // stays writable.
    doc.setCanvas(nullptr);
    EXPECT_FALSE(doc.quickSave());
    EXPECT_EQ(toasts.back(), QStringLiteral("保存に失敗しました"));
}

TEST_F(EditorDocumentSave, ALoadedDocumentStartsCleanUnlessItIsAReopenedDraft) {
    const fs::path file = library / "draft.png";
    // The content is no real PNG. The test needs a file only so that the draft mark has something
    // to sit on.
    test::writeBytes(file, "png");
    for (const bool draft : {false, true}) {
        SCOPED_TRACE(draft ? "reopened draft" : "saved document");
        // Both rounds start unmarked, so a mark found at the end was set by documentLoaded.
        DraftMark::set(file, false);
        edit(); // the restored annotations
        unsavedReports.clear();
        doc.documentLoaded(file, draft);
        EXPECT_EQ(doc.currentHistoryURL, file);
        // The canvas is clean in both rounds, even though edit() changed it just before. For a
        // reopened draft, the unsaved state must therefore come from the document and not from the
        // canvas.
        EXPECT_FALSE(canvas->document().isDirty());
        EXPECT_EQ(doc.hasUnsavedEdits(), draft);
        EXPECT_EQ(unsavedReports, std::vector<bool>{draft});
        EXPECT_EQ(DraftMark::isSet(file), draft);
    }
}

TEST_F(EditorDocumentSave, SaveAsWritesTheChosenFileWholeOrNotAtAll) {
    edit();
    const fs::path chosen = outside / "chosen.png";
    // The chosen file exists already, so the first write has to replace its content completely.
    test::writeBytes(chosen, "earlier file");
    ASSERT_TRUE(doc.writeChosenFile(chosen, "new bytes"));
    EXPECT_EQ(test::readBytes(chosen), "new bytes");
    EXPECT_TRUE(doc.hasUnsavedEdits()) << "a file elsewhere is no save of the document";
    EXPECT_FALSE(doc.currentHistoryURL);
    {
        test::ReadOnlyFolder readOnly(outside);
        if (!readOnly.holds())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        // The file now holds "new bytes" and its folder is read-only. A write that emptied the
        // file before failing would lose them, which the check below would show.
        EXPECT_FALSE(doc.writeChosenFile(chosen, "newer bytes"));
    }
    EXPECT_EQ(test::readBytes(chosen), "new bytes");
    // One toast for each call: the success names the file without its folder, the failure names
    // none.
    EXPECT_EQ(toasts, (std::vector<QString>{LE(QStringLiteral("保存しました: %@"), "chosen.png"),
                                            QStringLiteral("保存に失敗しました")}));
}

} // namespace
} // namespace pictavo
