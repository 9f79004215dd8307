#include "PVColorParseCheck.h"

#include "core/PVColor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <vector>

namespace pictavo::fuzz {

namespace {

bool channelOk(double c) {
    return std::isfinite(c) && c >= 0 && c <= 1;
}

bool colorOk(const PVColor::RGBA &c) {
    return channelOk(c.red) && channelOk(c.green) && channelOk(c.blue) && channelOk(c.alpha);
}

// What a string may look like to be accepted: optional blanks and tabs, then a hexadecimal
// form or a name, case-insensitively.
const std::regex &acceptedText() {
    static const std::regex re(
        "^[ \\t]*(#([0-9a-f]{3}|\\+[0-9a-f]{5}|[0-9a-f]{6}|\\+[0-9a-f]{7}|[0-9a-f]{8})|red|green|"
        "blue|yellow|orange|purple|pink|teal|cyan|magenta|brown|indigo|gray|grey|black|white|"
        "clear)[ \\t]*$",
        std::regex::icase | std::regex::optimize);
    return re;
}

int byteOf(double channel) {
    return static_cast<int>(std::lround(channel * 255));
}

std::string checkText(const std::string &text) {
    const auto color = PVColor::parse(std::string_view(text));
    const bool shouldAccept = std::regex_match(text, acceptedText());
    if (color.has_value() != shouldAccept)
        return (shouldAccept ? "rejected: " : "accepted: ") + text;
    if (!color)
        return {};
    if (!colorOk(*color))
        return "channel out of range for: " + text;
    // Hexadecimal forms: the channels must reproduce the digits.
    const auto hash = text.find('#');
    if (hash == std::string::npos)
        return {};
    std::string digits = text.substr(hash + 1);
    digits.erase(digits.find_last_not_of(" \t") + 1);
    if (!digits.empty() && digits[0] == '+')
        digits = "0" + digits.substr(1);
    if (digits.size() == 3)
        digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    char expect[16];
    if (digits.size() == 6)
        std::snprintf(expect, sizeof expect, "%02x%02x%02x", byteOf(color->red),
                      byteOf(color->green), byteOf(color->blue));
    else
        std::snprintf(expect, sizeof expect, "%02x%02x%02x%02x", byteOf(color->red),
                      byteOf(color->green), byteOf(color->blue), byteOf(color->alpha));
    for (char &ch : digits)
        if (ch >= 'A' && ch <= 'F')
            ch = static_cast<char>(ch - 'A' + 'a');
    if (digits != expect)
        return "channels " + std::string(expect) + " do not match: " + text;
    if (digits.size() == 6 && color->alpha != 1)
        return "six digits with alpha below 1: " + text;
    return {};
}

std::string checkList(const std::uint8_t *data, std::size_t size) {
    std::vector<PVValue> items;
    bool allValid = true;
    std::vector<double> components;
    for (std::size_t at = 0; at + 9 <= size && items.size() < 6; at += 9) {
        double d = 0;
        std::memcpy(&d, data + at + 1, sizeof d);
        switch (data[at] % 4) {
        case 0:
            items.push_back(PVValue::number(d));
            components.push_back(d);
            allValid = allValid && channelOk(d);
            break;
        case 1:
            items.push_back(PVValue::boolean(data[at + 1] & 1));
            components.push_back(data[at + 1] & 1);
            break;
        case 2:
            items.push_back(PVValue::string(std::string(data + at + 1, data + at + 9)));
            allValid = false;
            break;
        default:
            items.push_back(PVValue());
            allValid = false;
            break;
        }
    }
    const auto color = PVColor::parse(PVValue::list(items));
    const bool shouldAccept = allValid && (items.size() == 3 || items.size() == 4);
    if (color.has_value() != shouldAccept)
        return shouldAccept ? "rejected a valid list" : "accepted an invalid list";
    if (!color)
        return {};
    const double alpha = items.size() == 4 ? components[3] : 1;
    if (color->red != components[0] || color->green != components[1] ||
        color->blue != components[2] || color->alpha != alpha)
        return "list components not kept";
    return {};
}

} // namespace

std::string checkPVColorParse(const std::uint8_t *data, std::size_t size) {
    if (std::string failure = checkText(std::string(data, data + size)); !failure.empty())
        return failure;
    return checkList(data, size);
}

} // namespace pictavo::fuzz
