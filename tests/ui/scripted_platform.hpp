// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/platform.hpp"

namespace brismont::test {

/// Answers the windows' questions from a script primed by the test, and records every question.
/// A question the script holds no answer for fails the test and is answered "cancel"/"No".
struct ScriptedPlatform : ui::Platform {
  struct Box {
    QString title;
    QString text;
  };

  std::deque<std::optional<QString>> open_answers;
  std::deque<std::optional<QString>> save_answers;
  std::deque<bool> warning_answers;
  bool links_fail = false;
  /// Runs while the save dialog is asked for, as if the user acted meanwhile.
  std::function<void()> during_save;
  /// Runs as a question or an error box shows: what the windows hold at that moment.
  std::function<void()> on_box;

  std::vector<ui::FileDialogSettings> open_requests;
  std::vector<ui::FileDialogSettings> save_requests;
  std::vector<QString> warnings;
  std::vector<Box> errors;
  std::vector<QString> notices;  ///< texts of the warnings that ask nothing
  std::vector<QString> links;

  std::optional<std::string> open_file(QWidget*, ui::FileDialogSettings& s) override {
    open_requests.push_back(s);
    return remembered(answer(open_answers, "open dialog"), s);
  }
  std::optional<std::string> save_file(QWidget*, ui::FileDialogSettings& s) override {
    save_requests.push_back(s);
    if (during_save) during_save();
    std::optional<QString> path = answer(save_answers, "save dialog");
    if (path && !path->section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
      *path += QLatin1Char('.') + s.default_suffix;
    return remembered(path, s);
  }
  bool ask_warning(QWidget*, const QString& text) override {
    warnings.push_back(text);
    if (on_box) on_box();
    if (warning_answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text.toStdString();
      return false;
    }
    bool a = warning_answers.front();
    warning_answers.pop_front();
    return a;
  }
  void show_error(QWidget*, const QString& title, const QString& text) override {
    errors.push_back({title, text});
    if (on_box) on_box();
  }
  void show_warning(QWidget*, const QString& text) override { notices.push_back(text); }
  void open_link(const QString& url, std::function<void()> failed) override {
    links.push_back(url);
    if (links_fail) failed();
  }

 private:
  static std::optional<QString> answer(std::deque<std::optional<QString>>& answers,
                                       const char* what) {
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected " << what;
      return std::nullopt;
    }
    std::optional<QString> a = answers.front();
    answers.pop_front();
    return a;
  }
  // A chosen path is remembered for the next showing, as the real dialog does. The answers are
  // written as text; the dialog hands over its UTF-8 bytes.
  static std::optional<std::string> remembered(std::optional<QString> path,
                                               ui::FileDialogSettings& s) {
    if (!path) return std::nullopt;
    s.directory = path->section(QLatin1Char('/'), 0, -2).toStdString() + "/";
    s.file = path->section(QLatin1Char('/'), -1).toStdString();
    return path->toStdString();
  }
};

}  // namespace brismont::test
