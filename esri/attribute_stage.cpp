#include "dataset.h"

#include "charset.h"
#include "code_page_file.h"
#include "table_records.h"
#include "text_decoder.h"
#include "dbf/dbf.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <optional>

namespace quenby {

namespace {

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The encoding of the code page in the character-set table's row for a language driver.
std::optional<std::string> EncodingOfLanguageDriver(std::uint8_t languageDriver)
{
    if (languageDriver == 0)
        return std::nullopt;
    for (const TCharset& row : CharsetTable) {
        if (row.LanguageDriver != languageDriver)
            continue;
        int codePage = 0;
        std::from_chars(row.CodePage.data(), row.CodePage.data() + row.CodePage.size(), codePage);
        std::string name = EncodingNameOfCodePage(codePage);
        if (CanDecodeEncoding(name))
            return name;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::uint8_t TESRIDataSet::CharsetByLanguageDriver(std::uint8_t languageDriver)
{
    for (const TCharset& row : CharsetTable)
        if (row.LanguageDriver == languageDriver)
            return row.Charset;
    return 0;
}

std::uint8_t TESRIDataSet::CharsetByCodePage(std::string_view codePage)
{
    for (const TCharset& row : CharsetTable)
        if (row.CodePage == codePage)
            return row.Charset;
    return 0;
}

bool TESRIDataSet::ReadAttributes()
{
    const std::string path = FindCompanionFile(FDbfFileName);
    if (!IsRegularFile(path))
        return false;
    FAttributes = std::make_unique<TESRIAttributes>();

    std::unique_ptr<TDBF> table;
    try {
        table = std::make_unique<TDBF>(path);
    } catch (const std::exception&) {
        return false; // a table that cannot be opened or whose header is refused shows no attributes
    }

    languageDriver_ = table->GetLanguageDriver();
    FCharset = CharsetByLanguageDriver(languageDriver_);

    const std::shared_ptr<const TableRecords> records = TableRecords::Read(*table);
    for (int i = 0; i < table->Count(); ++i) {
        TDBFFieldInfo info = table->GetFieldInfo(i);
        FAttributes->Add(std::make_unique<TESRIAttribute>(std::move(info.Name), info.FieldType, records,
                                                          table->FieldOffset(i),
                                                          static_cast<std::size_t>(info.Length)));
    }
    return true;
}

void TESRIDataSet::ReadCodePageFile()
{
    std::optional<std::string> encoding;
    const std::string path = FindCompanionFile(FCpgFileName);
    if (IsRegularFile(path)) {
        const std::string line = ReadCodePageFileLine(path);
        FCharset = CharsetByCodePage(line);
        encoding = EncodingOfCodePageText(line);
    }
    if (!encoding)
        encoding = EncodingOfLanguageDriver(languageDriver_);
    FEncoding = encoding ? *encoding : EncodingNameOfCodePage(CodePageOfCharset(FCharset));
}

} // namespace quenby
