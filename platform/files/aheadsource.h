#pragma once

#include <QByteArray>
#include <memory>

struct FolderListing;

namespace FolderReader {

// Where listings read ahead of a walk wait to be taken; read() asks it before reading a folder itself.
class AheadSource {
public:
    virtual ~AheadSource() = default;
    // The listing of the folder if it was read ahead, else nullptr; it is handed over only once.
    virtual std::shared_ptr<const FolderListing> take(const QByteArray& linuxPath) = 0;
};
// One source at a time, or nullptr; used from the walk's thread only.
void setAheadSource(AheadSource* source);

}  // namespace FolderReader
