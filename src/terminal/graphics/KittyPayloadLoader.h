#pragma once

#include "terminal/graphics/KittyGraphicsControl.h"
#include "terminal/graphics/KittyGraphicsPayload.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::term {

// Turns a graphics command's payload into a decoded image: directly from the base64 text, or
// from a file, a temporary file or a shared-memory object that the text names. Every failure is
// the error text of the reply. Files are read only when their real path lies outside /proc,
// /sys and /dev (but for /dev/shm); temporary files and shared-memory objects are taken (read
// and then removed) only when their name carries "tty-graphics-protocol", so a program cannot
// make the terminal destroy what it did not create for this purpose.
class KittyPayloadLoader {
public:
    struct Result {
        std::optional<KittyGraphicsPayload> payload;
        std::optional<std::string> error;
    };

    static constexpr std::string_view marker = "tty-graphics-protocol";

    static Result load(const KittyGraphicsControl &control, ByteSpan base64Payload);
    // The payload as the image data itself, whatever the transmission says.
    static std::optional<KittyGraphicsPayload> decodeDirect(const KittyGraphicsControl &control,
                                                            ByteSpan base64Payload);

    // The payload once decoded from base64 (a chunked transmission decodes as it arrives).
    static std::optional<KittyGraphicsPayload> decodeDirectData(const KittyGraphicsControl &control,
                                                                std::vector<std::uint8_t> data);

    // Base64 as `KittyBase64Decoder` reads it, in one piece.
    static std::optional<std::vector<std::uint8_t>> decodeBase64(ByteSpan text);
    static std::optional<std::string> resolveRealPath(const std::string &path);
    static bool isTempPath(std::string_view path);
    // $TMPDIR when set and not empty, else /tmp.
    static std::string temporaryDirectory();
    static std::optional<std::vector<std::uint8_t>>
    readFile(const std::string &path, std::int64_t offset, std::int64_t size, bool deleteAfterRead);
    static std::optional<std::vector<std::uint8_t>>
    readSharedMemory(const std::string &name, std::optional<std::int64_t> expectedSize,
                     std::int64_t offset, std::int64_t size);
    // Bytes that raw RGB or RGBA data of the command's size takes.
    static std::optional<std::int64_t> expectedDataSize(const KittyGraphicsControl &control);
    static std::optional<std::vector<std::uint8_t>> decompress(std::vector<std::uint8_t> data,
                                                               std::optional<char> compression);
    static std::optional<KittyGraphicsPayload> decodeData(const KittyGraphicsControl &control,
                                                          std::vector<std::uint8_t> raw);

private:
    static Result loadFile(const KittyGraphicsControl &control, ByteSpan base64Payload,
                           bool temporary);
    static Result loadSharedMemory(const KittyGraphicsControl &control, ByteSpan base64Payload);
    static std::optional<KittyGraphicsPayload> finish(const KittyGraphicsControl &control,
                                                      std::optional<std::vector<std::uint8_t>> raw);
};

} // namespace pictavo::term
