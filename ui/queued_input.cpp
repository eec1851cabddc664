// SPDX-License-Identifier: MIT
#include "ui/queued_input.hpp"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace brismont::ui {
namespace {

// The events by which input acts. A move counts (a drag over a list selects rows); entering and
// leaving a widget act on nothing, and keep the widgets' idea of where the pointer is.
bool acts(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NativeGesture: return true;
    default: return false;
  }
}

class InputDropper final : public QObject {
 public:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    // A modal window opened meanwhile (by an assistive tool's command, say) gets its input.
    if (QApplication::activeModalWidget() != modal_) return false;
    return acts(event->type());
  }

 private:
  QPointer<QWidget> modal_ = QApplication::activeModalWidget();
};

}  // namespace

void drop_queued_input() {
  InputDropper dropper;
  qApp->installEventFilter(&dropper);
  // Handles what waits, asks the window system for all it holds (a round trip), and handles that.
  QGuiApplication::sync();
  qApp->removeEventFilter(&dropper);
}

}  // namespace brismont::ui
