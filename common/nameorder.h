#pragma once

#include <QByteArrayView>
#include <QStringView>

// The order of names in a folder's listing, as the boxes show them and a walk visits them.
namespace NameOrder {

// Without regard to case, ties broken by case.
bool less(QStringView a, QStringView b);
// The same for names in UTF-8, as a folder read gives them: ASCII names are compared as they are, others
// as their UTF-16.
bool less(QByteArrayView a, QByteArrayView b);

}  // namespace NameOrder
