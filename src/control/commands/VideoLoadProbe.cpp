#include "control/commands/VideoLoadProbe.h"

#include "document/library/CaptureFiles.h"
#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"
#include "platform/MovieReader.h"
#include "platform/UserFileRead.h"
#include "video/model/VideoProjectStore.h"

extern "C" {
#include <gif_lib.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <vector>

namespace pictavo {

namespace {

// The first image of the GIF decodes: its descriptor and every line of its raster.
bool firstGIFImageDecodes(const std::filesystem::path &path) {
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return false;
    const auto close = [](GifFileType *g) {
        int ignored = 0;
        DGifCloseFile(g, &ignored);
    };
    std::unique_ptr<GifFileType, decltype(close)> owner(gif, close);
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return false;
        if (type == TERMINATE_RECORD_TYPE)
            return false;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return false;
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return false;
        const int width = gif->Image.Width, height = gif->Image.Height;
        // The screen a GIF declares bounds its images; a larger one is damaged.
        if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
            return false;
        std::vector<GifPixelType> line(static_cast<std::size_t>(width));
        for (int y = 0; y < height; ++y)
            if (DGifGetLine(gif, line.data(), width) == GIF_ERROR)
                return false;
        return true;
    }
}

bool blankProjectReads(const std::filesystem::path &path) {
    // The sidecar is read only as a regular file: a FIFO in its place would hold the probe.
    const UserFileRead::Result file =
        UserFileRead::read(VideoProjectStore::sidecarURL(path), VideoProjectStore::maxProjectBytes);
    if (!file.bytes)
        return false;
    try {
        return VideoProjectStore::decode(*file.bytes).isBlank();
    } catch (const std::exception &e) {
        DebugLog::log("openVideo: " + path.filename().string() +
                      " is no blank project: " + e.what());
        return false;
    }
}

bool hasVideoStream(const std::filesystem::path &path) {
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return false;
    const bool found = avformat_find_stream_info(context, nullptr) >= 0 &&
                       av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0;
    avformat_close_input(&context);
    return found;
}

} // namespace

std::optional<std::string> probeOpenableVideo(const std::filesystem::path &path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return "file not found: " + path.string();
    const std::string name = path.filename().string();
    // Before any decoder opens it: a FIFO would hold the probe, and the reply, until someone
    // writes to it; a device would never end.
    if (const auto failure = UserFileRead::check(path, MovieReader::maxFileBytes))
        return "cannot open " + name + ": it is " + UserFileRead::describe(*failure);
    const std::string ext = CaptureFiles::lowerExtension(name);
    if (ext == "gif") {
        if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::gif, &why))
            return "cannot open " + name + ": " + why;
        if (firstGIFImageDecodes(path))
            return std::nullopt;
        return "could not decode " + name + " as a GIF";
    }
    if (ext == "pvvproj") {
        if (blankProjectReads(path))
            return std::nullopt;
        return "could not read " + name + " as a blank video project";
    }
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::video, &why))
        return "cannot open " + name + ": " + why;
    if (hasVideoStream(path))
        return std::nullopt;
    return "no video track in " + name + " — not a file this app can open as video";
}

} // namespace pictavo
