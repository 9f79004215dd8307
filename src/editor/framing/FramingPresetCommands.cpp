/*
 * Carries out the preset actions: a lookup in PresetStore, a change to the canvas framing or to
 * the store, then a new current-preset state and a report through the hooks. The current preset is
 * not kept here; it is read from and written to the inspector's EditorState, with presetTransition
 * working out the new value. Framing changes go through applyInOneStep, so they share one way of
 * recording undo. Commands that alter the stored presets report presetsChanged, while apply,
 * discard and the default toggle report selectionChanged.
 */
#include "editor/framing/FramingPresetCommands.h"

#include "canvas/CanvasView.h"
#include "document/presets/PresetStore.h"
#include "editor/document/BuiltInFramings.h"
#include "editor/framing/FramingApply.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/FramingPresetBar.h"
#include "editor/state/EditorState.h"
#include "foundation/Localization.h"
#include "kit/presets/PresetCardView.h"

namespace pictavo {

namespace {

// Keeps the order of PresetStore::all(), which reorderPreset relies on when it saves the result as
// the new order.
std::vector<QString> shownPresetNames() {
    std::vector<QString> names;
    for (const FramingPreset &p : PresetStore::all())
        names.push_back(p.name);
    return names;
}

// The refresh hook holds the inspector by reference, so the returned object must not outlive it;
// the callers here use it as a temporary within one statement.
FramingApply framingApplyFor(FramingInspector &inspector, CanvasView &canvas) {
    FramingApply::Hooks hooks;
    hooks.isVideoMode = inspector.hooks().isVideoMode;
    hooks.refreshFramingControls = [&inspector] { inspector.syncControls(); };
    return FramingApply(canvas, std::move(hooks));
}

} // namespace

FramingPresetCommands::FramingPresetCommands(FramingInspector &inspector, Hooks hooks)
    : inspector_(inspector), hooks_(std::move(hooks)) {}

PresetState FramingPresetCommands::state() const {
    const EditorState &s = inspector_.state();
    // A modified flag without a current preset is reported as false; setState keeps the same rule
    // when writing.
    return {s.currentPresetName, s.currentPresetName && s.presetModified};
}

void FramingPresetCommands::setState(const PresetState &s) {
    inspector_.state().currentPresetName = s.current;
    inspector_.state().presetModified = s.current && s.modified;
}

void FramingPresetCommands::toast(const QString &text) {
    if (inspector_.hooks().showToast)
        inspector_.hooks().showToast(text, 2.0);
}

void FramingPresetCommands::markEdited() {
    auto &h = inspector_.hooks();
    if (h.setUserEditedFraming)
        h.setUserEditedFraming();
    if (h.refreshEditedMark)
        h.refreshEditedMark();
}

void FramingPresetCommands::presetsChanged() {
    if (hooks_.presetsChanged)
        hooks_.presetsChanged();
}

void FramingPresetCommands::selectionChanged() {
    if (hooks_.selectionChanged)
        hooks_.selectionChanged();
}

void FramingPresetCommands::endRenames() {
    if (hooks_.endRenames)
        hooks_.endRenames();
}

// True means a canvas was there, not that the framing changed: re-applying an identical framing
// drops the undo step and still returns true, so the caller goes on to update the state.
bool FramingPresetCommands::applyInOneStep(const FramingPreset &preset) {
    CanvasView *canvas = inspector_.canvas();
    if (!canvas)
        return false;
    // Has to come before the change, because the undo step must hold the framing as it was.
    canvas->recordUndo();
    framingApplyFor(inspector_, *canvas).applyFraming(preset);
    canvas->discardUndoIfUnchanged();
    return true;
}

FramingPreset FramingPresetCommands::plainFraming(const CanvasView &canvas) {
    return BuiltInFramings::neutralFraming(canvas.document().framing.bgAutoBalance);
}

bool FramingPresetCommands::isDefault(const QString &name) const {
    const auto def = PresetStore::defaultName();
    return def && samePresetName(*def, name);
}

void FramingPresetCommands::applyPresetByName(const QString &name) {
    // Committed before the state is read. With the section's hooks the store rename itself is
    // queued, so the lookup below still works on the old name.
    endRenames();
    const PresetState before = state();
    // With "A" current and unmodified, applying "A" turns it off. With "A" current but modified,
    // the test fails and the stored framing is applied again.
    if (before.selection() == PresetState::Selection::applied && before.isCurrent(name)) {
        deselectPreset();
        return;
    }
    const auto preset = PresetStore::find(name);
    if (!preset || !applyInOneStep(*preset))
        return;
    // Starts from the state read before the framing was applied, so anything the apply does to the
    // state on the way has no influence. The name is the one found in the store, not the caller's
    // spelling.
    setState(presetTransition(before, PresetEvent::apply, preset->name));
    selectionChanged();
    markEdited();
    toast(LE(QStringLiteral("%@ を適用しました"), preset->name));
    if (hooks_.focusCanvas)
        hooks_.focusCanvas();
}

void FramingPresetCommands::applyPresetByIndex(int index) {
    // Goes through applyPresetByName, so the position of the current, unmodified preset turns it
    // off just as a click does.
    FramingPresetBar::applyPresetByIndex(index,
                                         [this](const QString &name) { applyPresetByName(name); });
}

void FramingPresetCommands::deselectPreset() {
    CanvasView *canvas = inspector_.canvas();
    // Turning a preset off is a framing change like any other and can be undone; without a canvas
    // the current preset stays.
    if (!canvas || !applyInOneStep(plainFraming(*canvas)))
        return;
    setState(presetTransition(state(), PresetEvent::deselect));
    presetsChanged();
    markEdited();
    if (hooks_.focusCanvas)
        hooks_.focusCanvas();
}

void FramingPresetCommands::renamePreset(const QString &from, const QString &to) {
    endRenames();
    if (to.isEmpty() || samePresetName(from, to))
        return;
    // Held by value, so it survives the removal from the store further down.
    auto preset = PresetStore::find(from);
    if (!preset)
        return;
    const std::vector<QString> names = shownPresetNames();
    // The old name is still in the list here. If "B" is taken, renaming "A" to "B" yields a free
    // variant of "B" instead of overwriting that preset.
    const QString finalName = uniquePresetName(names, to);
    // The default mark and the order are read before the removal, while the store still knows the
    // preset by its old name.
    const bool wasDefault = isDefault(from);
    const std::vector<QString> order = PresetStore::order();
    PresetStore::remove(from);
    // A built-in is hidden under its old name; the renamed preset lives on as a custom one.
    if (PresetStore::isBuiltin(from))
        PresetStore::hide(from);
    preset->name = finalName;
    // Read after the removal, so that saving the list does not bring the old entry back.
    std::vector<FramingPreset> custom = PresetStore::custom();
    custom.push_back(*preset);
    PresetStore::saveCustom(custom);
    if (wasDefault)
        PresetStore::setDefaultName(finalName);
    // The arranged order names the preset under its new name, so its card stays where it was.
    if (!order.empty())
        PresetStore::setOrder(renamedInOrder(order, from, finalName));
    setState(presetTransition(state(), PresetEvent::rename, from, finalName));
    presetsChanged();
}

void FramingPresetCommands::reorderPreset(const QString &dragged, const QString &target) {
    // No result means there is nothing to move, and the saved order is left alone. Otherwise the
    // whole list of shown names is saved, not just the moved one.
    const auto names = reorderedPresetNames(shownPresetNames(), dragged, target);
    if (!names)
        return;
    PresetStore::setOrder(*names);
    presetsChanged();
}

void FramingPresetCommands::updatePreset(const QString &name) {
    CanvasView *canvas = inspector_.canvas();
    if (!canvas)
        return;
    PresetStore::update(framingApplyFor(inspector_, *canvas).currentFraming(name));
    // Only the current preset loses its modified mark. Storing the framing under another name
    // leaves the current preset and its mark as they were.
    if (state().isCurrent(name))
        setState(presetTransition(state(), PresetEvent::updateConfirmed));
    presetsChanged();
    toast(LE(QStringLiteral("プリセットを更新しました")));
}

void FramingPresetCommands::discardPresetChanges() {
    const PresetState s = state();
    if (!s.current)
        return;
    // If the preset is no longer in the store, the state stays as it is and no undo step is
    // recorded.
    const auto preset = PresetStore::find(*s.current);
    // An undo step, dropped when nothing changed: the discarded changes can be brought back.
    if (!preset || !applyInOneStep(*preset))
        return;
    setState(presetTransition(s, PresetEvent::discardChanges));
    selectionChanged();
    toast(LE(QStringLiteral("変更を破棄しました")));
}

std::optional<QString> FramingPresetCommands::duplicatePreset(const QString &name) {
    endRenames();
    auto preset = PresetStore::find(name);
    if (!preset)
        return std::nullopt;
    // The source's own name is always among the names in use, so the copy gets a different one. It
    // is saved as custom even when the source is built-in, and does not become current.
    preset->name = uniquePresetName(shownPresetNames(), preset->name);
    std::vector<FramingPreset> custom = PresetStore::custom();
    custom.push_back(*preset);
    PresetStore::saveCustom(custom);
    presetsChanged();
    toast(LE(QStringLiteral("「%@」として複製しました"), preset->name));
    return preset->name;
}

void FramingPresetCommands::toggleDefault(const QString &name) {
    if (isDefault(name)) {
        PresetStore::setDefaultName(std::nullopt);
        toast(LE(QStringLiteral("既定を解除しました")));
    } else {
        PresetStore::setDefaultName(name);
        toast(LE(QStringLiteral("「%@」を既定に設定しました"), name));
    }
    // The list itself is unchanged, so refreshing the bar and the card badges is enough and the
    // grid is not rebuilt.
    selectionChanged();
}

void FramingPresetCommands::deletePreset(const QString &name) {
    PresetStore::remove(name);
    if (PresetStore::isBuiltin(name))
        PresetStore::hide(name);
    // The transition is given the deleted name, so it can tell whether the current preset is the
    // one that went.
    setState(presetTransition(state(), PresetEvent::remove, name));
    presetsChanged();
    toast(LE(QStringLiteral("削除しました")));
}

QString FramingPresetCommands::proposedNewName() const {
    const PresetState s = state();
    // With a current preset the proposal is a free variant of its name, otherwise of the localized
    // fallback.
    return uniquePresetName(shownPresetNames(), s.current.value_or(LE("マイプリセット")));
}

QString FramingPresetCommands::saveNewPreset(const QString &typed, bool makeDefault) {
    QString base = PresetCardView::trimmedName(typed);
    if (base.isEmpty())
        base = QStringLiteral("プリセット");
    // The name saved can differ from the one typed: "  A  " is trimmed to "A" and, if "A" exists,
    // becomes a free variant. Callers should use the returned name.
    const QString name = uniquePresetName(shownPresetNames(), base);
    CanvasView *canvas = inspector_.canvas();
    if (!canvas)
        return name;
    std::vector<FramingPreset> custom = PresetStore::custom();
    custom.push_back(framingApplyFor(inspector_, *canvas).currentFraming(name));
    PresetStore::saveCustom(custom);
    // Set after the list is saved, so the default names a preset that is already stored.
    if (makeDefault)
        PresetStore::setDefaultName(name);
    setState(presetTransition(state(), PresetEvent::saved, name));
    presetsChanged();
    toast(LE(QStringLiteral("プリセット「%@」を保存しました"), name));
    return name;
}

} // namespace pictavo
