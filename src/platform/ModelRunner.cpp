#include "platform/ModelRunner.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace pictavo {

struct ModelRunner::Net {
    cv::dnn::Net net;
};

namespace {

// The picture as the model's input blob: RGB, 0 … 1, stretched to side × side (bilinear).
cv::Mat modelInputBlob(const QImage &image, int side) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()),
                       std::size_t(rgb.bytesPerLine()));
    // blobFromImage swaps the first and third channels when asked; our bytes are RGB already.
    return cv::dnn::blobFromImage(view, 1.0 / 255.0, cv::Size(side, side), cv::Scalar(), false,
                                  false, CV_32F);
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
    } catch (const cv::Exception &e) {
        return fail(e.what());
    } catch (const std::exception &e) {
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
        const cv::Mat blob = modelInputBlob(image, side_);
        std::lock_guard lock(mutex_);
        net_->net.setInput(blob);
        const cv::Mat out = net_->net.forward(name);
        Mask mask = modelMaskOf(out, name);
        if (mask.values.empty() && error)
            *error = "the output is not a float mask";
        return mask;
    } catch (const cv::Exception &e) {
        if (error)
            *error = e.what();
        return {};
    }
}

} // namespace pictavo
