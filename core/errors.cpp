/*
 * Defines the constructors declared in errors.h; each passes its fixed report text, with the given
 * text, path or reason spliced in, to PlatformError.
 */
#include "core/errors.h"

namespace zorvel {

ConvertError::ConvertError(const std::string& text)
    : PlatformError("'" + text + "' は整数ではありません") {}

RangeError::RangeError() : PlatformError("範囲チェックエラー") {}

WriteError::WriteError(const std::string& path) : PlatformError(path + " に書き込めません") {}

WriteError::WriteError(const std::string& path, const std::string& reason)
    : PlatformError(path + " に書き込めません（" + reason + "）") {}

ListInsertError::ListInsertError() : PlatformError("行を挿入できません") {}

}  // namespace zorvel
