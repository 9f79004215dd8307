#pragma once

#include "kit/video/EditorVideoControls.h"

#include <QLayout>
#include <QStringList>
#include <QWidget>
#include <string>

namespace pictavo {

// The visible controls of a row that do not lie wholly inside it (cut off at its edge), by name,
// one a line; empty when every control shows whole.
inline std::string controlsOutside(EditorVideoControlRow *row) {
    QStringList out;
    for (QWidget *w : row->document()->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(row) || w->layout())
            continue; // a group: its controls are checked one by one
        const QRect r(w->mapTo(row, QPoint(0, 0)), w->size());
        if (!r.isEmpty() && !row->rect().contains(r)) // an empty spacer shows nothing
            out << (w->accessibleName().isEmpty()
                        ? QString::fromLatin1(w->metaObject()->className())
                        : w->accessibleName());
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

} // namespace pictavo
