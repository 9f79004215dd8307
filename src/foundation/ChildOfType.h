#pragma once

#include <QObject>
#include <QString>

namespace pictavo {

// The first child of `parent` that really is a `T`, optionally with `name`. The build runs no
// meta-object compiler over most classes, so `findChild<T *>` of a class without its own
// meta-object matches any object of its nearest meta-object base (any widget, any object);
// this checks the C++ type instead.
template <class T>
T *childOfType(const QObject *parent, const QString &name = {},
               Qt::FindChildOptions options = Qt::FindChildrenRecursively) {
    if (!parent)
        return nullptr;
    for (QObject *child : parent->findChildren<QObject *>(name, options))
        if (T *typed = dynamic_cast<T *>(child))
            return typed;
    return nullptr;
}

// Every child of `parent` that really is a `T`, in `findChildren`'s order.
template <class T>
QList<T *> childrenOfType(const QObject *parent, const QString &name = {},
                          Qt::FindChildOptions options = Qt::FindChildrenRecursively) {
    QList<T *> out;
    if (!parent)
        return out;
    for (QObject *child : parent->findChildren<QObject *>(name, options))
        if (T *typed = dynamic_cast<T *>(child))
            out.append(typed);
    return out;
}

} // namespace pictavo
