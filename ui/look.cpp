// SPDX-License-Identifier: MIT
#include "ui/look.hpp"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLayout>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>

// The resource file is compiled into the static UI library, where nothing else refers to it: the
// linker would drop it, and the windows would go without their icon. Q_INIT_RESOURCE must stand
// outside any namespace.
static void load_resources() { Q_INIT_RESOURCE(resources); }

namespace brismont::ui {

void apply_look(QApplication& app) {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  // DejaVu Sans itself is about a seventh wider than the others and clips the fixed layouts.
  // Chosen from the installed families: asked for a missing one, the font matcher would hand
  // back its own default rather than the next of these.
  QFont font;
  const QStringList installed = QFontDatabase::families();
  for (const char* family : {"MS Sans Serif", "Liberation Sans", "DejaVu Sans Condensed"}) {
    if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) {
      font.setFamily(QLatin1String(family));
      break;
    }
  }
  font.setPixelSize(11);
  app.setFont(font);
  load_resources();
  // Both sizes: on a screen of twice the density the title bar and the task bar ask for the
  // larger one, which a 32-pixel picture would only give blurred.
  QIcon icon;
  icon.addFile(QStringLiteral(":/brismont/brismont-32.png"), {32, 32});
  icon.addFile(QStringLiteral(":/brismont/brismont-64.png"), {64, 64});
  app.setWindowIcon(icon);
}

void centre_on_screen(QWidget& window) {
  // A window laid out by a layout learns its size from it; the others have theirs already.
  if (window.layout() != nullptr) window.adjustSize();
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace brismont::ui
