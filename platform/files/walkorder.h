#pragma once

#include <QByteArrayView>

namespace WalkOrder {

// Whether a walk that goes depth first, through each folder's subfolders in listing order, reaches Linux
// path a before b (a folder comes before what it holds). Both paths lie below the same folder.
bool comesBefore(QByteArrayView a, QByteArrayView b);

}  // namespace WalkOrder
