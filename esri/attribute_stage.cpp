/*
 * Loads a dataset's attribute columns and picks its character set. The table's header supplies the
 * fields and a language driver, which CharsetTable turns into a character set. A code page file,
 * when there is one, sets the same FCharset from its line, so whichever of the two steps runs last
 * decides.
 */
#include "dataset.h"

#include "charset.h"
#include "code_page_file.h"
#include "errors.h"
#include "shapefile_sources.h"
#include "table_records.h"
#include "dbf/dbf.h"

#include <exception>

namespace quenby {

std::uint8_t TESRIDataSet::CharsetByLanguageDriver(std::uint8_t languageDriver)
{
    // The first match wins: 0xC9 gives 204. A result of 0 may come from a row or from no match,
    // and callers cannot tell which.
    for (const TCharset& row : CharsetTable)
        if (row.LanguageDriver == languageDriver)
            return row.Charset;
    return 0;
}

std::uint8_t TESRIDataSet::CharsetByCodePage(std::string_view codePage)
{
    // The text must match exactly: "1251" gives 204, while a code page with no row, such as
    // "UTF-8", gives 0.
    for (const TCharset& row : CharsetTable)
        if (row.CodePage == codePage)
            return row.Charset;
    return 0;
}

bool TESRIDataSet::ReadAttributes(const ShapefileSources& sources)
{
    std::unique_ptr<TDBF> table;
    std::shared_ptr<const ByteSource> source; // the records are read from it as they are asked for
    try {
        std::unique_ptr<ByteSource> opened = sources.OpenTable();
        // Without a table FAttributes stays as it was, unlike a refused table, which leaves an
        // empty set.
        if (!opened)
            return false;
        source = std::move(opened);
        // The table reader and the records share one source, so it outlives the local table for as
        // long as the records hold it.
        table = std::make_unique<TDBF>(std::make_unique<SharedByteSource>(source));
    } catch (const EArchiveError&) {
        // A damaged archive is no missing table: the load fails with its message.
        throw;
    } catch (const std::exception&) {
        // A table that cannot be opened or whose header is refused shows no attributes.
        FAttributes = std::make_unique<TESRIAttributes>();
        return false;
    }
    FAttributes = std::make_unique<TESRIAttributes>();

    languageDriver_ = table->GetLanguageDriver();
    FCharset = CharsetByLanguageDriver(*languageDriver_);

    const std::shared_ptr<const TableRecords> records = TableRecords::Read(*table, source);
    for (int i = 0; i < table->Count(); ++i) {
        TDBFFieldInfo info = table->GetFieldInfo(i);
        FAttributes->Add(std::make_unique<TESRIAttribute>(std::move(info.Name), info.FieldType, records,
                                                          table->FieldOffset(i),
                                                          static_cast<std::size_t>(info.Length)));
    }
    return true;
}

void TESRIDataSet::ReadCodePageFile(const ShapefileSources& sources)
{
    const std::unique_ptr<ByteSource> source = sources.OpenCodePage();
    if (!source)
        return;
    // From here the language driver's choice is replaced, even by 0 when the line matches no row.
    codePageLine_ = ReadCodePageFileLine(*source);
    FCharset = CharsetByCodePage(*codePageLine_);
}

} // namespace quenby
