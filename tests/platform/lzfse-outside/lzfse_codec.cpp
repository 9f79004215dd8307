// The project's LZFSE codec on the command line, for checks against other implementations:
//   lzfse_codec encode            stdin -> one LZFSE stream on stdout
//   lzfse_codec decode SIZE       stdin (one stream) -> at most SIZE bytes on stdout
// A damaged stream, or one that does not fill SIZE bytes exactly, exits 1.
#include "platform/Compression.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> readAll(std::FILE *in) {
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    return data;
}

bool writeAll(const std::uint8_t *data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, stdout) == size;
}

int usage() {
    std::fputs("usage: lzfse_codec encode | decode SIZE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "encode") == 0) {
        const auto in = readAll(stdin);
        const auto out = pictavo::Compression::lzfseEncode(in);
        return writeAll(out.data(), out.size()) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "decode") == 0) {
        char *end = nullptr;
        const unsigned long long size = std::strtoull(argv[2], &end, 10);
        // The checkpoint format's own bound on a declared length (512 MiB).
        if (end == argv[2] || *end != '\0' || size > (512ull << 20))
            return usage();
        const auto in = readAll(stdin);
        std::vector<std::uint8_t> out(size);
        const std::size_t made = pictavo::Compression::lzfseDecode(in, out);
        // An empty stream legitimately decodes to nothing; anything else must fill SIZE exactly.
        if (made != size) {
            std::fprintf(stderr, "decoded %zu bytes, expected %llu\n", made, size);
            return 1;
        }
        return writeAll(out.data(), out.size()) ? 0 : 1;
    }
    return usage();
}
