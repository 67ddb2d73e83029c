#include <gtest/gtest.h>

#include "common/failure.h"
#include "common/listentry.h"
#include "common/sortedstrings.h"
#include "common/utf8.h"

using namespace ListEntry;

namespace {

struct Split {
    const char16_t* entry;
    int separator;
    const char16_t* name;  // nullptr: the name piece fails
    const char16_t* folder;
    const char16_t* full;  // nullptr: the full path fails
};

const Split kSplits[] = {
    {u"test.txt@c:\\windows", 9, u"test.txt", u"c:\\windows", u"c:\\windows\\test.txt"},
    // A drive root keeps its backslash, so the full path has two in a row.
    {u"autoexec.bat@c:\\", 13, u"autoexec.bat", u"c:\\", u"c:\\\\autoexec.bat"},
    // Names holding "@" split at the "@" before the drive folder.
    {u"icon@2x.png@c:\\icons", 12, u"icon@2x.png", u"c:\\icons", u"c:\\icons\\icon@2x.png"},
    {u"a@b.txt@c:\\x", 8, u"a@b.txt", u"c:\\x", u"c:\\x\\a@b.txt"},
    {u"a@b@D:", 4, u"a@b", u"D:", u"D:\\a@b"},
    // Without a drive folder after any "@", the first "@" counts.
    {u"a@b.txt@x", 2, u"a", u"b.txt@x", u"b.txt@x\\a"},
    {u"@c:\\x", 1, u"", u"c:\\x", u"c:\\x\\"},
    {u"mail@host", 5, u"mail", u"host", u"host\\mail"},
    // "c:" must be followed by "\" or the end to be a drive folder.
    {u"a@c:x@d:\\y", 6, u"a@c:x", u"d:\\y", u"d:\\y\\a@c:x"},
    {u"readme.txt", 0, nullptr, u"readme.txt", nullptr},
    {u"", 0, nullptr, u"", nullptr},
};

SortedStrings listOf(std::initializer_list<const char*> items) {
    SortedStrings list;
    for (const char* item : items) list.insert(utf8ToText(item));
    return list;
}

}  // namespace

TEST(ListEntry, SplitsEntries) {
    for (const Split& c : kSplits) {
        const QString entry = QString::fromUtf16(c.entry);
        SCOPED_TRACE(entry.toStdString());
        EXPECT_EQ(separatorPosition(entry), c.separator);
        EXPECT_EQ(folderPiece(entry), QString::fromUtf16(c.folder));
        if (c.name) {
            EXPECT_EQ(namePiece(entry), QString::fromUtf16(c.name));
            EXPECT_EQ(fullPath(entry), QString::fromUtf16(c.full));
        } else {
            try {
                namePiece(entry);
                ADD_FAILURE() << "name piece did not fail";
            } catch (const Failure& f) {
                EXPECT_EQ(f.number(), Failure::InvalidArgument);
                EXPECT_FALSE(f.description().isEmpty());
            }
            EXPECT_THROW(fullPath(entry), Failure);
        }
    }
}

TEST(ListEntry, MakeJoinsNameAndFolder) {
    EXPECT_EQ(make(u"ding.wav", u"c:\\windows\\media"), "ding.wav@c:\\windows\\media");
    EXPECT_EQ(make(u"logo.bmp", u"c:\\"), "logo.bmp@c:\\");
}

TEST(ListEntry, FormLines) {
    const QString entry = "test.txt@c:\\windows";
    EXPECT_EQ(formLine(entry, LineForm::AsShown), entry);
    EXPECT_EQ(formLine(entry, LineForm::NameFirst), entry);
    EXPECT_EQ(formLine(entry, LineForm::RegularPath), "c:\\windows\\test.txt");
    EXPECT_EQ(formLine(entry, LineForm::NamesOnly), "test.txt");
    // Forms that keep the entry need no "@"; the others fail on it.
    EXPECT_EQ(formLine("b", LineForm::AsShown), "b");
    EXPECT_EQ(formLine("b", LineForm::NameFirst), "b");
    EXPECT_THROW(formLine("b", LineForm::RegularPath), Failure);
    EXPECT_THROW(formLine("b", LineForm::NamesOnly), Failure);
}

TEST(LineForms, WholeListsInEachForm) {
    const struct {
        std::initializer_list<const char*> items;
        LineForm form;
        const char* bytes;  // nullptr: the missing-"@" failure, nothing written
    } cases[] = {
        {{"test.txt@c:\\windows"}, LineForm::RegularPath, "c:\\windows\\test.txt\r\n"},
        {{"test.txt@c:\\windows", "a@c:\\"}, LineForm::NamesOnly, "a\r\ntest.txt\r\n"},
        {{"a@x", "b"}, LineForm::NamesOnly, nullptr},         // fails at b, after a
        {{"a@x", "b"}, LineForm::NameFirst, "a@x\r\nb\r\n"},  // only the first entry is tested
        {{"b", "c@x"}, LineForm::NameFirst, nullptr},
        {{"b", "c@x"}, LineForm::AsShown, "b\r\nc@x\r\n"},
        {{}, LineForm::AsShown, ""},
        {{}, LineForm::NameFirst, nullptr},
        {{"caf\xC3\xA9.wav@c:\\"}, LineForm::RegularPath, "c:\\\\caf\xC3\xA9.wav\r\n"},
        {{"\xEF\xBB\xBFz.wav@c:\\x"}, LineForm::RegularPath, "c:\\x\\\xEF\xBB\xBFz.wav\r\n"},  // U+FEFF kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << int(c.form) << ", " << c.items.size() << " items");
        const SortedStrings list = listOf(c.items);
        if (c.bytes) {
            EXPECT_EQ(ListEntry::formLines(list, c.form), QByteArray(c.bytes));
        } else {
            try {
                ListEntry::formLines(list, c.form);
                ADD_FAILURE() << "no failure";
            } catch (const Failure& f) {
                EXPECT_EQ(f.number(), Failure::InvalidArgument);
            }
        }
    }
}
