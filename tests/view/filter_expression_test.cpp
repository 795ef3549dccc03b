#include "view/filter_expression.h"

#include "table_fixture.h"

#include "support/fixture_files.h"

#include "view/like_pattern.h"
#include "view/table_filter.h"
#include "view/work_control.h"

#include "esri/text_decoder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace quenby {
namespace {

std::unique_ptr<Document> Places()
{
    return test::TableDocument({{"NAME", 'C', 16}, {"POP", 'N', 9}, {"FOUNDED", 'D', 8}, {"PORT", 'L', 1},
                                {"and", 'C', 4}},
                               {
                                   {"San Jose", "1013240", "17771129", "F", "x"},     // 0
                                   {"san diego", "1386932", "17690716", "T", "y"},    // 1
                                   {"Santa Fe", "87505", "16100101", "F", ""},        // 2
                                   {"Oslo", "709037", "", "T", "x"},                  // 3
                                   {"M\xFCnchen", "1512491", "11580614", "?", "o'k"}, // 4
                                   {"", "", "", "", ""},                              // 5
                                   {"Bergen", "abc", "", "T", "x"},                   // 6
                               });
}

std::vector<int> Matching(const Document& document, const QString& condition)
{
    const FilterExpression expression(condition, *document.DataSet().Attributes());
    WorkControl control;
    const auto matches = FilterRows(expression, *document.DataSet().Attributes(),
                                    static_cast<std::uint32_t>(document.ShownCount()), document.Decoder().Name(), control);
    std::vector<int> rows;
    for (std::size_t i = 0; i < matches.size(); ++i)
        if (matches[i] != 0)
            rows.push_back(static_cast<int>(i));
    return rows;
}

TEST(FilterExpression, SelectsTheRecordsTheConditionDescribes)
{
    const auto document = Places();
    struct Case {
        const char* condition;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"\"POP\" > 1000000", {0, 1, 4}},
        {"POP >= 709037", {0, 1, 3, 4}},
        {"pop < 709037", {2}},
        {"POP <= 87505", {2}},
        {"POP = 87505.0", {2}},
        {"POP <> 87505", {0, 1, 3, 4}},                          // empty and unreadable are neither
        {"POP != 87505", {0, 1, 3, 4}},
        {"NOT POP > 1000000", {2, 3}},                            // ... even under NOT
        {"POP > -1e3", {0, 1, 2, 3, 4}},
        {"POP > '1000000'", {0, 1, 4}},                           // a quoted number against a number field
        {"NAME = 'Oslo'", {3}},
        {"NAME = 'oslo'", {}},                                    // = minds case
        {"NAME LIKE 'San%'", {0, 2}},
        {"NAME ILIKE 'san%'", {0, 1, 2}},
        {"NAME LIKE '%o'", {1, 3}},
        {"NAME LIKE '_slo'", {3}},
        {"NAME LIKE 'S%a%e'", {0, 2}},
        {"NAME LIKE 'S%a%e_'", {}},
        {"NAME NOT LIKE '%e%'", {3, 5}},
        {"NAME LIKE 'M\u00fcn%'", {4}},                          // on decoded texts
        {"NAME ILIKE 'M\u00dcNCHEN'", {4}},
        {"NAME IN ('Oslo', 'Bergen', 'Paris')", {3, 6}},
        {"NAME NOT IN ('Oslo', 'Bergen')", {0, 1, 2, 4, 5}},
        {"POP IN (87505, 709037)", {2, 3}},
        {"NAME IS NULL", {5}},
        {"POP IS NULL", {5}},                                     // "abc" is not empty
        {"FOUNDED IS NULL", {3, 5, 6}},
        {"PORT IS NULL", {4, 5}},
        {"NAME IS NOT NULL AND POP IS NOT NULL", {0, 1, 2, 3, 4, 6}},
        {"FOUNDED < '1700-01-01'", {2, 4}},
        {"FOUNDED >= '17690716'", {0, 1}},
        {"FOUNDED = '07/16/1769'", {1}},
        {"PORT", {1, 3, 6}},
        {"PORT = TRUE", {1, 3, 6}},
        {"PORT = 'F'", {0, 2}},
        {"NOT PORT", {0, 2}},                                     // unknown stays out
        {"NAME = 'Oslo' OR NAME = 'Bergen' AND POP > 0", {3}},   // AND binds closer
        {"(NAME = 'Oslo' OR NAME = 'Bergen') AND POP > 0", {3}},
        {"NAME = 'Bergen' OR NAME = 'Oslo' AND POP IS NULL", {6}},
        {"NOT NAME = 'Oslo' AND PORT", {1, 6}},                   // NOT binds closest
        {"NOT (NAME = 'Oslo' AND PORT)", {0, 1, 2, 4, 5, 6}},
        {"\"and\" = 'x'", {0, 3, 6}},                             // a keyword as a quoted field name
        {"\"and\" = 'o''k'", {4}},                                 // a quote inside a text
        {"name like 'OSLO' or POP=87505", {2}},                   // keywords and names in any case
        {"1 = 1", {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(Matching(*document, QString::fromUtf8(c.condition)), c.rows);
    }
}

TEST(FilterExpression, ABadConditionSaysWhatIsWrongAndWhere)
{
    const auto document = Places();
    struct Case {
        const char* condition;
        const char* message;
        int position;
    };
    const Case cases[] = {
        {"", "Empty condition", 0},
        {"POPX > 3", "Unknown field \"POPX\"", 0},
        {"POP > ", "Expected a field or a value at the end", 6},
        {"NAME = 'Oslo", "Text not closed with '", 7},
        {"\"NAME = 'Oslo'", "Field name not closed with \"", 0},
        {"(POP > 3", "Expected \")\" to close the \"(\" at character 1", 8},
        {"POP > 3)", "Unexpected \")\"", 7},
        {"POP > 3 NAME = 'x'", "Unexpected \"NAME\"", 8},
        {"POP", "Expected a comparison", 3},
        {"POP # 3", "Unexpected \"#\"", 4},
        {"NAME LIKE 3", "Expected a pattern in quotes", 10},
        {"NAME IN 'a'", "Expected \"(\" after IN", 8},
        {"NAME IN ('a' 'b')", "Expected \",\" or \")\"", 13},
        {"NAME IS 3", "Expected NULL", 8},
        {"POP > 'many'", "Not a number: 'many'", 6},
        {"FOUNDED > 'yesterday'", "Not a date (YYYY-MM-DD)", 10},
        {"PORT = 'maybe'", "Not TRUE or FALSE: 'maybe'", 7},
        {"POP > 3 AND", "Expected a field or a value at the end", 11},
        {"AND POP > 3", "Expected a field or a value before AND", 0},
        {"NAME NOT = 'x'", "Expected LIKE, ILIKE or IN after NOT", 9},
        {"'a' = 1", "Cannot compare a text with a number", 6},
        {"POP > 3x", "Not a number", 6},
        {"\"\" = 1", "Empty field name", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        try {
            FilterExpression(QString::fromUtf8(c.condition), *document->DataSet().Attributes());
            ADD_FAILURE() << "accepted";
        } catch (const FilterError& error) {
            EXPECT_EQ(error.Message().toStdString(), c.message);
            EXPECT_EQ(error.Position(), c.position);
        }
    }
}

// LIKE as the plain reading says: the decoded text (case-folded for ILIKE) against the pattern
// made a regular expression.
bool LikeByRegularExpression(const QString& text, const QString& pattern, bool ignoreCase)
{
    QString expression;
    for (const QChar c : ignoreCase ? pattern.toCaseFolded() : pattern)
        expression += c == u'%' ? QStringLiteral(".*") : c == u'_' ? QStringLiteral(".") : QRegularExpression::escape(c);
    const QRegularExpression regular(QRegularExpression::anchoredPattern(expression),
                                     QRegularExpression::DotMatchesEverythingOption);
    return regular.match(ignoreCase ? text.toCaseFolded() : text).hasMatch();
}

TEST(FilterExpression, LikeOnTheFieldsBytesAgreesWithLikeOnDecodedTexts)
{
    // Code pages where bytes below 0x80 are ASCII, one where a trail byte looks like ASCII, and
    // one that draws 0x7F as a picture.
    struct Table {
        std::uint8_t languageDriver;
        std::vector<std::string> texts;
    } const tables[] = {
        {0x57, {"abc", "xABCy", "AbC", "ab", "a_c", "M\xFCnchen", "abc\xE9", "50%", "a\\b", "", "  abc  ", "xyz"}},
        {0x7B, {"abc", "\x83\x5C", "a\\b", "\x82\xA0" "abc", "ABC", "\x83\x5C" "abc"}},
        {0x01, {"abc", "a\x7F" "c", "A\x7F" "C", "\x7F"}},
    };
    const char* patterns[] = {"%abc%", "abc", "_bc", "a_c", "%c", "a%", "%", "", "%\\%", "%\u00e9", "%50%",
                              "__", "%_%_%", "M\u00fcn%", "a\u2302c"};
    for (const Table& table : tables) {
        std::vector<std::vector<std::string>> rows;
        for (const std::string& text : table.texts)
            rows.push_back({text});
        test::MainFileBuilder points;
        for (std::size_t i = 0; i < rows.size(); ++i)
            points.Point({static_cast<double>(i), 0});
        const Document document(
            test::DataSetFromBytes(points.Bytes(), test::DbfFile({{"NAME", 'C', 12}}, rows, table.languageDriver)));
        const TextDecoder decoder(document.Decoder().Name());
        for (const char* pattern : patterns) {
            for (const bool ignoreCase : {false, true}) {
                const QString pattern16 = QString::fromUtf8(pattern);
                QString quoted = pattern16;
                quoted.replace(u'\'', QStringLiteral("''"));
                const QString condition = QStringLiteral("NAME %1 '%2'").arg(ignoreCase ? "ILIKE" : "LIKE", quoted);
                std::vector<int> expected;
                for (std::size_t i = 0; i < table.texts.size(); ++i) {
                    std::string text = table.texts[i].substr(0, 12);
                    while (!text.empty() && text.back() == ' ')
                        text.pop_back();
                    if (LikeByRegularExpression(decoder.Decode(text), pattern16, ignoreCase))
                        expected.push_back(static_cast<int>(i));
                }
                EXPECT_EQ(Matching(document, condition), expected)
                    << condition.toStdString() << " in " << document.Decoder().Name();
            }
        }
    }
}

// The prepared pattern (pieces between %s, each found leftmost) against the plain reading, for
// every pattern of up to four of a, b, % and _ and a few longer ones whose pieces could overlap,
// on every text of up to three of a, b and A and a few longer ones.
TEST(FilterExpression, PreparedLikePatternAgreesWithThePlainReading)
{
    const auto allOf = [](const std::string& alphabet, std::size_t longest) {
        std::vector<std::string> words{""};
        for (std::size_t begin = 0, length = 1; length <= longest; ++length) {
            const std::size_t end = words.size();
            for (std::size_t i = begin; i < end; ++i)
                for (const char c : alphabet)
                    words.push_back(words[i] + c);
            begin = end;
        }
        return words;
    };
    std::vector<std::string> patterns = allOf("ab%_", 4);
    for (const char* longer : {"ab%ba", "a%a%a", "%ab%ab%", "a_%_a", "%%a%%", "b%_a_%b"})
        patterns.push_back(longer);
    std::vector<std::string> texts = allOf("abA", 3);
    for (const char* longer : {"abab", "aabaa", "AbaBa", "babab", "abba"})
        texts.push_back(longer);
    for (const std::string& pattern : patterns) {
        for (const bool ignoreCase : {false, true}) {
            const LikePattern prepared(pattern, ignoreCase);
            for (const std::string& text : texts)
                EXPECT_EQ(prepared.Matches(text), LikeByRegularExpression(QString::fromLatin1(text.c_str()),
                                                                          QString::fromLatin1(pattern.c_str()),
                                                                          ignoreCase))
                    << "'" << text << "' " << (ignoreCase ? "ILIKE" : "LIKE") << " '" << pattern << "'";
        }
    }
}

// A table held in memory is tested where its bytes are, one in a file through a copy a block at
// a time: both give the same rows across many blocks on both threads, with rows past the table's
// records as empty ones. A field against a number (tested in a loop of its own) agrees with the
// same test through the general path and with the values computed here.
TEST(FilterExpression, TablesInMemoryAndInAFileAgreeAcrossBlocks)
{
    constexpr int Records = 90000; // 7-byte records: more than one 256 KiB block for each thread
    constexpr int PastTheRecords = 3;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> expected;
    for (int i = 0; i < Records; ++i) {
        const int value = (i * 7919) % 2001 - 1000;
        const std::string text = i % 97 == 0 ? "" : i % 89 == 0 ? "x1" : std::to_string(value);
        rows.push_back({text});
        if (i % 97 != 0 && i % 89 != 0 && value > 41)
            expected.push_back(i);
    }
    const auto table = test::DbfFile({{"ID", 'N', 6}}, rows, 0x57);
    test::MainFileBuilder points;
    for (int i = 0; i < Records + PastTheRecords; ++i)
        points.Point({static_cast<double>(i), 0});
    const test::TempDir dir;
    const auto main = points.Bytes();
    dir.Write("t.dbf", table);
    const Document inMemory(test::DataSetFromBytes(main, table));
    const Document inFile(std::make_unique<TESRIDataSet>(dir.Write("t.shp", main)));
    ASSERT_EQ(inMemory.ShownCount(), Records + PastTheRecords);
    ASSERT_EQ(inFile.ShownCount(), Records + PastTheRecords);
    for (const Document* document : {&inMemory, &inFile}) {
        const char* where = document == &inMemory ? "in memory" : "in a file";
        EXPECT_EQ(Matching(*document, QStringLiteral("ID > 41")), expected) << where;
        EXPECT_EQ(Matching(*document, QStringLiteral("NOT (ID <= 41)")), expected) << where;
        const std::vector<int> empty = Matching(*document, QStringLiteral("ID IS NULL"));
        ASSERT_FALSE(empty.empty());
        EXPECT_EQ(std::vector<int>(empty.end() - PastTheRecords, empty.end()),
                  (std::vector<int>{Records, Records + 1, Records + 2}))
            << where;
    }
}

TEST(FilterExpression, ManyRowsOnBothThreadsAndCancel)
{
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back({std::to_string(i)});
    const auto document = test::TableDocument({{"ID", 'N', 6}}, rows);
    const std::vector<int> matched = Matching(*document, QStringLiteral("ID >= 4990 AND ID < 5010"));
    std::vector<int> expected;
    for (int i = 4990; i < 5010; ++i)
        expected.push_back(i);
    EXPECT_EQ(matched, expected);

    const FilterExpression expression(QStringLiteral("ID > 0"), *document->DataSet().Attributes());
    WorkControl control;
    control.Cancel();
    EXPECT_THROW(FilterRows(expression, *document->DataSet().Attributes(), 10000, "windows-1252", control),
                 WorkCancelled);
}

// A table in a file is read where the page cache holds it, and a LIKE there looks only at the
// records whose bytes hold the pattern's rarest pair (or a byte outside ASCII): the same rows as
// the table in memory gives and as the decoded texts give, with the pattern's bytes in the other
// fields, across a field's first or last byte, in another case, beside bytes outside ASCII, in
// every block up to the last one of each thread. Other conditions on the file agree as well.
class MappedTable : public ::testing::Test {
protected:
    static constexpr int Records = 40000; // 23-byte records: two blocks for each thread, the last one short
    // A, NAME and B: where the probe bytes lie; ID: a number.
    struct Row {
        const char *a, *name, *b;
    };
    static constexpr Row Rows[] = {
        {"abc", "", ""},         {"", "", "abc"},       {"xxxab", "c", ""},        {"", "xxxxab", "c"},
        {"", "abcxyz", ""},      {"", "xyzabc", ""},    {"", "ABC", ""},           {"", "a\xE9" "bc", ""},
        {"", "aBc", "abc"},      {"", "", ""},          {"\xE9", "xyz", "\xE9"}, {"", "ab c", ""},
        {"", "a c", ""},         {"", "abcabc", ""},    {"", "ab", "cabc"},        {"", "\xE9" "abc\xE9", ""},
    };

    void SetUp() override
    {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < Records; ++i) {
            const Row& row = Rows[i % std::size(Rows)];
            rows.push_back({row.a, row.name, row.b, std::to_string(i % 1000 - 500)});
        }
        table = test::DbfFile({{"A", 'C', 5}, {"NAME", 'C', 6}, {"B", 'C', 5}, {"ID", 'N', 6}}, rows, 0x57);
        test::MainFileBuilder points;
        for (int i = 0; i < Records; ++i)
            points.Point({static_cast<double>(i), 0});
        main = points.Bytes();
        inMemory = std::make_unique<Document>(test::DataSetFromBytes(main, table));
        dir.Write("t.dbf", table);
        inFile = std::make_unique<Document>(std::make_unique<TESRIDataSet>(dir.Write("t.shp", main)));
    }

    static std::vector<QString> Conditions()
    {
        std::vector<QString> conditions;
        for (const char* pattern : {"%abc%", "abc%", "%abc", "ab_", "%a_c%", "_b%", "%c", "%b %", "%ab%c%", "xyz%",
                                    "%", "%__%", "%\u00e9%", "a\u00e9%"})
            for (const char* like : {"LIKE", "ILIKE"})
                conditions.push_back(QStringLiteral("NAME %1 '%2'").arg(like, QString::fromUtf8(pattern)));
        for (const char* other : {"ID > 5", "ID <= -3.5", "ID > 5 AND NAME LIKE 'a%'", "NAME IS NULL", "B = 'abc'"})
            conditions.push_back(QString::fromUtf8(other));
        return conditions;
    }

    std::vector<std::uint8_t> table, main;
    test::TempDir dir;
    std::unique_ptr<Document> inMemory, inFile;
};

TEST_F(MappedTable, AgreesWithTheTableInMemoryAndWithTheDecodedTexts)
{
    const TextDecoder decoder(inMemory->Decoder().Name());
    for (const QString& condition : Conditions()) {
        const std::vector<int> rows = Matching(*inFile, condition);
        EXPECT_EQ(rows, Matching(*inMemory, condition)) << condition.toStdString();
        if (!condition.contains(QStringLiteral("LIKE")) || condition.contains(QStringLiteral("AND")))
            continue;
        const bool ignoreCase = condition.contains(QStringLiteral("ILIKE"));
        const QString pattern = condition.section(u'\'', 1, 1);
        std::vector<bool> matched;
        for (const Row& row : Rows)
            matched.push_back(LikeByRegularExpression(decoder.Decode(row.name), pattern, ignoreCase));
        std::vector<int> expected;
        for (int i = 0; i < Records; ++i)
            if (matched[i % std::size(Rows)])
                expected.push_back(i);
        EXPECT_EQ(rows, expected) << condition.toStdString();
    }
}

// Another program cuts the file short after the table was opened: no crash, the records the
// file still holds match as before and those past its end as empty ones.
TEST_F(MappedTable, AFileCutShortAfterTheOpeningGivesEmptyRecordsPastItsEnd)
{
    const std::size_t headerLength = table[8] | table[9] << 8, recordLength = table[10] | table[11] << 8;
    const int kept = 25000;
    const int fd = ::open(dir.File("t.dbf").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Past the kept records, half of the next: a record cut in two is not a record.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(headerLength + kept * recordLength + recordLength / 2)), 0);
    ::close(fd);
    for (const QString& condition : Conditions()) {
        const FilterExpression expression(condition, *inFile->DataSet().Attributes());
        const bool emptyMatches = FilterExpression::Evaluator(expression, "windows-1252").Matches({});
        std::vector<int> expected;
        for (const int row : Matching(*inMemory, condition))
            if (row < kept)
                expected.push_back(row);
        for (int row = kept; row < Records && emptyMatches; ++row)
            expected.push_back(row);
        EXPECT_EQ(Matching(*inFile, condition), expected) << condition.toStdString();
    }
}

// The same while the filter runs, from another thread, many times over: whenever the cut comes,
// nothing crashes, the records the file keeps match as before, and each one it loses matches
// either as it was or as an empty record.
TEST_F(MappedTable, AFileCutShortWhileTheFilterRunsCostsOnlyTheRecordsCut)
{
    const std::size_t headerLength = table[8] | table[9] << 8, recordLength = table[10] | table[11] << 8;
    const int kept = 25000;
    const std::string path = dir.File("t.dbf");
    for (const char* text : {"ID > 5", "NAME LIKE '%abc%'", "ID > 5 AND NAME LIKE 'a%'"}) {
        const QString condition = QString::fromUtf8(text);
        const FilterExpression expression(condition, *inFile->DataSet().Attributes());
        const bool emptyMatches = FilterExpression::Evaluator(expression, "windows-1252").Matches({});
        std::vector<bool> whole(Records, false);
        for (const int row : Matching(*inMemory, condition))
            whole[row] = true;
        for (int round = 0; round < 5; ++round) {
            dir.Write("t.dbf", table); // whole again, in place: the document's descriptor reads it
            std::thread cutter([&] {
                const int fd = ::open(path.c_str(), O_WRONLY);
                if (fd >= 0) {
                    static_cast<void>(::ftruncate(fd, static_cast<off_t>(headerLength + kept * recordLength)));
                    ::close(fd);
                }
            });
            const std::vector<int> rows = Matching(*inFile, condition);
            cutter.join();
            std::vector<bool> got(Records, false);
            for (const int row : rows)
                got[row] = true;
            for (int row = 0; row < Records; ++row) {
                if (row < kept)
                    ASSERT_EQ(got[row], whole[row]) << text << " row " << row;
                else
                    ASSERT_TRUE(got[row] == whole[row] || got[row] == emptyMatches) << text << " row " << row;
            }
        }
    }
}

// Bytes outside ASCII can fold to an ASCII letter once decoded (the Kelvin sign to k, the long s
// to s): a text holding them is matched as decoded, though the pattern's bytes are not in it.
TEST(FilterExpression, ATextInAFileWhoseDecodedCharactersFoldToThePatternMatches)
{
    const std::vector<std::vector<std::string>> rows = {
        {"\xE2\x84\xAA" "elvin"}, {"kelvin"}, {"\xC5\xBF" "ea"}, {"sea"}, {"pea"}};
    test::MainFileBuilder points;
    for (std::size_t i = 0; i < rows.size(); ++i)
        points.Point({static_cast<double>(i), 0});
    const test::TempDir dir;
    dir.Write("t.dbf", test::DbfFile({{"NAME", 'C', 10}}, rows));
    dir.Write("t.cpg", "UTF-8");
    const Document inFile(std::make_unique<TESRIDataSet>(dir.Write("t.shp", points.Bytes())));
    EXPECT_EQ(Matching(inFile, QStringLiteral("NAME ILIKE '%kelvin%'")), (std::vector<int>{0, 1}));
    EXPECT_EQ(Matching(inFile, QStringLiteral("NAME ILIKE 'sea'")), (std::vector<int>{2, 3}));
    EXPECT_EQ(Matching(inFile, QStringLiteral("NAME LIKE '%kelvin%'")), (std::vector<int>{1}));
}

} // namespace
} // namespace quenby
