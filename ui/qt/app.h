// Start-up on Qt: the application's set-up, the windows' fonts, the file
// times of the user's locale.
#pragma once

#include <QFont>
#include <QLocale>
#include <QString>
#include <string>

#include "core/file_info.h"
#include "ui/forms/app.h"
#include "ui/forms/settings_file.h"
#include "ui/forms/yield.h"

class QApplication;

namespace zorvel::ui {

// Ends the program as RequestEnd() does (the running operation stopped, the
// open boxes dismissed, the settings saved) when a request to end arrives on
// `fd` (WatchTerminationRequests); -1 watches nothing. The notifier also
// fires inside a box's or a long operation's message pass.
void EndOnTerminationRequests(int fd);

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

// A file time as the information panel shows it, in the user's time zone:
// `locale`'s short date, a space, and its time with seconds.
QString FormatFileTime(const Timestamp& time, const QLocale& locale);

}  // namespace zorvel::ui
