#include "ui/app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>

#include "core/platform.h"
#include "core/profile.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/controls.h"
#include "ui/forms/Unit2.h"
#include "ui/messages.h"

zorvel::ui::TForm1* Form1 = nullptr;
zorvel::ui::TForm2* Form2 = nullptr;
zorvel::ui::TForm3* Form3 = nullptr;

namespace zorvel::ui {

namespace {

QChar decimal_symbol = QLatin1Char('.');

}  // namespace

void CloseOnTerminationRequests(int fd) {
  if (fd < 0) return;
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, Form1);
  QObject::connect(notifier, &QSocketNotifier::activated, Form1, [fd] {
    TakeTerminationRequests(fd);
    Form1->close();
  });
}

QChar DecimalSymbol() { return decimal_symbol; }
void SetDecimalSymbol(QChar symbol) { decimal_symbol = symbol; }

QFont WindowFont() {
  QFont font;
  // IPAPGothic is drawn to the proportions of the designed font, so the
  // designed control sizes hold; Noto is the fallback for what it lacks.
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("sans-serif")});
  font.setPixelSize(12);
  return font;
}

QFont ValueFont() {
  QFont font = WindowFont();
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAGothic"),
                    QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                    QStringLiteral("sans-serif")});
  return font;
}

void InitializeApplication(QApplication& app) {
  app.setApplicationName(QString::fromUtf8(kApplicationTitle));
  // The main window's close ends the program through FormClose, not through
  // the last window closing.
  app.setQuitOnLastWindowClosed(false);
  RaiseDescriptorLimit();
  // A write past the file-size limit then fails with an error the settings
  // save reports, instead of ending the program.
  IgnoreFileSizeSignal();

  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(translator);
  }

  const QString point = QLocale::system().decimalPoint();
  SetDecimalSymbol(point.isEmpty() ? QLatin1Char('.') : point.front());
}

void CreateForms() {
  Form1 = new TForm1();
  Form2 = new TForm2();
  Form3 = new TForm3();
}

void DestroyForms() {
  delete Form3;
  Form3 = nullptr;
  delete Form2;
  Form2 = nullptr;
  delete Form1;
  Form1 = nullptr;
}

}  // namespace zorvel::ui
