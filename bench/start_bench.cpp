// The program's start with a settings file whose image extension list holds
// COUNT items (100,000 unless told): from the creation of the three windows,
// which loads the settings into them, to its end; and the save of those
// settings at the close. Goal: both within a second, a cost linear in the
// number of items. Exits 1 when the lists came back wrong, 2 when the run
// cannot be made.
//
//   build/release/bench/start_bench [COUNT]   (bench/run_start_bench)
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "core/extension_list.h"
#include "core/profile.h"
#include "core/version.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/app.h"
#include "ui/forms/settings_file.h"
#include "ui/qt/app.h"
#include "ui/vcl/controls.h"

namespace {

using zorvel::bench::Clock;
using zorvel::bench::Fail;
using zorvel::bench::Seconds;
using zorvel::bench::Verdict;

constexpr double kGoalS = 1.0;

}  // namespace

int main(int argc, char* argv[]) {
  zorvel::bench::SetFailure("start_bench");
  const long count = argc > 1 ? std::atol(argv[1]) : 100000;
  if (count <= 0) return zorvel::bench::Usage("start_bench [COUNT]");
  char folder_template[] = "/tmp/zorvel-start-bench-XXXXXX";
  if (::mkdtemp(folder_template) == nullptr) Fail(2, "cannot make a temporary folder");
  const std::string folder = folder_template;
  zorvel::bench::SetFailure("start_bench", [folder] {
    std::remove((folder + "/zorvel.ini").c_str());
    ::rmdir(folder.c_str());
  });

  std::string extensions;
  for (long i = 0; i < count; ++i) extensions += ".e" + std::to_string(i);
  // A larger file is no settings file: the start would say so in a box.
  if (extensions.size() + 100 > zorvel::ProfileFile::kMaxFileBytes)
    Fail(2, "COUNT is too large for a settings file");
  {
    std::ofstream ini(folder + "/zorvel.ini", std::ios::binary);
    ini << "[Zorve]\nSoftTitle=" << zorvel::kProgramName << "\nVersion=" << zorvel::kVersion
        << "\n[FileOperation]\nGraphicExtentionList=" << extensions << "\n";
    if (!ini) Fail(2, "cannot write the settings file");
  }

  QApplication app(argc, argv);
  zorvel::ui::InitializeApplication(app);
  zorvel::ui::SetExecutablePath(folder + "/zorvel");

  const Clock::time_point start = Clock::now();
  zorvel::ui::CreateForms();
  const Clock::time_point created = Clock::now();
  const int items = Form2->ListBox1->Count();
  const Clock::time_point save_start = Clock::now();
  Form1->Close();  // saves the settings
  const Clock::time_point saved = Clock::now();
  zorvel::ui::DestroyForms();

  const double load_s = Seconds(start, created);
  const double save_s = Seconds(save_start, saved);
  std::printf("image extensions:   %ld\n", count);
  std::printf("start (load):       %.3f s  goal %.1f s  %s\n", load_s, kGoalS,
              Verdict(load_s <= kGoalS));
  std::printf("settings save:      %.3f s  goal %.1f s  %s\n", save_s, kGoalS,
              Verdict(save_s <= kGoalS));

  std::string saved_list;
  {
    const zorvel::ProfileFile ini(folder + "/zorvel.ini");
    saved_list = ini.ReadString("FileOperation", "GraphicExtentionList", "");
  }
  std::remove((folder + "/zorvel.ini").c_str());
  ::rmdir(folder.c_str());
  if (items != count || saved_list != extensions) {
    std::fprintf(stderr, "start_bench: %d items loaded, the list saved %s\n", items,
                 saved_list == extensions ? "as read" : "differs");
    return 1;
  }
  return 0;
}
