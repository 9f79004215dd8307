#pragma once

#include <QImage>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pictavo {

// One image model in the ONNX format, run by OpenCV's dnn module: the stand-in for a Core ML
// model wrapped for Vision.
//
// Input: the picture stretched (aspect ratio ignored) to the model's square input side, as
// planar RGB floats in 0 … 1 (1 × 3 × side × side); any normalisation a model needs lives in the
// model itself, as it did in the image input of the models it replaces. Output: the output named
// `outputName`, or the model's first output when none has that name, read as one channel.
class ModelRunner {
public:
    // Where the network runs. OpenCL falls back to the processor inside OpenCV when no device
    // is there; a model that fails on an OpenCL device fails its load and is loaded again on CPU.
    enum class Target { openCL, cpu };

    struct Mask {
        int width = 0, height = 0;
        std::vector<float> values; // row-major, as the model wrote them (not clamped)
        std::string outputName;    // the output it came from
    };

    // Reads the model and runs it once on a blank input of `inputSide`², so that a model or a
    // target that cannot work fails here and not at the first picture. Null with `error` set
    // on failure.
    static std::unique_ptr<ModelRunner> load(const std::filesystem::path &file, Target target,
                                             int inputSide, std::string *error);

    ~ModelRunner();
    ModelRunner(const ModelRunner &) = delete;
    ModelRunner &operator=(const ModelRunner &) = delete;

    Target target() const { return target_; }
    int inputSide() const { return side_; }
    // The names of the model's outputs, in the model's order.
    const std::vector<std::string> &outputNames() const { return outputs_; }

    // Runs the model on `image` (any format; alpha is ignored). Safe from several threads: the
    // runs of one model take turns. Empty mask with `error` set on failure.
    Mask run(const QImage &image, const std::string &outputName, std::string *error) const;

private:
    struct Net;
    ModelRunner(std::unique_ptr<Net> net, Target target, int side);

    std::unique_ptr<Net> net_;
    Target target_;
    int side_;
    std::vector<std::string> outputs_;
    mutable std::mutex mutex_;
};

} // namespace pictavo
