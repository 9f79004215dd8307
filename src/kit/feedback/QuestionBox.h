#pragma once

#include <functional>

class QMessageBox;

namespace pictavo::QuestionBox {

// Runs the modal question `box`; `shown`, when set, gets the box once it is on the screen (tests
// answer it from there, as a user would).
void exec(QMessageBox &box, const std::function<void(QMessageBox &)> &shown);

} // namespace pictavo::QuestionBox
