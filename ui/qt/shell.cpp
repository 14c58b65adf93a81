// The clipboard, the popup menus and the file manager on Qt.
#include "ui/vcl/shell.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QUrl>
#include <climits>

#ifdef ZORVEL_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#endif

#include "ui/qt/native.h"

namespace zorvel::vcl {

bool SetClipboardText(std::string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setText(qt::ToQt(text));
  return true;
}

std::string GetClipboardText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? qt::FromQt(clipboard->text()) : std::string();
}

void TPopupMenu::Popup(TWinControl* control, int x, int y) {
  if (OnPopup) OnPopup();
  QWidget* over = qt::Widget(control);
  // Made afresh from the items each time, and gone when it closes. It belongs
  // to the control, so it goes with the window too.
  auto* menu = new QMenu(over);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (int i = 0; i < Count(); ++i) {
    TMenuItem* item = Item(i);
    QAction* action = menu->addAction(qt::ToQt(item->Caption()));
    action->setEnabled(item->Enabled());
    QObject::connect(action, &QAction::triggered, menu, [item] { item->Click(); });
  }
  menu->popup(over->mapToGlobal(QPoint(x, y)));
}

namespace {

class QtFileManager : public FileManager {
 public:
  ShellResult ShowInFolder(std::string_view path) override {
    // No file manager reaches a file through a path the kernel refuses.
    if (path.size() >= PATH_MAX) {
      return {false, "パスが長すぎるため、ファイルマネージャーで開けません。"};
    }
    const QString file = QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
#ifdef ZORVEL_HAVE_QTDBUS
    // The desktop's file manager shows the folder with the file selected.
    // The call is sent without waiting for its answer: the window never
    // waits for another program.
    static const QString kService = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() != nullptr &&
        bus.interface()->isServiceRegistered(kService).value()) {
      QDBusMessage call =
          QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/FileManager1"),
                                         kService, QStringLiteral("ShowItems"));
      call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
      if (bus.send(call)) return {};
    }
#endif
    // The folder as one argument, never through a shell.
    if (QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(file).path()})) return {};
    return {false, "ファイルマネージャーを起動できませんでした（xdg-open が見つかりません）。"};
  }
};

}  // namespace

FileManager& NativeFileManager() {
  static QtFileManager manager;
  return manager;
}

}  // namespace zorvel::vcl
