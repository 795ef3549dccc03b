/*
 * Writes a document as JSON by walking its data set once and sending each piece straight to the
 * JsonWriter. Commas, brackets and line breaks are written by hand through Raw, so the order of
 * the calls is the layout of the output. WriteDataSetJson writes the outer object and leaves the
 * coordinate system, the columns and the records to the helpers, which write complete values in
 * the place where they are called.
 */
#include "dataset_json.h"

#include "json_writer.h"

#include "crs/projection_file.h"
#include "view/document.h"

#include <optional>
#include <string_view>

namespace quenby {

namespace {

// Writes its own leading comma, so another member must come before it. A list that does not exist
// gives null, which keeps it apart from an empty list with count 0.
template <class List>
void WriteCount(JsonWriter& out, std::string_view key, const List* list)
{
    out.Raw(',').Key(key);
    if (list)
        out.Int(list->Count());
    else
        out.Null();
}

// There is no default label, so a compiler that checks switches over enums can report a value
// added later. None leaves the switch for the return at the end.
std::string_view ShownName(TESRIDataSet::Shown shown)
{
    switch (shown) {
    case TESRIDataSet::Shown::Polygons: return "polygons";
    case TESRIDataSet::Shown::Lines: return "lines";
    case TESRIDataSet::Shown::Points: return "points";
    case TESRIDataSet::Shown::None: break;
    }
    return "none";
}

// The .prj file's coordinate system; null without a .prj file.
void WriteCoordinateSystem(JsonWriter& out, const std::optional<ProjectionFileReading>& reading)
{
    if (!reading) {
        out.Null();
        return;
    }
    // The .prj file was read but gave no system: the object keeps the same first four keys, with
    // null where nothing is known, and adds the file's first line.
    if (!reading->System) {
        out.Raw('{').Key("name").Null().Raw(',').Key("epsg").Null();
        out.Raw(',').Key("kind").String(NotUnderstoodText()).Raw(',').Key("unit").Null();
        out.Raw(',').Key("firstLine").String(reading->FirstLine).Raw('}');
        return;
    }
    const CoordinateSystem& system = *reading->System;
    out.Raw('{').Key("name").String(system.Name).Raw(',').Key("epsg");
    if (system.EpsgCode)
        out.Int(*system.EpsgCode);
    else
        out.Null();
    out.Raw(',').Key("kind").String(KindName(system.Kind));
    out.Raw(',').Key("unit").String(system.UnitName).Raw('}');
}

// Names, types and values go through the decoder, since JSON needs UTF-8 and the table has its own
// encoding. The count is the column's own and may differ from the number of records. Without
// columns the result is a plain [].
void WriteColumns(JsonWriter& out, const TESRIAttributes& attributes, const TextDecoder& decoder, bool summary)
{
    out.Raw('[');
    for (int c = 0; c < attributes.Count(); ++c) {
        const TESRIAttribute& column = *attributes.GetAttribute(c);
        out.Raw(c == 0 ? "\n{" : ",\n{");
        out.Key("name").String(decoder.DecodeToUtf8(column.Name));
        // The type is a single char without a terminating zero, hence the view of length 1.
        out.Raw(',').Key("type").String(decoder.DecodeToUtf8(std::string_view(&column.FieldType, 1)));
        out.Raw(',').Key("count").Int(column.Count());
        if (!summary) {
            out.Raw(',').Key("values").Raw('[');
            for (int i = 0; i < column.Count(); ++i) {
                if (i > 0)
                    out.Raw(',');
                out.String(decoder.DecodeToUtf8(column.ValueText(i)));
            }
            out.Raw(']');
        }
        out.Raw('}');
    }
    out.Raw(attributes.Count() > 0 ? "\n]" : "]");
}

// Serves polygons and lines alike. Bounds come as left, top, right, bottom, and each point as an
// [x, y] pair.
void WritePolyRecord(JsonWriter& out, const TPolyRec& record)
{
    out.Raw('{').Key("recNo").Int(record.RecNo);
    out.Raw(',').Key("bounds").Raw('[').Int(record.Bounds.Left).Raw(',').Int(record.Bounds.Top);
    out.Raw(',').Int(record.Bounds.Right).Raw(',').Int(record.Bounds.Bottom).Raw(']');
    out.Raw(',').Key("parts").Raw('[');
    for (std::size_t i = 0; i < record.Parts.size(); ++i) {
        if (i > 0)
            out.Raw(',');
        out.Int(record.Parts[i]);
    }
    out.Raw("],").Key("points").Raw('[');
    for (std::size_t i = 0; i < record.Points.size(); ++i) {
        out.Raw(i > 0 ? ",[" : "[").Int(record.Points[i].X).Raw(',').Int(record.Points[i].Y).Raw(']');
    }
    out.Raw("]}");
}

void WritePointRecord(JsonWriter& out, const TPointRec& record)
{
    out.Raw('{').Key("recNo").Int(record.RecNo);
    out.Raw(',').Key("x").Int(record.X).Raw(',').Key("y").Int(record.Y).Raw('}');
}

// The getter is passed as a pointer to member because each list type names its own differently; it
// returns a pointer, which is dereferenced for the writer. An empty list writes nothing, so the
// caller's brackets stay together as [].
template <class List, class Get, class Write>
void WriteRecords(JsonWriter& out, const List& list, Get get, Write write)
{
    for (int i = 0; i < list.Count(); ++i) {
        out.Raw(i == 0 ? "\n" : ",\n");
        write(out, *(list.*get)(i));
    }
    if (list.Count() > 0)
        out.Raw('\n');
}

} // namespace

void WriteDataSetJson(JsonWriter& out, const Document& document, bool summary, bool coordinateFactor)
{
    const TESRIDataSet& dataSet = document.DataSet();
    const TESRIAttributes* attributes = dataSet.Attributes();

    out.Raw('{').Key("file").String(dataSet.ShpFileName());
    WriteCount(out, "polygons", dataSet.ShapeList());
    WriteCount(out, "lines", dataSet.LineList());
    WriteCount(out, "points", dataSet.PointList());
    const TESRIDataSet::Shown shown = document.ShownList();
    out.Raw(',').Key("shown").String(ShownName(shown));
    out.Raw(',').Key("charset").Int(dataSet.Charset());
    out.Raw(',').Key("encoding").String(dataSet.Encoding());
    out.Raw(',').Key("crs");
    WriteCoordinateSystem(out, ReadProjectionFileOf(dataSet.ShpFileName()));
    if (coordinateFactor) {
        // Multiplied in integers, so the factor is exact: an exponent of 3 gives 1000, and 0
        // leaves 1. 64 bits hold powers up to 10^18.
        std::int64_t factor = 1;
        for (int k = 0; k < dataSet.CoordinateExponent(); ++k)
            factor *= 10;
        out.Raw(',').Key("coordinateFactor").Int(factor);
    }
    out.Raw(',').Key("hasAttributes").Bool(dataSet.HasAttributes());

    out.Raw(",\n").Key("columns");
    if (attributes)
        WriteColumns(out, *attributes, document.Decoder(), summary);
    else
        out.Null();

    if (!summary) {
        out.Raw(",\n").Key("records").Raw('[');
        // Unlike the counts above, which allow for a null list, these cases dereference the list
        // at once: the one named by ShownList must exist. With None the array stays empty.
        switch (shown) {
        case TESRIDataSet::Shown::Polygons:
            WriteRecords(out, *dataSet.ShapeList(), &TESRIShapeList::GetShape, WritePolyRecord);
            break;
        case TESRIDataSet::Shown::Lines:
            WriteRecords(out, *dataSet.LineList(), &TESRILineList::GetLine, WritePolyRecord);
            break;
        case TESRIDataSet::Shown::Points:
            WriteRecords(out, *dataSet.PointList(), &TESRIPointList::GetPoint, WritePointRecord);
            break;
        case TESRIDataSet::Shown::None:
            break;
        }
        out.Raw(']');
    }
    out.Raw("}\n");
}

} // namespace quenby
