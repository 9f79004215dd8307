// libFuzzer target on stored checkpoints: the input is decoded as an "AWSN" byte string (or a
// bare property list). Decoding may only fail with the coder's two errors, the property-list
// reader's or the record reader's; a record it returns must be valid and survive a second
// encode and decode unchanged, and restoring it into a fresh terminal leaves the cursor on the
// screen and the terminal able to go on printing. The input also goes through the LZFSE decoder
// alone, and through the encoder and back.
//   fuzz/terminal/make-checkpoint-seeds.py seeds/
//   build-fuzz/fuzz/terminal/terminal_checkpoint_fuzz -max_total_time=60 -rss_limit_mb=2048 \
//       -malloc_limit_mb=2048 corpus/ seeds/
#include "platform/BinaryPlist.h"
#include "platform/Compression.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/TerminalCheckpoint.h"
#include "terminal/core/Terminal.h"
#include "terminal/support/DecodeError.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void checkpointRequire(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "checkpoint invariant broken: %s\n", what);
        std::abort();
    }
}

class CheckpointFuzzDelegate : public pictavo::term::TerminalDelegate {
public:
    void send(pictavo::term::Terminal &, std::span<const std::uint8_t>) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace pictavo;
    const std::span<const std::uint8_t> bytes(data, size);
    std::vector<std::uint8_t> out(64 * 1024);
    checkpointRequire(Compression::lzfseDecode(bytes, out) <= out.size(), "decoder overran");
    // The input as data: coded by the encoder (LZVN blocks when short), it decodes to itself.
    const std::vector<std::uint8_t> coded = Compression::lzfseEncode(bytes);
    std::vector<std::uint8_t> back(size + 1);
    back.resize(Compression::lzfseDecode(coded, back));
    checkpointRequire(std::equal(back.begin(), back.end(), data, data + size),
                      "encoded input did not decode to itself");
    try {
        const term::TerminalCheckpoint record = term::TerminalCheckpoint::decode(bytes);
        checkpointRequire(record.valid(), "decoded record not valid");
        checkpointRequire(term::TerminalCheckpoint::decode(record.encoded()) == record,
                          "second round trip changed the record");
        auto delegate = std::make_shared<CheckpointFuzzDelegate>();
        term::Terminal terminal(delegate);
        if (terminal.restoreCheckpoint(record, true)) {
            const auto &buffer = terminal.activeBuffer();
            checkpointRequire(buffer.x() >= 0 && buffer.x() <= terminal.cols() && buffer.y() >= 0 &&
                                  buffer.y() < terminal.rows(),
                              "restored cursor off the screen");
            terminal.feed(std::string_view("x\x1b[2J\r\n\xe6\x97\xa5\x1b]2;t\x07\x1b[?1049l"));
            checkpointRequire(terminal.makeCheckpoint().has_value() ||
                                  !terminal.supportsCheckpoint(),
                              "restored terminal refuses a checkpoint");
        }
    } catch (const term::CheckpointCodingError &) {
    } catch (const BinaryPlist::ReadError &) {
    } catch (const term::DecodeError &) {
    }
    return 0;
}
