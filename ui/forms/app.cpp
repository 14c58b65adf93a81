/*
 * Keeps the three window pointers and the decimal symbol, builds the windows with Form1 as owner
 * of the other two and tears them down in reverse order; RequestEnd acts only on the first request
 * until DestroyForms clears the flag.
 */
#include "ui/forms/app.h"

#include <utility>

#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"
#include "ui/forms/messages.h"
#include "ui/forms/yield.h"
#include "ui/vcl/forms.h"

zorvel::ui::TForm1* Form1 = nullptr;
zorvel::ui::TForm2* Form2 = nullptr;
zorvel::ui::TForm3* Form3 = nullptr;

namespace zorvel::ui {

namespace {

std::string& Symbol() {
  static std::string symbol = ".";
  return symbol;
}

}  // namespace

const std::string& DecimalSymbol() { return Symbol(); }

void SetDecimalSymbol(std::string symbol) {
  // An empty symbol falls back to ".", so DecimalSymbol never returns an empty string.
  Symbol() = symbol.empty() ? std::string(".") : std::move(symbol);
}

void CreateForms() {
  SetEndRequested(false);
  vcl::OnEndRequest = [] { RequestEnd(); };
  Form1 = new TForm1();
  Form2 = new TForm2(Form1);
  Form3 = new TForm3(Form1);
}

void DestroyForms() {
  delete Form3;
  Form3 = nullptr;
  delete Form2;
  Form2 = nullptr;
  delete Form1;
  Form1 = nullptr;
  vcl::OnEndRequest = nullptr;
  SetEndRequested(false);
}

void RequestEnd() {
  // A repeated request returns here, so modal loops end and Form1 closes only once.
  if (EndRequested()) return;
  SetEndRequested(true);
  vcl::EndModalLoops();
  if (Form1 != nullptr) Form1->Close();
}

void TakeStartFolder(const std::string& path) {
  if (Form1 != nullptr) Guarded([&] { Form1->TakeFolderFrom(path); });
}

}  // namespace zorvel::ui
