#pragma once

#include <QString>
#include <QStringView>
#include <functional>

// Every file under a folder, as a search finds them, without a window: hidden (dot) names and names a drive
// path cannot hold are left out, and links to folders are not walked into (a loop of them would never end).
// Safe on any thread.
namespace TreeWalk {

// Calls onFile with each file's folder (a drive path) and name, a folder's files before the folders below it;
// a folder that cannot be read, or is gone by the time it is reached, is passed over. Stops early when
// goOn answers false (asked once a folder).
void forEachFile(const QString& driveFolder,
                 const std::function<void(const QString& folder, QStringView name)>& onFile,
                 const std::function<bool()>& goOn = {});

}  // namespace TreeWalk
