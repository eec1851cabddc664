// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <exception>
#include <utility>

#include "ui/captions.hpp"
#include "ui/platform.hpp"

class QWidget;

namespace brismont::ui {

/// The message of an error as the default display shows it: a full stop is added when the last
/// character sorts after "." (a letter or a digit, say).
QString with_full_stop(QString message);

/// The text of an error as the windows show it: the system's reason at its end (where the error
/// carries one) in the interface language, as system_error_text gives it.
QString error_message(const std::exception& error, Language language);

/// Shows an error that ended a command, the default way: titled with the program's title, error
/// icon, one "OK", in the interface language of the moment.
void show_default_error(Platform& platform, QWidget* parent, const std::exception& error);

/// Runs one handler: an error it raises ends it and is shown the default way; the program goes
/// on. Returns false when the handler ended by an error.
template <class Handler>
bool guarded(Platform& platform, QWidget* parent, Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (const std::exception& error) {
    show_default_error(platform, parent, error);
    return false;
  }
}

}  // namespace brismont::ui
