#include "platform/ModelRunner.h"

#include "platform/LazyLibrary.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <QSysInfo>
#include <algorithm>
#include <optional>

namespace pictavo {

struct ModelRunner::Net {
    cv::dnn::Net net;
    // Kept between runs (a run holds the runner's lock): the stretched picture and the input
    // blob, so that a run does not allocate and first-touch megabytes of fresh memory.
    cv::Mat stretched;
    cv::Mat blob;
};

namespace {

// Where the red, green and blue bytes of a pixel lie, and how many bytes a pixel has.
struct PixelLayout {
    int r, g, b, bytes;
};

// Writes `pixels` (side × side) into `blob` as 1 × 3 × side × side floats, each byte / 255: one
// pass, planes in R, G, B order.
void fillInputBlob(const cv::Mat &pixels, PixelLayout layout, cv::Mat &blob) {
    const int side = pixels.rows;
    const int sizes[] = {1, 3, side, side};
    blob.create(4, sizes, CV_32F);
    const std::size_t plane = std::size_t(side) * std::size_t(side);
    float *red = blob.ptr<float>();
    float *green = red + plane;
    float *blue = green + plane;
    constexpr float scale = 1.0f / 255.0f;
    for (int y = 0; y < side; ++y) {
        const uchar *p = pixels.ptr<uchar>(y);
        const std::size_t row = std::size_t(y) * std::size_t(side);
        for (int x = 0; x < side; ++x, p += layout.bytes) {
            red[row + std::size_t(x)] = float(p[layout.r]) * scale;
            green[row + std::size_t(x)] = float(p[layout.g]) * scale;
            blue[row + std::size_t(x)] = float(p[layout.b]) * scale;
        }
    }
}

// How OpenCV may read the picture's bytes as they are; none for a layout it cannot.
std::optional<PixelLayout> readableLayout(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB888:
        return PixelLayout{0, 1, 2, 3};
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        return PixelLayout{0, 1, 2, 4};
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // 0xAARRGGBB words: B, G, R, A in memory on a little-endian machine.
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
            return PixelLayout{2, 1, 0, 4};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The picture as the model's input blob: RGB, 0 … 1, stretched to side × side (bilinear, as
// blobFromImage stretches). The stretch comes first, in the picture's own layout when OpenCV
// reads it as it is, so the conversion touches side² pixels rather than the whole picture; the
// stretch works on each channel alone, so the order gives the same values.
void makeInputBlob(const QImage &image, int side, cv::Mat &stretched, cv::Mat &blob) {
    QImage converted;
    const QImage *source = &image;
    std::optional<PixelLayout> layout = readableLayout(image.format());
    if (!layout) {
        converted = image.convertToFormat(QImage::Format_RGB888);
        source = &converted;
        layout = readableLayout(QImage::Format_RGB888);
    }
    const cv::Mat view(source->height(), source->width(), layout->bytes == 4 ? CV_8UC4 : CV_8UC3,
                       const_cast<uchar *>(source->constBits()),
                       std::size_t(source->bytesPerLine()));
    const cv::Mat *pixels = &view;
    if (view.cols != side || view.rows != side) {
        cv::resize(view, stretched, cv::Size(side, side), 0, 0, cv::INTER_LINEAR);
        pixels = &stretched;
    }
    fillInputBlob(*pixels, *layout, blob);
}

// The first channel of an output blob (N × C × H × W, C × H × W or H × W).
ModelRunner::Mask modelMaskOf(const cv::Mat &out, const std::string &name) {
    ModelRunner::Mask mask;
    if (out.empty() || out.dims < 2 || out.depth() != CV_32F)
        return mask;
    const int h = out.size[out.dims - 2];
    const int w = out.size[out.dims - 1];
    if (w < 1 || h < 1)
        return mask;
    mask.width = w;
    mask.height = h;
    mask.outputName = name;
    const float *data = out.ptr<float>();
    mask.values.assign(data, data + std::size_t(w) * std::size_t(h));
    return mask;
}

} // namespace

ModelRunner::ModelRunner(std::unique_ptr<Net> net, Target target, int side)
    : net_(std::move(net)), target_(target), side_(side) {
    for (const cv::String &name : net_->net.getUnconnectedOutLayersNames())
        outputs_.push_back(name);
}

ModelRunner::~ModelRunner() = default;

std::unique_ptr<ModelRunner> ModelRunner::load(const std::filesystem::path &file, Target target,
                                               int inputSide, std::string *error) {
    const auto fail = [&](const std::string &why) -> std::unique_ptr<ModelRunner> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (inputSide < 1 || inputSide > 8192)
        return fail("bad input side " + std::to_string(inputSide));
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::vision, &why))
        return fail(why);
    try {
        auto net = std::make_unique<Net>();
        net->net = cv::dnn::readNetFromONNX(file.string());
        if (net->net.empty())
            return fail("the model has no layers");
        net->net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        net->net.setPreferableTarget(target == Target::openCL ? cv::dnn::DNN_TARGET_OPENCL
                                                              : cv::dnn::DNN_TARGET_CPU);
        std::unique_ptr<ModelRunner> runner(new ModelRunner(std::move(net), target, inputSide));
        if (runner->outputs_.empty())
            return fail("the model has no outputs");
        // One run on a blank picture: shapes that do not fit and targets that do not work show
        // here.
        QImage blank(inputSide, inputSide, QImage::Format_RGB888);
        blank.fill(Qt::black);
        std::string runError;
        if (runner->run(blank, {}, &runError).values.empty())
            return fail(runError.empty() ? std::string("the first run gave no mask") : runError);
        return runner;
    } catch (const std::exception &e) { // cv::Exception by its base: OpenCV opens on first use
        return fail(e.what());
    }
}

ModelRunner::Mask ModelRunner::run(const QImage &image, const std::string &outputName,
                                   std::string *error) const {
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
        if (error)
            *error = "no picture";
        return {};
    }
    const std::string name =
        std::find(outputs_.begin(), outputs_.end(), outputName) != outputs_.end()
            ? outputName
            : outputs_.front();
    try {
        std::lock_guard lock(mutex_);
        makeInputBlob(image, side_, net_->stretched, net_->blob);
        net_->net.setInput(net_->blob);
        const cv::Mat out = net_->net.forward(name);
        Mask mask = modelMaskOf(out, name);
        if (mask.values.empty() && error)
            *error = "the output is not a float mask";
        return mask;
    } catch (const std::exception &e) { // cv::Exception by its base: OpenCV opens on first use
        if (error)
            *error = e.what();
        return {};
    }
}

} // namespace pictavo
