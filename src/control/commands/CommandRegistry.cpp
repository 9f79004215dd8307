/*
 * Keeps the table of command names and decides whether a command can run. A fixed list of rows
 * gives a name and a family; build turns each row into a CommandInfo, whose need comes from the
 * family unless a rule for the single command replaces it. The finished vector is built once and
 * never changed, and find looks names up through an index of pointers into it. lacking then weighs
 * an entry's need against what the media services offer at that moment, so callers should ask it,
 * or runs, and not test needs alone.
 */
#include "control/commands/CommandRegistry.h"

#include "canvas/automation/ReviewLintAudit.h"
#include "control/catalogue/CommandSets.h"

#include <unordered_map>

namespace pictavo::CommandRegistry {

namespace {

// One line of the table. Everything else about a command is worked out in build from the name and
// the family, so adding a command starts with a row here; a name without one is unknown to find.
struct Row {
    // Views a string literal, so it stays valid for the life of the program and can be copied into
    // CommandInfo or used as a map key without owning the text.
    std::string_view name;
    Family family;
};

// Every command, grouped by family.
const Row rows[] = {
    {"ping", Family::session},
    {"logMark", Family::session},
    {"sessionLog", Family::session},
    {"logClear", Family::session},
    {"manifest", Family::session},
    {"toggleTerminal", Family::session},
    {"currentFile", Family::session},
    {"editorCount", Family::session},
    {"termClearActivity", Family::session},
    {"terminalInfo", Family::session},
    {"notifyHistory", Family::session},
    {"done", Family::session},
    {"headLog", Family::session},
    {"historyDebug", Family::session},
    {"captureArea", Family::documents},
    {"captureWindow", Family::documents},
    {"openTest", Family::documents},
    {"newBlankCanvas", Family::documents},
    {"openImage", Family::documents},
    {"export", Family::documents},
    {"exportEditable", Family::documents},
    {"quickSave", Family::documents},
    {"fullScreenInfo", Family::documents},
    {"toggleFullScreen", Family::documents},
    {"fullScreenConfig", Family::documents},
    {"uiSwitchHistory", Family::documents},
    {"openSettings", Family::documents},
    {"screenshot", Family::documents},
    {"switchHistory", Family::documents},
    {"zoom", Family::documents},
    {"fitState", Family::documents},
    {"generateImage", Family::documents},
    {"shakeMenu", Family::documents},
    {"newBlank", Family::documents},
    {"newBlankSized", Family::documents},
    {"setCanvasSize", Family::documents},
    {"toggleSidebar", Family::documents},
    {"toggleInspector", Family::documents},
    {"close", Family::documents},
    {"dirList", Family::documents},
    {"dirCreate", Family::documents},
    {"dirRename", Family::documents},
    {"dirDelete", Family::documents},
    {"dirSelect", Family::documents},
    {"fileList", Family::documents},
    {"fileMove", Family::documents},
    {"sidebarMode", Family::documents},
    {"showPanel", Family::documents},
    {"setLanguage", Family::documents},
    {"setShortcut", Family::documents},
    {"shortcutDump", Family::documents},
    {"windowShot", Family::documents},
    {"addPencil", Family::creation},
    {"importAnnotations", Family::creation},
    {"objectCatalog", Family::creation},
    {"addCounter", Family::creation},
    {"addCallout", Family::creation},
    {"addText", Family::creation},
    {"typeNew", Family::creation},
    {"beginNew", Family::creation},
    {"commit", Family::creation},
    {"editText", Family::creation},
    {"objectPicker", Family::creation},
    {"iconInfo", Family::creation},
    {"addIcon", Family::creation},
    {"addImageObject", Family::creation},
    {"addPoly", Family::creation},
    {"penAddPoint", Family::creation},
    {"editWrap", Family::creation},
    {"addShape", Family::creation},
    {"addRect", Family::creation},
    {"buildScene", Family::scene},
    {"reviewPanel", Family::review},
    {"align", Family::selection},
    {"alignObjects", Family::selection},
    {"selInfo", Family::selection},
    {"delete", Family::selection},
    {"undo", Family::selection},
    {"redo", Family::selection},
    {"geometry", Family::selection},
    {"count", Family::selection},
    {"group", Family::selection},
    {"rotateGroup", Family::selection},
    {"resizeGroup", Family::selection},
    {"clickSelect", Family::selection},
    {"selectTool", Family::selection},
    {"setLocked", Family::selection},
    {"select", Family::selection},
    {"dragHandle", Family::selection},
    {"selectAll", Family::selection},
    {"selectCard", Family::selection},
    {"viewportInfo", Family::selection},
    {"rotateHit", Family::selection},
    {"cardCorners", Family::selection},
    {"clickKind", Family::selection},
    {"arrow", Family::selection},
    {"moveCard", Family::selection},
    {"moveLayer", Family::selection},
    {"selectAnn", Family::selection},
    {"selectNone", Family::selection},
    {"annoSummary", Family::selection},
    {"annoRect", Family::selection},
    {"union", Family::selection},
    {"textBoxMode", Family::styleSetters},
    {"setCorner", Family::styleSetters},
    {"setCornerStyle", Family::styleSetters},
    {"setOpacity", Family::styleSetters},
    {"setShadow", Family::styleSetters},
    {"setShadowFull", Family::styleSetters},
    {"setOutline2", Family::styleSetters},
    {"setCardShadow", Family::styleSetters},
    {"setGlobalLight", Family::styleSetters},
    {"setBoxPad", Family::styleSetters},
    {"setLineSpacing", Family::styleSetters},
    {"setTextBox", Family::styleSetters},
    {"setStroke", Family::styleSetters},
    {"setVAlign", Family::styleSetters},
    {"setFontSize", Family::styleSetters},
    {"setFillOpacity", Family::styleSetters},
    {"setCalloutOval", Family::styleSetters},
    {"setStrokeGrad", Family::styleSetters},
    {"setFillGrad", Family::styleSetters},
    {"setStrokeBright", Family::styleSetters},
    {"setYawPitch", Family::styleSetters},
    {"setCounterGroup", Family::styleSetters},
    {"setCounterStart", Family::styleSetters},
    {"counterState", Family::styleSetters},
    {"setCounterScale", Family::styleSetters},
    {"setCounterNumStyle", Family::styleSetters},
    {"setMosaic", Family::styleSetters},
    {"setHalftone", Family::styleSetters},
    {"setOutlines", Family::styleSetters},
    {"setKnockout", Family::styleSetters},
    {"setColor", Family::styleSetters},
    {"smartInvert", Family::styleSetters},
    {"setShadowsOn", Family::styleSetters},
    {"applyStyleFrom", Family::styleTransfer},
    {"styleSummary", Family::styleTransfer},
    {"setStyle", Family::styleTransfer},
    {"applyStylePreset", Family::styleTransfer},
    {"setSelColor", Family::styleTransfer},
    {"configAnno", Family::styleTransfer},
    {"gradPicker", Family::styleTransfer},
    {"saveStyle", Family::styleTransfer},
    {"popStyle", Family::styleTransfer},
    {"listStylePresets", Family::styleTransfer},
    {"applyStylePresetNamed", Family::styleTransfer},
    {"setBgOpacity", Family::framing},
    {"bgImageTags", Family::framing},
    {"setBg", Family::framing},
    {"setAutoBalance", Family::framing},
    {"setIpadOrient", Family::framing},
    {"setFrameYaw", Family::framing},
    {"crop", Family::framing},
    {"bgCrop", Family::framing},
    {"savePreset", Family::framing},
    {"applyPreset", Family::framing},
    {"setBgRotation", Family::framing},
    {"skLive", Family::framing},
    {"framingDump", Family::framing},
    {"setBgHalftone", Family::framing},
    {"bannerLint", Family::lint},
    {"layoutReport", Family::lint},
    {"contrastAt", Family::lint},
    {"subjectRect", Family::lint},
    {"faceRect", Family::lint},
    {"clearAll", Family::lint},
    {"audit", Family::lint},
    {"selText", Family::text},
    {"setText", Family::text},
    {"setTextPath", Family::text},
    {"setTextPathPoints", Family::text},
    {"setFont", Family::text},
    {"fonts", Family::text},
    {"loadFont", Family::text},
    {"fontSpecimen", Family::text},
    {"splitTextRuns", Family::text},
    {"mergeTexts", Family::text},
    {"setTextRuns", Family::text},
    {"textToPath", Family::text},
    {"replaceText", Family::text},
    {"linkInfo", Family::objects},
    {"setMaskShape", Family::objects},
    {"clipToObject", Family::objects},
    {"releaseClip", Family::objects},
    {"setAutoContrast", Family::objects},
    {"removeBg", Family::objects},
    {"restoreObjectBg", Family::objects},
    {"mattingModels", Family::objects},
    {"setSilhouette", Family::objects},
    {"upscaleObject", Family::objects},
    {"convertAnchors", Family::objects},
    {"moveAnchor", Family::objects},
    {"curveShape", Family::objects},
    {"toggleAnchor", Family::objects},
    {"selectAnchor", Family::objects},
    {"anchorsDump", Family::objects},
    {"animKeys", Family::keyframes},
    {"easePopover", Family::keyframes},
    {"videoKeyframe", Family::keyframes},
    {"setKeyEase", Family::keyframes},
    {"setAnimLoop", Family::keyframes},
    {"videoSetKey", Family::keyframes},
    {"setParamKey", Family::keyframes},
    {"animParam", Family::keyframes},
    {"selectKeyframe", Family::keyframes},
    {"easingCurveShot", Family::keyframes},
    {"editSmart", Family::html},
    {"nativeToHTML", Family::html},
    {"htmlInfo", Family::html},
    {"videoInfo", Family::video},
    {"videoSeek", Family::video},
    {"minimapSeek", Family::video},
    {"timelineViewport", Family::video},
    {"timelineRows", Family::video},
    {"timelineDrag", Family::video},
    {"canvasDrag", Family::video},
    {"videoState", Family::video},
    {"videoLoop", Family::video},
    {"trackSettings", Family::video},
    {"togglePlay", Family::video},
    {"setBarHeight", Family::video},
    {"videoTimelineZoom", Family::video},
    {"clipTrimPreview", Family::video},
    {"videoToolbar", Family::video},
    {"videoSetFade", Family::videoEdit},
    {"videoReverse", Family::videoEdit},
    {"videoAppendReversed", Family::videoEdit},
    {"clearVideoClips", Family::videoEdit},
    {"removeRange", Family::videoEdit},
    {"videoCut", Family::videoEdit},
    {"videoSplitBase", Family::videoEdit},
    {"videoTrim", Family::videoEdit},
    {"videoClipTrim", Family::videoEdit},
    {"videoConvertBase", Family::videoEdit},
    {"setTransition", Family::videoEdit},
    {"transitionProbe", Family::videoEdit},
    {"addVideoObject", Family::videoObjects},
    {"replaceVideoObject", Family::videoObjects},
    {"exportImageAsVideo", Family::videoObjects},
    {"imageVideoStatus", Family::videoObjects},
    {"setVideoAspect", Family::videoObjects},
    {"videoSnapshot", Family::videoObjects},
    {"setVideoColor", Family::videoObjects},
    {"videoExport", Family::videoExport},
    {"videoExportGIF", Family::videoExport},
    {"videoExportStatus", Family::videoExport},
    {"videoExportCancel", Family::videoExport},
    {"audioMix", Family::audio},
    {"setMasterVolume", Family::audio},
    {"setClipAudio", Family::audio},
    {"audioClips", Family::audio},
    {"mixerLevel", Family::audio},
    {"setVideoVolumeEnvelope", Family::audio},
    {"setBaseAudio", Family::audio},
    {"videoAddAudio", Family::audio},
    {"setAudioClip", Family::audio},
    {"deleteAudioClip", Family::audio},
    {"toolbarProbe", Family::probes},
    {"inspectorTab", Family::probes},
    {"accordionToggle", Family::probes},
    {"htDump", Family::probes},
    {"htProbe", Family::probes},
    {"vcProbe", Family::probes},
    {"gridProbe", Family::probes},
    {"segProbe", Family::probes},
    {"accordionDump", Family::probes},
    {"inspectorScroll", Family::probes},
    {"alignProbe", Family::probes},
    {"viewProbe", Family::probes},
    {"uiClick", Family::probes},
    {"keyEquiv", Family::probes},
    {"iv2Frames", Family::probes},
    {"chipPin", Family::probes},
    {"openColorWell", Family::probes},
    {"addHTML", Family::async},
    {"addHTMLAnimation", Family::async},
    {"updateHTML", Family::async},
    {"htmlToNative", Family::async},
    {"transcribe", Family::async},
    {"sceneCuts", Family::async},
    {"colorSample", Family::async},
    {"motionTrace", Family::async},
    {"openVideo", Family::async},
    {"blankVideo", Family::async},
    {"videoSaveProject", Family::async},
    {"setMatting", Family::async},
    {"removeObjectBg", Family::async},
    {"downloadMatting", Family::async},
    {"audioAnalyze", Family::async},
};

// What a family that is not part of this build needs; empty when it runs.
std::string_view familyNeeds(Family family) {
    // The switch lists every family and has no default, which lets a compiler that checks enum
    // switches point out a family that is added later but not handled here.
    switch (family) {
    case Family::session:
        return {};
    case Family::documents:
        return {};
    case Family::creation:
        return {};
    case Family::scene:
        return {};
    case Family::review:
        return {};
    case Family::selection:
        return {};
    case Family::styleSetters:
        return {};
    case Family::styleTransfer:
        return {};
    case Family::framing:
        return {};
    case Family::lint:
        return {};
    case Family::text:
        return {};
    case Family::objects:
        return {};
    case Family::keyframes:
        return {};
    case Family::html:
        return {};
    case Family::video:
    case Family::videoEdit:
    case Family::videoExport:
    case Family::audio:
    case Family::videoObjects:
        return {};
    case Family::probes:
        // This is only the starting value: needsOverrides clears it for every probe now in the
        // table. A new row in this family is lacking until it gets an entry there too.
        return "the inspector probes";
    case Family::async:
        // As with the probes, each asynchronous command in the table has an override with an empty
        // need, so this text applies to one that is added without an override.
        return "media services";
    }
    return "a later build";
}

// Commands whose needs differ from their family's.
const std::unordered_map<std::string_view, std::string_view> &needsOverrides() {
    // Keys and values are views of literals, so the map owns no text. An empty value has a
    // meaning: the command runs, whereas a name that is absent keeps its family's need. With the
    // current table only subjectRect and faceRect come out of build with a need, although their
    // family, lint, has none.
    static const std::unordered_map<std::string_view, std::string_view> overrides{
        // Faces and the subject wait for the media services' detection; the matting commands
        // of the asynchronous frame run in every build.
        {"subjectRect", "media services"},
        {"faceRect", "media services"},
        // The media analyses run in every build; the mix report answers outside video mode.
        {"transcribe", ""},
        {"sceneCuts", ""},
        {"colorSample", ""},
        {"motionTrace", ""},
        {"audioAnalyze", ""},
        {"setMatting", ""},
        {"removeObjectBg", ""},
        {"downloadMatting", ""},
        // The inspector's probes and drivers, the object picker's, the inspector tab and the
        // colour wells, the video bar's and the video colour group's.
        {"htProbe", ""},
        {"htDump", ""},
        {"accordionToggle", ""},
        {"accordionDump", ""},
        {"chipPin", ""},
        {"iv2Frames", ""},
        {"segProbe", ""},
        {"alignProbe", ""},
        {"viewProbe", ""},
        {"inspectorScroll", ""},
        {"uiClick", ""},
        {"keyEquiv", ""},
        {"gridProbe", ""},
        {"objectPicker", ""},
        {"inspectorTab", ""},
        {"openColorWell", ""},
        {"toolbarProbe", ""},
        {"vcProbe", ""},
        // The text run commands run on the canvas's own split, merge and run operations.
        {"splitTextRuns", ""},
        {"mergeTexts", ""},
        {"setTextRuns", ""},
        // The HTML object commands run on the offscreen renderer of every build.
        {"addHTML", ""},
        {"addHTMLAnimation", ""},
        {"updateHTML", ""},
        {"htmlToNative", ""},
        // Video loading and the project save run in every build.
        {"openVideo", ""},
        {"blankVideo", ""},
        {"videoSaveProject", ""},
        // The transition probe blends two frames of its own and needs no video mode.
        {"transitionProbe", ""},
    };
    // Each call hands out a reference to the same map, which is why build may compare an iterator
    // from one call with end() from another.
    return overrides;
}

// "index" of these counts something other than annotations.
bool indexIsAnnotation(std::string_view name) {
    // A list of exceptions: a name not listed here counts as taking an annotation index, even if
    // it has no index at all. A new command whose index counts something else must be added, or an
    // object id could be turned into an annotation's position and then be read as, say, a preset
    // number.
    return name != "switchHistory" && name != "uiSwitchHistory" && name != "applyStylePreset" &&
           name != "inspectorTab" && name != "openColorWell" && name != "setAudioClip" &&
           name != "deleteAudioClip";
}

// The export's status is published for any thread; a client polls it while the export keeps
// the main thread busy.
bool offMain(std::string_view name) {
    return name == "videoExportStatus";
}

// Makes one CommandInfo per row, in the order of the table. The need is settled in steps, each
// able to replace the one before: the family's, then the file command rule, then the override for
// the name. For sceneCuts the async family gives "media services" and the override empties it; for
// faceRect the lint family gives nothing and the override sets "media services".
std::vector<CommandInfo> build() {
    std::vector<CommandInfo> out;
    for (const Row &row : rows) {
        // The initialisers follow the member order of CommandInfo. The last two are both bool, so
        // swapping them would still compile and would quietly send commands to the wrong thread.
        CommandInfo info{row.name, row.family, familyNeeds(row.family), indexIsAnnotation(row.name),
                         offMain(row.name)};
        // The library folder commands run on the file layer of the server itself.
        if (row.family == Family::documents && CommandSets::isFileCommand(row.name))
            info.needs = {};
        // This must stay the last step, since the override has the final word on a command. The
        // test is for presence and not for a non-empty value, because an empty override has to
        // clear the family's need.
        if (const auto it = needsOverrides().find(row.name); it != needsOverrides().end())
            info.needs = it->second;
        out.push_back(info);
    }
    return out;
}

} // namespace

// Builds the table on the first call and returns the same vector after that. The language runs the
// initialisation of a local static once even when several threads arrive together, and since the
// vector is const afterwards its entries never move, which find depends on.
const std::vector<CommandInfo> &all() {
    static const std::vector<CommandInfo> entries = build();
    return entries;
}

const CommandInfo *find(std::string_view name) {
    // The index stores pointers to the elements of the vector from all(), so that vector must be
    // complete first; calling all() inside the initialiser ensures it. Building the map once keeps
    // later lookups from walking the whole table.
    static const std::unordered_map<std::string_view, const CommandInfo *> index = [] {
        std::unordered_map<std::string_view, const CommandInfo *> m;
        // The loop variable has to be a reference: with a copy, the address stored below would
        // point at a local that is gone after the pass. emplace leaves an existing key alone, so
        // if a name had two rows the first would win.
        for (const CommandInfo &info : all())
            m.emplace(info.name, &info);
        return m;
    }();
    // Views are hashed and compared by their characters, so the caller's name may be a temporary
    // that lives just for this call. The pointer returned refers to the static table: the caller
    // must not free it and may keep it until static objects are destroyed at exit.
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

// An empty need settles the answer at once. For the two detection commands the services' hooks are
// tested afresh at each call, so the answer can change while the process runs, although needs
// stays "media services" throughout.
bool lacking(const CommandInfo &info) {
    if (info.needs.empty())
        return false;
    const auto &media = ReviewLint::backgroundRemoval();
    // The two names are matched to different hooks: faceRect needs faceRects, and subjectRect
    // needs removeBackground. One command can therefore be available while the other is not.
    if (info.name == "faceRect")
        return !media.faceRects;
    if (info.name == "subjectRect")
        return !media.removeBackground;
    // Any other need has no run-time test, so it counts as unmet. A command given a new need text
    // stays unavailable until a check for it is added above.
    return true;
}

// An unknown name gives false just as a lacking one does. A caller that must tell the two apart
// uses find first and then lacking.
bool runs(std::string_view name) {
    const CommandInfo *info = find(name);
    return info && !lacking(*info);
}

// Meant for an entry that lacking has refused: it does not check this itself, and with an empty
// need the sentence would end after "it needs". For faceRect the error reads "faceRect is not
// available in this build: it needs media services".
nlohmann::json notAvailable(const CommandInfo &info) {
    return {{"ok", false},
            {"code", "not_available"},
            {"error", std::string(info.name) + " is not available in this build: it needs " +
                          std::string(info.needs)}};
}

} // namespace pictavo::CommandRegistry
