// What a test written against the layer (ui/vcl/) needs from the toolkit it
// runs on: the program's windows, made and destroyed as the program does.
// Each toolkit's test support defines these.
#pragma once

#include <string>

namespace zorvel::test {

// Creates the program's windows as start-up does (the settings load
// included), reading and writing the settings file beside `executable`, a
// made-up path in a folder of the test's own.
void CreateWindows(const std::string& executable);
// Destroys them.
void DestroyWindows();

}  // namespace zorvel::test
