#pragma once

#include "foundation/Localization.h"

namespace pictavo::test {

// Shows the interface in Japanese, the source language, for the life of the object: tests that
// check how texts are put together compare against the source texts, whatever the language the
// test process would otherwise pick.
class SourceLanguage {
public:
    SourceLanguage() : saved_(L10n::shared().language()) {
        L10n::shared().setLanguage(AppLanguage::ja);
    }
    ~SourceLanguage() { L10n::shared().setLanguage(saved_); }
    SourceLanguage(const SourceLanguage &) = delete;
    SourceLanguage &operator=(const SourceLanguage &) = delete;

private:
    AppLanguage saved_;
};

} // namespace pictavo::test
