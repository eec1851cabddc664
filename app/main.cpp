// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "ui/look.hpp"
#include "ui/platform.hpp"
#include "ui/windows.hpp"

int main(int argc, char* argv[]) {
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
