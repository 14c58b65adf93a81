// What a test written against the layer (ui/vcl/) needs from the toolkit it
// runs on: the program's windows, made and destroyed as the program does.
// Each toolkit's test support defines these.
#pragma once

#include <functional>
#include <string>

#include "ui/vcl/forms.h"

namespace zorvel::test {

// Creates the program's windows as start-up does (the settings load
// included), reading and writing the settings file beside `executable`, a
// made-up path in a folder of the test's own.
void CreateWindows(const std::string& executable);
// Destroys them.
void DestroyWindows();

// A key pressed and released on the control that has the focus in `form`,
// which is shown and active, as the user presses it; the messages it causes
// are processed before this returns.
enum class Key { kTab, kEnter, kEscape };
void PressKey(vcl::TForm* form, Key key);

// Runs `action` once from the message loop, the next time the program waits
// for messages: inside a modal window's own loop, so a test can act while
// the window is up. DestroyWindows() drops an action not run yet.
void RunSoon(std::function<void()> action);

// Runs `action` each time `list` shows rows it was handed (RowsInserted), as
// the list shows them, for as long as the list lives: a test acts in the
// middle of a search as the user would on seeing rows.
void WhenRowsShown(vcl::TFileListBox* list, std::function<void()> action);

}  // namespace zorvel::test
