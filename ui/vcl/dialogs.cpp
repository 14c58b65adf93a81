#include "ui/vcl/dialogs.h"

namespace zorvel::vcl {

namespace {

Dialogs* installed = nullptr;

}  // namespace

Dialogs& CurrentDialogs() { return installed != nullptr ? *installed : NativeDialogs(); }

void SetDialogs(Dialogs* dialogs) { installed = dialogs; }

}  // namespace zorvel::vcl
