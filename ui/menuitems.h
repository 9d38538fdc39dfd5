#pragma once
// Items that the lists' popup menus gain beside their commands.
#include <QKeySequence>

#include <initializer_list>

class QAction;
class QMenu;
class QObject;

// An item showing `keys` (the first of them) as a reminder: the window or
// the list answers the keys themselves, the item only while its menu is
// open.
QAction* MakeItem(QObject* parent, const char* caption, const QList<QKeySequence>& keys);

// Puts the items, after a separator, right after `after`, ahead of any item
// that follows it.
void InsertAfter(QMenu* menu, QAction* after, std::initializer_list<QAction*> items);
