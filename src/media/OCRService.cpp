#include "media/OCRService.h"

#include "platform/DebugLog.h"
#include "platform/TextRecognizer.h"

#include <QStringList>
#include <memory>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <thread>

namespace pictavo::OCRService {

namespace {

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

QString tesseractPass(const QImage &image, const std::vector<std::string> &languages, Level level) {
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        throw OCRError("ocr: no image");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    tesseract::TessBaseAPI api;
    const std::string langs = ocrTesseractLanguages(languages);
    if (api.Init(nullptr, langs.c_str(), tesseract::OEM_DEFAULT) != 0)
        throw OCRError("ocr: the recogniser could not start with " + langs);
    // The fast pass reads the image as one block of text: no page layout analysis.
    api.SetPageSegMode(level == Level::fast ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_AUTO);
    api.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    if (api.Recognize(nullptr) != 0)
        throw OCRError("ocr: recognition failed");
    QStringList lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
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
        } catch (const std::exception &e) {
            lastAccurate = std::current_exception();
            DebugLog::log("ocr: accurate attempt " + std::to_string(attempt) +
                          " failed langs=" + ocrLanguageList(languages) + ": " + e.what());
            sleep(attempt * 300);
        }
    }
    try {
        return pass(image, languages, Level::fast);
    } catch (const std::exception &e) {
        DebugLog::log(std::string("ocr: fast fallback failed: ") + e.what());
    }
    std::rethrow_exception(lastAccurate);
}

QString recognizeText(const QImage &image, const std::vector<std::string> &languages) {
    return recognizeText(image, languages, tesseractPass, [](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
}

} // namespace pictavo::OCRService
