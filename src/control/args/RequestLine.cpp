/*
 * Reads a request line once and sorts it into an object to work on, a line that was read but is no
 * object, or a line that could not be read. The two flags set while parsing are what the error
 * text is later chosen from.
 */
#include "control/args/RequestLine.h"

#include "platform/Utf8.h"

namespace pictavo {

RequestLine RequestLine::parse(std::string_view line) {
    RequestLine result;
    // The encoding check precedes the parser, so badly encoded text never reaches it, and the
    // early return means that both flags are never set together.
    if (!isValidUtf8(line)) {
        result.invalidUtf8 = true;
        return result;
    }
    BoundedJson::Parsed parsed = BoundedJson::parse(line, maxDepth);
    result.tooDeep = parsed.tooDeep;
    // An array, a number or anything else that is no object leaves `request` discarded with both
    // flags false. Callers must therefore test `request` as well; a null error text does not mean
    // there is an object.
    if (parsed.value.is_object())
        result.request = std::move(parsed.value);
    return result;
}

const char *RequestLine::unreadableText() const {
    // The texts are string constants, so the returned pointer stays valid after this RequestLine
    // is gone.
    if (invalidUtf8)
        return invalidUtf8Text;
    if (tooDeep)
        return tooDeepText;
    return nullptr;
}

} // namespace pictavo
