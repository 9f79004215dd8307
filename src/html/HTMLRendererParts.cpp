/*
 * Cuts a page into separately placeable pieces, in the order in which the parts script lists them.
 * renderParts pads the page, fetches the list and hands the usable records to cutParts, which
 * takes text pieces as they are and crops a picture of each other piece shown alone. cutParts
 * calls itself with the next index and passes the pieces along by value, while the list of written
 * files is shared so that a failure can delete them.
 */
#include "html/HTMLPageScripts.h"
#include "html/HTMLPartText.h"
#include "html/HTMLRenderSize.h"
#include "html/HTMLRenderer.h"
#include "html/HTMLTempFiles.h"
#include "platform/Dispatch.h"
#include "platform/WebRenderer.h"

#include <cmath>

namespace pictavo {

// The index is kept because the isolate script needs the position in the full list: if record 1 of
// three is dropped, the result carries 0 and 2.
std::vector<std::pair<int, HTMLRenderer::PartRecord>>
HTMLRenderer::partRecords(const nlohmann::json &list) {
    std::vector<std::pair<int, HTMLRenderer::PartRecord>> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json &r = list[i];
        const auto num = [&](const char *key) -> std::optional<double> {
            const auto it = r.find(key);
            if (it == r.end() || !it->is_number() || !std::isfinite(it->get<double>()))
                return std::nullopt;
            return it->get<double>();
        };
        // Tested before r.value below, which throws for a record that is not an object.
        if (!r.is_object() || !r.contains("html") || !r["html"].is_string())
            continue;
        const auto x = num("x"), y = num("y"), w = num("w"), h = num("h");
        // One missing or non-finite number drops the record. A side of exactly 1 is dropped too,
        // one of 1.5 is kept.
        if (!x || !y || !w || !h || *w <= 1 || *h <= 1)
            continue;
        out.emplace_back(
            int(i), HTMLRenderer::PartRecord{QString::fromStdString(r["html"].get<std::string>()),
                                             *x, *y, *w, *h, r.value("text", nlohmann::json())});
    }
    return out;
}

void HTMLRenderer::renderParts(const QString &html, double width, double scale,
                               Completion<std::vector<Part>> done) {
    // The view will be wider than the page by a margin on each side, hence 64 extra CSS pixels.
    const auto size = admit(html, width, scale, 2 * partsMargin, done);
    if (!size)
        return;
    using Parts = std::vector<Part>;
    // The pictures cut so far are the caller's only when all goes well: a failure (a time-out
    // half-way included) takes them away again.
    auto cut = std::make_shared<std::vector<QString>>();
    // A time-out also arrives here, through abort_ and finish, so the files are deleted in one
    // place and before the caller learns of the failure.
    Completion<Parts> end = [cut, done = std::move(done)](Result<Parts> result) {
        if (std::holds_alternative<Fail>(result))
            for (const QString &path : *cut)
                HTMLTempFiles::remove(path);
        done(std::move(result));
    };
    operation<Parts>(std::move(end), [this, html, cut, size = *size](Completion<Parts> finish) {
        prepare(html, size.width, std::nullopt, size.scale, [=, this](Result<Prepared> prepared) {
            if (const Fail *fail = std::get_if<Fail>(&prepared)) {
                finish(*fail);
                return;
            }
            runScript(HTMLPageScripts::body(QStringLiteral("pad")), [=, this](auto padded) {
                const double height = HTMLRenderSize::measuredHeight(padded, 1);
                if (!size.fits(height, 2 * partsMargin)) {
                    finish(Fail(QString::fromUtf8(Fail::tooLarge)));
                    return;
                }
                // The margins are added to the width, while the height is used as measured after
                // padding. A width of 400 at scale 2 makes (400 + 64) * 2 = 928 pixels.
                webView_->resize(QSize(int(std::ceil((size.width + 2 * partsMargin) * size.scale)),
                                       int(std::ceil(height * size.scale))));
                runScript(HTMLPageScripts::body(QStringLiteral("layout")), [=, this](auto) {
                    pause(resizeSettleMs, [=, this] {
                        runScript(HTMLPageScripts::body(QStringLiteral("parts")),
                                  [=, this](std::optional<nlohmann::json> list) {
                                      // Counts raw records; cutParts counts the finished pieces
                                      // again, since some records may yield none.
                                      if (!list || !list->is_array() || list->size() < 2) {
                                          finish(Fail(QString::fromUtf8(Fail::tooFewRecords)));
                                          return;
                                      }
                                      cutParts(partRecords(*list), 0, size.width, {}, cut,
                                               finish);
                                  });
                    });
                });
            });
        });
    });
}

void HTMLRenderer::cutParts(std::vector<std::pair<int, PartRecord>> records, std::size_t next,
                            double width, std::vector<Part> parts,
                            std::shared_ptr<std::vector<QString>> cut,
                            Completion<std::vector<Part>> finish) {
    // Text pieces need no picture: take them up to the next picture piece.
    while (next < records.size()) {
        const PartRecord &r = records[next].second;
        auto text = HTMLPartText::spec(r.text, r.h);
        // Stopping instead of skipping keeps the list order: later text waits until this picture
        // is done.
        if (!text)
            break;
        // Record boxes lie on the padded page, so the margin is taken off: x 52 becomes 20.
        parts.push_back(Part{std::nullopt, r.html, r.x - partsMargin, r.y - partsMargin, r.w, r.h,
                             std::move(text)});
        ++next;
    }
    if (next == records.size()) {
        if (parts.size() < 2)
            finish(Fail(QString::fromUtf8(Fail::tooFewPieces)));
        else
            finish(std::move(parts));
        return;
    }
    // Copies, not structured bindings: clang 14 cannot capture bindings in the lambdas below.
    const auto index = records[next].first;
    const auto record = records[next].second;
    runScript(HTMLPageScripts::withArgument(QStringLiteral("isolate"), index), [=, this](auto) {
        pause(isolateSettleMs, [=, this]() mutable {
            snapshot([=, this](Result<QImage> shot) mutable {
                if (const Fail *fail = std::get_if<Fail>(&shot)) {
                    finish(*fail);
                    return;
                }
                const QImage &image = std::get<QImage>(shot);
                // Image pixels per CSS pixel, taken from the snapshot because the view width was
                // rounded up. An image 928 wide for a page of 400 gives 2.
                const double k = image.width() / (width + 2 * partsMargin);
                // The piece with a margin on all sides: with k = 2, x 52 and w 100 give a left
                // edge of 40 and a width of 328.
                const QRectF box(k * (record.x - partsMargin), k * (record.y - partsMargin),
                                 k * (record.w + 2 * partsMargin),
                                 k * (record.h + 2 * partsMargin));
                // Rounds outwards to whole pixels, then stays within the image, so the crop can
                // differ from the box.
                const QRect crop = box.toAlignedRect().intersected(image.rect());
                // A piece that cannot be cut out or encoded is left out.
                const QByteArray png = crop.isEmpty() ? QByteArray() : encodePng(image.copy(crop));
                if (!png.isEmpty()) {
                    const Result<QUrl> url =
                        writeTemp(QStringLiteral("pv-html-part-"), QStringLiteral(".png"), png);
                    // Unlike a failed encoding, a failed write ends the whole operation.
                    if (const Fail *fail = std::get_if<Fail>(&url)) {
                        finish(*fail);
                        return;
                    }
                    // Noted before the next piece starts, so that a later failure removes this
                    // file too.
                    cut->push_back(std::get<QUrl>(url).toLocalFile());
                    // Placed by the crop, not the record, so that position and pixels agree. A
                    // left edge of 40 at k = 2 gives 40 / 2 - 32 = -12, as the margin reaches past
                    // the page edge.
                    parts.push_back(Part{std::get<QUrl>(url), record.html,
                                         crop.left() / k - partsMargin,
                                         crop.top() / k - partsMargin, crop.width() / k,
                                         crop.height() / k, std::nullopt});
                }
                // Also reached for a piece that was left out. The moves empty this callback's own
                // copies, which is why the lambda is mutable.
                cutParts(std::move(records), next + 1, width, std::move(parts), cut, finish);
            });
        });
    });
}

} // namespace pictavo
