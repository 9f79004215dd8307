// The environment a child program gets: its character-type locale is always a UTF-8 one.
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"

#include "EventuallyTrue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

using namespace pictavo::term;
using pictavo::test::eventuallyTrue;

namespace {

// Sets LC_CTYPE (or unsets it, for none) for the life of the object.
class ScopedCharacterType {
public:
    explicit ScopedCharacterType(const char *value) {
        if (const char *old = std::getenv("LC_CTYPE"))
            saved_ = old;
        if (value)
            ::setenv("LC_CTYPE", value, 1);
        else
            ::unsetenv("LC_CTYPE");
    }
    ~ScopedCharacterType() {
        if (saved_)
            ::setenv("LC_CTYPE", saved_->c_str(), 1);
        else
            ::unsetenv("LC_CTYPE");
    }

private:
    std::optional<std::string> saved_;
};

std::vector<std::string> entriesStartingWith(const std::vector<std::string> &env,
                                             std::string_view prefix) {
    std::vector<std::string> out;
    std::copy_if(env.begin(), env.end(), std::back_inserter(out),
                 [&](const std::string &e) { return e.starts_with(prefix); });
    return out;
}

} // namespace

bool loadsAsUtf8(const std::string &name, int mask) {
    const locale_t loaded = newlocale(mask, name.c_str(), locale_t(nullptr));
    if (loaded == locale_t(nullptr))
        return false;
    const bool utf8 = std::string_view(nl_langinfo_l(CODESET, loaded)) == "UTF-8";
    freelocale(loaded);
    return utf8;
}

TEST(ChildEnvironment, LocaleVariablesNameInstalledUtf8Locales) {
    struct Case {
        const char *own;
        std::vector<std::string> passed;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"C.UTF-8", {"LC_CTYPE=C.UTF-8"}},
        {"C.utf8", {"LC_CTYPE=C.utf8"}},
        {"C", {}},
        {"POSIX", {}},
        // A UTF-8 name the system has no locale for would leave the program in ASCII.
        {"xx_NOWHERE.UTF-8", {}},
        {"C.UTF-8.bogus", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.own ? c.own : "(unset)");
        ScopedCharacterType scoped(c.own);
        const auto env = Terminal::getEnvironmentVariables();
        EXPECT_EQ(entriesStartingWith(env, "LC_CTYPE="), c.passed);
        EXPECT_TRUE(entriesStartingWith(env, "LC_TYPE=").empty());
        // LANG is en_US.UTF-8 wherever the system has it, and a UTF-8 locale in any case.
        ASSERT_TRUE(env[2].starts_with("LANG="));
        const std::string lang = env[2].substr(5);
        EXPECT_TRUE(loadsAsUtf8(lang, LC_ALL_MASK)) << lang;
        if (loadsAsUtf8("en_US.UTF-8", LC_ALL_MASK)) {
            EXPECT_EQ(lang, "en_US.UTF-8");
        }
    }
}

TEST(ChildEnvironment, ProgramSeesAUtf8Locale) {
    ScopedCharacterType scoped("C");
    auto env = Terminal::getEnvironmentVariables();
    env.push_back("PATH=/usr/bin:/bin");
    auto headless = HeadlessTerminal::create();
    // "é" is one character only in a UTF-8 locale; in ASCII wc counts its two bytes.
    headless->process().startProcess(
        "/bin/sh",
        {"-c", "echo \"map=$(locale charmap 2>/dev/null)\"; printf '\\303\\251' | wc -m"}, env);
    // Done once the count shows on the line after the character map.
    ASSERT_TRUE(eventuallyTrue([&] {
        const std::string screen = headless->screenText();
        const auto line = screen.find('\n', screen.find("map="));
        return line != std::string::npos && line + 1 < screen.size() &&
               std::isdigit(static_cast<unsigned char>(screen[line + 1]));
    })) << headless->screenText();
    const std::string screen = headless->screenText();
    EXPECT_NE(screen.find("map=UTF-8\n1\n"), std::string::npos) << screen;
}
