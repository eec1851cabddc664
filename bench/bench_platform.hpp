// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>

#include "ui/platform.hpp"

namespace brismont::bench {

/// Answers the windows' dialogs from a script primed by the benchmark. Any other question, any
/// error box and any dialog the script has no answer for ends the program: a benchmark that
/// measured a failure would measure nothing.
struct BenchPlatform final : ui::Platform {
  std::deque<QString> open_answers;
  std::deque<QString> save_answers;

  std::optional<std::string> open_file(QWidget*, ui::FileDialogSettings&) override {
    return next(open_answers, "open dialog").toStdString();
  }
  std::optional<std::string> save_file(QWidget*, ui::FileDialogSettings&) override {
    return next(save_answers, "save dialog").toStdString();
  }
  bool ask_warning(QWidget*, const QString& text) override { fail("question", text); }
  void show_error(QWidget*, const QString& title, const QString& text) override {
    fail(title.toUtf8().constData(), text);
  }
  void show_warning(QWidget*, const QString& text) override { fail("warning", text); }
  void open_link(const QString& url, std::function<void()>) override { fail("link", url); }

 private:
  [[noreturn]] static void fail(const char* what, const QString& text) {
    std::fprintf(stderr, "unexpected %s: %s\n", what, text.toUtf8().constData());
    std::abort();
  }
  static QString next(std::deque<QString>& answers, const char* what) {
    if (answers.empty()) fail(what, QStringLiteral("(no answer scripted)"));
    QString a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace brismont::bench
