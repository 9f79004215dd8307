// Bytes from a notch host into the island bridge over its real socket (IslandBridgeCheck.h).
#include "../FuzzHome.h"
#include "IslandBridgeCheck.h"

#include <QGuiApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The socket lies in the data folder: the target's own, never the user's.
    pictavo::fuzz::isolateHome("pictavo-island-bridge-fuzz");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "island_bridge_fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static pictavo::fuzz::IslandBridgeCheck check;
    check.feed(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
