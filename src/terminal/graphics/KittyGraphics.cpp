/*
 * Takes one graphics command at a time in handle(), gathers the chunks of a split transmission
 * until the final one arrives, and then runs the command: query, transmit, put or delete. A
 * command that comes whole goes through process(), which has its payload decoded there, while a
 * chunked one goes through processChunked() with bytes that appendChunk() decoded on arrival. Both
 * ways meet in answerQuery() and handleTransmit(). Between calls, state_.pending holds the
 * unfinished transmission, and discardingChunks_ is set while the rest of a refused one is
 * dropped. Replies are built by sendOk() and sendError() and leave through sendReply().
 */
#include "terminal/graphics/KittyGraphics.h"

#include "platform/LargeBuffer.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyPayloadLoader.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace pictavo::term {

namespace {

// Decodes a chunk onto the payload gathered so far. A transmission of tens of megabytes arrives
// in thousands of small chunks: the buffer starts at 32 MiB of address space (only what is
// written takes memory) backed by huge pages, and grows fourfold into fresh huge pages, so
// neither copying nor page faults add up.
void appendChunk(KittyGraphicsPending &pending, ByteSpan chunk) {
    constexpr std::size_t initialCapacity = 32u << 20;
    std::vector<std::uint8_t> &to = pending.data;
    // The bound that feed() documents, so the vector does not move while it decodes. A chunk of 10
    // characters asks for 10 / 4 * 3 + 3 = 9 bytes beyond the current size; the extra 3 cover
    // groups split across chunks.
    const std::size_t need = to.size() + chunk.size() / 4 * 3 + 3;
    if (need > to.capacity()) {
        std::vector<std::uint8_t> bigger;
        // The first chunk finds capacity 0 and gets the initial 32 MiB, and the next growth gives
        // 128 MiB. `need` wins only when a single chunk is larger than that.
        reserveLarge(bigger, std::max({to.capacity() * 4, need, initialCapacity}));
        bigger.insert(bigger.end(), to.begin(), to.end());
        to.swap(bigger);
    }
    pending.decoder.feed(chunk, to);
    // Counts the raw text, including characters the decoder skips, because handle() compares this
    // sum with pendingLimit before decoding anything.
    pending.base64Bytes += chunk.size();
}

} // namespace

void KittyGraphics::handle(ByteSpan data) {
    // Comes before the processGraphics test, so even an ignored command marks the checkpoint.
    t.markCheckpointUnsupported();
    if (!processGraphics)
        return;
    const auto parsed = KittyGraphicsControl::parse(data);
    const KittyGraphicsControl &control = parsed.control;
    // A delete abandons an unfinished transmission. Both states are cleared first, otherwise the
    // delete would be dropped or taken for one more chunk.
    if (control.action == 'd' || control.action == 'D') {
        state_.pending.reset();
        discardingChunks_ = false;
    }
    auto &pending = state_.pending;
    // The flag is updated before returning, so the final chunk (m other than 1) is dropped as well
    // and the command after it is handled normally again.
    if (discardingChunks_) {
        discardingChunks_ = control.more == 1;
        return;
    }
    // The error answers the first chunk's command, since that one holds the ids of the
    // transmission. Its control is copied because the reset destroys the original.
    if (pending && pending->base64Bytes + parsed.payload.size() > pendingLimit) {
        // Could no longer decode within the data limit: refused now, not after 400 MiB more.
        const KittyGraphicsControl first = pending->control;
        pending.reset();
        discardingChunks_ = control.more == 1;
        sendError(first, "EINVAL: bad payload");
        return;
    }
    if (control.more == 1) {
        // Only the first chunk's control is kept; from later chunks just the payload and the m key
        // count.
        if (!pending)
            pending = KittyGraphicsPending{control, {}, {}, 0};
        appendChunk(*pending, parsed.payload);
        return;
    }
    // Moving out of the optional leaves it engaged, hence the explicit reset. It happens before
    // the command runs, so the next command starts with nothing pending.
    if (pending) {
        KittyGraphicsPending whole = std::move(*pending);
        pending.reset();
        appendChunk(whole, parsed.payload);
        processChunked(std::move(whole));
        return;
    }
    process(control, parsed.payload);
}

void KittyGraphics::process(const KittyGraphicsControl &control, ByteSpan base64Payload) {
    switch (control.action) {
    case 'q':
        // A query goes to decodeDirect() whatever control.transmission says, while a transmit goes
        // to load().
        answerQuery(control, KittyPayloadLoader::decodeDirect(control, base64Payload).has_value());
        return;
    case 't':
    case 'T':
        handleTransmit(control, KittyPayloadLoader::load(control, base64Payload),
                       control.action == 'T');
        return;
    case 'p':
        handlePut(control);
        return;
    case 'd':
    case 'D':
        handleDelete(control);
        return;
    default:
        sendError(control, "EINVAL: unsupported action");
    }
}

// Takes the transmission by value, so `control` stays valid while pending.data is moved away.
void KittyGraphics::processChunked(KittyGraphicsPending pending) {
    const KittyGraphicsControl &control = pending.control;
    std::optional<KittyGraphicsPayload> payload;
    // Text that ended badly leaves `payload` empty, which both branches below report as a bad
    // payload.
    if (pending.decoder.ok() &&
        (control.action == 'q' || control.action == 't' || control.action == 'T'))
        payload = KittyPayloadLoader::decodeDirectData(control, std::move(pending.data));
    switch (control.action) {
    case 'q':
        answerQuery(control, payload.has_value());
        return;
    case 't':
    case 'T':
        handleTransmit(control, {std::move(payload), std::nullopt}, control.action == 'T');
        return;
    default:
        process(control, {}); // actions without a payload
    }
}

// A query stores and shows nothing: it only says whether the payload decodes.
void KittyGraphics::answerQuery(const KittyGraphicsControl &control, bool decoded) {
    if (decoded)
        sendOk(control, control.imageId, control.imageNumber, control.placementId);
    else
        sendError(control, "EINVAL: bad payload");
}

void KittyGraphics::handleTransmit(const KittyGraphicsControl &control,
                                   KittyPayloadLoader::Result loaded, bool display) {
    // Checked before the load result, so this error wins when the payload is bad too.
    if (control.imageId && control.imageNumber) {
        sendError(control, "EINVAL: i and I are mutually exclusive");
        return;
    }
    if (loaded.error || !loaded.payload) {
        sendError(control, loaded.error.value_or("EINVAL: bad payload"));
        return;
    }
    std::optional<std::uint32_t> id, number;
    // An image sent by number gets its id from the terminal. With I=7 and nextImageId at 12 it is
    // stored under 12, the reply begins "Gi=12,I=7", and the next such image gets 13.
    if (control.imageNumber) {
        id = state_.nextImageId;
        state_.nextImageId += 1; // wraps at 32 bits
        number = control.imageNumber;
    } else if (control.imageId) {
        id = control.imageId;
    } else {
        // Shown once without being kept; no reply.
        if (display)
            displayImage(*loaded.payload, control, std::nullopt, std::nullopt);
        return;
    }
    // Stored first (the store keeps its own copy), then shown from the payload in hand, so an
    // image evicted at once by a small budget is still displayed.
    const auto payload = std::make_shared<const KittyGraphicsPayload>(std::move(*loaded.payload));
    storeImage(payload, *id, number);
    if (display) {
        // OK is sent only if the display succeeded; on false nothing more is sent from here.
        if (displayImage(*payload, control, id, number))
            sendOk(control, id, number, control.placementId);
    } else {
        sendOk(control, id, number, control.placementId);
    }
}

void KittyGraphics::handlePut(const KittyGraphicsControl &control) {
    std::optional<std::uint32_t> id, number;
    if (control.imageNumber) {
        auto it = state_.imageNumbers.find(*control.imageNumber);
        if (it != state_.imageNumbers.end() && state_.imagesById.count(it->second)) {
            id = it->second;
            number = control.imageNumber;
        }
    }
    // A number that is unknown, or whose image is no longer stored, falls back to the i key, and
    // the reply then carries no I.
    if (!id)
        id = control.imageId;
    const KittyGraphicsImage *image = id ? updateImageAccess(*id) : nullptr;
    if (!image) {
        sendError(control, "ENOENT: image not found");
        return;
    }
    const auto payload = image->payload; // keeps it alive if the display evicts it
    if (displayImage(*payload, control, id, number))
        sendOk(control, id, number, control.placementId);
}

void KittyGraphics::handleDelete(const KittyGraphicsControl &control) {
    const char mode = control.deleteMode.value_or('a');
    // An uppercase mode deletes the same placements as its lowercase form and then also runs
    // cleanupUnusedImages(). The early error returns below skip that step.
    const bool upper = std::toupper(static_cast<unsigned char>(mode)) == mode;
    // The crop keys x and y serve here as a 1-based cell, column or row, or as the two ends of an
    // id range.
    const std::int64_t x = control.cropX, y = control.cropY;
    // Cell and id arguments beyond 32 bits are clamped rather than trusted.
    auto clampId = [](std::int64_t v) {
        return static_cast<std::uint32_t>(std::min<std::int64_t>(v, 4294967295LL));
    };
    switch (std::tolower(static_cast<unsigned char>(mode))) {
    case 'a':
        deleteVisibleOnScreen();
        break;
    case 'i':
        if (!control.imageId)
            return sendError(control, "EINVAL: missing image id");
        deleteByImageId(*control.imageId, control.placementId);
        break;
    case 'n': {
        if (!control.imageNumber)
            return sendError(control, "EINVAL: missing image number");
        // An unknown number deletes nothing and sends no error.
        auto it = state_.imageNumbers.find(*control.imageNumber);
        if (it != state_.imageNumbers.end())
            deleteByImageId(it->second, control.placementId);
        break;
    }
    case 'c':
        // deleteAtCell() expects 1-based screen cells and subtracts the 1 again.
        deleteAtCell(t.activeBuffer().x() + 1, t.activeBuffer().y() + 1, std::nullopt);
        break;
    case 'p':
    case 'q':
        if (x < 1 || y < 1)
            return sendError(control, "EINVAL: missing cell position");
        // Mode p ignores the z-index, while q also requires it to match, with 0 when no z was
        // given.
        deleteAtCell(x, y,
                     std::tolower(mode) == 'q' ? std::optional(control.zIndex) : std::nullopt);
        break;
    case 'x':
        if (x < 1)
            return sendError(control, "EINVAL: missing column");
        deleteInColumn(x);
        break;
    case 'y':
        if (y < 1)
            return sendError(control, "EINVAL: missing row");
        deleteInRow(y);
        break;
    case 'z':
        deleteWithZIndex(control.zIndex);
        break;
    case 'r':
        if (x < 1 || y < 1)
            return sendError(control, "EINVAL: missing id range");
        // The ends may come in either order: x=9,y=5 deletes ids 5 to 9. Both are at least 1 here,
        // so clampId only has to cap the top.
        deleteByImageIdRange(clampId(std::min(x, y)), clampId(std::max(x, y)));
        break;
    default:
        sendError(control, "EINVAL: unsupported delete");
        break;
    }
    if (upper)
        cleanupUnusedImages();
}

void KittyGraphics::sendReply(const KittyGraphicsControl &control, std::string_view text) {
    // Any nonzero q silences errors as well as OK.
    if (control.suppressResponses != 0)
        return;
    const bool eightBit = t.modes().cc.send8bit;
    // Opens with APC and closes with ST, as single C1 bytes in 8-bit mode and as ESC pairs
    // otherwise.
    std::string out = eightBit ? std::string("\x9F") : std::string("\x1B_");
    out += text;
    out += eightBit ? "\x9C" : "\x1B\\";
    t.sendResponse(out);
}

void KittyGraphics::sendOk(const KittyGraphicsControl &control,
                           std::optional<std::uint32_t> imageId,
                           std::optional<std::uint32_t> imageNumber,
                           std::optional<std::uint32_t> placementId) {
    std::string text = "G";
    // Empty until the first key is written, so ids 12 and placement 3 give "Gi=12,p=3;OK" and no
    // ids at all give "G;OK".
    const char *sep = "";
    auto add = [&](const char *key, std::optional<std::uint32_t> v) {
        if (!v)
            return;
        text += sep;
        text += key;
        text += std::to_string(*v);
        sep = ",";
    };
    add("i=", imageId);
    add("I=", imageNumber);
    add("p=", placementId);
    text += ";OK";
    sendReply(control, text);
}

void KittyGraphics::sendError(const KittyGraphicsControl &control, std::string_view message) {
    std::string text = "G";
    if (control.imageId)
        text += "i=" + std::to_string(*control.imageId);
    else if (control.imageNumber)
        text += "I=" + std::to_string(*control.imageNumber);
    text += ";";
    text += message;
    sendReply(control, text);
}

} // namespace pictavo::term
