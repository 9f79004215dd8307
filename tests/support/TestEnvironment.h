#pragma once

#include <filesystem>

namespace pictavo::test {

// The fresh temporary folder that HOME and every XDG folder of this test process point at.
const std::filesystem::path &tempHome();

// Points HOME and the XDG folders at a fresh temporary folder. Called once by the test main
// before anything can read the user's files.
void isolateHome();

} // namespace pictavo::test
