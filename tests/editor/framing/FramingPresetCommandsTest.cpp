#include "FramingPresetTestSupport.h"
#include "foundation/Localization.h"
#include "kit/presets/PresetCardView.h"
#include "kit/presets/PresetThumb.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace pictavo {
namespace {

using test::PresetFixture;

bool containsName(const std::vector<QString> &names, const QString &n) {
    return std::find(names.begin(), names.end(), n) != names.end();
}

TEST(FramingPresetCommands, ApplyMakesCurrentInOneStepAndASecondClickTurnsItOff) {
    PresetFixture f({"A", "B", "C"});
    f.f().bgCropTop = 0.12;
    const std::size_t undo0 = f.undoCount();
    f.commands().applyPresetByName("A");
    EXPECT_EQ(f.f().bgPadding, 10);
    EXPECT_EQ(f.undoCount(), undo0 + 1);
    EXPECT_EQ(f.state.currentPresetName, QString("A"));
    EXPECT_FALSE(f.state.presetModified);
    ASSERT_FALSE(f.toasts.empty());
    EXPECT_EQ(f.toasts.back(), LE(QStringLiteral("%@ を適用しました"), QStringLiteral("A")));
    EXPECT_TRUE(FramingPresetSection::cardSelected(f.section->card("A")));
    EXPECT_FALSE(FramingPresetSection::cardSelected(f.section->card("B")));
    EXPECT_EQ(f.section->statusName()->text(), "A");
    EXPECT_EQ(f.section->countLabel()->text(), LE(QStringLiteral("%d 件"), 3));
    EXPECT_GT(f.userEdits, 0);

    // The clean current preset clicked again: the plain framing, no preset.
    f.commands().applyPresetByName("A");
    EXPECT_EQ(f.f().bgPadding, 0);
    EXPECT_FALSE(f.state.currentPresetName);
    EXPECT_EQ(f.undoCount(), undo0 + 2);
    EXPECT_EQ(f.section->statusName()->text(), LE(QStringLiteral("カスタム")));
    // No preset ever touches the crop.
    EXPECT_DOUBLE_EQ(f.f().bgCropTop, 0.12);

    // A preset whose framing equals the current one leaves no undo step.
    f.commands().saveNewPreset("same", false);
    f.state.currentPresetName.reset();
    const std::size_t before = f.undoCount();
    f.commands().applyPresetByName("same");
    EXPECT_EQ(f.undoCount(), before);
    EXPECT_EQ(f.state.currentPresetName, QString("same"));

    // An unknown name does nothing; the digit keys go by position, past the end nothing.
    f.commands().applyPresetByName("nope");
    EXPECT_EQ(f.state.currentPresetName, QString("same"));
    f.commands().applyPresetByIndex(2);
    EXPECT_EQ(f.state.currentPresetName, QString("C"));
    EXPECT_EQ(f.f().bgPadding, 30);
    f.commands().applyPresetByIndex(8);
    EXPECT_EQ(f.state.currentPresetName, QString("C"));
}

TEST(FramingPresetCommands, AnEditModifiesTheCurrentPresetAndItsCardRestoresItInOneStep) {
    PresetFixture f({"A", "B"});
    f.commands().applyPresetByName("B");
    f.in->pick([](CanvasView &c) { c.document().framing.bgPadding = 77; });
    EXPECT_TRUE(f.state.presetModified);
    EXPECT_FALSE(f.section->statusStar()->isHidden());
    EXPECT_FALSE(f.section->updateButton()->isHidden());
    EXPECT_TRUE(f.section->statusKicker()->isHidden());
    const std::size_t undo = f.undoCount();
    f.toasts.clear();
    f.commands().applyPresetByName("B");
    EXPECT_EQ(f.f().bgPadding, 20);
    EXPECT_EQ(f.undoCount(), undo + 1);
    EXPECT_FALSE(f.state.presetModified);
    EXPECT_EQ(f.state.currentPresetName, QString("B"));
    EXPECT_EQ(f.toasts, std::vector<QString>{LE(QStringLiteral("%@ を適用しました"), "B")});
    EXPECT_TRUE(f.section->statusStar()->isHidden());
    EXPECT_FALSE(f.section->statusKicker()->isHidden());
}

TEST(FramingPresetCommands, RenamesAvoidTakenNamesAndKeepDefaultCurrentAndPlace) {
    PresetFixture f({"A", "B", "C", "D"});
    PresetStore::setOrder({"A", "B", "C", "D"});
    PresetStore::setDefaultName(QStringLiteral("A"));
    f.commands().applyPresetByName("A");
    f.commands().renamePreset("A", "B");
    EXPECT_EQ(f.names(), (std::vector<QString>{"B 2", "B", "C", "D"}));
    EXPECT_EQ(PresetStore::defaultName(), QString("B 2"));
    EXPECT_EQ(f.state.currentPresetName, QString("B 2"));
    EXPECT_TRUE(FramingPresetSection::cardSelected(f.section->card("B 2")));
    EXPECT_FALSE(f.section->defaultChip()->isHidden());
    f.commands().renamePreset("C", "B");
    EXPECT_EQ(f.names(), (std::vector<QString>{"B 2", "B", "B 3", "D"}));
    EXPECT_EQ(f.section->cards()[2]->presetName(), "B 3");
    // A name the store no longer knows changes nothing.
    f.commands().renamePreset("gone", "E");
    EXPECT_EQ(f.names().size(), 4u);
}

TEST(FramingPresetCommands, RenamingABuiltInHidesItAndAddsACustomPreset) {
    PresetFixture f({}, true);
    const QString builtin = PresetStore::builtins()[1].name;
    f.commands().renamePreset(builtin, QStringLiteral("夕焼け"));
    const auto hidden = PresetStore::hidden();
    EXPECT_TRUE(containsName(hidden, builtin));
    EXPECT_FALSE(containsName(f.names(), builtin));
    ASSERT_EQ(PresetStore::custom().size(), 1u);
    EXPECT_EQ(PresetStore::custom()[0].name, QStringLiteral("夕焼け"));
    EXPECT_EQ(PresetStore::custom()[0].bgGradient, PresetStore::builtins()[1].bgGradient);
}

TEST(FramingPresetCommands, DraggingSavesTheOrderAndTheGridHasRowsOfTwo) {
    PresetFixture f({"A", "B", "C", "D"});
    f.commands().reorderPreset("A", "C");
    EXPECT_EQ(f.names(), (std::vector<QString>{"B", "C", "A", "D"}));
    EXPECT_EQ(PresetStore::order(), (std::vector<QString>{"B", "C", "A", "D"}));
    f.commands().reorderPreset("C", "C");
    EXPECT_EQ(f.names(), (std::vector<QString>{"B", "C", "A", "D"}));

    PresetFixture g({"A", "B", "C", "D"});
    g.commands().reorderPreset("D", "B");
    EXPECT_EQ(g.names(), (std::vector<QString>{"A", "D", "B", "C"}));
    EXPECT_EQ(g.section->cards()[1]->presetName(), "D");
    g.commands().saveNewPreset("E", false);
    EXPECT_EQ(g.section->gridRows(), (std::vector<int>{2, 2, 1}));
}

// A rebuild draws only the pictures whose framing changed: a rename or a reorder draws none,
// an edited preset gets a picture of its new framing, and a refresh of the bar draws nothing.
TEST(FramingPresetCommands, RebuildsDrawOnlyThePicturesThatChanged) {
    PresetFixture f({"A", "B", "C"});
    const int first = f.section->thumbnailsRendered();
    EXPECT_EQ(first, 3);
    const QImage before = f.section->card("B")->thumbnail();
    f.commands().renamePreset("B", "E");
    f.commands().reorderPreset("A", "C");
    f.section->updatePresetBar();
    EXPECT_EQ(f.section->thumbnailsRendered(), first);
    ASSERT_NE(f.section->card("E"), nullptr);
    EXPECT_EQ(f.section->card("E")->thumbnail(), before) << "the picture moved with its preset";

    std::vector<FramingPreset> custom = PresetStore::custom();
    for (FramingPreset &p : custom)
        if (p.name == "C")
            p.padding = 300;
    ASSERT_TRUE(PresetStore::saveCustom(custom));
    f.section->rebuildPresetGrid();
    EXPECT_EQ(f.section->thumbnailsRendered(), first + 1);
    const std::optional<FramingPreset> c = PresetStore::find(QStringLiteral("C"));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(f.section->card("C")->thumbnail(), PresetThumb::render(*c, QSizeF(260, 172), false))
        << "not the picture of the old framing";
}

// Every editor window shows the same grid: a later window takes the pictures drawn for an
// earlier one, and they are the pictures of the presets' framing for its kind of document.
TEST(FramingPresetCommands, LaterEditorsReuseThePicturesOfEarlierOnes) {
    std::optional<PresetFixture> first(std::in_place, std::vector<QString>{"A", "B", "C"});
    EXPECT_EQ(first->section->thumbnailsRendered(), 3);
    first.reset();
    // The fixture forgets the pictures it finds: draw them again under a fresh one, then open
    // a second section over the same presets without forgetting.
    PresetFixture f({"A", "B", "C"});
    FramingPresetSection second(*f.in);
    EXPECT_EQ(second.thumbnailsRendered(), 0);
    ASSERT_EQ(second.cards().size(), 3u);
    for (PresetCardView *card : second.cards()) {
        const std::optional<FramingPreset> p = PresetStore::find(card->presetName());
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(card->thumbnail(), PresetThumb::render(*p, QSizeF(260, 172), false))
            << card->presetName().toStdString();
    }
}

// The cache's key: what the picture shows, not the preset's name; a blank canvas's picture is
// only the background; the least recently used picture goes once the cache is full.
TEST(FramingPresetCommands, PresetPicturesAreKeptByWhatTheyShow) {
    FramingPresetThumbs::forget();
    FramingPreset a;
    a.name = QStringLiteral("A");
    a.padding = 40;
    bool drawn = false;
    const QImage normal = FramingPresetThumbs::picture(a, false, &drawn);
    EXPECT_TRUE(drawn);
    FramingPreset renamed = a;
    renamed.name = QStringLiteral("Z");
    EXPECT_EQ(FramingPresetThumbs::picture(renamed, false, &drawn), normal);
    EXPECT_FALSE(drawn) << "a name is not drawn";
    const QImage blank = FramingPresetThumbs::picture(a, true, &drawn);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(blank, PresetThumb::render(a, QSizeF(260, 172), true));
    EXPECT_NE(blank, normal);
    FramingPreset wider = a;
    wider.padding = 80;
    FramingPresetThumbs::picture(wider, false, &drawn);
    EXPECT_TRUE(drawn) << "another framing is another picture";

    // Many other framings later, the first is drawn again; the latest is still kept.
    FramingPreset other = a;
    for (int i = 0; i < 200; ++i) {
        other.padding = 100 + i;
        FramingPresetThumbs::picture(other, false);
    }
    FramingPresetThumbs::picture(other, false, &drawn);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(FramingPresetThumbs::picture(a, false, &drawn), normal);
    EXPECT_TRUE(drawn) << "the cache does not grow without end";
    FramingPresetThumbs::forget();
}

// Pictures taken on for later are drawn on another thread, last first. A grid that needs one
// before that work reaches it draws it itself and the work leaves it; one the work drew is not
// drawn again. Whoever drew it, it is the picture the main thread draws.
TEST(FramingPresetCommands, PicturesDrawnLaterAreTheMainThreadsPicturesDrawnOnce) {
    FramingPresetThumbs::forget();
    std::vector<FramingPreset> presets;
    for (std::int64_t kind : {1, 2, 5, 6, 0}) { // mesh, solid, transparent, linear, none
        FramingPreset p;
        p.name = QString::number(kind);
        p.bgKind = kind;
        p.bgGradient = 2;
        p.padding = 20 + 30 * double(kind);
        p.frame = kind % 3;
        presets.push_back(p);
    }
    const QSizeF size(260, 172);
    bool drawn = false;
    FramingPresetThumbs::picture(presets[4], false, &drawn);
    ASSERT_TRUE(drawn);
    std::function<void()> later = FramingPresetThumbs::drawLater(presets, false);
    const QImage first = FramingPresetThumbs::picture(presets[0], false, &drawn);
    EXPECT_TRUE(drawn) << "needed before the work ran: drawn here";
    std::thread(later).join();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const QImage image = FramingPresetThumbs::picture(presets[i], false, &drawn);
        EXPECT_FALSE(drawn) << i;
        EXPECT_EQ(image, PresetThumb::render(presets[i], size, false)) << i;
    }
    EXPECT_EQ(FramingPresetThumbs::picture(presets[0], false), first);

    // Asked for while the work runs: each is drawn by one of the two and waited for.
    for (int round = 0; round < 3; ++round) {
        FramingPresetThumbs::forget();
        std::thread worker(FramingPresetThumbs::drawLater(presets, round == 2));
        for (const FramingPreset &p : presets)
            EXPECT_EQ(FramingPresetThumbs::picture(p, round == 2),
                      PresetThumb::render(p, size, round == 2));
        worker.join();
    }
    FramingPresetThumbs::forget();
}

TEST(FramingPresetCommands, TheBlankCanvasScopeKeepsItsOwnOrderAndDefault) {
    PresetFixture f({"A", "B"}, false, true);
    f.commands().reorderPreset("B", "A");
    f.commands().toggleDefault("A");
    Defaults &d = Defaults::standard();
    EXPECT_TRUE(d.has("PictavoPresetOrderBlank"));
    EXPECT_FALSE(d.has("PictavoPresetOrder"));
    EXPECT_TRUE(d.has("PictavoDefaultPresetBlank"));
    EXPECT_FALSE(d.has("PictavoDefaultPreset"));
    // The file itself, as another program reads it.
    QProcess jq;
    jq.start(QStringLiteral("jq"),
             {QStringLiteral("-c"), QStringLiteral(".PictavoPresetOrderBlank"),
              QString::fromStdString(d.file().string())});
    if (!jq.waitForFinished(10000) || jq.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "jq is not available";
    EXPECT_EQ(jq.readAllStandardOutput().trimmed(), QByteArray("[\"B\",\"A\"]"));
}

TEST(FramingPresetCommands, DiscardIsOneUndoStepSoTheChangesComeBack) {
    PresetFixture f({"A"});
    f.commands().applyPresetByName("A");
    f.in->pick([](CanvasView &c) { c.document().framing.bgPadding = 55; });
    const std::size_t undo = f.undoCount();
    f.section->discardButton()->click();
    EXPECT_EQ(f.f().bgPadding, 10);
    EXPECT_FALSE(f.state.presetModified);
    EXPECT_EQ(f.state.currentPresetName, QString("A"));
    EXPECT_EQ(f.undoCount(), undo + 1);
    EXPECT_EQ(f.toasts.back(), LE(QStringLiteral("変更を破棄しました")));
    f.canvas->undo();
    EXPECT_EQ(f.f().bgPadding, 55);
    // A second discard of the same changes: one step back to the preset, then nothing changed
    // and the step is dropped again.
    f.state.presetModified = true;
    f.commands().discardPresetChanges();
    EXPECT_EQ(f.f().bgPadding, 10);
    const std::size_t clean = f.undoCount();
    f.state.presetModified = true;
    f.commands().discardPresetChanges();
    EXPECT_EQ(f.undoCount(), clean);
    EXPECT_FALSE(f.state.presetModified);
}

} // namespace
} // namespace pictavo
