// Start-up and the application-wide pieces: the three windows, the yield of
// long loops, the locale's decimal symbol.
#pragma once

#include <QChar>
#include <QFont>
#include <QString>
#include <string>

#include "ui/forms/settings_file.h"
#include "ui/forms/yield.h"

class QApplication;

namespace zorvel::ui {

class TForm1;
class TForm2;
class TForm3;

// Closes the main window, as its close box does, whenever a request to end
// the program arrives on `fd` (WatchTerminationRequests); -1 watches nothing.
void CloseOnTerminationRequests(int fd);

// The locale's decimal symbol, read once at start-up ("." when none).
QChar DecimalSymbol();
void SetDecimalSymbol(QChar symbol);

// The windows' font: "ＭＳ Ｐゴシック", 12 pixels, falling back to the Japanese
// fonts this platform has.
QFont WindowFont();
// The information panel's values (a size, a date with a time with seconds):
// the windows' font where it is there, else a fallback whose digits are
// half-width as the designed font's are. IPAPGothic's digits are a sixth
// wider, and the designed room of a time then does not hold it.
QFont ValueFont();

// Application set-up before the windows: title, translations of the standard
// buttons, decimal symbol, descriptor limit.
void InitializeApplication(QApplication& app);

// Creates Form1, Form2 and Form3 in that order, hidden; Form3's creation runs
// its FormCreate. Errors of a creation handler are reported and start-up goes
// on.
void CreateForms();
// Destroys the three windows (the end of the program, or of a test).
void DestroyForms();

}  // namespace zorvel::ui

// The three windows, valid from their creation to DestroyForms().
extern zorvel::ui::TForm1* Form1;
extern zorvel::ui::TForm2* Form2;
extern zorvel::ui::TForm3* Form3;
