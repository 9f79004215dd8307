/*
 * Sets up a real FramingInspector over a real canvas and swaps its host callbacks for recorders a
 * test can read. The constructor clears the stored keys, picks the scope, fills the preset store,
 * opens the canvas and only then builds the inspector, so the section is built over the prepared
 * store. The destructor drops the inspector and clears the keys again. PresetStore and the
 * standard Defaults are shared by the whole process, so two fixtures alive at once would overwrite
 * each other's presets.
 */
#pragma once

#include "../EditorTestSupport.h"
#include "document/presets/PresetStore.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/FramingPresetSection.h"
#include "editor/framing/FramingPresetThumbs.h"
#include "editor/state/EditorState.h"
#include "platform/Defaults.h"

#include <QMenu>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace pictavo::test {

// The framing preset keys of both scopes, removed (the test process shares one standard store).
inline void clearFramingPresetKeys() {
    Defaults &d = Defaults::standard();
    for (const char *key : {"PictavoFramingPresets", "PictavoHiddenBuiltins", "PictavoPresetOrder",
                            "PictavoDefaultPreset", "PictavoLastFraming"})
        for (const std::string &k : {std::string(key), std::string(key) + "Blank"}) {
            // Each key goes in four spellings: "PictavoPresetOrder", for one, also with "Blank",
            // with "Unreadable" and with "BlankUnreadable".
            d.remove(k);
            d.remove(k + "Unreadable");
        }
    // The scope is a static that outlives the fixture, so a blank-canvas test would otherwise pass
    // it on to the next one.
    PresetStore::blankScope = false;
}

// A framing inspector with its presets section over one canvas, inside a window; the toasts and
// the menus are recorded. The store starts empty of user presets and built-ins unless asked.
struct PresetFixture {
    QWidget window;
    std::unique_ptr<CanvasView> canvas;
    EditorState state = EditorState::initial(Defaults::standard());
    std::vector<QString> toasts;
    int userEdits = 0;
    // The last menu handed to the popUpMenu hook; the fixture neither shows it nor deletes it.
    QMenu *lastMenu = nullptr;
    std::unique_ptr<FramingInspector> in;
    // Found inside `in`, so it must not be used once the inspector is gone.
    FramingPresetSection *section = nullptr;

    explicit PresetFixture(const std::vector<QString> &customNames = {}, bool keepBuiltins = false,
                           bool blank = false) {
        clearFramingPresetKeys();
        // Counts of drawn pictures start from nothing drawn in this process.
        FramingPresetThumbs::forget();
        // Has to follow the clearing, which turns the scope off again.
        PresetStore::blankScope = blank;
        if (!keepBuiltins)
            for (const FramingPreset &p : PresetStore::builtins())
                PresetStore::hide(p.name);
        std::vector<FramingPreset> custom;
        // Paddings rise by ten in the order of the names, so {"A", "B"} get 10 and 20 and a test
        // can tell from the framing which preset was applied.
        double padding = 10;
        for (const QString &n : customNames) {
            FramingPreset p;
            p.name = n;
            p.padding = padding;
            padding += 10;
            custom.push_back(p);
        }
        PresetStore::saveCustom(custom);
        canvas = openCanvas(plainCapture(400, 300, blank));
        FramingInspector::Hooks h;
        // The hooks hold `this`, so the fixture must stay where it was built; its declared
        // destructor and unique_ptr members rule out copying and moving.
        h.canvas = [this] { return canvas.get(); };
        h.setUserEditedFraming = [this] { ++userEdits; };
        h.showToast = [this](const QString &t, double) { toasts.push_back(t); };
        h.popUpMenu = [this](QWidget *, QMenu *m) { lastMenu = m; };
        h.presentPicker = [](QWidget *) {};
        // Answers yes at once, so a deletion runs through without a dialog.
        h.confirmDeletion = [](const QString &) { return true; };
        in = std::make_unique<FramingInspector>(std::move(h), state, Defaults::standard());
        QWidget *built = in->build();
        built->setParent(&window);
        section = presetSectionOf(*in);
    }
    ~PresetFixture() {
        // The inspector goes while the canvas and the window still exist, and before the keys are
        // cleared, so nothing it might store on its way out stays behind.
        in.reset();
        clearFramingPresetKeys();
    }
    CanvasFraming &f() { return canvas->document().framing; }
    std::size_t undoCount() { return canvas->document().undoStack.size(); }
    FramingPresetCommands &commands() { return section->commands(); }
    // Read from the store, not from the section's widgets, so it shows what is stored and in which
    // order.
    std::vector<QString> names() {
        std::vector<QString> out;
        for (const FramingPreset &p : PresetStore::all())
            out.push_back(p.name);
        return out;
    }
};

} // namespace pictavo::test
