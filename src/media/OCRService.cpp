#include "media/OCRService.h"

#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"
#include "platform/TextRecognizer.h"

#include <QCoreApplication>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <tesseract/baseapi.h>
#include <tesseract/capi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <thread>

// The one call of libgomp (linked by name) the program makes, declared here: the OpenMP header
// belongs to each compiler's own runtime, and a clang build has none of GCC's.
extern "C" void omp_set_max_active_levels(int levels);

namespace pictavo::OCRService {

namespace {

// Bumped by cancelAll: a recognition that started under another value stops.
std::atomic<unsigned> ocrGeneration{0};

// Tesseract splits its work over OpenMP threads of its own. With several recognitions at once,
// or other work on every core, those threads fight each other and a recognition of seconds takes
// minutes; with no free core they only add switching. Only Tesseract uses OpenMP in this
// program, so its parallel regions run on the calling thread alone. The limit belongs to the
// thread that sets it (libgomp keeps it per thread, and OMP_THREAD_LIMIT is read once, when the
// library loads, before any of our code runs): every thread that recognises sets it for itself.
void ocrOneThreadPerJob() {
    thread_local bool limited = false;
    if (!limited) {
        omp_set_max_active_levels(0);
        limited = true;
    }
}

// Quitting stops every recognition, so that the thread pool's wait at exit ends at once.
void ocrCancelOnQuit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { cancelAll(); });
    });
}

struct OcrCancel {
    unsigned generation;
};

bool ocrCancelled(void *state, int) {
    return static_cast<OcrCancel *>(state)->generation != ocrGeneration.load();
}

// The recogniser's look between its steps.
bool ocrStepCancelled(void *state, int words) {
    if (const auto &between = hooks().betweenSteps)
        between();
    return ocrCancelled(state, words);
}

std::string ocrLanguageList(const std::vector<std::string> &languages) {
    std::string out = "[";
    for (size_t i = 0; i < languages.size(); ++i)
        out += (i ? ", \"" : "\"") + languages[i] + "\"";
    return out + "]";
}

// Tesseract's "eng+jpn" for the tags it knows; English when none is known.
std::string ocrTesseractLanguages(const std::vector<std::string> &languages) {
    std::string joined;
    for (const std::string &tag : languages)
        if (const std::optional<std::string> code = TextRecognizer::tesseractCode(tag))
            if (joined.find(*code) == std::string::npos)
                joined += (joined.empty() ? "" : "+") + *code;
    return joined.empty() ? std::string("eng") : joined;
}

} // namespace

void cancelAll() { ocrGeneration.fetch_add(1); }

Hooks &hooks() {
    static Hooks h;
    return h;
}

QString tesseractPass(const QImage &image, const std::vector<std::string> &languages, Level level,
                      int deadlineMs) {
    OcrCancel cancel{ocrGeneration.load()};
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        throw OCRError("ocr: no image");
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::ocr, &why))
        throw OCRError(why);
    ocrOneThreadPerJob();
    ocrCancelOnQuit();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    tesseract::TessBaseAPI api;
    const std::string langs = ocrTesseractLanguages(languages);
    if (api.Init(nullptr, langs.c_str(), tesseract::OEM_DEFAULT) != 0)
        throw OCRError("ocr: the recogniser could not start with " + langs);
    // The fast pass reads the image as one block of text: no page layout analysis.
    api.SetPageSegMode(level == Level::fast ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_AUTO);
    api.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &ocrStepCancelled;
    monitor.cancel_this = &cancel;
    monitor.set_deadline_msecs(std::max(1, deadlineMs));
    const int recognized = api.Recognize(&monitor);
    const auto stopped = [&](const std::string &why) {
        OCRStopped e(why);
        e.percentDone = monitor.progress;
        return e;
    };
    if (ocrCancelled(&cancel, 0))
        throw stopped("ocr: stopped, the application is quitting");
    if (monitor.deadline_exceeded())
        throw stopped("ocr: stopped after " + std::to_string(deadlineMs) + " ms");
    if (recognized != 0)
        throw OCRError("ocr: recognition failed");
    QStringList lines;
    // Deleted by the library's own call: `delete` here would inline the iterator's destructor,
    // which names the class's vtable, data the program could then not leave to its first use.
    std::unique_ptr<tesseract::ResultIterator, decltype(&TessResultIteratorDelete)> it(
        api.GetIterator(), &TessResultIteratorDelete);
    if (it) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!text)
                continue;
            const QString line = QString::fromUtf8(text.get()).trimmed();
            if (!line.isEmpty())
                lines << line;
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.End();
    return lines.join(u'\n');
}

QString recognizeText(const QImage &image, const std::vector<std::string> &languages,
                      const Pass &pass, const Sleep &sleep) {
    std::exception_ptr lastAccurate;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        try {
            return pass(image, languages, Level::accurate);
        } catch (const OCRStopped &) {
            throw;
        } catch (const std::exception &e) {
            lastAccurate = std::current_exception();
            DebugLog::log("ocr: accurate attempt " + std::to_string(attempt) +
                          " failed langs=" + ocrLanguageList(languages) + ": " + e.what());
            sleep(attempt * 300);
        }
    }
    try {
        return pass(image, languages, Level::fast);
    } catch (const OCRStopped &) {
        throw;
    } catch (const std::exception &e) {
        DebugLog::log(std::string("ocr: fast fallback failed: ") + e.what());
    }
    std::rethrow_exception(lastAccurate);
}

QString recognizeText(const QImage &image, const std::vector<std::string> &languages) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const unsigned generation = ocrGeneration.load();
    // Every pass gets what is left of the recognition's time.
    const Pass pass = [&](const QImage &img, const std::vector<std::string> &langs, Level level) {
        if (generation != ocrGeneration.load())
            throw OCRStopped("ocr: stopped, the application is quitting");
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (spent >= kTimeLimitMs)
            throw OCRStopped("ocr: stopped after " + std::to_string(kTimeLimitMs) + " ms");
        return tesseractPass(img, langs, level, int(kTimeLimitMs - spent));
    };
    return recognizeText(image, languages, pass, [](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
}

} // namespace pictavo::OCRService
