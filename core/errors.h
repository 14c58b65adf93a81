// The errors that an event handler may raise and that the handler guard shows
// in the general error report. File-system calls do not throw: they return a
// SysResult (platform.h); only these designed errors travel as exceptions.
#pragma once

#include <stdexcept>
#include <string>

namespace zorvel {

// Base of every error the general error report shows. what() is the report's
// text in UTF-8, before the report's own full stop is added.
class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
};

// A text that is not a 32-bit integer: "'<text>' は整数ではありません".
class ConvertError : public PlatformError {
 public:
  explicit ConvertError(const std::string& text);
};

// A read past the end of a text or list: "範囲チェックエラー".
class RangeError : public PlatformError {
 public:
  RangeError();
};

// A settings file that cannot be written: "<path> に書き込めません", with
// the reason in parentheses after it when one is given.
class WriteError : public PlatformError {
 public:
  explicit WriteError(const std::string& path);
  WriteError(const std::string& path, const std::string& reason);
};

// The file list refused an entry: "行を挿入できません".
class ListInsertError : public PlatformError {
 public:
  ListInsertError();
};

}  // namespace zorvel
