/*
 * Builds menu items that show their keys, and puts them in a menu behind a separator.
 */
#include "ui/menuitems.h"

#include <QAction>
#include <QMenu>

QAction* MakeItem(QObject* parent, const char* caption, const QList<QKeySequence>& keys) {
  auto* item = new QAction(caption, parent);
  item->setShortcuts(keys);
  item->setShortcutContext(Qt::WidgetShortcut);
  return item;
}

void InsertAfter(QMenu* menu, QAction* after, std::initializer_list<QAction*> items) {
  const QList<QAction*> actions = menu->actions();
  // When `after` is the last action, value() gives nullptr and both inserts append.
  QAction* before = actions.value(actions.indexOf(after) + 1, nullptr);
  menu->insertSeparator(before);
  for (QAction* item : items) menu->insertAction(before, item);
}
