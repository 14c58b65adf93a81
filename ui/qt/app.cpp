#include "ui/qt/app.h"

#include <QApplication>
#include <QDateTime>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>

#include "core/platform.h"
#include "core/profile.h"
#include "ui/forms/Unit1.h"
#include "ui/qt/messages.h"
#include "ui/qt/native.h"
#include "ui/qt/widgets.h"

namespace zorvel::ui {

void EndOnTerminationRequests(int fd) {
  if (fd < 0) return;
  QWidget* window = qt::Widget(Form1);
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [fd] {
    TakeTerminationRequests(fd);
    RequestEnd();
  });
}

QString FormatFileTime(const Timestamp& time, const QLocale& locale) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(time.seconds).toLocalTime();
  QString time_format = locale.timeFormat(QLocale::ShortFormat);
  if (!time_format.contains(QLatin1Char('s'))) {
    time_format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
  }
  return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(local.time(), time_format);
}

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

  SetDecimalSymbol(QLocale::system().decimalPoint().toStdString());
}

}  // namespace zorvel::ui
