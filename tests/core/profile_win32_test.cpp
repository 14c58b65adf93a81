// The settings file on Windows: a file in the ANSI code page, as the
// system's own profile calls write it, is read as the program's UTF-8 text.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/profile.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::Contents;
using test::TempDir;
using test::WriteFile;

TEST(ProfileWindows, AFileInCodePage932IsReadAsUtf8AndSavedInIt) {
  if (::GetACP() != 932) {
    GTEST_SKIP() << "the ANSI code page is " << ::GetACP()
                 << ", not 932: run under a Japanese locale (LC_ALL=ja_JP.UTF-8 under Wine)";
  }
  TempDir dir;
  const std::string path = dir.Join("zorvel.ini");
  // "表示" in Shift-JIS: 0x95 0x5C 0x8E 0xA6, the second byte that of "\".
  WriteFile(path, "[Folder]\r\nSelectFolder=C:\\\x95\x5C\x8E\xA6\\\r\nOnSubCheck=1\r\n");
  const ProfileFile ini(path);
  EXPECT_EQ(ini.ReadString("Folder", "SelectFolder", ""), "C:\\表示\\");
  EXPECT_TRUE(ini.ReadBool("Folder", "OnSubCheck", false));

  // A save writes the whole file as UTF-8, keeping its line ends.
  ini.WriteString("FileOperation", "FileNameNum", "256");
  EXPECT_EQ(Contents(path),
            "[Folder]\r\nSelectFolder=C:\\表示\\\r\nOnSubCheck=1\r\n[FileOperation]\r\n"
            "FileNameNum=256\r\n");
  EXPECT_EQ(ini.ReadString("Folder", "SelectFolder", ""), "C:\\表示\\");
}

TEST(ProfileWindows, AUtf8FileIsNeverReadInTheCodePage) {
  TempDir dir;
  const std::string path = dir.Join("zorvel.ini");
  // Valid in both: read as UTF-8.
  WriteFile(path, "\xEF\xBB\xBF[Folder]\r\nSelectFolder=C:\\表示\\\r\n");
  const ProfileFile ini(path);
  EXPECT_EQ(ini.ReadString("Folder", "SelectFolder", ""), "C:\\表示\\");
  ini.WriteString("Folder", "SelectFolder", "D:\\ソフト\\");
  EXPECT_EQ(Contents(path), "\xEF\xBB\xBF[Folder]\r\nSelectFolder=D:\\ソフト\\\r\n");
  EXPECT_EQ(ini.ReadString("Folder", "SelectFolder", ""), "D:\\ソフト\\");
}

}  // namespace
}  // namespace zorvel
