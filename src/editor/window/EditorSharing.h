#pragma once

#include "kit/pills/DragShareView.h"

#include <QByteArray>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace pictavo {

class AnnotationEditor;
class CanvasView;

// The header's quick actions that hand the document elsewhere without a save dialog: copy, pin,
// share and the drag-out chip. Copy, pin and share use the flattened image and leave unsaved
// edits unsaved; the drag saves an edited document into the library first, because what leaves
// is the library file.
namespace EditorSharing {

// The flattened document as a PNG without the embedded document; none when it cannot be made.
std::optional<QByteArray> flattenedPNG(CanvasView &canvas);

// The clipboard gets the image as PNG and TIFF; toast. False (nothing shown) without an image.
bool copyImage(AnnotationEditor &editor);
// A pinned window shows the image (through the shell's pin hook); toast. False without an image
// or without the hook.
bool pinImage(AnnotationEditor &editor);
// Writes the image into the private share folder and shows it in the file manager, from where it
// goes to any application (the Linux desktop has no share picker). The written file, or none.
std::optional<std::filesystem::path> shareImage(AnnotationEditor &editor);

// The share folder: "pictavo" in the user's runtime folder ($XDG_RUNTIME_DIR), mode 0700.
std::filesystem::path shareFolder();
// Writes `png` as `name` into `folder` (made 0700 when missing) atomically, mode 0600, after
// removing share files older than a day. The path, or none (`name` must be a plain file name).
std::optional<std::filesystem::path>
writeShareFile(const std::filesystem::path &folder, const std::string &name, const QByteArray &png,
               std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

// The drag-out chip's item: the library file of the document, written first when the document
// has unsaved edits or no library file (which marks it saved), and its image for the drag
// picture. None when it cannot be saved or read back.
std::optional<DragShareView::Item> masterForSharing(AnnotationEditor &editor);

// Sends the document's library file to the personal cloud space and puts its share link on the
// clipboard. Signed out, it asks to sign in first and sends nothing; a document with unsaved
// edits (or no library file) is saved into the library first. A failure says so and leaves the
// library file as it was.
// In video mode the edited video is rendered to a movie first (behind the progress sheet), and
// that movie is sent; it is removed once the service took it and kept when the upload failed.
void uploadToCloud(AnnotationEditor &editor);
// The video-mode branch of uploadToCloud (signed in already); nothing outside video mode.
void uploadVideoToCloud(AnnotationEditor &editor);

} // namespace EditorSharing

} // namespace pictavo
