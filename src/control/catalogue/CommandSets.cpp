/*
 * Sorts commands into groups by looking the name up in fixed lists. The match is exact and
 * case-sensitive, so callers pass the canonical name: "set_opacity" does not match "setOpacity".
 */
#include "control/catalogue/CommandSets.h"

#include <algorithm>
#include <array>

namespace pictavo::CommandSets {

namespace {

// The array size must equal the number of names listed. A larger size would fill the rest with
// empty views, and an empty command name would then count as a member.
template <std::size_t N>
bool member(const std::array<std::string_view, N> &set, std::string_view cmd) {
    return std::find(set.begin(), set.end(), cmd) != set.end();
}

// The last four answer when a capture of a given area or window has landed or a canvas of a
// given size is open; their interactive forms answer as soon as the person is asked.
constexpr std::array<std::string_view, 20> asyncCmds{
    "addHTML",      "addHTMLAnimation", "updateHTML",    "htmlToNative",   "transcribe",
    "sceneCuts",    "colorSample",      "motionTrace",   "generateImage",  "openVideo",
    "blankVideo",   "videoSaveProject", "setMatting",    "removeObjectBg", "downloadMatting",
    "audioAnalyze", "captureArea",      "captureWindow", "newBlankCanvas", "newBlank"};

constexpr std::array<std::string_view, 23> selectionSetterCmds{
    "textBoxMode",     "setCorner",          "align",          "setOpacity",
    "setOutline2",     "setBoxPad",          "setLineSpacing", "setTextBox",
    "setStroke",       "setVAlign",          "setFontSize",    "setFillOpacity",
    "setCalloutOval",  "setStrokeBright",    "setYawPitch",    "setCounterGroup",
    "setCounterScale", "setCounterNumStyle", "setMosaic",      "setTextPathPoints",
    "setFont",         "setSelColor",        "setShadowsOn"};

constexpr std::array<std::string_view, 5> logSkip{"sessionLog", "logMark", "logClear", "manifest",
                                                  "ping"};

constexpr std::array<std::string_view, 7> fileCmds{
    "dirList", "dirCreate", "dirRename", "dirDelete", "dirSelect", "fileList", "fileMove"};

} // namespace

bool isAsync(std::string_view cmd) {
    return member(asyncCmds, cmd);
}
// Neither name is in asyncCmds, so isAsync is false for both and a caller choosing the
// asynchronous frame has to ask both functions.
bool opensImageFile(std::string_view cmd) {
    return cmd == "openImage" || cmd == "reviewPanel";
}
// Decides by name alone; whether the request really carries "indices" or "index" is not looked at
// here.
bool isSelectionSetter(std::string_view cmd) {
    return member(selectionSetterCmds, cmd);
}
bool isLogSkipped(std::string_view cmd) {
    return member(logSkip, cmd);
}
bool isFileCommand(std::string_view cmd) {
    return member(fileCmds, cmd);
}

} // namespace pictavo::CommandSets
