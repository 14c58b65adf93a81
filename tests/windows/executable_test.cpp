// What zorvel.exe carries besides its code, read from the built file as
// Windows reads it: the manifest, the version information and the icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  executable = argc > 1 ? argv[1] : L"zorvel.exe";
  return RUN_ALL_TESTS();
}
