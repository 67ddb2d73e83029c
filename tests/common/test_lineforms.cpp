/*
 * Checks ListEntry::formLines on whole lists in each LineForm: the exact bytes, with CR LF after
 * every line, or an InvalidArgument Failure when an entry lacks "@". NamesOnly tests every entry,
 * NameFirst only the first and so fails on an empty list, and AsShown tests none.
 */
#include <gtest/gtest.h>

#include "common/failure.h"
#include "common/listentry.h"
#include "common/sortedstrings.h"

using ListEntry::LineForm;

namespace {

// The order comes from SortedStrings, not from the initializer: "a@c:\\" is written before
// "test.txt@c:\\windows".
SortedStrings listOf(std::initializer_list<const char*> items) {
    SortedStrings list;
    for (const char* item : items) list.insert(QString::fromUtf8(item));
    return list;
}

}  // namespace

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << int(c.form) << ", " << c.items.size() << " items");
        const SortedStrings list = listOf(c.items);
        if (c.bytes) {
            EXPECT_EQ(ListEntry::formLines(list, c.form), QByteArray(c.bytes));
        } else {
            // Either no throw or a Failure with another number fails the case.
            try {
                ListEntry::formLines(list, c.form);
                ADD_FAILURE() << "no failure";
            } catch (const Failure& f) {
                EXPECT_EQ(f.number(), Failure::InvalidArgument);
            }
        }
    }
}
