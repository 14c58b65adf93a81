// The program's three windows, made and destroyed as start-up and the end of
// the program do, and the locale's decimal symbol: written once for every
// toolkit. The toolkit's entry point sets up, calls CreateForms(), shows
// Form1 and runs the message loop.
#pragma once

#include <optional>
#include <string>

namespace zorvel::ui {

class TForm1;
class TForm2;
class TForm3;

// The locale's decimal symbol (UTF-8), read once at start-up by the toolkit;
// "." until then, and when the locale has none.
const std::string& DecimalSymbol();
void SetDecimalSymbol(std::string symbol);

// Creates Form1, Form2 and Form3 in that order, hidden; Form3's creation runs
// its FormCreate, which loads the settings into the other two. Errors of a
// creation handler are reported and start-up goes on.
void CreateForms();
// Destroys the three windows (the end of the program, or of a test).
void DestroyForms();

// A request to end the program (a signal, a logout, the console's Ctrl+C):
// the running operation stops at its next step (EndRequested()), every open
// box, the folder dialog and the settings and version windows are dismissed
// without an answer, and the main window closes, saving the settings; the
// program ends when the running handler returns. Further requests change
// nothing (the toolkit ends the program at once on a second signal).
void RequestEnd();

// Puts the start folder (the folder the program was given) into the main
// window's folder box (TForm1::TakeFolderFrom, after the settings load, in
// place of the saved folder); a path that names nothing is reported and the
// saved folder stays.
void TakeStartFolder(const std::string& path);

}  // namespace zorvel::ui

// The three windows, valid from their creation to DestroyForms().
extern zorvel::ui::TForm1* Form1;
extern zorvel::ui::TForm2* Form2;
extern zorvel::ui::TForm3* Form3;
