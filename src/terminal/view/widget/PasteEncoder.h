#pragma once

#include <QString>
#include <string>
#include <vector>

namespace pictavo::term {

// The writes that paste text into the program. With bracketed paste on, the text is framed by
// ESC [ 2 0 0 ~ and ESC [ 2 0 1 ~ and every such marker inside it is removed, so that pasted
// text can neither end the bracket early nor run as typed commands.
struct PasteEncoder {
    static const std::string bracketStart;
    static const std::string bracketEnd;

    static std::vector<std::string> writes(const QString &text, bool bracketed);
    // `text` without any bracket marker, also ones that removing another would form.
    static std::string withoutMarkers(std::string text);
};

} // namespace pictavo::term
