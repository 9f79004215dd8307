/*
 * Prepares the folder in which the built-in terminal's CLI agents start, and keeps its
 * configuration in step with the app's control port and token file. The environment structure
 * carries the inputs, and prepare runs the steps: create the folder, copy resources, write or
 * update the server entries, register the folder with codex, link the screenshots and write the
 * instructions. It can run again on an existing workspace, as each step first compares with what
 * is there. User content is kept where it can be told apart from generated content.
 */
#include "editor/terminal/AgentWorkspace.h"

#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedJson.h"
#include "platform/DebugLog.h"
#include "platform/Folders.h"
#include "platform/UserFileRead.h"
#include "platform/Utf8.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace pictavo::AgentWorkspace {

namespace fs = std::filesystem;

namespace {

// Follows instructionHeader in the finished text. After a change here, existing files that still
// begin with the header no longer equal the new text, so writeInstructionFiles replaces them.
constexpr const char *instructionBody =
    "\n# Pictavo workspace\n"
    "\n"
    "This is the working directory for Pictavo's built-in terminal. CLI agents\n"
    "(claude code / codex / gemini cli) can control Pictavo from here.\n"
    "\n"
    "- The **pictavo MCP** is preconfigured for each CLI: `.mcp.json` (claude code),\n"
    "  `.codex/config.toml` (codex), `.gemini/settings.json` (gemini cli). It connects\n"
    "  while the app is running. Full command list: `pictavo_manifest`. Operating\n"
    "  conventions: `pictavo_verification_guide`.\n"
    "- **Check what is currently open with `pictavo_currentFile`** (path / image or\n"
    "  video / size / unsaved). Never guess from screenshots of the app window; to\n"
    "  inspect content, Read the returned file path.\n"
    "- **screenshots/** links to the screenshot save folder. Captured screenshots and\n"
    "  recordings live there.\n"
    "- This terminal session is bound to its original document. Switching files in\n"
    "  the UI does not change the target of your MCP commands. Edit it in place;\n"
    "  import assets with `addImageObject` / `addVideoObject` instead of replacing it.\n"
    "  To work on another document, the user opens that document's own terminal.\n"
    "  `openImage` / `openVideo` with `newWindow:true` opens a separate editor but\n"
    "  does not retarget this session. Annotation, framing, export, and video editing\n"
    "  are all available through MCP tools.\n"
    "\n"
    "Example: \"Turn this document into an OGP image with a title.\"";

// Head and tail enclose the quoted workspace path, giving a table header of the form
// [projects."/path"].
constexpr const char *trustHead = "# Pictavo: lets codex load workspace/.codex/config.toml (MCP is "
                                  "ignored in untrusted folders)\n[projects.";
constexpr const char *trustTail = "]\ntrust_level = \"trusted\"\n";
// Used both to write the env line and to recognise it in an existing file. A change in its spacing
// would leave lines written earlier unrecognised and so not updated.
constexpr const char *tomlEnvPrefix = "env = { PICTAVO_CONTROL_PORT = \"";
constexpr const char *portVariable = "PICTAVO_CONTROL_PORT";
constexpr const char *tokenFileVariable = "PICTAVO_CONTROL_TOKEN_FILE";

// Has to name the same place to which prepare copies the script, since the configuration files
// refer to it by this path.
std::string scriptPath(const fs::path &workspace) {
    return (workspace / "mcp" / "pictavo_mcp.py").string();
}

// A TOML basic string's body: backslashes doubled, then double quotes escaped.
std::string tomlEscaped(const std::string &s) {
    std::string out;
    // A single pass over the input keeps the backslash added before a quote from being doubled in
    // turn: a"b becomes a\"b.
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out;
}

// The variables the bridge reads: where the server listens and which file holds its token.
nlohmann::json entryEnvironment(int port, const fs::path &tokenFile) {
    // The port is stored as a string, as environment values are text. The comparison in
    // writeMcpJsonFile relies on that too: a number 7777 in the file differs from "7777" and gets
    // rewritten.
    nlohmann::json env = {{portVariable, std::to_string(port)}};
    if (!tokenFile.empty())
        env[tokenFileVariable] = tokenFile.string();
    return env;
}

nlohmann::json serverEntry(const fs::path &workspace, int port, const fs::path &tokenFile) {
    // The explicit array call makes the single script path a JSON array whatever the library would
    // make of a bare braced list.
    return {{"command", "python3"},
            {"args", nlohmann::json::array({scriptPath(workspace)})},
            {"env", entryEnvironment(port, tokenFile)}};
}

// The TOML entry's "env" line (without its line feed).
std::string tomlEnvLine(int port, const fs::path &tokenFile) {
    // Port 7777 without a token file gives env = { PICTAVO_CONTROL_PORT = "7777" }.
    std::string line = std::string(tomlEnvPrefix) + std::to_string(port) + "\"";
    if (!tokenFile.empty())
        line += std::string(", ") + tokenFileVariable + " = \"" + tomlEscaped(tokenFile.string()) +
                "\"";
    return line + " }";
}

// The file a path names, following a symbolic link so that writes reach its target.
fs::path writeTarget(const fs::path &path) {
    std::error_code ec;
    // symlink_status examines the link itself, where a plain status would already follow it.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        // weakly_canonical also accepts a target that does not exist yet. If resolving fails, the
        // path is returned as given.
        const fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec)
            return resolved;
    }
    return path;
}

bool writeThrough(const fs::path &path, const std::string &bytes) {
    return writeFileAtomically(writeTarget(path), bytes);
}

// Copies a resource file when the destination's bytes differ; false when either side fails.
bool copyResourceFile(const fs::path &source, const fs::path &destination) {
    std::string wanted, present;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec) || !readFile(source, wanted))
        return false;
    // Equal bytes count as success without a write, so repeated runs leave the file untouched.
    if (readFile(destination, present) && present == wanted)
        return true;
    return writeFileAtomically(destination, wanted);
}

// Writes `text` (and the folders above) when nothing is at `path`; true when nothing was there.
bool createWhenMissing(const fs::path &path, const std::string &text) {
    std::error_code ec;
    // exists follows links and reports false for a dangling one; the second test makes such a link
    // count as present.
    if (fs::exists(path, ec) || fs::is_symlink(fs::symlink_status(path, ec)))
        return false;
    fs::create_directories(path.parent_path(), ec);
    writeFileAtomically(path, text);
    // The result says that nothing was there before, not that the write succeeded.
    return true;
}

// Writes the JSON entry file when missing; an existing file whose "pictavo" entry names another
// port or token file gets those brought up to date, every other entry and variable kept.
void writeMcpJsonFile(const fs::path &path, const fs::path &workspace, int port,
                      const fs::path &tokenFile) {
    std::string text;
    // A newly created file already holds the current values, so there is nothing to update.
    if (createWhenMissing(path, mcpJson(workspace, port, tokenFile)))
        return;
    // The file is the user's (an agent in the terminal may rewrite it too): one too long or
    // nested too deep for a tree is left as it is, like one that is no JSON object.
    if (const auto failure = UserFileRead::check(path, BoundedJson::maxBytes)) {
        DebugLog::log("agent workspace: " + path.string() +
                      " left as it is: " + UserFileRead::describe(*failure));
        return;
    }
    if (!readFile(path, text))
        return;
    BoundedJson::Parsed parsed = BoundedJson::parse(text);
    if (!parsed.value.is_object()) {
        DebugLog::log("agent workspace: " + path.string() + " left as it is: " +
                      (parsed.refusal().empty() ? "no JSON object" : parsed.refusal()));
        return;
    }
    nlohmann::json doc = std::move(parsed.value);
    const nlohmann::json::json_pointer pointer("/mcpServers/pictavo");
    // A file without the entry stays as it is, so a user who removed the entry does not get it
    // back.
    if (!doc.contains(pointer) || !doc[pointer].is_object())
        return;
    // This is a reference into doc, so the edits below end up in the text dumped at the end.
    nlohmann::json &entry = doc[pointer];
    if (!entry.contains("env") || !entry["env"].is_object())
        entry["env"] = nlohmann::json::object();
    bool changed = false;
    const nlohmann::json wanted = entryEnvironment(port, tokenFile);
    for (const auto &[name, value] : wanted.items()) {
        // A missing variable reads as null, which equals no string, so it is added in the same way
        // as an outdated one is replaced.
        if (entry["env"].value(name, nlohmann::json()) != value) {
            entry["env"][name] = value;
            changed = true;
        }
    }
    // Writing just on a change matters for the user's layout, because dump sets its own
    // indentation and key order.
    if (changed)
        writeThrough(path, doc.dump(2, ' ', false) + "\n");
}

// The same for the TOML entry: the "env" line of [mcp_servers.pictavo].
void writeCodexTomlFile(const fs::path &path, const fs::path &workspace, int port,
                        const fs::path &tokenFile) {
    std::string text;
    // The order of the two tests matters: the file is read just when it existed before, and a
    // newly created one ends the work here.
    if (createWhenMissing(path, codexToml(workspace, port, tokenFile)) || !readFile(path, text))
        return;
    std::string out;
    bool inSection = false, changed = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // Each line keeps its line feed, so joining the pieces restores the text exactly. For
        // "a\nb" the first piece is "a\n" and the last is "b", without one.
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        // Every line that starts with a bracket decides the section anew. An env line under
        // another server's header, or under a subtable such as [mcp_servers.pictavo.env], is
        // therefore left alone.
        if (!line.empty() && line[0] == '[')
            inSection = line.rfind("[mcp_servers.pictavo]", 0) == 0;
        else if (inSection && line.rfind(tomlEnvPrefix, 0) == 0) {
            // The line's own ending is carried over, so a last line without a line feed does not
            // count as changed.
            const std::string wanted =
                tomlEnvLine(port, tokenFile) + (line.back() == '\n' ? "\n" : "");
            if (line != wanted) {
                line = wanted;
                changed = true;
            }
        }
        out += line;
        at = end;
    }
    if (changed)
        writeThrough(path, out);
}

// Points "screenshots" at the export folder. Only a link is ever replaced: a real file or folder
// that the user put there stays.
void linkScreenshots(const fs::path &workspace, const fs::path &target) {
    const fs::path link = workspace / "screenshots";
    std::error_code ec;
    const auto status = fs::symlink_status(link, ec);
    if (fs::is_symlink(status)) {
        const fs::path current = fs::read_symlink(link, ec);
        if (!ec && current.string() == target.string())
            return;
        // Removing a symbolic link deletes the link and leaves the folder it points to.
        fs::remove(link, ec);
    } else if (fs::exists(status)) {
        // The status describes the entry itself, so this branch means a real file or folder.
        return;
    }
    fs::create_directory_symlink(target, link, ec);
}

void writeInstructionFiles(const fs::path &workspace) {
    const std::string text = instructionText();
    for (const char *name : {"CLAUDE.md", "AGENTS.md", "GEMINI.md"}) {
        const fs::path path = workspace / name;
        std::string present;
        const bool readable = readFile(path, present) && isValidUtf8(present);
        // The header at the start marks a file as generated. A user keeps their own version by
        // changing that beginning; edits further down, with the header intact, are replaced by the
        // current text. A missing file counts as not readable and is written.
        if (readable && (present.rfind(instructionHeader, 0) != 0 || present == text))
            continue; // edited by the user, or current
        writeThrough(path, text);
    }
}

void copyReferenceFolder(const fs::path &source, const fs::path &destination) {
    // The comparison covers the number of regular files and their total size; contents are not
    // read.
    if (treeSignature(source) == treeSignature(destination))
        return;
    std::error_code ec;
    // Clearing the destination first also drops files that the source no longer has. Left in
    // place, they would keep the signatures different and cause a copy on each run.
    fs::remove_all(destination, ec);
    fs::copy(source, destination, fs::copy_options::recursive, ec);
}

} // namespace

// The environment value wins over the setting, and 7777 is used when neither is a valid port.
int controlPort(const char *environmentValue, std::int64_t configuredPort) {
    if (environmentValue && *environmentValue) {
        int value = 0;
        const char *end = environmentValue + std::strlen(environmentValue);
        const auto [ptr, ec] = std::from_chars(environmentValue, end, value);
        // The whole text has to be a number from 1 to 65535. "8080" is taken, while "80x" stops
        // before the end and "70000" is out of range; both fall through to the configured port.
        if (ec == std::errc() && ptr == end && value >= 1 && value <= 65535)
            return value;
    }
    return configuredPort >= 1 && configuredPort <= 65535 ? static_cast<int>(configuredPort) : 7777;
}

AgentWorkspaceEnvironment current() {
    // Collects the app's real folders and settings; prepare takes them as a parameter and reads no
    // settings itself.
    AgentWorkspaceEnvironment env;
    env.applicationSupport = Folders::applicationSupport();
    env.home = Folders::home();
    const Settings &settings = Settings::shared();
    env.exportDirectory = settings.exportDirectory();
    env.controlPort =
        controlPort(std::getenv(portVariable), settings.int_(SettingsKeys::controlServerPort));
    env.controlTokenFile = Folders::controlTokenFile();
    // The bridge script, guides and reference folder ship outside the program; until a package
    // installs them there is nothing to copy and the entries still name the script's place.
    env.resource = [](const std::string &, const std::string &) {
        return std::optional<fs::path>();
    };
    return env;
}

std::string mcpJson(const fs::path &workspace, int port, const fs::path &tokenFile) {
    const nlohmann::json doc = {
        {"mcpServers", {{"pictavo", serverEntry(workspace, port, tokenFile)}}}};
    return doc.dump(2, ' ', false) + "\n";
}

std::string codexToml(const fs::path &workspace, int port, const fs::path &tokenFile) {
    // Section header and env line each start at the beginning of a line, which is where
    // writeCodexTomlFile looks for them.
    return "[mcp_servers.pictavo]\ncommand = \"python3\"\nargs = [\"" +
           tomlEscaped(scriptPath(workspace)) + "\"]\n" + tomlEnvLine(port, tokenFile) + "\n";
}

std::string instructionText() {
    return std::string(instructionHeader) + instructionBody;
}

// Two files of 10 and 20 bytes give {2, 30}; folders add nothing. A folder that cannot be opened
// gives {0, 0}, the same as an empty one.
std::pair<std::uint64_t, std::uint64_t> treeSignature(const fs::path &folder) {
    std::uint64_t count = 0, bytes = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    if (ec)
        return {0, 0};
    for (; it != end; it.increment(ec)) {
        if (ec)
            return {0, 0};
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            ++count;
            bytes += it->file_size(sizeError);
        }
    }
    return {count, bytes};
}

void registerCodexTrust(const fs::path &workspace, const fs::path &home) {
    const fs::path codex = home / ".codex";
    std::error_code ec;
    // Without a .codex folder in the home directory nothing is registered, and the folder is not
    // created.
    if (!fs::is_directory(codex, ec))
        return;
    const fs::path config = codex / "config.toml";
    std::string existing;
    if (fs::exists(config, ec)) {
        // A file we cannot read is one we must not overwrite.
        if (!readFile(config, existing) || !isValidUtf8(existing))
            return;
    }
    // The surrounding quotes are part of the search, so "/a/work" is not found inside "/a/work2".
    // A block for this workspace whose level the user has changed still matches and stays as it
    // is.
    const std::string quoted = "\"" + tomlEscaped(workspace.string()) + "\"";
    if (existing.find(quoted) != std::string::npos)
        return;
    const std::string block = trustHead + quoted + trustTail;
    std::string text = block;
    if (!existing.empty())
        text = existing + (existing.back() == '\n' ? "\n" : "\n\n") + block;
    // Mode and write both apply to the resolved target, so a linked config file is updated where
    // it really lives.
    const fs::path target = writeTarget(config);
    struct stat st {};
    // The mode is read before the write, because replacing the file may change it, and is put back
    // afterwards. The mask 07777 keeps the permission bits and drops the file type; a file that
    // did not exist gets 0600.
    const bool hadMode = ::stat(target.c_str(), &st) == 0;
    if (!writeFileAtomically(target, text))
        return;
    ::chmod(target.c_str(), hadMode ? (st.st_mode & 07777) : 0600);
}

// Returns the workspace path, or none when the folder cannot be set up or a script or guide that
// was found cannot be copied. Failures in the later steps do not change the result.
std::optional<fs::path> prepare(const AgentWorkspaceEnvironment &env) {
    if (env.applicationSupport.empty())
        return std::nullopt;
    const fs::path workspace = env.applicationSupport / "Pictavo" / "workspace";
    std::error_code ec;
    fs::create_directories(workspace / "mcp", ec);
    // This check decides instead of the error code above, so a folder that already exists is fine.
    if (!fs::is_directory(workspace / "mcp", ec))
        return std::nullopt;
    auto lookUp = [&env](const char *name, const char *extension) {
        return env.resource ? env.resource(name, extension) : std::optional<fs::path>();
    };
    // A resource that is not found is skipped; one that is found has to be copied for the
    // workspace to count as ready.
    if (const auto script = lookUp("pictavo_mcp", "py"))
        if (!copyResourceFile(*script, workspace / "mcp" / "pictavo_mcp.py"))
            return std::nullopt;
    for (const char *guide :
         {"poster_guide", "banner_guide", "concept_playbook", "style_template_guide"})
        if (const auto source = lookUp(guide, "md"))
            if (!copyResourceFile(*source, workspace / "mcp" / (std::string(guide) + ".md")))
                return std::nullopt;
    if (const auto reference = lookUp("reference", ""))
        copyReferenceFolder(*reference, workspace / "mcp" / "reference");
    writeMcpJsonFile(workspace / ".mcp.json", workspace, env.controlPort, env.controlTokenFile);
    // Both JSON files use the same entry format, and createWhenMissing makes the .gemini folder
    // when needed.
    writeMcpJsonFile(workspace / ".gemini" / "settings.json", workspace, env.controlPort,
                     env.controlTokenFile);
    writeCodexTomlFile(workspace / ".codex" / "config.toml", workspace, env.controlPort,
                       env.controlTokenFile);
    registerCodexTrust(workspace, env.home);
    linkScreenshots(workspace, env.exportDirectory);
    writeInstructionFiles(workspace);
    return workspace;
}

} // namespace pictavo::AgentWorkspace
