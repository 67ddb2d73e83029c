/*
 * Turns a POSIX access ACL, in the kernel's extended-attribute byte layout, into group and other
 * permission bits for a copy of the file. modeWithout checks the header and entry sizes and the
 * version. It then reads each entry's tag and its low three permission bits, and narrows the group
 * and other classes to the rights every relevant entry grants.
 */
#include "platform/files/accessacl.h"

#include <QtEndian>
#include <cstring>

namespace AccessAcl {

namespace {

// The kernel's layout (linux/posix_acl_xattr.h): a version, then entries of a tag, permissions and an id,
// all little-endian.
constexpr quint32 kVersion = 2;
constexpr qsizetype kHeaderBytes = 4;
// Each entry holds a two-byte tag, two-byte permissions and a four-byte id; the id is never read.
constexpr qsizetype kEntryBytes = 8;
enum Tag : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };

// memcpy allows a read at any offset, because entries inside the view need not be aligned for a
// quint16.
quint16 read16(const char* at) {
    quint16 value;
    std::memcpy(&value, at, sizeof value);
    return qFromLittleEndian(value);
}

}  // namespace

mode_t modeWithout(QByteArrayView acl, mode_t mode) {
    const mode_t ownerOnly = mode & 07700;
    // A size that leaves part of an entry over, such as 4 + 12 bytes, counts as unreadable.
    if (acl.size() < kHeaderBytes || (acl.size() - kHeaderBytes) % kEntryBytes != 0) return ownerOnly;
    quint32 version;
    std::memcpy(&version, acl.data(), sizeof version);
    if (qFromLittleEndian(version) != kVersion) return ownerOnly;

    // Named entries start with all bits set and are intersected, so when there are none they take
    // nothing away; an absent mask likewise limits nothing.
    unsigned mask = 07, groupObj = 0, other = 0, namedUsers = 07, namedGroups = 07;
    bool hasGroupObj = false, hasOther = false;
    for (qsizetype at = kHeaderBytes; at < acl.size(); at += kEntryBytes) {
        const unsigned tag = read16(acl.data() + at);
        const unsigned permissions = read16(acl.data() + at + 2) & 07;
        switch (tag) {
            case UserObj:
                break;
            case User:
                namedUsers &= permissions;
                break;
            case GroupObj:
                groupObj = permissions;
                hasGroupObj = true;
                break;
            case Group:
                namedGroups &= permissions;
                break;
            case Mask:
                mask = permissions;
                break;
            case Other:
                other = permissions;
                hasOther = true;
                break;
            default:
                // An unknown tag makes the whole ACL count as unreadable.
                return ownerOnly;
        }
    }
    if (!hasGroupObj || !hasOther) return ownerOnly;
    // The mask bounds every entry but the owner's and the others'.
    const unsigned users = namedUsers & mask;
    const unsigned group = groupObj & mask & users;
    const unsigned others = other & users & (namedGroups & mask);
    // Example: group_obj 5, mask 4, other 4 and one named user 6 give users 4, group 4 and others
    // 4, so the result is ownerOnly | 044; mode's own group and other bits are dropped.
    return ownerOnly | mode_t(group << 3) | mode_t(others);
}

}  // namespace AccessAcl
