// The command line's modes, run on a console instead of in the window: the
// search of the window (the same walk, in the list's order), its rules, and
// its deletion sequence, each file confirmed by the one answer given first.
#pragma once

#include <string>
#include <string_view>

#include "core/command_line.h"
#include "core/platform.h"

namespace zorvel {

// The exit statuses of a run.
inline constexpr int kExitDone = 0;      // everything was done
inline constexpr int kExitFailed = 1;    // something failed, was stopped or declined
inline constexpr int kExitBadUsage = 2;  // the arguments cannot be run

// Where a run writes, what it asks at, and how it learns of a stop request.
// The program's is the process's standard streams (SystemConsole); tests
// give their own.
class Console {
 public:
  virtual ~Console() = default;
  // Writes `text` to the standard output or the standard error; fails as
  // the write failed (EPIPE: the reader of a pipe is gone).
  virtual SysResult Write(StandardStream stream, std::string_view text) = 0;
  // Whether the stream is a terminal, where a control character written acts.
  virtual bool IsTerminal(StandardStream stream) = 0;
  // The code page --list's lines are written in to a file or a pipe by
  // default (RedirectedOutputCodePage): 0 for the bytes as they are.
  virtual unsigned OutputCodePage() { return 0; }
  // Closes the standard output at the end of the run.
  virtual SysResult CloseOutput() { return SysResult::Ok(); }
  // Whether a question can be answered (the standard input is a terminal).
  virtual bool CanAsk() = 0;
  // The answer's line; false when none comes (end of input, a stop request).
  virtual bool ReadAnswer(std::string* line) = 0;
  // Whether the run was asked to stop; stays true once it is.
  virtual bool StopRequested() = 0;
};

// The process's standard streams and stop requests, through the platform
// layer.
class SystemConsole : public Console {
 public:
  SysResult Write(StandardStream stream, std::string_view text) override {
    return WriteStandard(stream, text);
  }
  bool IsTerminal(StandardStream stream) override { return StandardStreamIsTerminal(stream); }
  unsigned OutputCodePage() override { return RedirectedOutputCodePage(); }
  SysResult CloseOutput() override { return CloseStandardOutput(); }
  bool CanAsk() override { return StandardInputIsTerminal(); }
  bool ReadAnswer(std::string* line) override { return ReadStandardLine(line); }
  bool StopRequested() override { return zorvel::StopRequested(); }
};

// `text` (a path) as a terminal is to show it: every character that a
// terminal would act on instead of showing made visible. A control
// character of C0 as "\t", "\n", "\r" or "\xHH" (two lower-case hex
// digits, "\x1b" for ESC), DEL as "\x7f", a C1 control character (U+0080 to
// U+009F) and the line and paragraph separators as "\uHHHH" ("\u0085",
// "\u2028", "\u2029"), a byte that is not part of UTF-8 as "\xHH"; on
// Linux a backslash as "\\", so that no name reads as another. (On Windows
// the backslash is the path separator, which no name holds, and stays.)
// Everything else is as it is.
std::string TerminalText(std::string_view text);

// What a run needs besides its arguments.
struct RunContext {
  bool japanese = false;  // the messages' language
  // The settings file the window uses, for the extension lists when the
  // command line names none.
  std::string settings_file;
};

// Runs `line` (any action but kRun) on `console` and returns the exit
// status: the usage text, the version, a usage problem (kExitBadUsage), or a
// mode. A mode reports every folder that cannot be read and every file that
// cannot be deleted on the standard error, and goes on.
int RunCommandLine(const CommandLine& line, Console& console, const RunContext& context);

// RunCommandLine on the process's standard streams, with the user's language
// and the window's settings file, stop requests watched.
int RunCommandLineOnConsole(const CommandLine& line);

}  // namespace zorvel
