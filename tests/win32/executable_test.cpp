// What zorvel.exe carries besides its code, read from the built file as
// Windows reads it: the manifest, the version information and the icon; and
// its command line, run with its output and exit status read from pipes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/command_line.h"
#include "core/version.h"

namespace {

// Path of the program under test, set by wmain before any test runs and read by every test here.
std::wstring executable;

class ExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mapped as a data file and an image resource, so the program's entry point does not run; the
    // resource lookups below read from this mapping.
    module_ = ::LoadLibraryExW(executable.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // An ASSERT failing in SetUp skips the test body, so the body can use module_ without checking
    // it; TearDown still runs and frees only a non-null module.
    ASSERT_NE(module_, nullptr) << "cannot open the executable: " << ::GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(ExecutableTest, CarriesItsManifestVersionInformationAndIcon) {
  const struct {
    const char* what;
    LPCWSTR type;
  } resources[] = {
      {"manifest", MAKEINTRESOURCEW(24)},             // RT_MANIFEST
      {"version information", MAKEINTRESOURCEW(16)},  // RT_VERSION
      {"icon", MAKEINTRESOURCEW(14)},                 // RT_GROUP_ICON
  };
  for (const auto& resource : resources) {
    // Each type is looked up under the integer id 1 only; a resource of that type under another id
    // or under a name fails this check.
    EXPECT_NE(::FindResourceW(module_, MAKEINTRESOURCEW(1), resource.type), nullptr)
        << resource.what;
  }
  // The icon the windows take (resource 1) loads, in the small size too.
  const HANDLE icon =
      ::LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
  // LoadImageW takes the group's image closest to 16 by 16 and scales it when none matches
  // exactly, so this checks that the group loads at that size.
  EXPECT_NE(icon, nullptr);
  // Checked again because EXPECT_NE does not end the test when the icon failed to load.
  if (icon != nullptr) ::DestroyIcon(static_cast<HICON>(icon));
}

// The version record matches the version window: 0.1.2.0, a Japanese text
// table of code page 932 with the names and the authorship notice, the
// other fields empty.
TEST(ExecutableVersionTest, TheVersionRecordMatchesTheVersionWindow) {
  DWORD ignored = 0;
  // A size of zero means the file has no version resource or could not be read; the ASSERT stops
  // before an empty buffer is made.
  const DWORD size = ::GetFileVersionInfoSizeW(executable.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> record(size);
  ASSERT_TRUE(::GetFileVersionInfoW(executable.c_str(), 0, size, record.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The sub-block "\\" names the root, whose value is the VS_FIXEDFILEINFO; the pointer points
  // into record, which must outlive it.
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG(low, high): here 0x00000001 is major 0 in the high word and minor 1 in the low word;
  // below, 0x00020000 is build 2 and revision 0, together 0.1.2.0.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 0));  // 0.1
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 2));  // .2.0
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_NE(fixed->dwFileFlags & VS_FF_DEBUG, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
  // Each translation entry is two WORDs, the language and then the code page, so 4 bytes are
  // needed before translation[1] is read.
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 932);

  // Each char is widened as it stands, which keeps ASCII text unchanged; FileVersion then adds a
  // fourth part, so a kVersion of 0.1.2 gives 0.1.2.0.
  const std::wstring version(zorvel::kVersion.begin(), zorvel::kVersion.end());
  const std::wstring notice(zorvel::kAuthorshipNotice.begin(), zorvel::kAuthorshipNotice.end());
  const struct {
    const wchar_t* field;
    std::wstring text;
  } fields[] = {
      {L"FileVersion", version + L".0"},
      {L"ProductVersion", version},
      {L"ProductName", L"Zorvel"},
      {L"InternalName", L"Zorvel"},
      {L"OriginalFilename", L"Zorvel.exe"},
      {L"LegalCopyright", notice},
      {L"CompanyName", L""},
      {L"FileDescription", L""},
      {L"LegalTrademarks", L""},
      {L"Comments", L""},
  };
  for (const auto& f : fields) {
    // The table key is the language 0411 followed by the code page 03a4 in hex, which is 932, the
    // same pair the translation entry holds.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041103a4\\") + f.field;
    wchar_t* text = nullptr;
    // Fields expected to be empty must still be present: a missing key fails here instead of
    // comparing as empty text.
    ASSERT_TRUE(
        ::VerQueryValueW(record.data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
        << std::string(f.field, f.field + std::wcslen(f.field));
    // length may count the terminator, so the text is measured with wcslen instead; a zero length
    // is taken as empty text without reading the pointer.
    EXPECT_EQ(std::wstring(text, length > 0 ? std::wcslen(text) : 0), f.text)
        << std::string(f.field, f.field + std::wcslen(f.field));
  }
}

// The command line of zorvel.exe, a program without a console of its own,
// run as a script runs it: its standard streams are pipes, and its input is
// no console.
class ExecutableCommandLineTest : public ::testing::Test {
 protected:
  struct Outcome {
    // Starts at a value no test expects, so a run whose pipes or process could not be made fails
    // every status check.
    DWORD status = 0xFFFFFFFF;
    std::string out;
    std::string err;
  };

  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
    // Named with the process id so two runs of this binary use separate folders; a folder left
    // behind makes CreateDirectoryW fail and ends the test.
    root_ = std::wstring(temp) + L"zorvel-cli-" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryW(Long(root_).c_str(), nullptr));
  }
  void TearDown() override { RemoveTree(root_); }

  // The prefix lifts the 260-character limit and turns off path parsing, so it needs a full path
  // with backslashes, as root_ and its children are.
  static std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }
  // Two calls: the first without a buffer returns the byte count, the second fills a string of
  // that size; empty text returns at once, since a zero length would make the call fail.
  static std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
  }
  static void MakeFile(const std::wstring& path) {
    // CREATE_NEW fails when the file already exists, so each name can be made once per test; the
    // handle is closed at once, leaving an empty file.
    const HANDLE file = ::CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
  }
  static bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // Depth first: a folder's contents go before the folder, as RemoveDirectoryW removes only empty
  // folders; failures are not reported.
  static void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    const HANDLE find = ::FindFirstFileW(Long(path + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        // The listing holds entries for the folder itself and its parent; recursing into them
        // would never end or would leave the tree.
        if (name == L"." || name == L"..") continue;
        const std::wstring child = path + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(child);
        } else {
          ::DeleteFileW(Long(child).c_str());
        }
      } while (::FindNextFileW(find, &found));
      ::FindClose(find);
    }
    ::RemoveDirectoryW(Long(path).c_str());
  }

  // Runs zorvel.exe with `arguments`, its input the null device, its
  // outputs pipes read to their end.
  static Outcome Run(const std::vector<std::wstring>& arguments) {
    Outcome outcome;
    // The pipe ends and the null device are made inheritable, so CreateProcessW with its inherit
    // flag set can hand them to the child.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out_read, out_write, err_read, err_write;
    // The read ends are made uninheritable next: a copy held by the child would keep its own pipe
    // open, and the reads below would never reach the end.
    if (!::CreatePipe(&out_read, &out_write, &inherit, 0) ||
        !::CreatePipe(&err_read, &err_write, &inherit, 0)) {
      return outcome;
    }
    ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    // Input from the null device is not a console and reads as empty, as a program started by a
    // script sees it.
    const HANDLE null = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherit, OPEN_EXISTING, 0, nullptr);
    // Each argument goes in double quotes as it stands; the command line splits back correctly
    // only for arguments with no quote and no trailing backslash, as the tests pass.
    std::wstring line = L"\"" + executable + L"\"";
    for (const std::wstring& a : arguments) line += L" \"" + a + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    // The command line is passed as a writable buffer because CreateProcessW may modify it.
    const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &process);
    ::CloseHandle(out_write);
    ::CloseHandle(err_write);
    ::CloseHandle(null);
    // The parent has already closed its write ends, so once the child closes its copies, ReadFile
    // reports the end; with the ends still open the reads would wait forever.
    if (started) {
      // Both read at once: either may be larger than a pipe holds (the
      // usage on the error stream is).
      const auto read_all = [](HANDLE pipe, std::string* text) {
        char buffer[65536];
        DWORD n = 0;
        while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0)
          text->append(buffer, n);
      };
      // Standard error is drained on a second thread while this one drains standard output;
      // reading one after the other could stall the child on a full pipe that nobody reads.
      std::thread error_reader(read_all, err_read, &outcome.err);
      read_all(out_read, &outcome.out);
      // Joined before the wait so both strings are complete; the wait is bounded to 60 seconds,
      // after which GetExitCodeProcess would report STILL_ACTIVE (259).
      error_reader.join();
      ::WaitForSingleObject(process.hProcess, 60000);
      ::GetExitCodeProcess(process.hProcess, &outcome.status);
      ::CloseHandle(process.hProcess);
      ::CloseHandle(process.hThread);
    }
    ::CloseHandle(out_read);
    ::CloseHandle(err_read);
    // When the process could not start, both strings are empty and status keeps its starting
    // value.
    return outcome;
  }

  // Scratch folder of the test, created in SetUp and removed with its contents in TearDown.
  std::wstring root_;
};

TEST_F(ExecutableCommandLineTest, ListsPathsBeyondTwoHundredSixtyCharactersInUtf8) {
  MakeFile(root_ + L"\\b.txt");
  MakeFile(root_ + L"\\\u65e5\u672c\u8a9e.txt");
  std::wstring deep = root_;
  for (int i = 0; i < 3; ++i) {
    // Three folders of 100 characters add 303 characters, so the leaf path goes past 260 and can
    // be reached only through the long form.
    deep.append(L"\\").append(100, L'd');
    ASSERT_TRUE(::CreateDirectoryW(Long(deep).c_str(), nullptr));
  }
  deep += L"\\leaf.txt";
  MakeFile(deep);
  ASSERT_GT(deep.size(), 300u);

  // The expected order is b.txt, then the leaf under the d folders, then 日本語.txt, as 'b' comes
  // before 'd' and both come before the Japanese characters.
  const Outcome listed = Run({L"--list", L"-r", L"--encoding", L"utf-8", root_});
  EXPECT_EQ(listed.status, 0u) << listed.err;
  EXPECT_EQ(listed.out,
            Utf8(root_ + L"\\b.txt\n" + deep + L"\n" + root_ + L"\\\u65e5\u672c\u8a9e.txt\n"));
  EXPECT_EQ(listed.err, "");

  const Outcome long_only = Run(
      {L"--list", L"-r", L"--min-length", L"261", L"--unit", L"chars", L"--encoding=utf-8", root_});
  EXPECT_EQ(long_only.status, 0u);
  EXPECT_EQ(long_only.out, Utf8(deep + L"\n"));
}

// What cmd's type, for /f and findstr read in a code page 932 prompt: by
// default the list is in the console's code page (the OEM code page for a
// program without a console); a path that has no form there is refused with
// the option to use, and UTF-8 and UTF-16 are written when asked for.
TEST_F(ExecutableCommandLineTest, ListToAPipeIsInTheConsolesCodePageOrInTheUtfFormAsked) {
  if (::GetOEMCP() != 932) GTEST_SKIP() << "needs code page 932 (a Japanese locale)";
  const std::wstring japanese = root_ + L"\\\u65e5\u672c\u8a9e.txt";
  MakeFile(japanese);
  const std::string root = Utf8(root_);  // ASCII: the same in code page 932

  const Outcome listed = Run({L"--list", root_});
  EXPECT_EQ(listed.status, 0u) << listed.err;
  EXPECT_EQ(listed.out, root + "\\\x93\xFA\x96\x7B\x8C\xEA.txt\n");  // 日本語 in 932
  EXPECT_EQ(listed.err, "");

  // "é" and an emoji are not in code page 932: nothing is listed.
  std::wstring more = root_ + L"\\more";
  ASSERT_TRUE(::CreateDirectoryW(Long(more).c_str(), nullptr));
  const std::wstring accented = more + L"\\caf\u00e9.txt";
  const std::wstring emoji = more + L"\\\U0001F600.txt";
  MakeFile(accented);
  MakeFile(emoji);
  // With -r the files in "more" are reached; the run ends with status 1 and an empty standard
  // output, so no part of the list is written.
  const Outcome refused = Run({L"--list", L"-r", root_});
  EXPECT_EQ(refused.status, 1u);
  EXPECT_EQ(refused.out, "");
  for (const std::wstring& path : {accented, emoji}) {
    // Each path that has no form in code page 932 is named in UTF-8 on standard error after
    // "zorvel: ".
    EXPECT_NE(refused.err.find("zorvel: " + Utf8(path) + ": "), std::string::npos) << refused.err;
  }
  EXPECT_NE(refused.err.find("932"), std::string::npos);
  EXPECT_NE(refused.err.find("--encoding utf-8"), std::string::npos);

  // In the list's order: "more" before "日本語.txt".
  const std::wstring all = accented + L"\n" + emoji + L"\n" + japanese + L"\n";
  const Outcome utf8 = Run({L"--list", L"-r", L"--encoding", L"utf-8-bom", root_});
  EXPECT_EQ(utf8.status, 0u) << utf8.err;
  EXPECT_EQ(utf8.out, "\xEF\xBB\xBF" + Utf8(all));
  const Outcome utf16 = Run({L"--list", L"-r", L"--encoding", L"utf-16", root_});
  EXPECT_EQ(utf16.status, 0u) << utf16.err;
  const std::wstring with_mark = L"\uFEFF" + all;
  // wchar_t on Windows is UTF-16 little-endian, so the bytes of the wide string, starting with
  // U+FEFF, are the expected output, the emoji as a surrogate pair.
  EXPECT_EQ(utf16.out, std::string(reinterpret_cast<const char*>(with_mark.data()),
                                   with_mark.size() * sizeof(wchar_t)));
  // --csv stays UTF-8 with its byte order mark.
  const Outcome csv = Run({L"--list", L"-r", L"--csv", root_});
  EXPECT_EQ(csv.status, 0u) << csv.err;
  // The CSV rows are separated by CRLF, and the emoji path starts a row in UTF-8, followed by a
  // comma.
  EXPECT_NE(csv.out.find("\r\n" + Utf8(emoji) + ","), std::string::npos);

  // --help in the user's language, in the code page too.
  const bool in_japanese = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
  const std::string usage = zorvel::UsageText(in_japanese);
  const int units =
      ::MultiByteToWideChar(CP_UTF8, 0, usage.data(), static_cast<int>(usage.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, usage.data(), static_cast<int>(usage.size()), wide.data(),
                        units);
  // The usage goes from UTF-8 to UTF-16 to code page 932, each step asking for the size first;
  // characters with no form in 932 get the code page's default character.
  const int bytes = ::WideCharToMultiByte(932, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string expected(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(932, 0, wide.data(), units, expected.data(), bytes, nullptr, nullptr);
  const Outcome help = Run({L"--help"});
  EXPECT_EQ(help.status, 0u);
  EXPECT_EQ(help.out, expected);
}

TEST_F(ExecutableCommandLineTest, DeletesOnlyWithYesWhenItsInputIsNoConsole) {
  std::wstring deep = root_;
  for (int i = 0; i < 3; ++i) {
    deep.append(L"\\").append(100, L'e');
    ASSERT_TRUE(::CreateDirectoryW(Long(deep).c_str(), nullptr));
  }
  deep += L"\\gone.bin";
  MakeFile(deep);
  MakeFile(root_ + L"\\keep.txt");

  // The messages follow the user's display language.
  const bool japanese = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
  // Without --yes, and with an input that is not a console, the run lists the target and its
  // count, then exits with 1 and leaves the file in place.
  const Outcome refused = Run({L"--delete", L"-r", L"--ext", L"bin", root_});
  EXPECT_EQ(refused.status, 1u);
  EXPECT_EQ(refused.out, Utf8(deep) + (japanese ? "\n1 個のファイルが削除の対象です。\n"
                                                : "\n1 file to delete.\n"));
  EXPECT_NE(refused.err.find("--yes"), std::string::npos) << refused.err;
  EXPECT_TRUE(Exists(deep));

  const Outcome done =
      Run({L"--delete", L"-r", L"--ext", L"bin", L"--yes", L"--remove-empty-folders", root_});
  EXPECT_EQ(done.status, 0u) << done.err;
  EXPECT_FALSE(Exists(deep));
  // The three 'e' folders are empty once gone.bin is deleted, and --remove-empty-folders removes
  // them; the outermost of them is checked.
  EXPECT_FALSE(Exists(std::wstring(root_).append(L"\\").append(100, L'e')));
  EXPECT_TRUE(Exists(root_ + L"\\keep.txt"));
  // Searching back from size - 2 skips the final newline and finds the one before it, so the
  // substring is the last line with its newline.
  EXPECT_EQ(done.out.substr(done.out.rfind('\n', done.out.size() - 2) + 1),
            japanese ? "削除: 1 個、失敗: 0 個、削除した空のフォルダ: 3 個\n"
                     : "Deleted: 1, failed: 0, emptied folders removed: 3\n");
}

TEST_F(ExecutableCommandLineTest, BadUsageEndsWithTwoAndTheUsageOnStandardError) {
  // An unknown unit is bad usage: status 2, distinct from the status 1 that a missing path gives
  // below.
  const Outcome bad = Run({L"--list", L"--unit", L"words", root_});
  EXPECT_EQ(bad.status, 2u);
  EXPECT_EQ(bad.out, "");
  // In the user's display language, as --help is.
  const bool japanese = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
  EXPECT_NE(bad.err.find(zorvel::UsageText(japanese)), std::string::npos);
  const Outcome missing = Run({L"--list", root_ + L"\\missing"});
  EXPECT_EQ(missing.status, 1u);
  // rfind starting at 0 returns 0 only if the error text begins with the missing path followed by
  // ": ".
  EXPECT_EQ(missing.err.rfind(Utf8(root_ + L"\\missing: "), 0), 0u) << missing.err;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest removes its own flags from argv first, so argv[1] is the first argument left
  // for this program.
  executable = argc > 1 ? argv[1] : L"zorvel.exe";
  return RUN_ALL_TESTS();
}
