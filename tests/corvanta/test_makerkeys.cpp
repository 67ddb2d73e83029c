#include <gtest/gtest.h>

#include <sstream>

#include "corvanta/makerkeys.h"
#include "testutils.h"

// The keys are said once, in the table: the README's rows and the manual page's entries must say the same,
// so a key added or changed in one place and not the others fails here; --help fits 80 columns.
TEST(MakerKeys, TheReadmeTheManualPageAndHelpListEveryKey) {
    const QString source = QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/..";
    const QString readme = QString::fromUtf8(readFile(source + "/README.md"));
    const QString manual = QString::fromUtf8(readFile(source + "/packaging/man/corvanta.1.in"));
    ASSERT_FALSE(readme.isEmpty());
    ASSERT_FALSE(manual.isEmpty());
    const auto roff = [](QString text) { return text.replace('\\', "\\e").replace('-', "\\-"); };
    int readmeRows = 0;
    for (const QString& line : readme.split('\n')) readmeRows += line.startsWith("| list maker, ");
    for (const MakerKeys::Key& key : MakerKeys::all()) {
        SCOPED_TRACE(key.keys);
        const QString where = key.where, keys = key.keys, does = key.does;
        EXPECT_TRUE(readme.contains("| list maker, " + where + " | " + keys + " | " + does + " |"));
        EXPECT_TRUE(
            manual.contains(".B \"" + roff(keys) + "\"\nin the " + roff(where) + ": " + roff(does) + "\n"));
    }
    EXPECT_EQ(readmeRows, qsizetype(MakerKeys::all().size()));
    const std::string help = MakerKeys::helpText();
    EXPECT_NE(help.find("Menu, Shift+F10"), std::string::npos);
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}
