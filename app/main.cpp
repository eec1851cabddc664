// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "core/command_line.hpp"
#include "ui/look.hpp"
#include "ui/platform.hpp"
#include "ui/start_options.hpp"
#include "ui/windows.hpp"

namespace {

// While Qt's application object is made. Qt ends the program with an abort (and a core file)
// when no platform plugin can open a display, after a few lines about plugins: the user gets one
// line naming the display instead, and the status of bad usage. Qt's other messages of the
// start are held back until the display has opened, then shown as Qt would have shown them.
struct StartMessages {
  QtMessageHandler qt_handler = nullptr;
  std::string no_display;
  std::vector<std::pair<QtMsgType, QString>> held;
};
StartMessages* start_messages = nullptr;

void hold_start_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg && text.contains(QStringLiteral("platform plugin"))) {
    std::fputs((start_messages->no_display + "\n").c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(2);  // inside Qt's constructor: nothing else may run
  }
  if (type == QtFatalMsg) return start_messages->qt_handler(type, context, text);
  start_messages->held.emplace_back(type, text);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Read before Qt's application object exists: --help, --version and bad usage need no display.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const brismont::CommandLine line = brismont::parse_command_line(args, brismont::ui::qt_options());
  switch (line.action) {
    case brismont::CommandLine::Action::help:
      std::cout << brismont::ui::help_text();
      return std::cout.flush() ? 0 : 1;
    case brismont::CommandLine::Action::version:
      std::cout << brismont::ui::version_text();
      return std::cout.flush() ? 0 : 1;
    case brismont::CommandLine::Action::bad_usage:
      std::cerr << "brismont: " << line.error << "\nTry 'brismont --help' for more information.\n";
      return 2;
    case brismont::CommandLine::Action::start: break;
  }
  // Qt sees its own options only: its parser would take a file named "-style" for one of them.
  std::vector<std::string> qt_args = line.toolkit_args;
  std::vector<char*> qt_argv = {argc > 0 ? argv[0] : const_cast<char*>("brismont")};
  for (std::string& arg : qt_args) qt_argv.push_back(arg.data());
  qt_argv.push_back(nullptr);
  int qt_argc = static_cast<int>(qt_argv.size()) - 1;

  // How the desktop ties the windows to the launcher: the X window class (the desktop entry's
  // StartupWMClass names it) and, on Wayland, the application id, which is the entry's name.
  // Set here, the class no longer follows the name the program was started by.
  QCoreApplication::setApplicationName(QStringLiteral("brismont"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.brismont"));
  StartMessages messages;
  messages.no_display = brismont::ui::no_display_text(line.toolkit_args);
  start_messages = &messages;
  messages.qt_handler = qInstallMessageHandler(hold_start_message);
  QApplication app(qt_argc, qt_argv.data());
  qInstallMessageHandler(messages.qt_handler);
  start_messages = nullptr;
  for (const auto& [type, text] : messages.held)
    messages.qt_handler(type, QMessageLogContext(), text);
  brismont::ui::apply_look(app);

  brismont::ui::QtPlatform platform;
  brismont::ui::Windows windows(platform);
  brismont::ui::centre_on_screen(windows.Form1);
  windows.Form1.show();
  // Inside the event loop, once the window shows: a message or the chooser opens above it.
  if (!line.files.empty())
    QTimer::singleShot(0, &windows.Form1, [&] { windows.Form1.open_given_files(line.files); });
  return app.exec();
}
