#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include "common/failure.h"
#include "common/listcodec.h"
#include "common/sortedstrings.h"
#include "common/utf8.h"
#include "deepfolder.h"
#include "platform/files/drivemap.h"
#include "platform/files/listio.h"
#include "refusedopens.h"
#include "testutils.h"

// Stands in for a file system that refuses one extended attribute, as one without ACLs refuses the access
// ACL: the list code sets attributes through fsetxattr, which this test program defines in place of the C
// library's. The tests set their own through setxattr.
std::atomic<const char*> g_refusedAttribute{nullptr};

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
    const char* refused = g_refusedAttribute.load();
    if (refused && qstrcmp(refused, name) == 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return int(syscall(SYS_fsetxattr, fd, name, value, size, flags));
}

namespace {

class RefusedAttribute {
public:
    explicit RefusedAttribute(const char* name) { g_refusedAttribute = name; }
    ~RefusedAttribute() { g_refusedAttribute = nullptr; }
    RefusedAttribute(const RefusedAttribute&) = delete;
    RefusedAttribute& operator=(const RefusedAttribute&) = delete;
};

int failureNumber(const std::function<void()>& f, QString* description = nullptr) {
    try {
        f();
    } catch (const Failure& failure) {
        if (description) *description = failure.description();
        return failure.number();
    }
    return 0;
}

QStringList linesOf(const QString& drivePath) {
    QStringList lines;
    ListIO::forEachLine(drivePath, [&](QByteArrayView line) { lines.append(utf8ToText(line)); });
    return lines;
}

class ListIOTest : public ::testing::Test {
protected:
    SandBox m_box;
    EnvGuard m_drive{"DRIVE_C", QFile::encodeName(m_box.path())};
};

// Files bigger than a read piece: line ends and UTF-8 sequences cut by a piece's end, and an encoding that is
// decided by the file's very last byte.
TEST_F(ListIOTest, ReadsInPiecesAsTheWholeFileReads) {
    const qsizetype piece = 1 << 20;
    QByteArray crAtEnd(piece - 1, 'a');
    crAtEnd += "\r\nb\r\n";
    QByteArray sequenceCut(piece - 1, 'a');
    sequenceCut += "\xC3\xA9\r\n";
    QByteArray cp1252AtEnd = "caf\xC3\xA9\r\n" + QByteArray(3 * piece, 'x') + "\r\ncaf\xE9";
    QByteArray longLines;
    for (int i = 0; i < 3000; ++i)
        longLines += QByteArray(1000 + i, char('a' + i % 26)) + (i % 3 ? "\n" : "\r");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"small.txt",
         "\xEF\xBB\xBF"
         "a@c:\\\r\n\r\nb"},
        {"cr-at-piece-end.txt", crAtEnd},
        {"sequence-cut.txt", sequenceCut},
        {"windows-1252-at-end.txt", cp1252AtEnd},
        // A U+FEFF that starts a later line is kept, as the whole file's reading keeps it.
        {"joined-lists.txt",
         "\xEF\xBB\xBF"
         "a@c:\\\r\n\xEF\xBB\xBF"
         "b@c:\\"},
        {"long-lines.txt", longLines},
        {"empty.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(m_box.file(c.name), c.bytes);
        const QString path = QStringLiteral("c:\\") + c.name;
        const QStringList expected = ListCodec::decode(c.bytes);
        EXPECT_EQ(ListIO::read(path), expected);
        EXPECT_EQ(linesOf(path), expected);
    }
    EXPECT_EQ(ListIO::read("c:\\windows-1252-at-end.txt").first(), u"cafÃ©"_qs);
}

long peakKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Reading a list into the sorted store, as the list maker's load does, costs at most about twice the file's
// size at its peak (a whole-file read into strings took six times). In a child, whose peak is its own.
TEST_F(ListIOTest, ReadingIntoTheStoreCostsLittleMoreThanTheFile) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's redzones and quarantine change what memory costs";
#endif
    const qint64 size = 48 << 20;
    {
        QFile file(m_box.file("big.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray piece;
        for (qint64 n = 0, written = 0; written < size; ++n) {
            piece += "track" + QByteArray::number(n).rightJustified(9, '0') + ".wav@c:\\music\r\n";
            if (piece.size() >= (1 << 20) || written + piece.size() >= size) {
                ASSERT_EQ(file.write(piece), piece.size());
                written += piece.size();
                piece.clear();
            }
        }
    }
    const int status = statusOfChild([&] {
        const long before = peakKiB();
        SortedStrings store;
        ListIO::forEachLine("c:\\big.txt", [&](QByteArrayView line) { store.insertUtf8(line); });
        const double grown = (peakKiB() - before) * 1024.0 / double(size);
        std::fprintf(stderr, "peak grew by %.2f x the file size\n", grown);
        return store.count() > 0 && grown <= 2.0 ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(ListIOTest, OnlyRegularFilesAreReadAndNothingWaits) {
    QDir().mkpath(m_box.file("folder.txt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(m_box.file("fifo.txt")).constData(), 0600), 0);
    ASSERT_EQ(symlink(QFile::encodeName(m_box.file("fifo.txt")).constData(),
                      QFile::encodeName(m_box.file("fifo-link.txt")).constData()),
              0);
    ASSERT_EQ(symlink("/dev/zero", QFile::encodeName(m_box.file("zero.txt")).constData()), 0);
    ASSERT_EQ(symlink("missing.txt", QFile::encodeName(m_box.file("dangling.txt")).constData()), 0);
    // A file that is there but cannot be looked at is not missing: the player would search to replace it.
    ASSERT_EQ(symlink("loop.txt", QFile::encodeName(m_box.file("loop.txt")).constData()), 0);
    const struct {
        const char* path;
        int number;
    } cases[] = {
        {"c:\\missing.txt", Failure::FileNotFound},     {"c:\\dangling.txt", Failure::FileNotFound},
        {"c:\\missing\\x.txt", Failure::FileNotFound},  {"c:\\folder.txt", Failure::PathFileAccessError},
        {"c:\\fifo.txt", Failure::PathFileAccessError}, {"c:\\fifo-link.txt", Failure::PathFileAccessError},
        {"c:\\zero.txt", Failure::PathFileAccessError}, {"c:\\loop.txt", Failure::PathFileAccessError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QString description;
        EXPECT_EQ(failureNumber([&] { ListIO::read(c.path); }, &description), c.number);
        EXPECT_TRUE(description.contains(c.path)) << description.toStdString();
    }
}

// stat calls /proc/kmsg a regular file, but a read of it waits for the next kernel message.
TEST_F(ListIOTest, AKernelLogLinkFailsInsteadOfBlocking) {
    const int probe = open("/proc/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) GTEST_SKIP() << "/proc/kmsg cannot be opened here";
    close(probe);
    ASSERT_EQ(symlink("/proc/kmsg", QFile::encodeName(m_box.file("kmsg.txt")).constData()), 0);
    const int status = statusOfChild([] {
        QString description;
        const int number = failureNumber([] { ListIO::read("c:\\kmsg.txt"); }, &description);
        return number == Failure::PathFileAccessError &&
                       description.contains("Resource temporarily unavailable")
                   ? 0
                   : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(ListIOTest, WritesReplaceTheFileWholeKeepingItsModeAndLinks) {
    writeFile(m_box.file("target.txt"), "old");
    ASSERT_EQ(chmod(QFile::encodeName(m_box.file("target.txt")).constData(), 0640), 0);
    ASSERT_EQ(symlink("target.txt", QFile::encodeName(m_box.file("link.txt")).constData()), 0);
    ListIO::write("c:\\link.txt", QStringList{"a@c:\\", "b"});
    EXPECT_EQ(readFile(m_box.file("target.txt")), "a@c:\\\r\nb\r\n");
    EXPECT_TRUE(QFileInfo(m_box.file("link.txt")).isSymLink());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(m_box.file("target.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ASSERT_EQ(mkfifo(QFile::encodeName(m_box.file("fifo.txt")).constData(), 0600), 0);
    EXPECT_EQ(failureNumber([] { ListIO::write("c:\\fifo.txt", QStringList{"x"}); }),
              Failure::PathFileAccessError);
    EXPECT_EQ(failureNumber([] { ListIO::write("c:\\nowhere\\list.txt", QStringList{"x"}); }),
              Failure::PathNotFound);
    EXPECT_EQ(
        QDir(m_box.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{"fifo.txt", "link.txt", "target.txt"}));
}

// In a shared folder (sticky, anyone may write, as /tmp) a link is followed only when it is the user's or the
// folder owner's, as the kernel does for links it follows itself: another user's link there would otherwise
// make a save overwrite any file of the user's. Nothing is written when the link is refused.
TEST_F(ListIOTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    const QByteArray shared = QFile::encodeName(m_box.file("shared"));
    ASSERT_TRUE(QDir().mkpath(m_box.file("shared")));
    ASSERT_EQ(chown(shared.constData(), 23456, 23456), 0);
    const QByteArray link = shared + "/sounds.txt";
    const struct {
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {01777, 12345, false},  // a stranger's link in a shared folder
        {01777, 23456, true},   // the folder owner's
        {01777, 0, true},       // the user's own
        {0777, 12345, true},    // not sticky: the kernel would follow it too
        {01775, 12345, true},   // sticky, but only its group may write there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.folderMode << std::dec << " owner " << c.linkOwner);
        writeFile(m_box.file("profile"), "secret");
        ASSERT_EQ(chmod(shared.constData(), c.folderMode), 0);
        unlink(link.constData());
        ASSERT_EQ(symlink(QFile::encodeName(m_box.file("profile")).constData(), link.constData()), 0);
        ASSERT_EQ(lchown(link.constData(), c.linkOwner, c.linkOwner), 0);
        QString description;
        const int number = failureNumber(
            [] { ListIO::write("c:\\shared\\sounds.txt", QStringList{"a@c:\\"}); }, &description);
        if (c.followed) {
            EXPECT_EQ(number, 0) << description.toStdString();
            EXPECT_EQ(readFile(m_box.file("profile")), "a@c:\\\r\n");
        } else {
            EXPECT_EQ(number, Failure::PathFileAccessError);
            EXPECT_TRUE(description.contains("Permission denied")) << description.toStdString();
            EXPECT_EQ(readFile(m_box.file("profile")), "secret");
        }
        EXPECT_TRUE(QFileInfo(m_box.file("shared/sounds.txt")).isSymLink());
        EXPECT_EQ(QDir(m_box.file("shared"))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"sounds.txt"});
    }
}

// A list saved by root over a user's file stays that user's, with its group and mode: its owner can still
// read it.
TEST_F(ListIOTest, AReplacedFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    ASSERT_TRUE(QDir().mkpath(m_box.file("home")));
    const QByteArray list = QFile::encodeName(m_box.file("home/list.txt"));
    writeFile(m_box.file("home/list.txt"), "old");
    ASSERT_EQ(chown(list.constData(), 12345, 54321), 0);
    ASSERT_EQ(chmod(list.constData(), 0600), 0);
    ASSERT_EQ(chmod(QFile::encodeName(m_box.file("home")).constData(), 0700), 0);
    ListIO::write("c:\\home\\list.txt", QStringList{"a@c:\\"});
    struct stat st {};
    ASSERT_EQ(stat(list.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 54321u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(m_box.file("home/list.txt")), "a@c:\\\r\n");
}

// A plain user saving over a list keeps the list's group where the user belongs to it: a list shared through
// a group stays readable to the group after any member saves it. Only root may give the file back to its
// owner, so the save runs in a child process dropped to a user (4302, primary group 4302) who also belongs to
// group 4303. The folder has no set-group-id bit, which would hand new files its group whatever the save did.
TEST_F(ListIOTest, APlainUsersSaveKeepsTheGroupTheListWasSharedIn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a user and give files to others";
    constexpr uid_t kUser = 4302, kOtherUser = 4304;
    constexpr gid_t kOwnGroup = 4302, kSharedGroup = 4303, kStrangersGroup = 4305;
    ASSERT_EQ(chmod(QFile::encodeName(m_box.path()).constData(), 0755), 0);
    const QByteArray shared = QFile::encodeName(m_box.file("shared"));
    ASSERT_TRUE(QDir().mkpath(m_box.file("shared")));
    ASSERT_EQ(chown(shared.constData(), 0, kSharedGroup), 0);
    ASSERT_EQ(chmod(shared.constData(), 0775), 0);
    const QByteArray list = shared + "/list.txt";
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        uid_t ownerAfter;
        gid_t groupAfter;
        mode_t modeAfter;
    } cases[] = {
        {"another member's list", kOtherUser, kSharedGroup, kUser, kSharedGroup, 0664},
        {"the user's own list in the shared group", kUser, kSharedGroup, kUser, kSharedGroup, 0664},
        {"the user's own list in the user's group", kUser, kOwnGroup, kUser, kOwnGroup, 0664},
        // Not the user's to give: the save still succeeds, in the user's own group, which the old list's
        // group rights were never meant for.
        {"another user's list in a group the user is not in", kOtherUser, kStrangersGroup, kUser, kOwnGroup,
         0604},
    };
    enum { Saved = 0, NotDropped = 1, SaveFailed = 2 };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(QFile::decodeName(list), "old");
        ASSERT_EQ(chown(list.constData(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(list.constData(), 0664), 0);
        const int status = statusOfChild([] {
            const gid_t groups[] = {kSharedGroup};
            if (setgroups(1, groups) != 0 || setgid(kOwnGroup) != 0 || setuid(kUser) != 0)
                return int(NotDropped);
            try {
                ListIO::write("c:\\shared\\list.txt", QStringList{"a@c:\\"});
            } catch (const Failure& failure) {
                std::fprintf(stderr, "%s\n", qPrintable(failure.description()));
                return int(SaveFailed);
            }
            return int(Saved);
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Saved) << "status " << status;
        struct stat st {};
        ASSERT_EQ(stat(list.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, c.ownerAfter);
        EXPECT_EQ(st.st_gid, c.groupAfter);
        EXPECT_EQ(st.st_mode & 07777, c.modeAfter);
        EXPECT_EQ(readFile(QFile::decodeName(list)), "a@c:\\\r\n");
    }
}

// A POSIX access ACL as the kernel takes it in system.posix_acl_access (linux/posix_acl_xattr.h): a version,
// then entries of a tag, permissions and an id, little-endian; setfacl may not be installed.
enum AclTag : quint16 {
    UserObj = 0x01,
    User = 0x02,
    GroupObj = 0x04,
    Group = 0x08,
    Mask = 0x10,
    Other = 0x20
};
struct AclEntry {
    AclTag tag;
    quint16 permissions;
    quint32 id = 0xFFFFFFFF;
};

QByteArray aclValue(std::initializer_list<AclEntry> entries) {
    QByteArray value(4 + 8 * qsizetype(entries.size()), '\0');
    qToLittleEndian<quint32>(2, value.data());
    char* at = value.data() + 4;
    for (const AclEntry& entry : entries) {
        qToLittleEndian<quint16>(entry.tag, at);
        qToLittleEndian<quint16>(entry.permissions, at + 2);
        qToLittleEndian<quint32>(entry.id, at + 4);
        at += 8;
    }
    return value;
}

// An attribute's value; a null array when the file has none.
QByteArray attribute(const QString& path, const char* name) {
    const QByteArray file = QFile::encodeName(path);
    const ssize_t size = getxattr(file.constData(), name, nullptr, 0);
    if (size < 0) return {};
    QByteArray value(size, '\0');
    const ssize_t n = getxattr(file.constData(), name, value.data(), size_t(value.size()));
    return n < 0 ? QByteArray() : value.left(n);
}

std::string octal(mode_t mode) { return QByteArray::number(uint(mode), 8).toStdString(); }

// A file's permission bits in octal, as ls and chmod write them: "640".
std::string modeOf(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) return "(no file)";
    return octal(st.st_mode & 07777);
}

// A saved list keeps its ACL and its extended attributes: a user the ACL let read still can, and the ACL's
// mask (the group bits ls shows) does not become a permission of the file's group. Where the ACL cannot go
// across (a file system that refuses it), the list is readable by no one the ACL did not let read it.
TEST_F(ListIOTest, AReplacedListKeepsItsAclAndAttributes) {
    const QString list = m_box.file("list.txt");
    const QByteArray listName = QFile::encodeName(list);
    const struct {
        const char* name;
        mode_t base;  // before the ACL is set
        QByteArray acl;
        mode_t withAcl;     // as stat shows it with the ACL
        mode_t withoutAcl;  // when the ACL cannot be copied
    } cases[] = {
        {"one user may read a private list", 0600,
         aclValue({{UserObj, 6}, {User, 4, 4302}, {GroupObj, 0}, {Mask, 4}, {Other, 0}}), 0640, 0600},
        {"one user may not read what all others may", 0644,
         aclValue({{UserObj, 6}, {User, 0, 4302}, {GroupObj, 4}, {Mask, 4}, {Other, 4}}), 0644, 0600},
        {"a named group may write", 0644,
         aclValue({{UserObj, 6}, {User, 4, 4302}, {GroupObj, 4}, {Group, 6, 4303}, {Mask, 6}, {Other, 4}}),
         0664, 0644},
        {"the mask narrows a named user", 0600,
         aclValue({{UserObj, 6}, {User, 6, 4302}, {GroupObj, 6}, {Mask, 4}, {Other, 0}}), 0640, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool aclRefused : {false, true}) {
            SCOPED_TRACE(aclRefused ? "the ACL is refused" : "the ACL is copied");
            writeFile(list, "old");
            ASSERT_EQ(chmod(listName.constData(), c.base), 0);
            if (setxattr(listName.constData(), "system.posix_acl_access", c.acl.constData(),
                         size_t(c.acl.size()), 0) != 0 ||
                setxattr(listName.constData(), "user.origin", "camera", 6, 0) != 0) {
                const int error = errno;
                if (error == EOPNOTSUPP)
                    GTEST_SKIP() << "the temporary folder's file system takes no ACLs or user.*";
                FAIL() << qt_error_string(error).toStdString();
            }
            ASSERT_EQ(modeOf(list), octal(c.withAcl));
            const QByteArray acl = attribute(list, "system.posix_acl_access");  // as the kernel keeps it
            {
                const RefusedAttribute refused(aclRefused ? "system.posix_acl_access" : nullptr);
                ListIO::write("c:\\list.txt", QStringList{"a@c:\\"});
            }
            EXPECT_EQ(readFile(list), "a@c:\\\r\n");
            EXPECT_EQ(attribute(list, "user.origin"), QByteArray("camera"));
            EXPECT_EQ(attribute(list, "system.posix_acl_access"), aclRefused ? QByteArray() : acl);
            EXPECT_EQ(modeOf(list), octal(aclRefused ? c.withoutAcl : c.withAcl));
            ASSERT_EQ(unlink(listName.constData()), 0);
        }
    }
}

// A folder's default ACL is given to the files made in it, the temporary file of a save too; a list that
// had no ACL gets none from its folder, and keeps its mode.
TEST_F(ListIOTest, AListWithoutAnAclTakesNoneFromItsFolder) {
    ASSERT_TRUE(QDir().mkpath(m_box.file("shared")));
    const QString list = m_box.file("shared/list.txt");
    writeFile(list, "old");
    ASSERT_EQ(chmod(QFile::encodeName(list).constData(), 0600), 0);
    const QByteArray inherited =
        aclValue({{UserObj, 7}, {User, 7, 4302}, {GroupObj, 5}, {Mask, 7}, {Other, 0}});
    if (setxattr(QFile::encodeName(m_box.file("shared")).constData(), "system.posix_acl_default",
                 inherited.constData(), size_t(inherited.size()), 0) != 0) {
        if (errno == EOPNOTSUPP) GTEST_SKIP() << "the temporary folder's file system takes no ACLs";
        FAIL() << qt_error_string(errno).toStdString();
    }
    ListIO::write("c:\\shared\\list.txt", QStringList{"a@c:\\"});
    EXPECT_EQ(readFile(list), "a@c:\\\r\n");
    EXPECT_TRUE(attribute(list, "system.posix_acl_access").isNull());
    EXPECT_EQ(modeOf(list), "600");
}

// The shared folder rule holds for every folder of the path, not only for the file's own name: another
// user's link to the user's home in a shared folder would otherwise have a save there replace a list at
// home. Links elsewhere, and the user's own there, are followed.
TEST_F(ListIOTest, AnotherUsersFolderLinkInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    SandBox outside({"home/pictures.txt"});
    const QString home = outside.file("home");
    ASSERT_EQ(chmod(QFile::encodeName(home).constData(), 0700), 0);
    const QByteArray shared = QFile::encodeName(m_box.file("shared"));
    const QByteArray homeName = QFile::encodeName(home);
    const QStringList sharedNames{"deeper", "mine", "sub"};
    const struct {
        const char* path;
        mode_t folderMode;
        uid_t linkOwner;  // of the links to home
        bool followed;
    } cases[] = {
        {"c:\\shared\\sub\\pictures.txt", 01777, 12345, false},        // a stranger's link in a shared folder
        {"c:\\shared\\mine\\sub\\pictures.txt", 01777, 12345, false},  // reached through the user's own link
        {"c:\\shared\\sub\\pictures.txt", 01777, 0, true},             // the user's own
        {"c:\\shared\\sub\\pictures.txt", 01777, 23456, true},         // the folder owner's
        {"c:\\shared\\sub\\pictures.txt", 0777, 12345, true},          // not sticky
        {"c:\\shared\\sub\\pictures.txt", 01775, 12345, true},         // sticky, but only its group may write
        // The stranger's own folder in the shared one, where only the stranger may write.
        {"c:\\shared\\deeper\\sub\\pictures.txt", 01777, 12345, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SCOPED_TRACE(testing::Message() << std::oct << c.folderMode << std::dec << " owner " << c.linkOwner);
        QDir(m_box.file("shared")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_box.file("shared/deeper")));
        ASSERT_EQ(chown(shared.constData(), 23456, 23456), 0);
        ASSERT_EQ(chmod(shared.constData(), c.folderMode), 0);
        ASSERT_EQ(chown(shared + "/deeper", 12345, 12345), 0);
        for (const char* link : {"/sub", "/deeper/sub"}) {
            ASSERT_EQ(symlink(homeName.constData(), shared + link), 0);
            ASSERT_EQ(lchown(shared + link, c.linkOwner, c.linkOwner), 0);
        }
        ASSERT_EQ(symlink(".", shared + "/mine"), 0);
        writeFile(home + "/pictures.txt", "secret");

        QString description;
        const int number = failureNumber(
            [&] { ListIO::write(QString::fromLatin1(c.path), QStringList{"a@c:\\"}); }, &description);
        if (c.followed) {
            EXPECT_EQ(number, 0) << description.toStdString();
            EXPECT_EQ(readFile(home + "/pictures.txt"), "a@c:\\\r\n");
        } else {
            EXPECT_EQ(number, Failure::PathFileAccessError);
            EXPECT_TRUE(description.contains("Permission denied")) << description.toStdString();
            EXPECT_EQ(readFile(home + "/pictures.txt"), "secret");
        }
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        EXPECT_EQ(QDir(home).entryList(all), QStringList{"pictures.txt"});
        EXPECT_EQ(QDir(m_box.file("shared")).entryList(all), sharedNames);
    }
}

// A link swapped while saves walk through it: the link whose owner was checked is the one followed. One
// thread keeps putting the user's own link and a stranger's in turn as shared/sub; each save lands in the
// user's folder or is refused, and never in the folder the stranger's link names.
TEST_F(ListIOTest, ALinkSwappedDuringSavesIsNeverFollowedAsAnotherUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    SandBox outside({"home/pictures.txt", "mine/pictures.txt"});
    writeFile(outside.file("home/pictures.txt"), "secret");
    const QByteArray shared = QFile::encodeName(m_box.file("shared"));
    ASSERT_TRUE(QDir().mkpath(m_box.file("shared")));
    ASSERT_EQ(chown(shared.constData(), 23456, 23456), 0);
    ASSERT_EQ(chmod(shared.constData(), 01777), 0);
    const QByteArray sub = shared + "/sub";
    const QByteArray next = shared + "/next";
    const QByteArray home = QFile::encodeName(outside.file("home"));
    const QByteArray mine = QFile::encodeName(outside.file("mine"));
    // Made aside and renamed into place, so that sub is always there, one link or the other.
    auto put = [&](bool stranger) {
        const uid_t owner = stranger ? 12345 : 0;
        return symlink((stranger ? home : mine).constData(), next.constData()) == 0 &&
               lchown(next.constData(), owner, owner) == 0 && rename(next.constData(), sub.constData()) == 0;
    };
    ASSERT_TRUE(put(false));
    std::atomic<bool> done{false};
    std::atomic<bool> swapped{true};
    std::thread swapper([&] {
        for (bool stranger = true; !done && swapped; stranger = !stranger) swapped = put(stranger);
    });
    int written = 0;
    int refused = 0;
    for (int attempt = 0; attempt < 5000 && (written < 20 || refused < 20); ++attempt) {
        QString description;
        const int number = failureNumber(
            [] { ListIO::write("c:\\shared\\sub\\pictures.txt", QStringList{"a@c:\\"}); }, &description);
        if (number != 0 && number != Failure::PathFileAccessError) {
            ADD_FAILURE() << description.toStdString();
            break;
        }
        ++(number == 0 ? written : refused);
    }
    done = true;
    swapper.join();
    EXPECT_TRUE(swapped);
    EXPECT_EQ(readFile(outside.file("home/pictures.txt")), "secret");
    EXPECT_EQ(QDir(outside.file("home")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"pictures.txt"});
    std::fprintf(stderr, "%d saves written, %d refused\n", written, refused);
}

// A failed save names the system's reason and leaves the old file and no temporary file behind. Each case
// runs in a child: one lowers its file size limit, the other mounts a small tmpfs in a mount namespace of
// its own, which needs no privileges where user namespaces are allowed.
TEST_F(ListIOTest, AFailedSaveSaysWhyAndKeepsTheOldFile) {
    const QString folder = m_box.file("disk");
    QDir().mkpath(folder);
    const QByteArray folderName = QFile::encodeName(folder);
    enum { Ok = 0, WrongFailure = 1, OldFileChanged = 2, LeftOvers = 3, NoMount = 77 };
    auto saveAndCheck = [&](int number, const char* reason) {
        writeFile(folder + "/list.txt", "old");
        QString description;
        const int got = failureNumber(
            [] { ListIO::write("c:\\disk\\list.txt", QStringList(20000, QStringLiteral("x@c:\\folder"))); },
            &description);
        if (got != number || !description.contains(reason) || !description.contains("c:\\disk\\list.txt")) {
            std::fprintf(stderr, "%d %s\n", got, qPrintable(description));
            return int(WrongFailure);
        }
        if (readFile(folder + "/list.txt") != "old") return int(OldFileChanged);
        if (QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) !=
            QStringList{"list.txt"})
            return int(LeftOvers);
        return int(Ok);
    };

    // A file size limit is a full disk to the user; the programs ignore the signal that would kill them.
    int status = statusOfChild([&] {
        const FileSizeLimit limit(4096);
        std::signal(SIGXFSZ, SIG_IGN);  // as the programs do: a full disk, not a killed process
        return saveAndCheck(Failure::DiskFull, "File too large");
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Ok) << "file size limit: status " << status;

    status = statusOfChild([&] {
        if (unshare(CLONE_NEWNS) != 0) {
            const uid_t uid = getuid();
            const gid_t gid = getgid();
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return int(NoMount);
            writeFile("/proc/self/setgroups", "deny");
            writeFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1");
            writeFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1");
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folderName.constData(), "tmpfs", 0, "size=64k") != 0)
            return int(NoMount);
        return saveAndCheck(Failure::DiskFull, "No space left on device");
    });
    if (WIFEXITED(status) && WEXITSTATUS(status) == NoMount) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Ok) << "full disk: status " << status;
}

// The old file's permission bits are kept, but a list its owner could not read back would fail at every
// later load: the owner may always read and write what the programs write.
TEST_F(ListIOTest, AWrittenListKeepsItsModeAndItsOwnerCanReadIt) {
    const struct {
        mode_t before, after;
    } cases[] = {{0640, 0640}, {0755, 0755}, {0200, 0600}, {0000, 0600}, {0444, 0644}, {0004, 0604}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const QByteArray path = QFile::encodeName(m_box.file("list.txt"));
        writeFile(m_box.file("list.txt"), "old");
        ASSERT_EQ(chmod(path.constData(), c.before), 0);
        ListIO::write("c:\\list.txt", QStringList{"a@c:\\"});
        struct stat st {};
        ASSERT_EQ(stat(path.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        EXPECT_EQ(readFile(m_box.file("list.txt")), "a@c:\\\r\n");
    }
}

// Root, who runs the tests, reads anything; the open is failed as it fails for a user without the right to
// read. Whether a list is there to read is told apart from its being missing.
TEST_F(ListIOTest, AListThatCannotBeReadIsToldNotTakenForMissing) {
    writeFile(m_box.file("locked.txt"), "a@c:\\\r\n");
    writeFile(m_box.file("open.txt"), "a@c:\\\r\n");
    QDir().mkpath(m_box.file("folder.txt"));
    const RefusedOpens refused([](const QByteArray& path) { return path.endsWith("/locked.txt"); });
    const struct {
        const char* path;
        int number;  // of the failure; 0: none
        bool present;
        const char* reason;  // how the failure's description ends
    } cases[] = {
        {"c:\\locked.txt", Failure::PathFileAccessError, false, "c:\\locked.txt (Permission denied)"},
        {"c:\\folder.txt", Failure::PathFileAccessError, false, "c:\\folder.txt (not a regular file)"},
        {"c:\\missing.txt", 0, false, nullptr},
        {"c:\\open.txt", 0, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        bool present = false;
        QString description;
        EXPECT_EQ(failureNumber([&] { present = ListIO::present(c.path); }, &description), c.number);
        EXPECT_EQ(present, c.present);
        if (c.number) {
            EXPECT_TRUE(description.endsWith(c.reason)) << description.toStdString();
            EXPECT_EQ(failureNumber([&] { ListIO::read(c.path); }), c.number);
        }
    }
    EXPECT_EQ(readFile(m_box.file("locked.txt")), "a@c:\\\r\n");
}

// No list line is megabytes long: a longer one is told at once, by its number, without reading on or
// holding it (a 2 GB file without a line break took a minute and twice its size in memory).
TEST_F(ListIOTest, ALineLongerThanTheBoundIsToldAtOnce) {
    const qsizetype bound = ListCodec::kLongestLine;
    const qsizetype piece = 1 << 20;
    const QByteArray longest(bound, 'x');
    const struct {
        const char* name;
        QByteArray bytes;
        qsizetype line;  // the line told; 0: the file reads whole
        qsizetype linesBefore;
    } cases[] = {
        {"at-bound.txt", "a@c:\\\r\n" + longest + "\r\nb@c:\\\r\n", 0, 3},
        {"at-bound-at-end.txt", "a@c:\\\r\n\r\n" + longest, 0, 3},
        {"past-bound.txt", "a@c:\\\r\n\r\n" + longest + "y\r\nb@c:\\\r\n", 3, 2},
        {"past-bound-at-end.txt", "a@c:\\\n" + longest + "y", 2, 1},
        {"first-line.txt", longest + longest, 1, 0},
        // Starting in a later piece, after many short lines and a CR LF cut by a piece's end.
        {"later.txt", QByteArray(piece - 1, '\n') + "\r\n" + longest + "y", piece + 1, piece},
        {"cr-only.txt", "a\rb\r" + longest + "yz\r", 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(m_box.file(c.name), c.bytes);
        const QString path = QStringLiteral("c:\\") + c.name;
        qsizetype lines = 0;
        QString description;
        const int number =
            failureNumber([&] { ListIO::forEachLine(path, [&](QByteArrayView) { ++lines; }); }, &description);
        if (c.line == 0) {
            EXPECT_EQ(number, 0) << description.toStdString();
        } else {
            EXPECT_EQ(number, Failure::InvalidArgument);
            EXPECT_EQ(description, QStringLiteral("Invalid procedure call or argument: %1, line %2 is longer "
                                                  "than 4194304 bytes")
                                       .arg(path)
                                       .arg(c.line));
        }
        EXPECT_EQ(lines, c.linesBefore);
    }

    // A sparse file far larger than the bound, with no line break at all.
    {
        QFile huge(m_box.file("huge.txt"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(64) << 20));
    }
    QString description;
    EXPECT_EQ(failureNumber([] { ListIO::read("c:\\huge.txt"); }, &description), Failure::InvalidArgument);
    EXPECT_TRUE(description.endsWith("c:\\huge.txt, line 1 is longer than 4194304 bytes"))
        << description.toStdString();
}

// Every step of a read and a save reaches a list in a folder deeper than one system call can name: the
// file, the temporary file beside it, the mode, a link to follow, the rename.
TEST_F(ListIOTest, ListsDeeperThanAPathReachesAreReadAndWritten) {
    const DeepFolder deep(m_box.path(), 5000);
    ASSERT_TRUE(deep.isValid());
    EnvGuard drive("DRIVE_C", deep.path() + "//");
    EXPECT_EQ(DriveMap::toLinux("c:\\"), deep.path());  // too long to resolve: kept as given
    EXPECT_EQ(DriveMap::toLinux("c:\\list.txt"), deep.path() + "/list.txt");

    ASSERT_TRUE(deep.write("list.txt", "a@c:\\\r\nb@c:\\x\r\n"));
    EXPECT_EQ(ListIO::read("c:\\list.txt"), (QStringList{"a@c:\\", "b@c:\\x"}));
    EXPECT_TRUE(ListIO::present("c:\\list.txt"));
    EXPECT_FALSE(ListIO::present("c:\\missing.txt"));

    ASSERT_TRUE(deep.write("target.txt", "old", 0640));
    ASSERT_TRUE(deep.link("link.txt", "target.txt"));
    ListIO::write("c:\\link.txt", QStringList{"c@c:\\"});
    ListIO::write("c:\\new.txt", QStringList{"d@c:\\"});
    EXPECT_EQ(deep.read("target.txt"), "c@c:\\\r\n");
    EXPECT_EQ(ListIO::read("c:\\link.txt"), QStringList{"c@c:\\"});
    EXPECT_EQ(deep.read("new.txt"), "d@c:\\\r\n");
    struct stat st {};
    ASSERT_EQ(deep.stat("target.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(deep.names(), (QStringList{"link.txt", "list.txt", "new.txt", "target.txt"}));

    EXPECT_EQ(failureNumber([] { ListIO::read("c:\\missing.txt"); }), Failure::FileNotFound);
    EXPECT_EQ(failureNumber([] { ListIO::write("c:\\nowhere\\list.txt", QStringList{"x"}); }),
              Failure::PathNotFound);
    // A save that fails deep down leaves no temporary file there either.
    const int status = statusOfChild([&] {
        const FileSizeLimit limit(4096);
        std::signal(SIGXFSZ, SIG_IGN);  // as the programs do: a full disk, not a killed process
        const int number = failureNumber(
            [] { ListIO::write("c:\\list.txt", QStringList(20000, QStringLiteral("x@c:\\"))); });
        return number == Failure::DiskFull ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(deep.names(), (QStringList{"link.txt", "list.txt", "new.txt", "target.txt"}));
    EXPECT_EQ(deep.read("list.txt"), "a@c:\\\r\nb@c:\\x\r\n");
}

}  // namespace

TEST(ListIO, ReadsWritesAndFails) {
    SandBox box({"dir/"});
    const EnvGuard c("DRIVE_C", QFile::encodeName(box.path()));
    ListIO::write("c:\\list.txt", QStringList{"a@c:\\", "b@c:\\x"});
    EXPECT_EQ(readFile(box.file("list.txt")), QByteArray("a@c:\\\r\nb@c:\\x\r\n"));
    EXPECT_EQ(ListIO::read("c:\\list.txt"), (QStringList{"a@c:\\", "b@c:\\x"}));

    try {
        ListIO::read("c:\\missing.txt");
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), Failure::FileNotFound);
    }
    ASSERT_EQ(mkfifo(QFile::encodeName(box.file("pipe.txt")).constData(), 0600), 0);
    EXPECT_THROW(ListIO::read("c:\\pipe.txt"), Failure);  // must not wait for a writer
    EXPECT_THROW(ListIO::read("c:\\dir"), Failure);
    EXPECT_THROW(ListIO::write("c:\\nowhere\\list.txt", QStringList{"x"}), Failure);
    EXPECT_FALSE(QFile::exists(box.file("nowhere")));
}
