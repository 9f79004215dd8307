/*
 * Reads a media file's duration, picture size as displayed and whether it has sound, through
 * libavformat. What cannot be found out keeps its default in the returned facts, and no failure is
 * reported.
 */
#include "video/fcpxml/MediaFacts.h"

#include "platform/LazyLibrary.h"

#include <cmath>
#include <system_error>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace pictavo {

MediaFacts MediaFacts::probe(const std::filesystem::path &path) {
    MediaFacts facts;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return facts;
    // Nothing known, as for a file that cannot be read; the diagnostic log says why.
    if (!LazyLibrary::ensure(LazyLibrary::Group::video))
        return facts;
    AVFormatContext *format = nullptr;
    // On failure the library frees the context itself, so returning here leaks nothing.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return facts;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        // The container counts in units of AV_TIME_BASE: 2,500,000 become 2.5 s.
        if (format->duration != AV_NOPTS_VALUE)
            facts.duration = double(format->duration) / AV_TIME_BASE;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream *s = format->streams[i];
            const AVCodecParameters *p = s->codecpar;
            if (p->codec_type == AVMEDIA_TYPE_AUDIO)
                facts.hasAudio = true;
            // A cover picture in a sound file is no video.
            if (p->codec_type != AVMEDIA_TYPE_VIDEO || facts.size ||
                (s->disposition & AV_DISPOSITION_ATTACHED_PIC) || p->width <= 0 || p->height <= 0)
                continue;
            QSizeF size(p->width, p->height);
            if (const auto *matrix = reinterpret_cast<const int32_t *>(
                    av_stream_get_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, nullptr))) {
                // Turns of 90, -90 and 270 degrees all reduce to 90 and swap the sides, so
                // 1920×1080 becomes 1080×1920; 180 reduces to 0 and keeps them.
                const double turn = std::fmod(std::abs(av_display_rotation_get(matrix)), 180.0);
                if (std::abs(turn - 90) < 1)
                    size.transpose();
            }
            facts.size = size;
        }
    }
    avformat_close_input(&format);
    return facts;
}

} // namespace pictavo
