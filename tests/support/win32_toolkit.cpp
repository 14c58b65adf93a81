// The layer tests' windows on Win32. Of the program's windows, only the
// settings window is written on the layer so far: it is the one made here.
#include "tests/support/toolkit.h"
#include "ui/forms/Unit2.h"

zorvel::ui::TForm2* Form2 = nullptr;

namespace zorvel::test {

void CreateWindows(const std::string&) { Form2 = new ui::TForm2(); }

void DestroyWindows() {
  delete Form2;
  Form2 = nullptr;
}

}  // namespace zorvel::test
