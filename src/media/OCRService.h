#pragma once

#include "foundation/Error.h"

#include <QImage>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace pictavo {

// A recognition pass that could not run (no language data, an image the recogniser refused).
class OCRError : public Error {
public:
    using Error::Error;
};

// The text in an image. Synchronous and free of shared state: callers run it on a worker thread.
namespace OCRService {

enum class Level { accurate, fast };

// One pass: the recognised lines joined with line feeds ("" when there is no text), or throws.
using Pass = std::function<QString(const QImage &, const std::vector<std::string> &, Level)>;
using Sleep = std::function<void(int milliseconds)>;

// Up to three accurate passes, 0.3, 0.6 and 0.9 s apart, then one fast pass; the third accurate
// pass's error when all four failed. `languages` are tags ("en-US", "ja-JP"); none means English.
QString recognizeText(const QImage &image, const std::vector<std::string> &languages);
QString recognizeText(const QImage &image, const std::vector<std::string> &languages,
                      const Pass &pass, const Sleep &sleep);

// The Tesseract pass.
QString tesseractPass(const QImage &image, const std::vector<std::string> &languages, Level level);

} // namespace OCRService

} // namespace pictavo
