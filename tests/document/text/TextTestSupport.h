#pragma once

#include "document/Annotation.h"

#include <QByteArray>
#include <QFile>
#include <QPainterPath>
#include <QString>

namespace pictavo::test {

// A text annotation in a fixed family so that metrics do not depend on the system font.
inline Annotation textAnnotation(const QString &text, const QString &family = "DejaVu Sans",
                                 double size = 24) {
    Annotation a(Tool::text, {0, 0}, {100, 40}, Color::rgba(0, 0, 0, 1));
    a.text = text;
    a.fontFamily = family;
    a.fontWeight = 0;
    a.fontSize = size;
    return a;
}

inline TextStyleRun run(std::int64_t length) {
    TextStyleRun r;
    r.length = length;
    return r;
}

// Number of closed subpaths (moveTo elements) of a path.
inline int subpathCount(const QPainterPath &p) {
    int n = 0;
    for (int i = 0; i < p.elementCount(); ++i)
        n += p.elementAt(i).isMoveTo() ? 1 : 0;
    return n;
}

// The bytes of DejaVu Sans with its family renamed to `to` (eleven characters, as long as
// "DejaVu Sans", so that every table offset stays valid); empty when the font is missing.
inline QByteArray renamedDejaVuSans(const QString &to) {
    QFile source("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = source.readAll();
    const QString from = "DejaVu Sans";
    bytes.replace(from.toLatin1(), to.toLatin1());
    QByteArray from16, to16;
    for (QChar c : from)
        from16.append('\0').append(char(c.unicode()));
    for (QChar c : to)
        to16.append('\0').append(char(c.unicode()));
    bytes.replace(from16, to16);
    return bytes;
}

} // namespace pictavo::test
