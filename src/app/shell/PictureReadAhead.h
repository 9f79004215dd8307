#pragma once

#include <QStringList>

namespace pictavo::PictureReadAhead {

// Starts reading and decoding, on workers, the still pictures among a start's file arguments
// (as the command line names them, relative to the working folder), so that the editor window
// they open finds them decoded. Movies and other addresses are left to their opening. Safe to
// call before the application object exists, and again with the same files: a picture already
// being read is not read twice.
void start(const QStringList &files);

} // namespace pictavo::PictureReadAhead
