#pragma once

#include "foundation/ShortcutAction.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pictavo {

// The failure of a Shortcuts action: its message is shown to the user as it stands.
class PictavoIntentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the five Shortcuts actions reach: the control server's command execution (in process,
// never over the control port), the capture library and the captures.
struct ShortcutEnvironment {
    using Reply = nlohmann::json;
    // The synchronous dispatcher: a request line in, the reply out.
    std::function<Reply(std::string_view line)> handle;
    // The asynchronous command execution: the reply arrives later, on the main thread.
    std::function<void(std::string_view line, std::function<void(Reply)> completion)> handleAsync;
    // The newest capture of the library, if any.
    std::function<std::optional<std::filesystem::path>()> newestCapture;
    std::function<bool(const std::filesystem::path &)> isEditableAsVideo;
    // Interactive captures; empty while capture is not part of the build.
    std::function<void()> captureArea;
    std::function<void()> captureWindow;
    std::function<void()> activate;
    // Does what the hot key of the action does; empty where the hot-key actions are not wired.
    std::function<void(ShortcutAction)> performShortcut;
};

// The Shortcuts actions: capture an area or a window, edit the latest capture, put text on the
// open document, and run any control command with JSON arguments. Main thread.
class ShortcutIntents {
public:
    // Japanese source texts of the errors; thrown translated into the interface language.
    static constexpr const char *noCapturesText = "保存先フォルダにキャプチャがありません";
    static constexpr const char *noEditorText =
        "編集画面が開いていません。先に「最新のキャプチャを編集」を実行してください";
    static constexpr const char *addTextFailedText = "テキストを追加できませんでした";
    static constexpr const char *argsNotObjectText = "引数が JSON オブジェクトではありません: ";
    static constexpr const char *captureUnavailableText =
        "この版の Pictavo では画面キャプチャをまだ使えません";

    explicit ShortcutIntents(ShortcutEnvironment environment);

    void captureArea();
    void captureWindow();
    // The hot-key action stored as `rawName` (ShortcutActions::rawValue); false when no action
    // has that name.
    bool performShortcut(std::string_view rawName);
    // The path of the file it opened.
    std::string openLatestCapture();
    // The index of the new text annotation (-1 when the reply names none).
    std::int64_t addText(const std::string &text, std::optional<double> x, std::optional<double> y);
    // The reply as JSON text with sorted keys; empty when the reply has no JSON form.
    std::string runControlCommand(const std::string &cmd, const std::string &argsJSON);

private:
    nlohmann::json run(const nlohmann::json &request);

    ShortcutEnvironment env_;
};

} // namespace pictavo
