#pragma once

#include <sys/types.h>

#include <QByteArrayView>

// A file's POSIX access ACL as the kernel hands it over in the extended attribute kName.
namespace AccessAcl {

inline constexpr char kName[] = "system.posix_acl_access";

// The permission bits a copy of the file may have when its ACL cannot go with it: no one may do more with the
// copy than the ACL let them do with the file. The owner keeps mode's bits; the group gets only what the
// owning group and every named user were given (a named user may be in the group), the others only what
// every entry but the owner's gave. An ACL that cannot be read leaves the owner alone.
mode_t modeWithout(QByteArrayView acl, mode_t mode);

}  // namespace AccessAcl
