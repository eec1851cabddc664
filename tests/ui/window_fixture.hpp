// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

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
  W* form1(const char* name) { return find<W>(&windows->Form1, name); }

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

  ScriptedPlatform platform;
  std::unique_ptr<ui::Windows> windows;
};

}  // namespace brismont::test

/// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
