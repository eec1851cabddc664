// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace brismont::ui {

/// What a file dialog shows, and what it remembers between showings. The filter is written as
/// pairs of a description and a pattern, all separated by "|". Paths are the system's bytes, as
/// the folder holds them (a name need not be UTF-8).
struct FileDialogSettings {
  QString title;
  QString filter;
  QString default_suffix;  ///< added to a chosen name without an extension (save dialog only)
  std::string directory;   ///< the folder it opens in; empty: the working directory
  std::string file;        ///< the file name it opens with
  int filter_index = 0;    ///< the filter chosen last, from 0
};

/// Everything the windows ask of the desktop: file dialogs, message boxes, links. The windows get
/// one handed to them, so tests answer every question with a scripted stand-in.
class Platform {
 public:
  virtual ~Platform() = default;

  /// The open dialog for an existing file: the path's bytes, nothing when cancelled. On a choice,
  /// `settings` keeps the folder, file and filter for the next showing.
  virtual std::optional<std::string> open_file(QWidget* parent, FileDialogSettings& settings) = 0;
  /// The save dialog, never asking before an existing file is chosen; nothing when cancelled.
  virtual std::optional<std::string> save_file(QWidget* parent, FileDialogSettings& settings) = 0;
  /// The box titled "Warning" with "&No" and "OK"; true only for "OK".
  virtual bool ask_warning(QWidget* parent, const QString& text) = 0;
  /// A box with the error icon and one "OK": titled "Error" for the windows' own failures, or
  /// the program's title for the default display of an error that ended a command.
  virtual void show_error(QWidget* parent, const QString& title, const QString& text) = 0;
  /// The box titled "Warning" with the warning icon and one "OK": a notice that asks nothing.
  virtual void show_warning(QWidget* parent, const QString& text) = 0;
  /// Opens a link with the desktop's program for it. Returns at once; `failed` runs later (on the
  /// window's thread) if no program could be started for it.
  virtual void open_link(const QString& url, std::function<void()> failed) = 0;
};

/// The real desktop: file dialogs and message boxes of our own on Qt (the same on every desktop)
/// and the desktop's opener.
class QtPlatform final : public Platform {
 public:
  /// `opener` is the program that opens a link ("xdg-open" on a Linux desktop).
  explicit QtPlatform(QString opener = QStringLiteral("xdg-open"));

  std::optional<std::string> open_file(QWidget* parent, FileDialogSettings& settings) override;
  std::optional<std::string> save_file(QWidget* parent, FileDialogSettings& settings) override;
  bool ask_warning(QWidget* parent, const QString& text) override;
  void show_error(QWidget* parent, const QString& title, const QString& text) override;
  void show_warning(QWidget* parent, const QString& text) override;
  void open_link(const QString& url, std::function<void()> failed) override;

 private:
  QString opener_;
};

/// The Qt name filters of a filter written as "description|pattern|description|pattern".
QStringList name_filters(const QString& filter);

}  // namespace brismont::ui
