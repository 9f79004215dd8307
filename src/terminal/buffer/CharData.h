#pragma once

#include "terminal/buffer/Attribute.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pictavo::term {

class PayloadStore;

// A payload reference held in a cell: a 16-bit code into a PayloadStore; 0 means none.
struct TinyAtom {
    std::uint16_t code = 0;

    // The process-wide store, created on first use (thread-safe creation; no lock of its own).
    static PayloadStore &shared();
    static std::optional<TinyAtom> lookup(std::string value);
    static void release(std::uint16_t code);
    // The value held in the shared store for this code; absent for 0 or a missing entry.
    std::optional<std::string> target() const;

    constexpr bool operator==(const TinyAtom &) const = default;
};

// One cell: five plain 32-bit words, copied and moved as raw memory.
//
//   w0: the code: 0 = nothing printed (or the right half of a wide character); a Unicode scalar
//       value (every plane: single scalars are stored as themselves); above 0x400000 a cluster
//       code that the emulator assigns to characters of several scalars.
//   w1, w2: attribute words a0, a1
//   w3: bits 0-24 the underline colour field (a2), bits 25-26 the width (0, 1, 2), bits 27-28 the
//       protection class, bits 29-31 zero
//   w4: bits 0-15 the payload code, bits 16-31 zero
struct CharData {
    std::uint32_t w0 = 0;
    std::uint32_t w1 = 0x100;
    std::uint32_t w2 = 0x101;
    std::uint32_t w3 = 1u << 25;
    std::uint32_t w4 = 0;

    static constexpr std::int32_t firstClusterCode = 0x400001;
    static constexpr std::uint32_t underlineMask = 0x1FFFFFF;
    static constexpr std::uint32_t widthShift = 25;
    static constexpr std::uint32_t widthMask = 3u << widthShift;
    static constexpr std::uint32_t protectionShift = 27;
    static constexpr std::uint32_t protectionMask = 3u << protectionShift;

    // Code 0, Attribute::empty, width 1, no payload, protection 0.
    static const CharData Null;

    constexpr CharData() = default;
    constexpr CharData(Attribute attribute, std::int32_t code, int width,
                       std::uint8_t protection = 0)
        : w0(static_cast<std::uint32_t>(code)), w1(attribute.a0), w2(attribute.a1),
          w3((attribute.a2 & underlineMask) | (clampWidth(width) << widthShift) |
             ((std::uint32_t(protection) & 3u) << protectionShift)) {}

    constexpr std::int32_t code() const { return static_cast<std::int32_t>(w0); }

    // Rebuilt from the words, every field read leniently (unknown colour fields read as the
    // default colour, unknown underline colours as none, underline styles 6 and 7 as none).
    constexpr Attribute attribute() const {
        const Attribute raw(w1, w2, w3 & underlineMask);
        return raw.normalized();
    }
    // Keeps width and protection.
    constexpr void setAttribute(Attribute a) {
        w1 = a.a0;
        w2 = a.a1;
        w3 = (w3 & (widthMask | protectionMask)) | (a.a2 & underlineMask);
    }

    constexpr std::int8_t width() const {
        return static_cast<std::int8_t>((w3 & widthMask) >> widthShift);
    }
    // Clamped to 0...2; keeps the underline colour and the protection.
    constexpr void setWidth(int width) {
        w3 = (w3 & (underlineMask | protectionMask)) | (clampWidth(width) << widthShift);
    }
    // Code and width (clamped to 0...2); keeps the underline colour and the protection.
    constexpr void setValue(std::int32_t code, int size) {
        w0 = static_cast<std::uint32_t>(code);
        setWidth(size);
    }

    constexpr std::uint8_t protection() const {
        return static_cast<std::uint8_t>((w3 & protectionMask) >> protectionShift);
    }
    constexpr void setProtection(std::uint8_t p) {
        w3 = (w3 & (underlineMask | widthMask)) | ((std::uint32_t(p) & 3u) << protectionShift);
    }

    constexpr bool hasPayload() const { return (w4 & 0xFFFF) != 0; }
    constexpr TinyAtom payloadAtom() const { return TinyAtom{static_cast<std::uint16_t>(w4)}; }
    // The whole payload word; code 0 removes the reference.
    constexpr void setPayload(TinyAtom atom) { w4 = atom.code; }
    std::optional<std::string> getPayload(const PayloadStore &store) const;
    std::optional<std::string> getPayload() const;

    // True for scalar codes (and 0), false for cluster codes.
    constexpr bool isSimpleRune() const { return code() < 0x400000; }
    // The code as a Unicode scalar; negative codes, codes above U+10FFFF and surrogates give a
    // space. Cluster codes are resolved only by the emulator.
    constexpr char32_t getCharacter() const { return isScalar(code()) ? char32_t(code()) : U' '; }

    // "CharData: 65 A".
    std::string debugDescription() const;

    static constexpr bool isScalar(std::int64_t c) {
        return c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    }

    constexpr bool operator==(const CharData &) const = default;

private:
    static constexpr std::uint32_t clampWidth(int w) {
        return w < 1 ? 0u : (w > 2 ? 2u : static_cast<std::uint32_t>(w));
    }
};

inline constexpr CharData CharData::Null{};

} // namespace pictavo::term
