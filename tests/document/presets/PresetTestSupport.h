#pragma once

#include "document/Tool.h"
#include "platform/Defaults.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace pictavo::test {

// Every test of the stores starts from a store that holds none of their keys (the test process
// shares one standard store across its tests).
inline void clearPresetKeys() {
    Defaults &d = Defaults::standard();
    auto clear = [&](const std::string &key) {
        d.remove(key);
        d.remove(key + "Unreadable");
    };
    for (const char *key : {"PictavoShapeStyles", "PictavoHiddenShapeStyles", "PictavoLineStyles",
                            "PictavoHiddenLineStyles", "style.headStart", "style.headEnd"})
        clear(key);
    for (const char *key : {"PictavoFramingPresets", "PictavoHiddenBuiltins", "PictavoPresetOrder",
                            "PictavoDefaultPreset", "PictavoLastFraming"}) {
        clear(key);
        clear(std::string(key) + "Blank");
    }
    for (Tool t : ToolInfo::allCases()) {
        const auto code = std::to_string(ToolInfo::rawValue(t));
        clear("PictavoAnnoPresets_" + code);
        clear("PictavoAnnoPresetsHidden_" + code);
    }
}

class PresetStoreTestBase : public ::testing::Test {
protected:
    void SetUp() override { clearPresetKeys(); }
    void TearDown() override { clearPresetKeys(); }
};

} // namespace pictavo::test
