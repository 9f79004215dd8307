#include "CaptionsCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    pictavo::fuzz::checkFcpxmlDocument(data, size, PICTAVO_FCPXML_DTD);
    return 0;
}
