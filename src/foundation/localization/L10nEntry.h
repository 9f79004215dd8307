#pragma once

#include <cstddef>
#include <span>

namespace pictavo {

// One row of a compiled-in translation table: a key (a dotted id, or a Japanese source text)
// and its text in one language, both UTF-8.
struct L10nEntry {
    const char *key;
    const char *text;
};

// The id tables (dotted ids), one per interface language.
namespace LocalizationData {
std::span<const L10nEntry> en();
std::span<const L10nEntry> ja();
std::span<const L10nEntry> ko();
std::span<const L10nEntry> zhHans();
std::span<const L10nEntry> zhHant();
std::span<const L10nEntry> de();
std::span<const L10nEntry> fr();
std::span<const L10nEntry> es();
std::span<const L10nEntry> ptBR();
std::span<const L10nEntry> ru();
std::span<const L10nEntry> it();
std::span<const L10nEntry> nl();
std::span<const L10nEntry> pl();
std::span<const L10nEntry> tr();
} // namespace LocalizationData

} // namespace pictavo
