// The layer tests' windows on Qt.
#include "tests/support/toolkit.h"
#include "ui/app.h"

namespace zorvel::test {

void CreateWindows(const std::string& executable) {
  ui::SetExecutablePath(executable);
  ui::CreateForms();
}

void DestroyWindows() { ui::DestroyForms(); }

}  // namespace zorvel::test
