/*
 * Supplies the link and bell handling for clients that do not override it, handing the user's home
 * directory to the link policy.
 */
#include "terminal/view/widget/TerminalViewDelegate.h"

#include "terminal/view/LinkPolicy.h"

#include <QApplication>
#include <QDir>

namespace pictavo::term {

void TerminalViewDelegate::requestOpenLink(TerminalView &, const std::string &link,
                                           const std::map<std::string, std::string> &) {
    // The link's parameters play no part in the default.
    openLink(link);
}

void TerminalViewDelegate::bell(TerminalView &) {
    QApplication::beep();
}

void TerminalViewDelegate::openLink(const std::string &link) {
    LinkPolicy::open(link, QDir::homePath().toStdString(), {});
}

} // namespace pictavo::term
