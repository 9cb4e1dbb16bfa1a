#include "ui/portal_theme.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QMetaType>

#include "base/log.h"

namespace tavro::app::ui {
namespace {

// A portal that is there answers at once; one that is stuck must not hold up a window for long.
constexpr int kReadTimeoutMs = 2000;
constexpr int kNestedVariants = 4;
// What SLOT() makes of the slot, written out: the bus finds a slot by its normalised signature, and the
// formatter would put spaces into a SLOT() argument.
constexpr const char* kSettingChangedSlot = "1setting_changed(QDBusMessage)";

}  // namespace

std::string theme_word_of(const QVariant& value) {
  QVariant inner = value;
  for (int depth = 0; depth < kNestedVariants && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
    inner = qvariant_cast<QDBusVariant>(inner).variant();
  }
  if (inner.metaType() != QMetaType::fromType<uint>()) return std::string(core::kThemeLight);
  return inner.toUInt() == 1 ? std::string(core::kThemeDark) : std::string(core::kThemeLight);
}

PortalTheme::PortalTheme() : bus_(QDBusConnection::sessionBus()) {}

std::string PortalTheme::read() {
  if (!bus_.isConnected()) return std::string(core::kThemeLight);
  QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, "Read");
  call << QString::fromLatin1(kAppearance) << QString::fromLatin1(kColorScheme);
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kReadTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::string(core::kThemeLight);
  return theme_word_of(reply.arguments().front());
}

void PortalTheme::watch(std::function<void(std::string)> changed) {
  changed_ = std::move(changed);
  if (!bus_.isConnected()) return;
  // Any sender on the user's own bus: a match tied to the portal's name drops the signals that come before
  // the bus has told which connection owns that name.
  const bool connected =
      bus_.connect(QString(), kPortalPath, kPortalSettings, "SettingChanged", this, kSettingChangedSlot);
  if (!connected) {
    base::log_line("theme",
                   "the desktop portal's changes cannot be followed: " + bus_.lastError().message().toStdString());
    return;
  }
  // The match is sent to the bus without waiting for it, and a signal the bus routes before it reads the match
  // never comes: a call to the bus, answered after the match it reads first, makes the watch hold on return.
  const QDBusMessage ping =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
  (void)bus_.call(ping, QDBus::Block, kReadTimeoutMs);
}

void PortalTheme::setting_changed(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() != 3 || args[0].toString() != QLatin1String(kAppearance) ||
      args[1].toString() != QLatin1String(kColorScheme)) {
    return;
  }
  // The preference as it is now, not as the signal says: signals of quick changes need not arrive in order, and
  // the last notice must leave the last value.
  if (changed_) changed_(read());
}

}  // namespace tavro::app::ui
