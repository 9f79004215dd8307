#pragma once

#include <string>
#include <vector>

namespace pictavo {

// A loosely typed value as it arrives from outside (a JSON value of a control command, an
// imported annotation list, a scene description), reduced to the kinds the core helpers tell
// apart. Numbers are 64-bit floats; JSON integers convert to the nearest double.
class PVValue {
public:
    enum class Kind { none, boolean, number, string, list, other };

    PVValue() = default; // none: an absent or null value

    static PVValue boolean(bool b);
    static PVValue number(double n);
    static PVValue string(std::string s);
    static PVValue list(std::vector<PVValue> items);
    // A value of a kind nothing here reads (a dictionary, binary data).
    static PVValue other();

    Kind kind() const { return kind_; }
    bool boolValue() const { return bool_; }
    double numberValue() const { return number_; }
    const std::string &stringValue() const { return string_; }
    const std::vector<PVValue> &items() const { return items_; }

    friend bool operator==(const PVValue &, const PVValue &) = default;

private:
    Kind kind_ = Kind::none;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<PVValue> items_;
};

} // namespace pictavo
