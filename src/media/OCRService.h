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

// A recognition that was stopped: the program is quitting, or it ran past its time.
// Not retried.
class OCRStopped : public OCRError {
public:
    using OCRError::OCRError;
    // How far through the page the recogniser had got, in its own percent (0 while it was still
    // laying the page out): a stop that came only once the page was read shows 100.
    int percentDone = 0;
};

// The text in an image. Synchronous: callers run it on a worker thread. Each recognition uses
// its own thread only (the recogniser's own worker threads fight each other and everything else
// on a busy machine), and all of them stop when the application quits.
namespace OCRService {

enum class Level { accurate, fast };

// One pass: the recognised lines joined with line feeds ("" when there is no text), or throws.
using Pass = std::function<QString(const QImage &, const std::vector<std::string> &, Level)>;
using Sleep = std::function<void(int milliseconds)>;

// How long one recognition may take, all passes together.
inline constexpr int kTimeLimitMs = 60000;

// Up to three accurate passes, 0.3, 0.6 and 0.9 s apart, then one fast pass; the third accurate
// pass's error when all four failed. `languages` are tags ("en-US", "ja-JP"); none means English.
// A pass that was stopped (OCRStopped) ends the recognition with its error at once.
QString recognizeText(const QImage &image, const std::vector<std::string> &languages);
QString recognizeText(const QImage &image, const std::vector<std::string> &languages,
                      const Pass &pass, const Sleep &sleep);

// The Tesseract pass, stopped with OCRStopped past `deadlineMs` or when `cancelAll` is called.
QString tesseractPass(const QImage &image, const std::vector<std::string> &languages, Level level,
                      int deadlineMs = kTimeLimitMs);

// Stops every recognition running now (they throw OCRStopped). Called when the application
// quits, so that no worker thread keeps it from ending.
void cancelAll();

// What a test watches of the Tesseract passes: `betweenSteps` is called on the recognising
// thread each time the recogniser looks whether to stop (between its steps, while the pass
// runs); a test holds a pass there, or counts the passes running at once. Empty in the program.
struct Hooks {
    std::function<void()> betweenSteps;
};
Hooks &hooks();

} // namespace OCRService

} // namespace pictavo
