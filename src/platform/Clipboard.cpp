#include "platform/Clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pictavo::Clipboard {

void copyPNG(std::string_view png) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(pngMimeType),
                  QByteArray(png.data(), static_cast<qsizetype>(png.size())));
    clipboard->setMimeData(mime, QClipboard::Clipboard); // the clipboard owns it now
}

} // namespace pictavo::Clipboard
