/*
 * Copies each item of a list box, by index, into a string list.
 */
#include "listitems.h"

#include "platform/controls/listbox.h"

QStringList itemsOf(const ListBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i);
    return items;
}
