// What zorvel.exe carries besides its code, read from the built file as
// Windows reads it: the manifest, the version information and the icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "core/version.h"

namespace {

std::wstring executable;

class ExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = ::LoadLibraryExW(executable.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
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
    EXPECT_NE(::FindResourceW(module_, MAKEINTRESOURCEW(1), resource.type), nullptr)
        << resource.what;
  }
  // The icon the windows take (resource 1) loads, in the small size too.
  const HANDLE icon =
      ::LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
  EXPECT_NE(icon, nullptr);
  if (icon != nullptr) ::DestroyIcon(static_cast<HICON>(icon));
}

// The version record matches the version window: 0.1.2.0, a Japanese text
// table of code page 932 with the names and the authorship notice, the
// other fields empty.
TEST(ExecutableVersionTest, TheVersionRecordMatchesTheVersionWindow) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(executable.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> record(size);
  ASSERT_TRUE(::GetFileVersionInfoW(executable.c_str(), 0, size, record.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 0));  // 0.1
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 2));  // .2.0
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_NE(fixed->dwFileFlags & VS_FF_DEBUG, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 932);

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
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041103a4\\") + f.field;
    wchar_t* text = nullptr;
    ASSERT_TRUE(
        ::VerQueryValueW(record.data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
        << std::string(f.field, f.field + std::wcslen(f.field));
    EXPECT_EQ(std::wstring(text, length > 0 ? std::wcslen(text) : 0), f.text)
        << std::string(f.field, f.field + std::wcslen(f.field));
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  executable = argc > 1 ? argv[1] : L"zorvel.exe";
  return RUN_ALL_TESTS();
}
