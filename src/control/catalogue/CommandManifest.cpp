/*
 * Holds the names and client-facing descriptions of the commands in one constant table and answers
 * two questions about it: what is listed, in table order, and whether a given name is listed. The
 * lookup builds a set of names from the table on its first call and uses that set from then on, so
 * a new table entry appears in both answers without a second list to maintain. Nothing here runs a
 * command or checks its arguments; the defaults, ranges and error texts in the descriptions are
 * plain text and must be kept in step with the code that handles each command. The table is filled
 * during static initialisation and does not change afterwards, which both functions rely on.
 */
#include "control/catalogue/CommandManifest.h"

#include <algorithm>
#include <unordered_set>

namespace pictavo::CommandManifest {

namespace {

// Catalogue order is the order `manifest` lists; suggestions sort by name instead.
const std::vector<CommandEntry> catalogue{
    {"ping", ""},
    {"captureArea",
     "Start an area capture of the screen. Without arguments the selection overlay opens; x, y,"
     " w, h (X screen points from the top-left, all four) capture that rectangle without it."
     " With the rectangle it replies once the capture has landed: path (the saved file), width"
     " and height in pixels. The overlay replies ok:true as soon as it is shown"},
    {"openTest",
     "Open a new editor window on a generated test image of w x h pixels (w, h integers,"
     " default 900 x 600; values below 1 become 1; a number with a fraction counts as"
     " absent). Replies ok:true"},
    {"newBlankCanvas",
     "Present the new-canvas dialog (same as the menu item; the user picks the size) and reply"
     " ok:true at once, without waiting for it to close. With w and h (pixels, 1..16384; below"
     " 16 becomes 16) the canvas opens without the dialog and the reply gives its width and"
     " height"},
    {"selText", ""},
    {"textBoxMode", ""},
    {"setCorner",
     "Corner radius of the selected shapes (r, px, default 3); with nothing selected it"
     " sets the default for new shapes"},
    {"setCornerStyle",
     "Corner style of a shape or of the card (corner, style, radius; card:true targets the"
     " screenshot card; index picks the annotation). The inspector follows. Replies ok:true"},
    {"align", "Text alignment of the selected texts (a: 0 left / 1 center / 2 right, default 0)"},
    {"alignObjects",
     "Align or distribute objects (mode: \"left\", \"centerX\"/\"center\"/\"hcenter\", \"right\", "
     "\"top\", \"centerY\"/\"middleY\"/\"middle\"/\"vcenter\", \"bottom\", "
     "\"distributeX\"/\"distributeH\"/\"hdistribute\", "
     "\"distributeY\"/\"distributeV\"/\"vdistribute\", or \"baseline\" for text baselines; "
     "indices=[...] or the selection; relativeTo \"selection\" (default) or \"canvas\"). Replies "
     "ok, mode and moved (0 when nothing ran)"},
    {"selInfo", "Describe the current selection (probe). Requires an open editor (\"no editor\")"},
    {"addPencil",
     "Add a freehand pencil stroke (points=[[x,y],...] required; lw line width px default"
     " 8; sm smoothing default 0.98; outline px default 0) -> index. Missing or malformed"
     " points returns ok:false \"bad args\". Unrecognized keys come back as ignoredKeys"},
    {"delete",
     "Delete annotations (index=one, or indices=[...] for a batch with a single undo). Redo"
     " misplacements without clearAll (which would also remove video-object clips)"},
    {"importAnnotations",
     "Import annotations from a JSON file (path: an array of annotations in the .pvproj schema); "
     "mode \"replace\" replaces the document's annotations, anything else appends. Replies the "
     "import result; a missing path returns ok:false with a hint on the expected file"},
    {"bannerLint", "Lint the banner layout of the current document against the thresholds of its "
                   "aspect-ratio class; thresholds={class:{threshold:value}} overrides them "
                   "(anything else uses the defaults). Replies the lint findings. Read-only"},
    {"layoutReport",
     "Report the layout of every element of the current document (positions and sizes). Read-only"},
    {"contrastAt", "Measure the contrast behind one annotation (index, whole integer, default -1; "
                   "a bad index answers its own error). Read-only"},
    {"subjectRect", "Find the main subject of the base photo and reply its rectangle, for placing "
                    "text next to it instead of over it. Read-only"},
    {"faceRect", "Find the faces in the base photo and reply their rectangles. Read-only"},
    {"clearAll",
     "Clear all annotations, leaving only the base (reset misplacements/leftovers from a"
     " previous session). Safe to call at the start of production. In a clip-style video"
     " project the footage clips themselves are annotations — those are KEPT (response"
     " reports keptFootage); pass all:true to wipe them too. HTML-animation clips are"
     " treated as material and removed"},
    {"objectCatalog",
     "Render a contact sheet PNG of matching icons to path (required): source \"lucide\""
     " (default) / \"emoji\" / \"cursor\", query filters by name (default all), limit"
     " (default 60), bg [r,g,b(,a)] 0..1 background (default white). Replies path, count"
     " and ids (icon names in sheet order) for addIcon. \"No match (change the query)\""
     " when nothing matches"},
    {"logMark", "Measurement: mark a phase milestone (label). Kept in the sessionLog timeline"},
    {"sessionLog",
     "Measurement: return the command timeline (t/ms/gap/marker) + summary (thinking wait"
     " vs server processing)"},
    {"logClear", "Reset the measurement log"},
    {"undo", "Undo one step (buildScene/delete are single steps). Returns the resulting annotations"
             " count — verify it instead of assuming"},
    {"redo", "Redo one step. Returns the resulting annotations count"},
    {"setOpacity",
     "Opacity of the selected annotations (v 0..1, default 1); also carried into their"
     " keyframes. With nothing selected it sets the default for new annotations"},
    {"setShadow",
     "Legacy single drop-shadow size of the selection (index selects first; v px, default 0"
     " = off). For full control (color, blur, offset, several shadows) use setShadowFull"},
    {"setShadowFull",
     "Drop shadows of an annotation (index selects it). shadows=[{...},...] replaces the whole "
     "list (an empty array removes all; replies count); otherwise the request itself changes one "
     "shadow. Shadow keys: type (\"drop\"/\"inner\"), color [r,g,b(,a)], opacity (0.5), offsetX "
     "(0), offsetY (6), blur (8), spread (0), blend (\"normal\"), knockout, grain, contour, taper. "
     "useGlobalLight is retired and answers with a warning"},
    {"setCardShadow",
     "Shadow of the screenshot card: the shadow keys of setShadowFull (type, color, opacity, "
     "offsetX, offsetY, blur, spread, blend, ...) applied to the card's first shadow (one is made "
     "from the legacy card-shadow settings when the card has none). Replies ok:true"},
    {"setGlobalLight",
     "Global light source (enabled, angle degrees(90=down), distance px). NOTE: retired on"
     " 2026-07-09 — the value is stored for old files but no longer drives shadow direction"
     " (the response carries a warning). Set angle/distance per shadow with setShadowFull"
     " instead"},
    {"setBoxPad",
     "Text box padding of the selected texts (v px, default 0; vertical padding = 0.6 x v)"},
    {"setLineSpacing",
     "Line spacing multiplier of the selected texts (v, default 0 = the font's natural"
     " spacing)"},
    {"setTextBox", "Text box behind the selected texts (mode: 0 none, 1 rectangle, 2 rectangle 2, 3"
                   " rounded; default 0)"},
    {"setStroke",
     "Turn the text stroke (outline) of the selected texts on or off (on, default true)"},
    {"setVAlign", "Vertical alignment of the selected texts in their box (v: 0 top / 1 middle / 2"
                  " bottom, default 1)"},
    {"setFontSize",
     "Font size of the selected texts (s px, default 24, at most 1000); also the text being"
     " edited"},
    {"setFillOpacity", "Fill opacity of the selected shapes (o 0..1, default 1)"},
    {"setCalloutOval",
     "Callout bubble shape of the selected callouts (oval: true oval / false box, default"
     " false)"},
    {"setStrokeGrad", "Gradient on the stroke of an annotation (index, or the selection): "
                      "stops=[[loc,r,g,b(,a)],...] (at least 2 entries, values 0..1) or "
                      "idx/gradient (a stored preset number); angle in degrees. Answers with a "
                      "warning naming the indices whose tool has no stroke"},
    {"setStrokeBright",
     "Stroke brightness of the selected annotations (v -1..1, default 0; clamped)"},
    {"setYawPitch", "3D tilt of the selected shapes (yaw, pitch in degrees; an omitted one stays"
                    " unchanged); carried into keyframes"},
    {"setBgOpacity",
     "Opacity of the screenshot card itself (v 0..1, default 1; clamped). Replies ok:true"},
    {"setFillGrad",
     "Gradient fill of an annotation (index, or the selection): stops=[[loc,r,g,b(,a)],...] (at "
     "least 2 entries of 4 or 5 numbers, 0..1; wins over idx) or idx/gradient (a stored preset "
     "number); angle in degrees. A malformed stops list or preset number returns ok:false naming "
     "the problem; tools without a fill answer with a warning"},
    {"setCounterGroup",
     "Counter group of the selected counters (g 0..2, default 0; clamped). Selected"
     " counters move to that group and take its shared style"},
    {"addCounter", "Add a numbered counter badge (x, y, default 40,40; g counter group, default 0; "
                   "value sets the number; suffix e.g. \".\") -> index, id, number and label. "
                   "Unrecognized keys come back as ignoredKeys"},
    {"setCounterStart",
     "First number of a counter group (g group 0..2, default 0; n start, default 1)."
     " Replies ok:true"},
    {"counterState",
     "Counters of the document: counters (one dictionary per counter: group, number, index)"
     " and starts (the start number of each group)"},
    {"setCounterScale", "Size scale of the selected counters (v, default 1, at least 0.2)"},
    {"setCounterNumStyle",
     "Counter number format (0 digits/1 Roman/2 uppercase letters/3 lowercase letters)"},
    {"setText",
     "Replace the text of the one selected text annotation (text, default empty). Replies"
     " ok:true"},
    {"setMosaic",
     "Mosaic/blur of the selected redaction annotations: style (0 square, 1 blur, 2"
     " hexagon, 3 crystal), s intensity, t strength 0..100 (mapped to a blur scale); each"
     " applied only when given"},
    {"setHalftone", "Halftone of an annotation (index, else the selection or the default): style "
                    "(number, or \"dot\"/\"line\"/\"circular\"/\"hatched\"/\"cmyk\"), dotSize "
                    "(screen pitch px), angle (degrees), sharpness, colorMode "
                    "(\"mono\"/\"duotone\"/\"color\"), fgColor/bgColor [r,g,b(,a)] 0..1, enabled, "
                    "fade, fadeAngle, fadeInvert. Absent keys leave the setting unchanged"},
    {"addCallout",
     "Callout bubble (x/y/w/h + tail tip tx/ty). text sets the bubble text (default"
     " \"Aa\"), color the bubble color ([r,g,b(,a)] 0..1, \"#rrggbb\" / \"#rrggbbaa\", or a"
     " CSS basic name), size the font px (default 28). Further styling via configAnno."
     " Unrecognized keys come back as ignoredKeys"},
    {"applyStyleFrom",
     "Copy the style of annotation from (integer, default 0) onto the current selection."
     " Replies ok:true"},
    {"styleSummary",
     "Style of one annotation (index, default 0) as a dictionary: color, stroke, fill,"
     " font, shadow, opacity and the tool-specific fields"},
    {"setTextPath",
     "Put text on a path (index or id, else the selection; mode required: 0 straight, 1 free "
     "curve, 2 arc; curvature for the arc, default 0; inside:true runs the text inside the arc; "
     "points=[[x,y],...] sets the free path). Replies applied (index, textPathMode, curvature, "
     "inside per text) and ignoredKeys. Errors: \"bad index N\", a non-text annotation, nothing "
     "selected, or \"mode: expected 0 (straight), 1 (free curve) or 2 (arc)\""},
    {"setTextPathPoints",
     "Number of interior control points of the free text path of the selected texts"
     " (interior, default 1)"},
    {"openImage",
     "Open a PNG (path). Embedded terminal sessions stay bound to their original document:"
     " a different path requires newWindow:true, and subsequent commands still target the"
     " original document."},
    {"addText",
     "Add a text annotation (x,y,text,style,size,color) -> index. color = text color"
     " ([r,g,b(,a)] 0..1, \"#rrggbb\", or a CSS name); omit for the current style's color"},
    {"setStyle", "Current text style preset (style, whole integer, required). Replies ok:true; no"
                 " editor or no valid style returns \"bad args\""},
    {"typeNew", "Type a new text at (x, y) (default 0,0) with text, as the keyboard would, and "
                "commit it. Unrecognized keys come back as ignoredKeys"},
    {"beginNew", "Begin a new text at (x, y) (default 0,0) with the initial text and leave it in"
                 " editing mode (finish with commit). Unrecognized keys come back as ignoredKeys"},
    {"commit", "Commit the text being edited. Replies ok:true (also when nothing is being edited)"},
    {"editText",
     "Start editing the text annotation at index (required integer). Replies ok:false \"bad"
     " args\" without an editor or index"},
    {"geometry", "Geometry of the canvas and the current selection (probe)"},
    {"fonts", "The fonts: installed families, the downloadable catalogue (downloadable) and usage "
              "notes (pass a family as fontFamily to configAnno/addText; fontWeight 100..900 or "
              "0..1; downloadable families load on first use)"},
    {"loadFont", "Make a font family usable (family, required): a catalogue family is downloaded "
                 "and registered. Replies family, loaded and a note; ok stays true when it did not "
                 "load. \"family required\" without one"},
    {"generateImage", "Generate a picture from a text prompt through the cloud service and save it "
                      "as a file (prompt, required; aspect_ratio default \"4:5\"; model default "
                      "\"turbo\"; resolution default \"1K\"). Needs a signed-in cloud account; "
                      "\"prompt required\" without a prompt. Long-running"},
    {"fontSpecimen",
     "Write a specimen sheet PNG of fonts to path (required): families=[...] (default the"
     " catalogue). Replies path and count; \"render failed\" when nothing could be drawn"},
    {"export",
     "Export the flattened image to path (required); the format follows the extension: png,"
     " jpg/jpeg, webp, pdf, svg. selection:true exports only the selected annotations."
     " Replies ok with the result; \"bad args\" without editor or path"},
    {"exportEditable",
     "Export the editable PNG (the image with the document embedded, re-openable with"
     " openImage) to path (required). Replies ok with the result"},
    {"count", "Number of annotations in the current document -> count"},
    {"bgImageTags",
     "Tags of the editor's background image (tags: array of strings) and blank (whether the"
     " canvas is a blank canvas)"},
    {"setOutlines",
     "Outlines around an annotation (index selects first): w1 width px of the first outline"
     " (default 0 = none), c1 color [r,g,b] 0..1 or auto1:true for an automatic color, o1"
     " its opacity; w2/c2/auto2/o2 the same for the second outline"},
    {"setFont", "Font of the selected texts: family (name; any non-string value means the system "
                "default), weight (number: CSS 100..900 or native 0..1), italic (boolean); each "
                "applied only when given"},
    {"setBg", "Framing of the screenshot card in one call (every key has a default, so omitted "
              "ones reset): kind (background kind code, default 0), gradient (preset number, 0), "
              "color [r,g,b] 0..1 (light gray), padding (64), inset (0), corner radius (12), "
              "shadow (0.45), alignX/alignY (0.5), ratio (0 = free), wallpaper (0), frame (device "
              "frame style, 0), blur (0). The inspector follows. Replies ok:true"},
    {"setAutoBalance",
     "Turn auto balance of the card framing on or off (on, default false); drops the frozen"
     " canvas size. Replies ok:true"},
    {"setIpadOrient",
     "Orientation of the iPad device frame (landscape: true horizontal / false vertical,"
     " default false). Replies ok:true"},
    {"group", "Group annotations (indices=[...]) -> groupID (ok:false when no group was made)"},
    {"rotateGroup", "Rotate annotations as one rigid body (indices=[...] selects first, else the"
                    " selection; deg degrees, default 0)"},
    {"resizeGroup",
     "Resize two or more selected unlocked annotations as one group (indices=[...] selects first): "
     "scale (0.05..20) for a relative resize, or corner (0 TL, 1 TR, 2 BL, 3 BR) with x, y (world "
     "coordinates of the dragged corner). Replies bboxBefore and bbox ([x, y, w, h]); errors name "
     "a missing selection, a bad scale or corner"},
    {"clickSelect",
     "Click an annotation as the mouse would (index, default 0; respects groups and locks)"
     " -> selection (the selected indices after the click)"},
    {"setSelColor", "Color of the selected annotations (r, g, b 0..1, each 0 when omitted)"},
    {"selectTool", "Select a drawing tool (raw: the tool code, default 0), as the toolbar does"},
    {"objectPicker",
     "Set the object picker of the editor (category integer, default 0; query search text,"
     " default empty). Replies ok:true"},
    {"iconInfo",
     "Sizes of the icon sets: lucide and emoji (number of icons, -1 when unavailable) and"
     " cursors"},
    {"addIcon", "Place a stamp icon at the canvas centre (id: the icon name from objectCatalog; "
                "source \"lucide\" (default) / \"emoji\" / \"cursor\"; kind: the cursor number for "
                "the cursor source; size px width (above 1; height keeps the icon's proportions); "
                "x, y to move it) -> index, id, count and rect. An unknown id returns ok:false "
                "with a hint to look ids up with objectCatalog"},
    {"addImageObject", "Place an image file as an image object (path; x, y, default 0,0) -> index, "
                       "id and rect. ok:false with a negative index when the file cannot be loaded "
                       "(\"could not load an image from path ...\") or when it would place the "
                       "document inside itself (code smart_object_cycle)"},
    {"addHTML", "Render HTML into an object on the canvas (html inline, or htmlPath: a UTF-8 file; "
                "x, y top-left, default 40,40; w CSS px layout width, default 400; h, default fit "
                "to the content; scale render resolution, default 2; decompose:true makes one "
                "object per top-level part; animTIn/animTOut/fadeIn/fadeOut display window and "
                "fades in seconds). Long-running; replies index and id. \"missing html (pass html "
                "inline or htmlPath=file)\" without HTML. Needs an open editor"},
    {"transcribe",
     "On-device speech transcription of an audio or video file (path, required; locale, default "
     "\"ja-JP\"; maxChars per segment, default 26; terms vocabulary hints, a list or one "
     "comma-separated string; t0/t1 file seconds to limit the range; srtPath to also write a "
     "SubRip file; lowConfidence threshold above 0 lists doubtful segments; timelineTimes:true "
     "maps the times onto the open video project's timeline). Long-running; replies the segments"},
    {"sceneCuts",
     "Hard cuts of a movie (path, default the open editor's primary video; from seconds, default "
     "0; to seconds, default -1 = the end). Long-running; replies the cut times. \"missing path "
     "(and no open video to default to)\" without either"},
    {"colorSample",
     "Average color of a region of one movie frame (path, default the open editor's primary video; "
     "t seconds, default 0; x, y, w, h in source pixels). Long-running; replies the sampled color"},
    {"motionTrace", "How a region of a movie changes over a short window (path, default the open "
                    "editor's primary video; x, y, w, h in source pixels; from/to seconds, default "
                    "0 and -1 = the end). Long-running; replies the motion over time"},
    {"addHTMLAnimation",
     "Render animated HTML (html or htmlPath) into a video clip placed on the timeline (x, y "
     "default 40,40; w default 400; h default fit; scale default 2; animTIn/animTOut display "
     "window in timeline seconds; duration 0.1..30 s, default the window length; fps 5..60, "
     "default 30; fadeIn/fadeOut; below: insert under that annotation; convert \"native\"/\"auto\" "
     "to convert into native annotations and keyframes). Long-running; replies index, id, rect, "
     "path, duration, fps, canvasW/canvasH and timing or clipping notes. Needs an open editor"},
    {"updateHTML",
     "Re-render an existing HTML object with new HTML (index or id; html, or htmlPath when no html "
     "key is given; w, scale, duration (above 0 gives an animation clip), fps; each defaults to "
     "the object's saved value). Long-running; replies index, id, w and h. Needs an open editor"},
    {"htmlToNative",
     "Convert an HTML object (index or id) into native annotations and keyframes, editable in the "
     "normal GUI (one undo step reverts). Long-running; replies converted, groupID, indices and "
     "parts; on failure the object is left unchanged with the reason. Needs an open editor"},
    {"nativeToHTML",
     "Export native annotations as HTML: index (its whole group), id, or groupID. Replies"
     " the HTML source and the members; \"bad index\" when nothing is chosen"},
    {"htmlInfo",
     "HTML source and settings of an HTML object (index): html, scale, duration, fps, w, h."
     " \"Not an HTML-derived object\" for other annotations"},
    {"linkInfo", "Link information of an annotation (index, default 0): linkedSourceURL,"
                 " hasSmartPayload, videoPath, imageBytes; ok:false for a bad index"},
    {"quickSave", "Quick-save the current document, as the editor's quick-save action does. Replies"
                  " ok:true"},
    {"currentFile",
     "The current editor's document: open:false when no editor is open; otherwise open:true with "
     "the document's details, among them pixelW and pixelH (the base image size in pixels)"},
    {"editorCount", "Number of open windows (+held=held in the background)"},
    {"terminalInfo", "Terminal info of the current editor (sessionID/busy/visible/key)"},
    {"fullScreenInfo", "Full-screen state of the current editor window (probe)"},
    {"toggleFullScreen",
     "Enter/exit full screen for the current editor window (the window manager's"
     " full-screen state of the window; the green-button equivalent). For verification"},
    {"fullScreenConfig", "Configure the editor's full-screen mode with the request's keys and "
                         "reply the resulting configuration"},
    {"termClearActivity",
     "Forget the recent-command times of all terminal sessions, so no terminal pane counts"
     " as busy because of recent commands. Replies ok:true"},
    {"uiSwitchHistory",
     "Switch the editor to another document as the history sidebar does: path (a file) or"
     " index (history entry, default 0). Replies ok with the result"},
    {"buildScene",
     "Build a whole scene in one undo step: objects=[{type: \"text\" (default) / \"counter\" / "
     "\"callout\" / \"poly\" / any addShape name, x, y, w, h, text, style, size, color, g, value, "
     "suffix, tx, ty, points, preset, wrapW / maxW (wrap or fit Japanese text), keys (keyframes), "
     "plus configAnno keys}], required; canvasW/canvasH fix the canvas size (alignX/alignY place "
     "the card); exportPath exports the result. Replies per object index, id, rect, number, "
     "warnings, ignoredKeys/invalidKeys, preset, wrapped, fittedFontSize"},
    {"reviewPanel", "Add a review panel beside the image: a strip listing numbered review items "
                    "(items=[...], required, not empty; title, default \"改善点\"; panelWidth, "
                    "default max(420, 0.24 x image width); accent, panelColor, inkColor as [r,g,b] "
                    "0..1; path opens that image first; exportPath exports the result)"},
    {"setMaskShape",
     "Mask an annotation with an outline (index default 0; shape: 0 none, 1 rectangle, 2"
     " ellipse, 3 triangle, 4 star, 5 polygon, 6 heart)"},
    {"clipToObject",
     "Clip annotation index to the shape of annotation maskIndex (both default 0; ok:false"
     " when they are the same)"},
    {"releaseClip",
     "Release the clipping of annotation index (default 0; ok:false when it is not clipped)"},
    {"setAutoContrast",
     "Automatic text contrast of a text annotation (index default 0; on default true)"},
    {"openSettings", "Open the settings window, optionally on a tab (tab: an integer or a string of"
                     " digits). Replies ok:true"},
    {"removeBg",
     "Remove the background of the base photo of an image canvas (the subject stays). Not"
     " for blank canvases or video: for image objects use removeObjectBg {index} /"
     " setMatting {index, model}"},
    {"setLocked", "Lock or unlock an annotation (index default 0; locked default true); locked"
                  " annotations ignore clicks and group moves"},
    {"setFrameYaw",
     "3D rotation of the screenshot card (yaw, pitch, roll in degrees; each applied only"
     " when given); annotations stay anchored to the card"},
    {"crop", "Crop the base image to the rectangle x, y, w, h (document points), undoable like"
             " the crop tool. Replies the annotation count after the crop; \"bad args\" for an"
             " empty rectangle or one that misses the image"},
    {"bgCrop",
     "Crop the card's image edges (top, bottom, left, right: fractions 0..0.9 of the"
     " card); tool:true crops only the left edge as the crop tool leaves it, commit:true fits"
     " the canvas to the cropped card."
     " Replies canvasW and canvasH"},
    {"select", "Select the annotation at index (required integer); \"bad args\" without it"},
    {"screenshot",
     "Write an image of the editor window to path (required). Replies ok with the result"},
    {"switchHistory",
     "Open the history entry at index (required) in the current editor. Replies ok and"
     " count (annotations afterwards)"},
    {"zoom", "Zoom the canvas (factor, default 1.0). Replies ok:true"},
    {"fitState", "How the canvas fits the window (the fit state of the current editor). Probe"},
    {"newBlank", "The same as newBlankCanvas: the new-canvas dialog, or w and h without it"},
    {"newBlankSized", "Create a blank canvas of a given size without a dialog (w,h)"},
    {"configAnno",
     "Configure annotations directly (index or indices=[...], plus any annotation"
     " configuration keys: color, stroke, fill, font, size, opacity, shadow, corner, text,"
     " ...). Replies the fields applied and the keys it did not recognize"},
    {"removeObjectBg",
     "Remove the background of an image object with the built-in subject mask (id or index; "
     "enabled:false restores the picture). Long-running; needs an open editor. Restore later with "
     "restoreObjectBg; for a chosen model use setMatting"},
    {"restoreObjectBg",
     "Undo the background removal of an image object (index, default -1; ok:false without a"
     " valid index)"},
    {"setMatting",
     "Remove the background of an image object non-destructively with a chosen matting model (id: "
     "stable annotation id, wins over index; index; model, default \"isnet\" — see mattingModels; "
     "enabled:false restores the picture from before the cut-out). \"image id not found\" for an "
     "unknown id. Long-running; needs an open editor"},
    {"mattingModels",
     "Background-removal models: id, name, ready, downloadable, sizeMB each. Download one"
     " with downloadMatting"},
    {"downloadMatting",
     "Download a background-removal model (model) off the UI thread and wait for completion"
     " (up to 150s)."},
    {"setSilhouette",
     "Silhouette of an image object (index default -1; source, color, gradient,"
     " gradientAngle, enabled). ok:false unless the annotation is an image object with an"
     " image"},
    {"addPoly",
     "Add a polygon (points=[[x,y],...] with 3 or more vertices; color, fillColor, filled, "
     "strokeEnabled, lineWidth, opacity, rotationDeg) -> index and id. Fewer than 3 vertices "
     "returns ok:false, a negative index and \"points must contain 3+ [x,y] vertices\""},
    {"setCanvasSize", "Fix the canvas size (w, h in points; each optional). Replies ok:true"},
    {"toggleSidebar", "Show or hide the editor's sidebar. Replies ok:true"},
    {"toggleInspector", "Show or hide the editor's inspector. Replies ok:true"},
    {"sidebarMode",
     "Show the cloud library (cloud:true) or the local capture history (cloud:false, the"
     " default; a non-boolean counts as false) in the editor's sidebar. Replies ok:true;"
     " \"no editor\" without an editor"},
    {"close", "Close the current editor window as its close button does. A window that owns a "
              "terminal session is kept (replies kept:true with a note); use newWindow:true "
              "elsewhere for a separate editor"},
    {"savePreset",
     "Save the current framing as a custom framing preset (name, required). \"no editor or"
     " missing name\" otherwise"},
    {"applyPreset", "Apply the framing preset of that name (name, required; an unknown name changes"
                    " nothing). Replies cropL, cropT, padding and inset afterwards"},
    {"dragHandle",
     "Drag a selection handle as the mouse would (index: handle number, default 0; x, y"
     " target, default 0)"},
    {"editWrap",
     "Drag the wrap handle of a text (side: handle number, default 7; x, y target, default"
     " 0). Replies ok:true"},
    {"gradPicker", "Open the gradient picker for the fill (fill:true, default) or the stroke"
                   " (fill:false). Replies ok:true"},
    {"saveStyle", "Save the selected annotation's style as a custom style (shape style, annotation"
                  " preset or line style, by its tool). Replies ok:true"},
    {"popStyle",
     "Remove custom styles from the end of the lists (shape: how many shape styles, line:"
     " how many line styles; default 0). Replies ok:true"},
    {"addShape", "Add a shape (shape, or kind, a name from the shape table: e.g. \"rect\", "
                 "\"ellipse\", \"arrow\", \"line\", \"blur\", \"spotlight\", \"magnifier\"; "
                 "default \"rect\"; x, y, w, h default 40, 40, 200, 140; style keys such as color, "
                 "fillColor, filled, lineWidth, opacity) -> index and id. An unknown name returns "
                 "ok:false listing the valid shapes. Blur, spotlight and magnifier on a blank "
                 "canvas answer with a warning. Unrecognized keys come back as ignoredKeys"},
    {"audit", "Audit the annotations of the current document: results, one dictionary per audited "
              "annotation. Read-only"},
    {"setBgRotation",
     "Rotate the screenshot card (deg degrees, default 0; yaw, pitch degrees and depth"
     " optional). Replies canvasW and canvasH"},
    {"skLive",
     "Switch the live 3D device frame rendering (on: boolean; omitted toggles). Replies on"},
    {"selectAll", "Select all annotations, as Ctrl+A does"},
    {"selectCard", "Select the screenshot card (the framing layer)"},
    {"viewportInfo", "Viewport of the canvas: the visible part, zoom and scroll position (probe)"},
    {"dirList", "Directory listing (scope:'local'=save-folder tree + current position / 'cloud'=all"
                " cloud folders + usage)"},
    {"dirCreate",
     "Create a folder (path, relative to the save folder, required; parents are made too)."
     " scope:\"cloud\" creates it in the cloud library instead. An existing folder replies"
     " ok with note \"already exists\""},
    {"dirRename",
     "Rename a folder (path: its relative path, newName: the new last name; \"/\" in it"
     " becomes \"-\"). Replies the new path. Refused when a folder of that name exists."
     " scope:\"cloud\" renames in the cloud by moving every file (replies movedFiles)"},
    {"dirDelete", "Delete a folder (path, required). Local folders go to the Trash (restorable);"
                  " scope:\"cloud\" deletes the folder and all its contents permanently"},
    {"dirSelect",
     "Switch the local browse position = the save-follow folder (omit path for root). The"
     " capture auto-save destination follows"},
    {"fileList",
     "Captures in a folder (path relative to the save folder; omit for the root), newest"
     " first: files (name, path, size, mtime), count and subfolders. scope:\"cloud\" lists"
     " the cloud files of that folder (id, name, url, size, folder, createdAt)"},
    {"fileMove",
     "Move a capture into a folder (file: absolute path of a file inside the save folder;"
     " toPath: destination folder, omit for the root). Hidden sidecars move along; a name"
     " clash gets a numbered name. Replies from and to. scope:\"cloud\" moves the cloud"
     " file id instead"},
    {"rotateHit", "Hit-test the rotation handle at x, y (default 0,0) (probe)"},
    {"cardCorners", "Corner points of the screenshot card in canvas coordinates (probe)"},
    {"clickKind", "What a click at x, y (default 0,0) would hit on the canvas (probe)"},
    {"arrow", "Simulate an arrow-KEY press to nudge the current selection (code:"
              " 123=left/124=right/125=down/126=up, shift=10px step). Debug/verification only — it"
              " does NOT create an arrow annotation; to draw an arrow use addShape with"
              " shape:\"arrow\""},
    {"moveCard",
     "Place the screenshot card in the canvas (alignX, alignY 0..1, default 0.5; offsetX,"
     " offsetY px, default 0). Replies imgOrigin and the first annotation's world position"},
    {"openVideo",
     "Open a movie, animated GIF or blank video project (.pvvproj) in the video editor (path, "
     "required; newWindow:true opens a separate window and keeps the current project; reload:true "
     "re-reads the file and its project sidecar without saving first). Replies only when the first "
     "frame is ready (up to 30s): videoDuration, videoObjects, pixelW, pixelH, annotations. \"file "
     "not found: <path>\" leaves the current project untouched"},
    {"videoInfo",
     "Video state of the editor: duration, time, trimIn, trimOut, annotations, multiClip,"
     " clips and the track settings; \"not video mode\" outside video mode"},
    {"notifyHistory",
     "Post the history-changed notification so the library views reload. Replies ok:true"},
    {"videoSeek",
     "Seek the video to t (seconds, required); pauses playback and scrolls the timeline to"
     " the playhead. Replies the timelineViewport state; \"missing t\" without t"},
    {"minimapSeek",
     "Seek through the timeline minimap to t (seconds, required), as a click on the minimap"
     " does. Replies the timelineViewport state"},
    {"timelineViewport",
     "Timeline view state: contentW, visX, visW, playheadX and the axis duration; \"no"
     " timeline\" outside video mode"},
    {"audioClips",
     "Audio of the project: audio (one dictionary per audio clip: index, name, start,"
     " srcIn, srcOut, duration, volume, fades, muted) and clips (the audio settings of each"
     " video clip)"},
    {"audioMix",
     "The whole audio mix of the video project: master volume, base audio, clips and audio"
     " tracks with their levels. \"not video mode\" outside video mode"},
    {"setMasterVolume",
     "Master volume of the video project (volume 0..2, 1 = 100%, required; clamped)."
     " Replies masterVolume"},
    {"setClipAudio",
     "Audio of video clips (indices=[...], index or id): volume 0..2, fadeIn/fadeOut"
     " seconds, muted, solo, on. Replies the clips changed; \"missing index / id /"
     " indices\" without a target"},
    {"audioAnalyze",
     "Levels of the real export mix of the open video project over time (t0/from and t1/to seconds "
     "to limit the range). Long-running. Needs an open editor (\"no editor\")"},
    {"videoKeyframe",
     "Add a keyframe at the current video time to the selected annotations (nothing outside"
     " video mode). Replies ok:true"},
    {"setKeyEase",
     "Easing of one keyframe (index: annotation, default 0; key: keyframe number, default 0): "
     "cp=[x1,y1,x2,y2] cubic-bezier control points (x1, x2 within 0..1), or ease (a named easing; "
     "absent = linear). Replies keyIndex and keyState; \"bad index/key\" when out of range"},
    {"splitTextRuns",
     "Split a text annotation (index or id) into one text per style run. Replies indices"
     " and count"},
    {"mergeTexts",
     "Merge text annotations (indices=[i, j, ...], two or more) into one text with style"
     " runs -> index (and id)"},
    {"setTextRuns",
     "Replace the partial-style runs of a text (index or id; runs=[{len, size?, color?,"
     " weight?, italic?}] or its JSON text; [] clears). Replies index and runs (count)"},
    {"setAnimLoop",
     "Loop an annotation's animation (index or id; period seconds > 0, at least 0.05; count, "
     "default 0 = endless; alternate, default false; delay seconds, default 0). Without a positive "
     "period the loop is cleared. Replies index, loop and id"},
    {"videoSetKey",
     "Set a position keyframe of an annotation (index default 0; t seconds default 0; cx,"
     " cy center, optional). Replies ok:true"},
    {"setParamKey",
     "Place parameter keyframes. Single form: index (default 0), t seconds (default 0), "
     "params={key: number, ...} and/or key + value. Batch form: keys=[{t, key/value or params, "
     "ease}, ...] for index or indices=[...] (all entries are validated before anything changes; "
     "verbose:true echoes the keys). Replies written, keyCount, keyIndices and warnings"},
    {"animParam", "Value of an animated parameter (index default 0; t seconds default 0; key e.g."
                  " \"opacity\") -> value"},
    {"animKeys",
     "Keyframes: with index, that annotation's keyframes (keys, keyCount; brief:true for the short "
     "form; \"bad index\" when out of range); without index, a summary of every annotation that "
     "has keyframes (annotations, count; verbose:true for the full form)"},
    {"done", "Press the editor's Done button (save and close as the button does). Replies ok:true"},
    {"videoSetFade",
     "Fade in/out of an annotation in a video (index or id required; fadeIn/in, fadeOut/out"
     " seconds, 0 clears). Replies index, fadeIn and fadeOut as stored"},
    {"blankVideo",
     "Open an empty video canvas (w, h px 2..8192, default 640x360; dur seconds 0.1..3600, default "
     "3 (duration is an alias used when dur is absent); color background, default transparent; "
     "newWindow:true for a separate window). Replies ready, pixelW, pixelH, videoDuration, "
     "transparent, videoSaveTarget, saveDir. Save it with videoSaveProject. Unrecognized keys come "
     "back as ignoredKeys"},
    {"editSmart",
     "Open the smart object at index (default 0) for editing: the HTML edit sheet, the"
     " nested editor of a converted group, or the linked source, as a double-click does"},
    {"addVideoObject",
     "Place a movie file as a video object (path; x, y center in image points, default 200;"
     " below: insert under that layer) -> index. \"could not load video: <path>\" when it"
     " cannot be read"},
    {"replaceVideoObject",
     "Replace the movie of a video object (path required; index, default -1 = the"
     " selection) keeping its place and timing. \"missing path\" / \"file not found:"
     " <path>\""},
    {"exportImageAsVideo",
     "Export the image document as a video (its animations over their duration). Replies"
     " started:true at once; poll imageVideoStatus"},
    {"imageVideoStatus",
     "Status of exportImageAsVideo: done:false while running, else the outcome (path or"
     " error) with done:true"},
    {"mixerLevel",
     "Audio level of an audio clip at a time (clip index default 0; t seconds default 0) ->"
     " level"},
    {"togglePlay", "Play or pause the video, as the transport button does. Replies ok:true"},
    {"videoReverse",
     "Reverse playback of the video (on: boolean; omitted toggles). Replies reversed"},
    {"moveLayer",
     "Move an annotation to a layer position (annIndex; omit it to move the card; toZ 0 ="
     " backmost, the card counting as one position). Replies cardZ and the new index"},
    {"videoAppendReversed",
     "Append a reversed copy of the base video (current trims and cuts) so it plays forward"
     " then backward. Undo with clearVideoClips"},
    {"clearVideoClips", "Remove the extra clips added by videoAppendReversed. Replies ok:true"},
    {"setVideoAspect",
     "Aspect ratio of the video canvas (ratio = width / height; 0 = the footage's own ratio)"},
    {"setVideoVolumeEnvelope",
     "Volume envelope of the base video (points=[[time, volume], ...], output seconds,"
     " volume 0..2; empty clears)"},
    {"setBaseAudio", "Base video audio (muted boolean; volume 0..2; each optional)"},
    {"videoSnapshot",
     "Save a frame of the video canvas as PNG (t seconds, optional: seek first; force:true"
     " refreshes video objects; path, optional). Replies path, t, canvasW, canvasH;"
     " \"snapshot failed\" outside video mode"},
    {"setVideoColor",
     "Color grading of the video (brightness, contrast, saturation, temperature, each"
     " optional and clamped; curve=[[x,y],...] tone curve)"},
    {"setBarHeight",
     "Height of the video timeline bar (h px, default 168; at least 180). Replies the"
     " timelineViewport state"},
    {"removeRange",
     "Delete the output time range a..b (seconds; t0/t1 accepted as aliases) from the"
     " timeline; shiftAnnotations (default true) ripples later content earlier. \"range is"
     " empty\" when b <= a + 0.02"},
    {"videoCut",
     "Cut video clips at t (seconds; default the playhead): indices=[...], index, or the"
     " selection. \"not video mode\" outside video mode"},
    {"selectAnn", "Select the annotation at index (default 0), as a click in the layer list does"},
    {"selectNone", "Deselect everything"},
    {"inspectorTab",
     "Select an inspector tab (index: 0, 1 or 2; other values 0 or 2). Replies ok:true"},
    {"framingDump",
     "Framing inspector state: tab, shown rows, corner and corner radii, selected card"
     " corners, device frame and its colour, alignment and offsets, with canvasW and canvasH"},
    {"accordionToggle",
     "Open the inspector section (accordion chip) with that title (title). ok:false when no"
     " section of that title exists"},
    {"addRect",
     "Add a filled rect (x,y,w,h,filled,color). color accepts [r,g,b(,a)] 0..1, \"#rrggbb\""
     " / \"#rrggbbaa\", or a CSS basic name; an unparseable color returns ok:false (not"
     " silently red). Unrecognized keys come back as ignoredKeys — for richer styling use"
     " addShape or configAnno"},
    {"annoSummary", "List the annotations with their properties (index for one; fields=[...] or "
                    "\"a,b\" keeps only those keys plus index and id; compact:true keeps tool, "
                    "text, x, y, w, h and the timing/video keys). \"bad index N\" when index is "
                    "not an annotation. Use it to re-list indices after deletions"},
    {"convertAnchors",
     "Turn the shape at index (default 0) into a custom anchor shape whose points can be"
     " edited"},
    {"moveAnchor",
     "Move anchor k (default 0) of the shape at index (default 0) by dx, dy (default 0)"},
    {"curveShape",
     "Toggle all tangents of a custom shape (index required) between straight and smooth."
     " Replies index; \"missing index (or id)\" / \"bad index N (annotation count M)\""},
    {"setKnockout",
     "Knockout (the annotation cuts through what lies under it) of the annotation at index"
     " (whole integer, default 0; on default true)"},
    {"textToPath",
     "Replace the text annotation at index (default 0) by a vector shape of its glyphs"},
    {"toggleAnchor",
     "Toggle anchor k (default 0, counted over all subpaths) of the shape at index (default"
     " 0) between corner and smooth"},
    {"selectAnchor", "Select the shape at index (default 0) and its anchor k (default 0)"},
    {"anchorsDump",
     "The anchors of the shape at index (default 0): subpaths with their points and tangents"},
    {"annoRect", "Rectangle of the annotation at index (default -1): x, y, w, h in canvas and image"
                 " coordinates; \"bad index\" otherwise"},
    {"union", "Combine the shapes at indices=[...] into one shape (their union) -> index"},
    {"setColor",
     "Color of the annotation at index (whole integer, default 0): color \"#rrggbb\" or a"
     " CSS basic name (default \"black\")"},
    {"smartInvert",
     "Smart invert of the annotation at index (default 0): mode, sensitivity (default 50),"
     " invertStyle (default 1), fixed (a color kept as it is)"},
    {"segProbe",
     "Inspector probe: shape segment state, stroke well, tab, the header under the pointer"
     " and the frames of all inspector controls"},
    {"accordionDump",
     "Diagnostic dump of the current inspector panel's sections; ok:false without a panel"},
    {"openColorWell",
     "Open a color well's popover on the color tab (index: 0 stroke, 1 fill, 2 outline, 4"
     " background; other values the second outline)"},
    {"videoToolbar",
     "State of the video bar: cut and keyframe (whether those buttons are enabled)"},
    {"videoAddAudio",
     "Add an audio file to the video project (path required; t/start timeline seconds"
     " default 0; volume 0..2, fadeIn, fadeOut seconds). Replies the new audio clip index"},
    {"setAudioClip",
     "Edit an audio clip (index from audioClips.audio[].index, required): start/t, srcIn,"
     " srcOut, duration, volume, fadeIn, fadeOut, muted, locked, hidden, name"},
    {"deleteAudioClip",
     "Delete an audio clip (index, required; ripple:true moves later audio clips earlier)."
     " Replies deleted (its name)"},
    {"videoSaveProject",
     "Save the editor's non-destructive video project without a dialog (path, optional: the "
     ".pvvproj file for a blank video project; otherwise it saves to its own file or auto-saves "
     "into saveDir). Needs an open editor (\"no editor\")"},
    {"videoExport",
     "Start exporting the video (path, optional: .mp4/.m4v are remuxed losslessly, other"
     " extensions become .mov). Replies started:true at once; poll videoExportStatus, whose"
     " path is the actual output"},
    {"videoExportGIF",
     "Export the video as an animated GIF (path optional; t0/t1 output seconds range; fps"
     " 1..30, default 12; maxWidth px 16..4096, default 480). Poll videoExportStatus"},
    {"videoExportStatus",
     "Status of the running video export: done:false with progress 0..1, or the outcome"
     " (path or error) with done:true"},
    {"videoExportCancel",
     "Cancel the running video export; it ends with the cancelled outcome at its next"
     " check. Replies ok:true"},
    {"replaceText",
     "Find and replace in text annotations (find required; replace default empty; index"
     " limits it to one annotation). Replies replaced (how many texts changed) and indices"},
    {"listStylePresets",
     "Names of the visible style presets of a tool (tool: the tool code; default text) ->"
     " presets"},
    {"applyStylePresetNamed",
     "Apply the style preset of that name (name, required) to the annotation at index"
     " (default -1 = the selection)"},
    {"setTransition",
     "Transition at a cut (clip: boundary index, 0-based, default 0; type: \"fade\"/\"dip\", "
     "\"dissolve\"/\"crossfade\", \"wipeLeft\"/\"wipeRight\"/\"wipeUp\"/\"wipeDown\", "
     "\"slideLeft\"/\"push\"/..., \"zoom\", \"rotate\"; \"\" or \"none\" removes it; duration "
     "seconds, default 0.6, at least 0.05). Replies boundaries, clip, type, duration, transitions. "
     "\"no cut boundaries — make a cut first\" without cuts; \"clip out of range\" past the last "
     "boundary"},
    {"transitionProbe",
     "Compose a red (outgoing) and a blue (incoming) 64x64 frame with a transition (type, parsed "
     "as setTransition does; progress 0..1, default 0.5) and reply the type and five sampled "
     "pixels: left, center, right, top, bottom ([r,g,b] 0..255)"},
    {"manifest",
     "Catalog of all commands (the source this MCP auto-generates from). q=\"text\" filters"
     " by name/description substring (case-insensitive) — total = the unfiltered count."
     " Each entry carries longRunning when the command may take long; the MCP layer adds"
     " the tool name (pictavo_<cmd>, or the legacy snake_case tool)"},
    {"penAddPoint",
     "Draw with the pen tool step by step: x, y add a vertex; finish:true confirms the path "
     "(close, default true, closes it; needs 3+ vertices). Replies pendingPoints, and when "
     "finished the new shape's index and id. Neither vertex nor finish returns ok:false"},
    {"upscaleObject",
     "Upscale the image of an image object (index default -1; scale default 2); ok:false"
     " without a valid index or image"},
};

} // namespace

// Hands out the table itself, with names and descriptions in the order they are written above, so
// moving an entry changes the order a caller sees. An empty description is a valid entry: "ping",
// "selText" and "textBoxMode" have one, and code that shows descriptions has to cope with it. When
// a description is split over several literals, the compiler joins them with nothing in between,
// so the space between two words must stand at the end of one piece or the start of the next.
const std::vector<CommandEntry> &entries() {
    // Returned by reference, so no entries are copied and the addresses of entries stay the same
    // for the whole run. The vector is const and never refilled, so several threads can read it
    // without a lock. It must not be read from the static initialiser of another translation unit,
    // where it may still be empty.
    return catalogue;
}

// Compares the whole name with case: "ping" is found, while "Ping", "ping " and an empty name are
// not. Two names for similar work, such as "newBlankCanvas" and "newBlank", are found because each
// has its own entry; there is no alias rule. A true answer says only that the name is listed, not
// that the command can succeed now, since many of them need an open editor or particular
// arguments.
bool contains(std::string_view name) {
    // Built once, on the first call, and the language makes that first initialisation safe when
    // several threads arrive together. Later calls cost one hash lookup instead of a walk through
    // the whole table. The first call must come after the table has been initialised: a set built
    // from a table that is still empty would stay empty, and every later lookup would answer
    // false.
    static const std::unordered_set<std::string_view> names = [] {
        // The set stores views, not copies of the names, so it depends on the characters that the
        // table's entries refer to. They stay in place because the table is const and lives as
        // long as the program. The set is created after the table and is therefore destroyed
        // before it, so the views do not outlive their text at exit either.
        std::unordered_set<std::string_view> set;
        // The loop takes each entry by reference so that the stored view refers to the table's own
        // entry and not to a loop copy that ends with the iteration. Entries without a description
        // are inserted like the others. If a name were listed twice, the set would keep one of
        // them and the lookup would give the same answer, so a duplicate would show only in the
        // list that entries returns.
        for (const CommandEntry &e : catalogue)
            set.insert(e.name);
        // The lambda runs in place and its result initialises the const set, which is why filling
        // it needs no mutable variable outside and nothing can be added later.
        return set;
    }();
    // A set holds a name at most once, so the count is 0 or 1. `name` is only read during the call
    // and not kept, so a view of a temporary string may be passed.
    return names.count(name) > 0;
}

} // namespace pictavo::CommandManifest
