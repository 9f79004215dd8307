#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QImageReader;

namespace pictavo::ImageSignature {

// The image reader format ("png", "jpeg", "gif", "webp", "bmp", "tiff") that the bytes' leading
// signature names; empty when the bytes start with none of them.
QByteArray formatOf(QByteArrayView head);

// Points `reader` at the format `head` (the first bytes it will read) starts with. A reader left
// to guess loads every image plugin installed and asks each in turn, tens of milliseconds on
// the first picture a process opens; one told the format opens only that reader. Bytes with no
// known signature keep the guessing, so every format the readers know still opens.
void pinFormat(QImageReader &reader, QByteArrayView head);

} // namespace pictavo::ImageSignature
