#pragma once

#include <QStringView>

// The order of names in a folder's listing, as the boxes show them and a walk visits them.
namespace NameOrder {

// Without regard to case, ties broken by case.
bool less(QStringView a, QStringView b);

}  // namespace NameOrder
