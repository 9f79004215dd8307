#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pictavo {

// What the editor registry and its decisions ask of an editor. `AnnotationEditor` answers from
// its window and document; tests answer with fakes.
class RegisteredEditor {
public:
    virtual ~RegisteredEditor() = default;
    // The content key of the document shown (see terminalContentKey).
    virtual std::string terminalContentKey() const = 0;
    // The file of the document (the video project's in video mode); none while untitled.
    virtual std::optional<std::filesystem::path> documentURL() const = 0;
    virtual bool isVideoMode() const = 0;
    virtual bool hasUnsavedEdits() const = 0;
};

} // namespace pictavo
