// SPDX-License-Identifier: MIT
#include "ui/check_accessibles.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QHash>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVariant>

namespace brismont::ui {
namespace {

// Marks the objects whose accessible interface is one of ours below.
constexpr char kCheckRows[] = "brismont_check_rows";
constexpr char kCheckItem[] = "brismont_check_item";
constexpr char kCheckMenu[] = "brismont_check_menu";

// The bridge maps the role check box to one a screen reader reads with its mark ("not checked")
// whatever the states it passes on.
constexpr QAccessible::Role kCheckRole = QAccessible::CheckBox;

// One row of a check list, as Qt's own list rows are told (name, description, selection, the
// current row focused) but in the role of a check box; its one action toggles the mark.
class CheckRow final : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
 public:
  CheckRow(QListView* view, int row) : view_(view), row_(row) {}

  bool isValid() const override {
    return view_ && view_->model() != nullptr && row_ < view_->model()->rowCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(view_.data());
  }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    switch (t) {
      case QAccessible::Name: {
        const QString spoken = index().data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? index().data(Qt::DisplayRole).toString() : spoken;
      }
      case QAccessible::Description:
        return index().data(Qt::AccessibleDescriptionRole).toString();
      default:
        return {};
    }
  }
  void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = view_->visualRect(index());
    return r.isValid() ? r.translated(view_->viewport()->mapToGlobal(QPoint(0, 0))) : QRect();
  }
  QAccessible::Role role() const override { return kCheckRole; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    const QModelIndex i = index();
    if (!view_->isVisible() || !view_->visualRect(i).intersects(view_->viewport()->rect()))
      s.invisible = true;
    const Qt::ItemFlags flags = i.flags();
    if (!view_->isEnabled() || !(flags & Qt::ItemIsEnabled)) s.disabled = true;
    if (flags & Qt::ItemIsSelectable) s.selectable = s.focusable = true;
    if (view_->selectionModel() != nullptr && view_->selectionModel()->isSelected(i))
      s.selected = true;
    if (view_->currentIndex() == i) s.focused = true;
    s.checkable = true;
    if (i.data(Qt::CheckStateRole).toInt() == Qt::Checked) s.checked = true;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // As a cell of its list's table.
  bool isSelected() const override { return state().selected; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

  // Its action: the mark toggled, as Space does.
  QStringList actionNames() const override { return {toggleAction()}; }
  void doAction(const QString& name) override {
    if (name != toggleAction() || !isValid() || state().disabled) return;
    const bool checked = index().data(Qt::CheckStateRole).toInt() == Qt::Checked;
    view_->model()->setData(index(), checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }
  QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }

 private:
  QModelIndex index() const { return view_->model()->index(row_, 0, view_->rootIndex()); }

  QPointer<QListView> view_;
  int row_;
};

// A check list: Qt's own list of one column, whose rows are CheckRows, made when asked for and
// dropped when the rows are made anew.
class CheckList final : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit CheckList(QListView* view) : QAccessibleWidget(view, QAccessible::List) {}
  ~CheckList() override { drop_rows(); }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  int childCount() const override { return rowCount(); }
  QAccessibleInterface* child(int index) const override { return cellAt(index, 0); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
      if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QModelIndex i = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return i.isValid() ? cellAt(i.row(), 0) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex i = view()->currentIndex();
    return view()->hasFocus() && i.isValid() ? cellAt(i.row(), 0) : nullptr;
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (column != 0 || row < 0 || row >= rowCount()) return nullptr;
    const auto found = rows_.constFind(row);
    if (found != rows_.cend()) {
      if (QAccessibleInterface* known = QAccessible::accessibleInterface(found.value())) return known;
    }
    auto* made = new CheckRow(view(), row);
    rows_.insert(row, QAccessible::registerAccessibleInterface(made));
    return made;
  }
  int selectedCellCount() const override { return static_cast<int>(selectedRows().size()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (int row : selectedRows()) cells.append(cellAt(row, 0));
    return cells;
  }
  QString columnDescription(int /*column*/) const override { return {}; }
  QString rowDescription(int /*row*/) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return selectedCellCount(); }
  int columnCount() const override { return 1; }
  int rowCount() const override {
    return view()->model() != nullptr ? view()->model()->rowCount(view()->rootIndex()) : 0;
  }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override {
    QList<int> rows;
    if (view()->selectionModel() == nullptr) return rows;
    for (const QModelIndex& i : view()->selectionModel()->selectedIndexes()) rows.append(i.row());
    return rows;
  }
  bool isColumnSelected(int /*column*/) const override { return false; }
  bool isRowSelected(int row) const override { return selectedRows().contains(row); }
  bool selectRow(int row) override {
    if (row < 0 || row >= rowCount()) return false;
    view()->setCurrentIndex(view()->model()->index(row, 0, view()->rootIndex()));
    return true;
  }
  bool selectColumn(int /*column*/) override { return false; }
  bool unselectRow(int /*row*/) override { return false; }
  bool unselectColumn(int /*column*/) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent* event) override {
    // A changed mark or name keeps its row; rows added, removed or made anew are made again.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) drop_rows();
  }

 private:
  QListView* view() const { return static_cast<QListView*>(widget()); }
  void drop_rows() {
    for (QAccessible::Id id : std::as_const(rows_)) QAccessible::deleteAccessibleInterface(id);
    rows_.clear();
  }

  mutable QHash<int, QAccessible::Id> rows_;
};

// A checkable menu item, as Qt's own menu items are told (name without its mnemonic, place,
// the active one focused, its mark) but in the role of a check box; its action triggers it.
class CheckItem final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit CheckItem(QAction* action) : action_(action) {}

  bool isValid() const override { return action_ && owner() != nullptr; }
  QObject* object() const override { return action_; }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(owner());
  }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!action_) return {};
    if (t == QAccessible::Name) return without_mnemonic(action_->text());
    if (t == QAccessible::Accelerator && !action_->shortcut().isEmpty())
      return action_->shortcut().toString();
    return {};
  }
  void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
  QRect rect() const override {
    QMenu* menu = owner();
    if (menu == nullptr) return {};
    return menu->actionGeometry(action_).translated(menu->mapToGlobal(QPoint(0, 0)));
  }
  QAccessible::Role role() const override { return kCheckRole; }
  QAccessible::State state() const override {
    QAccessible::State s;
    QMenu* menu = owner();
    if (menu == nullptr || !action_) return s;
    if (!menu->isVisible() || !action_->isVisible()) s.invisible = true;
    s.focusable = true;
    if (menu->activeAction() == action_) s.focused = true;
    if (!action_->isEnabled()) s.disabled = true;
    s.checkable = true;
    if (action_->isChecked()) s.checked = true;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                             : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && action_ && action_->isEnabled()) action_->trigger();
  }
  QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }

 private:
  QMenu* owner() const {
    if (!action_) return nullptr;
    for (QObject* o : action_->associatedObjects())
      if (auto* menu = qobject_cast<QMenu*>(o)) return menu;
    return nullptr;
  }
  static QString without_mnemonic(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] == u'&' && i + 1 < text.size()) ++i;  // "&&" is one "&"; "&x" is "x"
      out += text[i];
    }
    return out;
  }

  QPointer<QAction> action_;
};

// A menu of check items only, as Qt's own popup menus are told; Qt's own would not count an
// item of another role than a menu item as its child, and a screen reader takes a focused
// object that its parent does not count as gone.
class CheckMenu final : public QAccessibleWidget {
 public:
  explicit CheckMenu(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

  int childCount() const override { return static_cast<int>(menu()->actions().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAction*> actions = menu()->actions();
    return index >= 0 && index < actions.size()
               ? QAccessible::queryAccessibleInterface(actions.at(index))
               : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr
               ? static_cast<int>(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())))
               : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
    return action != nullptr ? QAccessible::queryAccessibleInterface(action) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    const QString own = QAccessibleWidget::text(t);
    return own.isEmpty() && t == QAccessible::Name ? menu()->windowTitle() : own;
  }
  // The item of the menu bar (or menu) that opens this menu, as Qt's own menus have it.
  QAccessibleInterface* parent() const override {
    QAction* opener = menu()->menuAction();
    for (QObject* o : opener->associatedObjects()) {
      auto* holder = qobject_cast<QWidget*>(o);
      if (qobject_cast<QMenuBar*>(holder) == nullptr && qobject_cast<QMenu*>(holder) == nullptr)
        continue;
      QAccessibleInterface* above = QAccessible::queryAccessibleInterface(holder);
      const qsizetype at = holder->actions().indexOf(opener);
      if (above != nullptr && at >= 0) return above->child(static_cast<int>(at));
    }
    return QAccessibleWidget::parent();
  }

 private:
  QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

QAccessibleInterface* check_factory(const QString& /*key*/, QObject* object) {
  if (object == nullptr) return nullptr;
  if (object->property(kCheckRows).toBool())
    if (auto* view = qobject_cast<QListView*>(object)) return new CheckList(view);
  if (object->property(kCheckItem).toBool())
    if (auto* action = qobject_cast<QAction*>(object)) return new CheckItem(action);
  if (object->property(kCheckMenu).toBool())
    if (auto* menu = qobject_cast<QMenu*>(object)) return new CheckMenu(menu);
  return nullptr;
}

void install_factory() {
  static const bool installed = [] {
    QAccessible::installFactory(check_factory);
    return true;
  }();
  (void)installed;
}

}  // namespace

void rows_as_check_boxes(QListView& view) {
  install_factory();
  view.setProperty(kCheckRows, true);
}

QMenu* add_check_menu(QMenuBar& bar) {
  install_factory();
  auto* menu = new QMenu(&bar);
  menu->setProperty(kCheckMenu, true);
  bar.addMenu(menu);
  return menu;
}

QAction* add_check_item(QMenu& menu) {
  install_factory();
  // Marked before the menu holds it: the menu may ask for its interface as soon as it does.
  auto* action = new QAction(&menu);
  action->setProperty(kCheckItem, true);
  action->setCheckable(true);
  menu.addAction(action);
  return action;
}

}  // namespace brismont::ui
