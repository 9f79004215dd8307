/*
 * Changes the speed of stereo float sound by running it through an FFmpeg filter graph. make
 * builds a line of filters, from a buffer source through the tempo chain to a buffer sink, and
 * returns null if a step fails. process then pushes a block in at the source and pulls out what is
 * ready at the sink, so sound held in the graph carries over from one call to the next. Filter
 * functions are called through the AvFilterLibrary table, frame functions directly.
 */
#include "platform/AudioTempo.h"

#include "platform/AvFilterLibrary.h"
#include "platform/LazyLibrary.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace pictavo {

struct AudioTempo::Graph {
    explicit Graph(const AvFilterLibrary &api) : av(api) {}
    const AvFilterLibrary &av;
    AVFilterGraph *graph = nullptr;
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;
    AVFrame *frame = nullptr;
    // Freeing the graph frees the filters in it, so source and sink need no call of their own.
    // Both calls accept a null pointer, which covers a make that gave up halfway.
    ~Graph() {
        av_frame_free(&frame);
        av.graphFree(&graph);
    }
};

namespace {

// atempo takes 0.5 … 100 in one step; smaller factors are a chain of halvings.
std::string tempoChain(double factor) {
    std::string chain;
    // Each 0.5 step leaves twice the factor still to do: 0.2 becomes 0.4, then 0.8, giving
    // atempo=0.5,atempo=0.5,atempo=0.800000.
    while (factor < 0.5) {
        chain += "atempo=0.5,";
        factor /= 0.5;
    }
    return chain + "atempo=" + std::to_string(factor);
}

// The C locale's numbers on this thread while it lives. The application runs in the user's
// locale, and both the chain written here and FFmpeg's reading of it follow LC_NUMERIC: in a
// decimal-comma locale "atempo=1,500000" split the chain at its comma and no tempo was made.
class CNumbersOnThisThread {
public:
    CNumbersOnThisThread() : c_(newlocale(LC_NUMERIC_MASK, "C", nullptr)) {
        if (c_)
            previous_ = uselocale(c_);
    }
    ~CNumbersOnThisThread() {
        if (c_) {
            // The thread has to leave the locale before it is freed.
            uselocale(previous_);
            freelocale(c_);
        }
    }
    CNumbersOnThisThread(const CNumbersOnThisThread &) = delete;
    CNumbersOnThisThread &operator=(const CNumbersOnThisThread &) = delete;

private:
    locale_t c_;
    locale_t previous_ = nullptr;
};

} // namespace

std::unique_ptr<AudioTempo> AudioTempo::make(double factor) {
    if (!std::isfinite(factor) || factor <= 0 || factor > 100)
        return nullptr;
    // The filter library comes on its own, but the frames it is fed are FFmpeg's utilities'.
    if (!LazyLibrary::ensure(LazyLibrary::Group::video))
        return nullptr;
    const AvFilterLibrary *av = AvFilterLibrary::get();
    if (!av)
        return nullptr;
    // Stays in force until make returns, so it covers both tempoChain writing the number and
    // graphParse reading it.
    const CNumbersOnThisThread numbers;
    std::unique_ptr<AudioTempo> t(new AudioTempo);
    t->factor_ = factor;
    t->graph_ = std::make_unique<Graph>(*av);
    Graph &g = *t->graph_;
    g.graph = av->graphAlloc();
    g.frame = av_frame_alloc();
    if (!g.graph || !g.frame)
        return nullptr;
    // Must agree with the format, rate and layout that process sets on its frames.
    const char *args = "sample_rate=48000:sample_fmt=flt:channel_layout=stereo:time_base=1/48000";
    if (av->graphCreateFilter(&g.source, av->getByName("abuffer"), "in", args, nullptr, g.graph) <
            0 ||
        av->graphCreateFilter(&g.sink, av->getByName("abuffersink"), "out", nullptr, nullptr,
                              g.graph) < 0)
        return nullptr;
    AVFilterInOut *outputs = av->inOutAlloc();
    AVFilterInOut *inputs = av->inOutAlloc();
    if (!outputs || !inputs) {
        av->inOutFree(&outputs);
        av->inOutFree(&inputs);
        return nullptr;
    }
    // The names are seen from the filters already there: the source's open output feeds the start
    // of the chain, and the sink's open input takes its end. They are av_strdup copies because
    // inOutFree frees them.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = g.source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = g.sink;
    const std::string chain =
        tempoChain(factor) + ",aformat=sample_fmts=flt:channel_layouts=stereo";
    const int parsed = av->graphParse(g.graph, chain.c_str(), &inputs, &outputs, nullptr);
    av->inOutFree(&outputs);
    av->inOutFree(&inputs);
    if (parsed < 0 || av->graphConfig(g.graph, nullptr) < 0)
        return nullptr;
    return t;
}

AudioTempo::~AudioTempo() = default;

bool AudioTempo::process(const float *in, int frames, std::vector<float> &out) {
    Graph &g = *graph_;
    if (frames > 0) {
        AVFrame *f = av_frame_alloc();
        if (!f)
            return false;
        f->format = AV_SAMPLE_FMT_FLT;
        f->sample_rate = 48000;
        av_channel_layout_default(&f->ch_layout, 2);
        f->nb_samples = frames;
        // Counted in samples, matching the 1/48000 time base: blocks of 1024 frames get 0, 1024,
        // 2048.
        f->pts = nextPts_;
        nextPts_ += frames;
        if (av_frame_get_buffer(f, 0) < 0) {
            av_frame_free(&f);
            return false;
        }
        std::memcpy(f->data[0], in, std::size_t(frames) * 2 * sizeof(float));
        const int r = g.av.sourceAddFrame(g.source, f); // takes the frame's data
        av_frame_free(&f);
        if (r < 0)
            return false;
    }
    // One block in may give no frame or several, so the sink is emptied until it asks for more
    // input. With frames at 0 or below, process does just this part.
    for (;;) {
        const int r = g.av.sinkGetFrame(g.sink, g.frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        const auto *samples = reinterpret_cast<const float *>(g.frame->data[0]);
        out.insert(out.end(), samples, samples + std::size_t(g.frame->nb_samples) * 2);
        av_frame_unref(g.frame);
    }
}

} // namespace pictavo
