#pragma once

#include <QStringList>

class ListBox;
// The items of a list box, in order.
QStringList itemsOf(const ListBox* list);
