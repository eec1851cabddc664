// SPDX-License-Identifier: MIT
#include "ui/qt_translation.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace brismont::ui {
namespace {

Language current = Language::english;

// Null means that no translation is installed, which is how repeated calls tell what is left to
// do.
std::unique_ptr<QTranslator>& installed() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

void set_interface_language(Language language) {
  // Recorded before the load is tried, so interface_language() answers Russian even when Qt's
  // translation cannot be loaded.
  current = language;
  std::unique_ptr<QTranslator>& translator = installed();
  if (language == Language::english) {
    if (translator) QCoreApplication::removeTranslator(translator.get());
    translator.reset();
    return;
  }
  // After a failed load this is still null, so the next call tries again.
  if (translator) return;
  auto loaded = std::make_unique<QTranslator>();
  if (!loaded->load(QStringLiteral("qtbase_ru"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;
  // Qt takes no ownership of a translator, hence the pointer kept below.
  QCoreApplication::installTranslator(loaded.get());
  translator = std::move(loaded);
}

Language interface_language() { return current; }

}  // namespace brismont::ui
