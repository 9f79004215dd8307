#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace pictavo {

// The scripts the renderer runs in its pages (resources/html/*.js, compiled in). Each file is the
// body of an asynchronous function: it may `await` and `return`, and reads its one argument, when
// it has one, from the constant `__pvArg`. The same files run in a plain browser.
namespace HTMLPageScripts {

// The body of the named script ("font", "height", "layout", "pad", "parts", "isolate", "freeze",
// "scene"), with the helpers of "common" in front where it uses them; empty when there is no
// such script.
QString body(const QString &name);

// The body with its argument bound in front of it.
QString withArgument(const QString &name, const nlohmann::json &argument);

} // namespace HTMLPageScripts

} // namespace pictavo
