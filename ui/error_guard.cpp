// SPDX-License-Identifier: MIT
#include "ui/error_guard.hpp"

#include "ui/captions.hpp"

namespace brismont::ui {

// Turns a caught exception into the error box: its UTF-8 text gains a full stop unless it is empty
// or ends in a character up to ".".
QString with_full_stop(QString message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) message += QLatin1Char('.');
  return message;
}

void show_default_error(Platform& platform, QWidget* parent, const std::exception& error) {
  platform.show_error(parent, kAppTitle, with_full_stop(QString::fromUtf8(error.what())));
}

}  // namespace brismont::ui
