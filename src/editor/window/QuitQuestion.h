#pragma once

namespace pictavo::QuitQuestion {

// Before the application quits: every open or held editor with unsaved edits comes to the front
// in turn and asks to save them. False when one is cancelled or its save fails (the application
// keeps running); true once each was saved or its changes given up. Parked editors were asked
// when their windows closed.
bool confirm();

} // namespace pictavo::QuitQuestion
