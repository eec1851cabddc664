// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "ui/look.hpp"
#include "ui/platform.hpp"
#include "ui/windows.hpp"

int main(int argc, char* argv[]) {
  // How the desktop ties the windows to the launcher: the X window class (the desktop entry's
  // StartupWMClass names it) and, on Wayland, the application id, which is the entry's name.
  // Set here, the class no longer follows the name the program was started by.
  QCoreApplication::setApplicationName(QStringLiteral("brismont"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.brismont"));
  QApplication app(argc, argv);
  // The program reads and writes no settings. Qt's file dialog would keep its history in the
  // user's config folder: its settings go to a private folder that is removed at exit.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  brismont::ui::apply_look(app);

  brismont::ui::QtPlatform platform;
  brismont::ui::Windows windows(platform);
  brismont::ui::centre_on_screen(windows.Form1);
  windows.Form1.show();
  return app.exec();
}
