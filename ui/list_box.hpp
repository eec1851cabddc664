// SPDX-License-Identifier: MIT
#pragma once

#include <QListView>

namespace brismont::ui {

/// Makes a list view behave as the old list boxes did: rows of the delegate's one height laid out
/// once (a change then costs no relayout of every row), one current row, no editing in place, no
/// sideways scrolling, names cut off rather than shortened with an ellipsis.
inline void as_list_box(QListView* view, QAbstractItemModel* model,
                        QAbstractItemDelegate* delegate) {
  view->setModel(model);
  view->setUniformItemSizes(true);
  view->setItemDelegate(delegate);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setTextElideMode(Qt::ElideNone);
}

}  // namespace brismont::ui
