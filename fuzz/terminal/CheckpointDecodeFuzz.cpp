// libFuzzer target on stored checkpoints: the input is decoded as an "AWSN" byte string (or a
// bare property list). Decoding may only fail with the coder's two errors, the property-list
// reader's or the record reader's; a record it returns must be valid and survive a second
// encode and decode unchanged. The input also goes through the LZFSE decoder alone.
//   fuzz/terminal/make-checkpoint-seeds.py seeds/
//   build-fuzz/fuzz/terminal/terminal_checkpoint_fuzz -max_total_time=60 -rss_limit_mb=2048 \
//       -malloc_limit_mb=2048 corpus/ seeds/
#include "platform/BinaryPlist.h"
#include "platform/Compression.h"
#include "terminal/buffer/TerminalCheckpoint.h"
#include "terminal/support/DecodeError.h"

#include <cstdio>
#include <cstdlib>

namespace {

void checkpointRequire(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "checkpoint invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace pictavo;
    const std::span<const std::uint8_t> bytes(data, size);
    std::vector<std::uint8_t> out(64 * 1024);
    checkpointRequire(Compression::lzfseDecode(bytes, out) <= out.size(), "decoder overran");
    try {
        const term::TerminalCheckpoint record = term::TerminalCheckpoint::decode(bytes);
        checkpointRequire(record.valid(), "decoded record not valid");
        checkpointRequire(term::TerminalCheckpoint::decode(record.encoded()) == record,
                          "second round trip changed the record");
    } catch (const term::CheckpointCodingError &) {
    } catch (const BinaryPlist::ReadError &) {
    } catch (const term::DecodeError &) {
    }
    return 0;
}
