// SPDX-License-Identifier: MIT
#include "ui/error_guard.hpp"

#include "core/error.hpp"
#include "ui/captions.hpp"
#include "ui/qt_translation.hpp"

namespace brismont::ui {

// Turns a caught exception into the error box: its UTF-8 text gains a full stop unless it is empty
// or ends in a character up to ".".
QString with_full_stop(QString message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) message += QLatin1Char('.');
  return message;
}

QString error_message(const std::exception& error, Language language) {
  QString text = QString::fromUtf8(error.what());
  // The core ends a message with the system's reason in English; the reason is said again in the
  // interface language, as the result lists' reasons are.
  const auto* system = dynamic_cast<const Error*>(&error);
  if (system == nullptr || system->error_number() == 0) return text;
  const QString english = QStringLiteral(": ") +
                          QString::fromStdString(error_text(system->error_number()));
  if (text.endsWith(english))
    text = text.chopped(english.size()) + QStringLiteral(": ") +
           system_error_text(system->error_number(), language);
  return text;
}

void show_default_error(Platform& platform, QWidget* parent, const std::exception& error) {
  platform.show_error(parent, kAppTitle,
                      with_full_stop(error_message(error, interface_language())));
}

}  // namespace brismont::ui
