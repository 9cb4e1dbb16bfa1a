// tavro_fake_portal: the desktop portal's settings service on the session bus (DBUS_SESSION_BUS_ADDRESS), for
// the theme tests. It serves org.freedesktop.portal.Settings.Read as the portal does (the value wrapped in a
// second variant) and emits SettingChanged when told. It prints "ready" once it owns its name, then reads
// commands from standard input, one a line, answering "ok" to each:
//   scheme N    color-scheme becomes the unsigned number N, and SettingChanged says so
//   again       SettingChanged repeats the value, which has not changed
//   text WORD   color-scheme becomes the string WORD (a wrong type), and SettingChanged says so
//   other       SettingChanged for another key of the namespace
//   absent      Read answers the portal's error for an unknown key
// It ends when standard input closes.
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";

class Settings final : public QDBusVirtualObject {
 public:
  QVariant value = QVariant::fromValue(0u);
  bool absent = false;

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String(kInterface) || message.member() != QLatin1String("Read")) return false;
    const QList<QVariant> args = message.arguments();
    const bool ours = args.size() == 2 && args[0].toString() == QLatin1String(kNamespace) &&
                      args[1].toString() == QLatin1String("color-scheme");
    if (!ours || absent) {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                               QStringLiteral("Requested setting not found")));
      return true;
    }
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value))))));
    return true;
  }
};

void changed(const QString& key, const QVariant& value) {
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
  signal << QString::fromLatin1(kNamespace) << key << QVariant::fromValue(QDBusVariant(value));
  QDBusConnection::sessionBus().send(signal);
}

void say(const char* word) {
  std::printf("%s\n", word);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  Settings settings;
  if (!bus.isConnected() || !bus.registerVirtualObject(kPath, &settings) || !bus.registerService(kService)) {
    std::fprintf(stderr, "fake portal: no session bus or the name is taken\n");
    return 1;
  }
  say("ready");

  std::string line;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
    if (n <= 0) {
      QCoreApplication::quit();
      return;
    }
    line.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = line.find('\n')) != std::string::npos; line.erase(0, end + 1)) {
      const QString command = QString::fromStdString(line.substr(0, end));
      if (command.startsWith(QLatin1String("scheme "))) {
        settings.value = QVariant::fromValue(command.mid(7).toUInt());
        changed(QStringLiteral("color-scheme"), settings.value);
      } else if (command == QLatin1String("again")) {
        changed(QStringLiteral("color-scheme"), settings.value);
      } else if (command.startsWith(QLatin1String("text "))) {
        settings.value = QVariant::fromValue(command.mid(5));
        changed(QStringLiteral("color-scheme"), settings.value);
      } else if (command == QLatin1String("other")) {
        changed(QStringLiteral("accent-color"), QVariant::fromValue(1u));
      } else if (command == QLatin1String("absent")) {
        settings.absent = true;
      }
      say("ok");
    }
  });
  return QCoreApplication::exec();
}
