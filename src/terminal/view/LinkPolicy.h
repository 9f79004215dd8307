#pragma once

#include <QUrl>
#include <functional>
#include <string>

namespace pictavo::term {

// What clicking a link in the terminal does. Web and mail links open; local files open with
// their default handler; anything that could run code (an executable, a .desktop launcher, an
// unknown scheme handled by some program) is only opened after the user agrees.
class LinkPolicy {
public:
    enum class Action { open, ask, ignore };
    struct Decision {
        Action action = Action::ignore;
        QUrl url;
    };

    // `home` replaces a leading "~".
    static Decision decide(const std::string &link, const std::string &home);

    // Applies a decision: opens at once, or when `confirm` agrees. Without `confirm` nothing
    // that needs asking opens.
    static void open(const std::string &link, const std::string &home,
                     const std::function<bool(const QUrl &)> &confirm);
};

} // namespace pictavo::term
