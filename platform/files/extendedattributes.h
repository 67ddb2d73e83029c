#pragma once

#include <sys/types.h>

// Extended attributes carried from a file a save replaces to the file that replaces it.
namespace ExtendedAttributes {

// Copies every extended attribute of the file from (any descriptor, a path-only one too) onto the open file
// to, in every namespace the process may read and set: user.*, the access ACL (system.posix_acl_access),
// security.* and trusted.* where permitted. Returns the permission bits to set on to: mode itself when the
// file's access rules went across whole or it had none; fewer when they could not, so that no one may read
// the copy who could not read the file (an ACL that could not be copied takes no rights from its mask).
mode_t carry(int from, int to, mode_t mode);

}  // namespace ExtendedAttributes
