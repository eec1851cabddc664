// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/temp_folder.hpp"
#include "tests/ui/scripted_platform.hpp"
#include "ui/caption_apply.hpp"
#include "ui/windows.hpp"

namespace brismont::test {

/// The three windows of a fresh start over a scripted platform, the main window shown.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windows = std::make_unique<ui::Windows>(platform);
    windows->Form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows->Form1));
  }

  /// A widget of a window by its object name; fails the test when there is none.
  template <class W>
  W* find(QWidget* window, const char* name) {
    auto* w = qobject_cast<W*>(ui::find_in_window(window, QString::fromLatin1(name)));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  template <class W>
  W* form1(const char* name) {
    return find<W>(&windows->Form1, name);
  }

  /// The text of a label or button of the main window.
  QString text1(const char* name) {
    return ui::caption_text(ui::find_in_window(&windows->Form1, QString::fromLatin1(name)));
  }
  /// The rows a list view shows.
  static QStringList shown_rows(const QAbstractItemView* view) {
    QStringList rows;
    const QAbstractItemModel* m = view->model();
    for (int i = 0; i < m->rowCount(); ++i) rows << m->index(i, 0).data().toString();
    return rows;
  }

  /// Runs `body` while the modal window that `show` opens is shown; closes it afterwards unless
  /// the body did. The body runs inside the window's own event loop, as a user's input would.
  static void while_shown(QDialog& window, const std::function<void()>& show,
                          const std::function<void()>& body) {
    QTimer::singleShot(0, &window, [&] {
      body();
      if (window.isVisible()) window.reject();
    });
    show();
  }

  ScriptedPlatform platform;
  std::unique_ptr<ui::Windows> windows;
};

}  // namespace brismont::test

/// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
