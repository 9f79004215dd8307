/*
 * Hashes a byte view with Qt and returns the digest as a fixed-size array.
 */
#include "platform/Sha256.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <cstring>

namespace pictavo::Sha256 {

std::array<std::uint8_t, 32> digest(std::string_view bytes) {
    const QByteArray d =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256);
    std::array<std::uint8_t, 32> out{};
    // SHA-256 yields exactly 32 bytes, so this copy fills the array.
    std::memcpy(out.data(), d.constData(), out.size());
    return out;
}

} // namespace pictavo::Sha256
