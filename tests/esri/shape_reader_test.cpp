/*
 * Builds main files byte by byte, loads them through TESRIDataSet and compares the lists, record
 * numbers, map units and exceptions that result with values worked out by hand or taken from an
 * equivalent plain file. Most tests join records behind a header with FileOf or Bytes::Append and
 * pass them to Load, or to ExpectStructureError when the load must fail. Each load makes a data
 * set of its own, so cases in one table do not affect each other. The multipatch test at the end
 * goes without the fixture and checks how strips, fans and rings become polygon parts.
 */
#include "support/memory_shapefile.h"
#include "support/shapefile_writer.h"

#include "esri/dataset.h"
#include "esri/load_errors.h"
#include "esri/map_units.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <filesystem>
#include <limits>

namespace quenby {
namespace {

using test::Bytes;
using test::XY;

// Main files are read from memory, but where a test is about paths.
class ShapeReaderTest : public ::testing::Test {
protected:
    // Errors thrown while loading pass through to the caller. The name given here is the one
    // ExpectStructureError looks for in the message, so the two have to change together.
    static std::unique_ptr<TESRIDataSet> Load(const std::vector<std::uint8_t>& bytes)
    {
        return test::DataSetFromBytes(bytes, std::nullopt, std::nullopt, "test.shp");
    }

    // A main file made of the header and the records, one after another.
    static std::vector<std::uint8_t> FileOf(const std::vector<Bytes>& records)
    {
        Bytes file = test::ShpHeader();
        for (const auto& r : records)
            file.Append(r);
        return file;
    }

    // Passes only for an EStructureError with exactly this text. ADD_FAILURE records a failure
    // without throwing, so the handler below cannot swallow it, and an exception of another type
    // leaves the function and fails the test by itself.
    static void ExpectStructureError(const std::vector<std::uint8_t>& bytes)
    {
        try {
            Load(bytes);
            ADD_FAILURE() << "loaded without an error";
        } catch (const EStructureError& e) {
            EXPECT_STREQ(e.what(), "test.shp has an incorrect structure");
        }
    }

    // Used by the two tests that need real paths, the one on the structure error's text and the
    // one on missing files; the others of this fixture load from memory.
    test::TempDir dir_;
};

// Caps the process's address space a little above its present size while it lives, so that
// memory asked for on the word of a count from the file fails at once instead of being
// granted lazily by the system.
class AddressSpaceCap {
public:
    // The cap is the present size plus headroom. With 50000 pages of 4096 bytes in use and 256 MiB
    // of headroom it comes to 204800000 + 268435456 = 473235456 bytes. Where the size cannot be
    // read or the limit cannot be set, the object does nothing and the test runs without a cap.
    explicit AddressSpaceCap(rlim_t headroom)
    {
        // Has to be read before anything is changed, since the destructor puts this value back and
        // the new limit borrows its hard part.
        getrlimit(RLIMIT_AS, &saved_);
        // The first number in this Linux file is the total size of the process's address space in
        // pages. Where the file does not exist, pages stays 0 and no cap is set.
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        // Only the soft limit is lowered. A lowered hard limit could not be raised again by a
        // process without privileges, and the destructor would then fail to restore it.
        const rlimit capped{pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom, saved_.rlim_max};
        // The conditions are tested from left to right, so setrlimit runs only when the size is
        // known and the new soft limit stays below the hard one. active_ thus means that the limit
        // really was changed.
        active_ = pages > 0 && capped.rlim_cur < saved_.rlim_max && setrlimit(RLIMIT_AS, &capped) == 0;
    }
    // Runs on every way out of the scope, also when an assertion returns early or an exception
    // passes, so later tests in the same process get the former limit back.
    ~AddressSpaceCap()
    {
        if (active_)
            setrlimit(RLIMIT_AS, &saved_);
    }
    // A copy would restore the limit when it is destroyed and so lift the cap while the other
    // object still counts on it.
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    rlimit saved_{};
    bool active_ = false;
};

// The record's points are a view of memory held elsewhere. The copy can be compared with == and
// printed by gtest, and it does not depend on the data set's lifetime.
std::vector<TPoint> PointsOf(const TPolyRec& r)
{
    return {r.Points.begin(), r.Points.end()};
}

std::vector<std::int32_t> PartsOf(const TPolyRec& r)
{
    return {r.Parts.begin(), r.Parts.end()};
}

// Cuts each file at every possible length, so the end falls once inside each field of header and
// record. A cut right after the main header has to fail as well: a file without any record does
// not count as a shapefile here.
TEST_F(ShapeReaderTest, EveryShorterFileOfOneRecordFails)
{
    struct Case {
        const char* name;
        Bytes record;
    };
    // For two points the PolyLineZ tail is Z range, Z values, M range and M values, two doubles
    // each, hence eight numbers. The unknown type is in the table because bytes that are passed
    // over must be present in the file too.
    const Case cases[] = {
        {"header alone", test::RecordHeader(1, 0)},
        {"null shape", test::NullRecord(1)},
        {"point", test::PointRecord(1, {1, 2})},
        {"multipoint", test::MultiPointRecord(1, {{1, 2}, {3, 4}})},
        {"polygon", test::PolyRecord(1, 5, {0, 0, 2, 2}, {0, 3}, {{0, 0}, {1, 1}, {2, 0}, {0, 2}, {1, 2}})},
        {"polyline", test::PolyRecord(1, 3, {0, 0, 2, 2}, {0}, {{0, 0}, {2, 2}})},
        {"PolyLineZ", test::ZMRecord(test::PolyRecord(1, 3, {0, 0, 2, 2}, {0}, {{0, 0}, {2, 2}}), 13,
                                     {1, 2, 1, 2, 0, 9, 0, 9})},
        {"PointM", test::ZMRecord(test::PointRecord(1, {1, 2}), 21, {5})},
        {"unknown type, passed over", test::OtherRecord(1, 33, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes full = test::ShpHeader();
        full.Append(c.record);
        const std::vector<std::uint8_t>& bytes = full;
        // The full length is left out. For the bare record header the file has 100 + 8 = 108
        // bytes, so lengths 0 to 107 are tried.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            ExpectStructureError({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)});
        }
        // The counterpart to the loop: the uncut file loads, so the failures above come from the
        // cut and not from a badly built record.
        EXPECT_NO_THROW(Load(bytes));
    }
}

TEST_F(ShapeReaderTest, StrayBytesAfterTheLastRecordFail)
{
    // One to seven bytes are too few for the 8-byte record header, so they can be neither a record
    // nor a clean end of file.
    for (std::size_t stray = 1; stray <= 7; ++stray) {
        SCOPED_TRACE(stray);
        Bytes file = test::ShpHeader();
        file.Append(test::PolygonRecord(1, {{0, 0}, {1, 1}, {0, 1}})).Repeat(0, stray);
        ExpectStructureError(file);
    }
    // Eight zero bytes are one more record header, with content length 0.
    Bytes file = test::ShpHeader();
    // Record number 0 and content length 0 make a record that adds nothing, so the polygon before
    // it remains the only shape.
    file.Append(test::PolygonRecord(1, {{0, 0}, {1, 1}, {0, 1}})).Repeat(0, 8);
    EXPECT_EQ(Load(file)->ShapeList()->Count(), 1);
}

// Each case puts 64 bytes of file behind a body and asks for a little more, exactly as much, or
// vastly more than that. The pairs that differ by one element pin down the limit: 16 part starts
// of 4 bytes or 4 points of 16 bytes use up the 64 bytes, 17 or 5 do not fit.
TEST_F(ShapeReaderTest, RefusesCountsTheFileCannotHold)
{
    constexpr std::int32_t Huge = std::numeric_limits<std::int32_t>::max();
    // Bodies after the shape type, each followed by 64 more bytes of file.
    auto poly = [](std::int32_t numParts, std::int32_t numPoints) {
        Bytes b;
        b.I32LE(5).F64LE(0).F64LE(0).F64LE(1).F64LE(1).I32LE(numParts).I32LE(numPoints);
        return b;
    };
    auto multi = [](std::int32_t numPoints) {
        Bytes b;
        b.I32LE(8).F64LE(0).F64LE(0).F64LE(1).F64LE(1).I32LE(numPoints);
        return b;
    };
    auto other = [](std::int32_t shapeType) {
        Bytes b;
        b.I32LE(shapeType);
        return b;
    };
    struct Case {
        const char* name;
        Bytes body;
        // In 16-bit words. It decides only the cases of unknown type, whose content is passed over
        // by its length: 34 words are 68 bytes, the 4 of the shape type and the 64 behind it,
        // while 35 words reach 2 bytes past the end. The largest length, 2147483647 words, is
        // 4294967294 bytes and needs more than 32 bits once doubled.
        std::int32_t contentLength;
        bool fits;
    };
    const Case cases[] = {
        {"negative NumParts", poly(-1, 1), 100, false},
        {"negative NumPoints", poly(1, -1), 100, false},
        {"huge NumParts", poly(Huge, 1), 100, false},
        {"huge NumPoints", poly(1, Huge), 100, false},
        {"both huge", poly(Huge, Huge), 100, false},
        {"one part too many", poly(17, 0), 100, false}, // 68 bytes of part starts, 64 left
        {"part starts fill the rest", poly(16, 0), 100, true},
        {"one point too many", poly(0, 5), 100, false}, // 80 bytes of points, 64 left
        {"points fill the rest", poly(0, 4), 100, true},
        {"negative multipoint count", multi(-1), 100, false},
        {"huge multipoint count", multi(Huge), 100, false},
        {"multipoint one point too many", multi(5), 100, false},
        {"multipoint fills the rest", multi(4), 100, true},
        {"unknown type reaching past the end", other(33), 35, false},
        {"unknown type ending at the end", other(33), 34, true},
        {"unknown type with the largest length", other(33), Huge, false},
    };
#if !defined(__SANITIZE_ADDRESS__)
    // Made after the table, so that only the loads run under it, and kept until the end of the
    // test. Points for the largest count would take 2147483647 * 16 bytes, about 32 GiB, so a
    // reader that allocated before comparing with the file size would fail with a different
    // exception. AddressSanitizer reserves a huge address range of its own, hence the condition
    // around this line.
    const AddressSpaceCap cap(256 << 20); // far below what the huge counts would need
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = test::ShpHeader();
        // Record number, content length, body, then the 64 bytes the table counts on. As they are
        // zero, they also read as valid part starts and as points at 0, 0.
        file.I32BE(1).I32BE(c.contentLength).Append(c.body).Repeat(0, 64);
        if (c.fits)
            EXPECT_NO_THROW(Load(file));
        else
            ExpectStructureError(file);
    }
}

TEST_F(ShapeReaderTest, StructureErrorNamesThePathAsGiven)
{
    // A header without records is enough to raise the structure error, as the test of shortened
    // files shows.
    const std::string absolute = dir_.Write("only header.shp", test::ShpHeader());
    const std::string relative = std::filesystem::relative(absolute).string();
    // With an absolute path the comparison below would prove nothing about a path being kept as
    // given, so the test stops here in that case.
    ASSERT_TRUE(std::filesystem::path(relative).is_relative());
    try {
        // Goes through the constructor that takes a path instead of Load, since the text of that
        // path is what is being tested.
        TESRIDataSet dataSet(relative);
        ADD_FAILURE() << "loaded without an error";
    } catch (const EStructureError& e) {
        EXPECT_EQ(e.what(), relative + " has an incorrect structure");
    }
}

TEST_F(ShapeReaderTest, MissingFileRaisesTheOpenError)
{
    EXPECT_THROW(TESRIDataSet{dir_.File("absent.shp")}, EFOpenError);
    // On Linux a directory can be opened for reading and fails only when read, yet it has to give
    // the open error and not the structure error.
    EXPECT_THROW(TESRIDataSet{dir_.Path().string()}, EFOpenError);
}

TEST_F(ShapeReaderTest, PolygonsKeepWhatTheFileSays)
{
    // The record numbers 12, 3, 3 are neither ascending nor unique, so code that looks up a shape
    // by RecNo cannot assume either.
    const auto loaded = Load(FileOf({
        test::PolyRecord(12, 5, {1, 2, 3, 4}, {0, 3}, {{0.5, -0.5}, {1, 1}, {-180, 90}, {2147.483648, 0.0078125}}),
        test::PolyRecord(3, 5, {0, 0, 0, 0}, {}, {}),
        test::PolyRecord(3, 5, {0, 0, 0, 0}, {7, -2}, {{1, 1}}), // part starts are not checked
    }));
    const TESRIDataSet& dataSet = *loaded;
    ASSERT_NE(dataSet.ShapeList(), nullptr);
    EXPECT_EQ(dataSet.LineList(), nullptr);
    EXPECT_EQ(dataSet.PointList(), nullptr);
    const TESRIShapeList& list = *dataSet.ShapeList();
    ASSERT_EQ(list.Count(), 3);

    const TPolyRec& first = *list.GetShape(0);
    // The file gives Xmin, Ymin, Xmax, Ymax as 1, 2, 3, 4; TRect holds them as Xmin, Ymax, Xmax,
    // Ymin. The box is taken as it stands, although the points reach far beyond it.
    EXPECT_EQ(first.Bounds, (TRect{1000000, 4000000, 3000000, 2000000}));
    EXPECT_EQ(first.RecNo, 12);
    EXPECT_EQ(PartsOf(first), (std::vector<std::int32_t>{0, 3}));
    // Two edge cases of the conversion sit in the last point. 2147.483648 becomes 2147483648, one
    // more than a 32-bit integer holds, and wraps to the smallest value instead of failing.
    // 0.0078125 becomes 7812.5, a tie, which goes to the even neighbour 7812.
    EXPECT_EQ(PointsOf(first), (std::vector<TPoint>{{500000, -500000},
                                                    {1000000, 1000000},
                                                    {-180000000, 90000000},
                                                    {std::numeric_limits<std::int32_t>::min(), 7812}}));

    // A polygon without parts and points still takes a place in the list, so list indices go on
    // matching the polygon records of the file.
    const TPolyRec& empty = *list.GetShape(1);
    EXPECT_EQ(empty.RecNo, 3);
    EXPECT_TRUE(empty.Parts.empty());
    EXPECT_TRUE(empty.Points.empty());

    EXPECT_EQ(list.GetShape(2)->RecNo, 3); // repeated and out of sequence, kept as read
    // Neither 7 nor -2 is a valid index into a single point. Parts hands them out unchanged, so
    // code that walks the parts has to bound them, as TPolyRec::ValidParts does.
    EXPECT_EQ(PartsOf(*list.GetShape(2)), (std::vector<std::int32_t>{7, -2}));
    EXPECT_EQ(dataSet.ShownList(), TESRIDataSet::Shown::Polygons);
}

TEST_F(ShapeReaderTest, RecordsThatAddNothingAreSteppedOver)
{
    // A record header and nothing else. A length below 0 is treated like 0: no body is read and
    // the next record starts right after these 8 bytes.
    Bytes negativeLength;
    negativeLength.I32BE(4).I32BE(-3);
    Bytes lengthOneOther; // content too short for its own shape type: nothing more is skipped
    lengthOneOther.I32BE(9).I32BE(1).I32LE(33);
    const auto loaded = Load(FileOf({
        test::PolygonRecord(1, {{1, 1}}),
        test::RecordHeader(2, 0),
        negativeLength,
        test::NullRecord(3),
        test::OtherRecord(5, 2, 32),   // no shape type of the format
        test::OtherRecord(6, 32, 100), // nor this
        test::OtherRecord(7, -1, 56),
        test::OtherRecord(8, 33, 200), // nor this
        lengthOneOther,
        test::PolygonRecord(10, {{2, 2}}),
        test::NullRecord(11),
    }));
    const TESRIDataSet& dataSet = *loaded;
    ASSERT_NE(dataSet.ShapeList(), nullptr);
    ASSERT_EQ(dataSet.ShapeList()->Count(), 2);
    EXPECT_EQ(dataSet.ShapeList()->GetShape(0)->RecNo, 1);
    // RecNo 10 at index 1 shows that records which add nothing leave no gap in the list, so RecNo
    // cannot be computed from the index.
    EXPECT_EQ(dataSet.ShapeList()->GetShape(1)->RecNo, 10);
    // The second polygon comes out right only if each record before it was stepped over by the
    // correct number of bytes, so this one check covers the whole sequence.
    EXPECT_EQ(PointsOf(*dataSet.ShapeList()->GetShape(1)), (std::vector<TPoint>{{2000000, 2000000}}));
    EXPECT_EQ(dataSet.LineList(), nullptr);
    EXPECT_EQ(dataSet.PointList(), nullptr);
}

// The bodies of known types are read by their counts: a content length that disagrees with
// the body, shorter or longer, changes nothing as long as it is above 0.
TEST_F(ShapeReaderTest, KnownTypesAreReadByTheirCountsNotTheirContentLength)
{
    // Overwrites bytes 4 to 7 of the record, the big-endian content length, and leaves the body
    // alone. 1000000 is 0x000F4240, so shifts of 24, 16, 8 and 0 bits write 00, 0F, 42, 40.
    const auto withContentLength = [](Bytes record, std::int32_t words) {
        std::vector<std::uint8_t> bytes = record.Data();
        for (int i = 0; i < 4; ++i)
            bytes[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(words >> (24 - 8 * i));
        Bytes changed;
        return changed.Append(bytes);
    };
    // The true lengths are 40 words for the polygon, 10 for the point and 28 for the multipoint.
    // So 1 is less than a shape type, 2 is the shape type alone, 20 is too short for two of them
    // and too long for the point, and 1000000 reaches far past the end of the file.
    for (const std::int32_t words : {1, 2, 20, 1000000}) {
        SCOPED_TRACE(words);
        const auto loaded = Load(FileOf({
            withContentLength(test::PolygonRecord(1, {{1, 1}, {2, 2}}), words),
            withContentLength(test::PointRecord(2, {3, 4}), words),
            withContentLength(test::MultiPointRecord(3, {{5, 6}}), words),
            test::PolygonRecord(4, {{7, 8}}),
        }));
        // The last record keeps its true length; finding it intact shows that the three before it
        // were left at the right byte.
        ASSERT_EQ(loaded->ShapeList()->Count(), 2);
        EXPECT_EQ(PointsOf(*loaded->ShapeList()->GetShape(1)), (std::vector<TPoint>{{7000000, 8000000}}));
        ASSERT_EQ(loaded->PointList()->Count(), 2);
        EXPECT_EQ(loaded->PointList()->GetPoint(1)->X, 5000000);
    }
}

// Everything two data sets hold in their lists, record by record.
void ExpectSameLists(const TESRIDataSet& actual, const TESRIDataSet& expected)
{
    // Takes the common base of the polygon and line lists, so one lambda compares both. The
    // assertions in it return from the lambda alone, and the comparison of the remaining lists
    // still goes on.
    const auto expectSamePolys = [](const TESRIPolyList* a, const TESRIPolyList* e) {
        ASSERT_EQ(a == nullptr, e == nullptr);
        // Both are null here, as the assertion above has ruled out a list on one side only.
        if (!a)
            return;
        // Guards the loop, which would otherwise ask the shorter list for records it does not
        // have.
        ASSERT_EQ(a->Count(), e->Count());
        for (int i = 0; i < a->Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a->Get(i)->RecNo, e->Get(i)->RecNo);
            EXPECT_EQ(a->Get(i)->Bounds, e->Get(i)->Bounds);
            EXPECT_EQ(PartsOf(*a->Get(i)), PartsOf(*e->Get(i)));
            EXPECT_EQ(PointsOf(*a->Get(i)), PointsOf(*e->Get(i)));
        }
    };
    expectSamePolys(actual.ShapeList(), expected.ShapeList());
    expectSamePolys(actual.LineList(), expected.LineList());
    const TESRIPointList* a = actual.PointList();
    const TESRIPointList* e = expected.PointList();
    ASSERT_EQ(a == nullptr, e == nullptr);
    if (a) {
        ASSERT_EQ(a->Count(), e->Count());
        for (int i = 0; i < a->Count(); ++i) {
            EXPECT_EQ(a->GetPoint(i)->RecNo, e->GetPoint(i)->RecNo) << i;
            EXPECT_EQ(a->GetPoint(i)->X, e->GetPoint(i)->X) << i;
            EXPECT_EQ(a->GetPoint(i)->Y, e->GetPoint(i)->Y) << i;
        }
    }
    EXPECT_EQ(actual.ShownList(), expected.ShownList());
}

// The Z range and values of n points, and their M range and values when withM. The values are
// ones no coordinate can become map units from, so that reading one as X or Y fails the load.
std::vector<double> ZM(std::size_t n, bool withM = true)
{
    // Two doubles for the range, then one per point. ZM(3) gives 5 values for Z and 5 for M, 10 in
    // all; without M it stays at 5.
    std::vector<double> values(2 + n, 1e300);
    if (withM)
        values.insert(values.end(), 2 + n, -1e39); // below -1e38: "no measure"
    return values;
}

// An M range and values alone.
std::vector<double> M(std::size_t n)
{
    return std::vector<double>(2 + n, -1e39);
}

TEST_F(ShapeReaderTest, ShapesWithZOrMValuesGiveWhatTheirPlainKindsGive)
{
    // These lines hold values that wrap, round on a tie or are negative, so the kinds with Z and M
    // are held to the same conversion as the plain ones.
    const std::vector<XY> line1 = {{-0.5, 2147.483648}, {0.0078125, 3}, {10, -20}};
    const std::vector<XY> line2 = {{1, 1}, {2, 1}};
    const std::vector<XY> rings = {{0, 0}, {0, 5}, {5, 5}, {5, 0}, {0, 0}, {1, 1}, {2, 1}, {1, 2}, {1, 1}};
    const Bytes polyline1 = test::PolyRecord(3, 3, {-0.5, -20, 10, 2147.483648}, {0}, line1);
    const Bytes polyline2 = test::PolyRecord(9, 3, {1, 1, 2, 1}, {0}, line2);
    const Bytes polygon = test::PolyRecord(4, 5, {0, 0, 5, 5}, {0, 5}, rings);
    const Bytes otherPolygon = test::PolygonRecord(5, {{7, 8}, {8, 8}, {7, 9}});
    const Bytes point1 = test::PointRecord(1, {10, 10});
    const Bytes point2 = test::PointRecord(2, {-5.25, 0.0078125});
    const Bytes multipoint = test::MultiPointRecord(6, {{10, 10}, {5, 5}, {0, 10}});
    const Bytes noPoints = test::MultiPointRecord(7, {});
    struct Case {
        const char* name;
        std::vector<Bytes> withZM; // and the plain records they stand for
        std::vector<Bytes> plain;
    };
    // Where a plain record follows one with Z or M values, it is read correctly only if the reader
    // went on at the end of the content. The last case needs the content length for this: ZM(5)
    // behind three points leaves 4 doubles, 32 bytes, that the counts do not account for.
    const Case cases[] = {
        {"PointZ", {test::ZMRecord(point1, 11, {100, 7}), test::ZMRecord(point2, 11, {50, 8})}, {point1, point2}},
        {"PointZ without M", {test::ZMRecord(point1, 11, {100}), point2}, {point1, point2}},
        {"PointM", {test::ZMRecord(point1, 21, {7}), test::ZMRecord(point2, 21, {8})}, {point1, point2}},
        {"MultiPointZ", {test::ZMRecord(multipoint, 18, ZM(3)), point2}, {multipoint, point2}},
        {"MultiPointM of no points, then one of three",
         {test::ZMRecord(noPoints, 28, M(0)), test::ZMRecord(multipoint, 28, M(3))},
         {noPoints, multipoint}},
        {"MultiPointM of no points alone", {test::ZMRecord(noPoints, 28, M(0))}, {noPoints}},
        {"PolyLineZ", {test::ZMRecord(polyline1, 13, ZM(3)), test::ZMRecord(polyline2, 13, ZM(2))},
         {polyline1, polyline2}},
        {"PolyLineZ without its M part",
         {test::ZMRecord(polyline1, 13, ZM(3, false)), test::ZMRecord(polyline2, 13, ZM(2, false))},
         {polyline1, polyline2}},
        {"PolyLineM", {test::ZMRecord(polyline1, 23, M(3)), test::ZMRecord(polyline2, 23, M(2))},
         {polyline1, polyline2}},
        {"PolygonZ of two parts", {test::ZMRecord(polygon, 15, ZM(9)), point1}, {polygon, point1}},
        {"PolygonM", {test::ZMRecord(polygon, 25, M(9))}, {polygon}},
        {"PolygonZ, Polygon and PolygonM in one list in file order",
         {test::ZMRecord(otherPolygon, 15, ZM(3)), polygon, test::ZMRecord(otherPolygon, 25, M(3))},
         {otherPolygon, polygon, otherPolygon}},
        {"every kind", {test::ZMRecord(point1, 11, {1, 2}), test::ZMRecord(polyline2, 23, M(2)),
                        test::ZMRecord(multipoint, 18, ZM(3)), test::ZMRecord(polygon, 15, ZM(9))},
         {point1, polyline2, multipoint, polygon}},
        {"content longer than its Z and M need", {test::ZMRecord(polyline1, 13, ZM(5)), point1}, {polyline1, point1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expected = Load(FileOf(c.plain));
        // Declared outside the macro, because ASSERT_NO_THROW runs its statement in a block of its
        // own and a variable declared there would be gone afterwards.
        std::unique_ptr<TESRIDataSet> loaded;
        ASSERT_NO_THROW(loaded = Load(FileOf(c.withZM)));
        ExpectSameLists(*loaded, *expected);
    }
}

// Unlike the plain kinds, these are bounded by their content length, because it is what tells
// where the Z and M values end. X and Y therefore have to lie within it, even when the file goes
// on behind.
TEST_F(ShapeReaderTest, ShapesWithZOrMValuesMustHoldTheirXAndYInTheirContent)
{
    const Bytes polyline = test::PolyRecord(1, 3, {0, 0, 2, 2}, {0}, {{0, 0}, {1, 1}, {2, 2}});
    const Bytes polygon = test::PolygonRecord(1, {{0, 0}, {1, 1}, {0, 1}});
    const Bytes multipoint = test::MultiPointRecord(1, {{0, 0}, {1, 1}});
    // record cut to a content of words 16-bit words, followed by null records: the file holds
    // more than the counts ask for, and a reader that went on at the content's end would find
    // only sound records there.
    const auto cutContent = [](const Bytes& record, std::int32_t words) {
        // Writes the smaller length, big-endian, into bytes 4 to 7 and then cuts the record to its
        // 8 header bytes plus that content, so length and bytes agree with each other and only the
        // counts inside ask for more.
        std::vector<std::uint8_t> bytes = record.Data();
        for (int i = 0; i < 4; ++i)
            bytes[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(words >> (24 - 8 * i));
        bytes.resize(8 + 2 * static_cast<std::size_t>(words));
        Bytes changed;
        changed.Append(bytes);
        for (std::int32_t recNo = 2; recNo < 30; ++recNo)
            changed.Append(test::NullRecord(recNo));
        return changed;
    };
    struct Case {
        const char* name;
        Bytes records;
    };
    // The sums spell out where the content ends. In the first case 4 bytes are the shape type, 40
    // the box and the two counts, 4 the part start and 32 two of the three points: 80 bytes, or 40
    // words. For PointZ 8 words are 16 bytes, which hold the type, X and half of Y.
    const Case cases[] = {
        {"PolyLineZ points past the content", cutContent(test::ZMRecord(polyline, 13, ZM(3)), (4 + 40 + 4 + 32) / 2)},
        {"PolyLineM part starts past the content", cutContent(test::ZMRecord(polyline, 23, M(3)), (4 + 40 + 2) / 2)},
        {"MultiPointZ points past the content", cutContent(test::ZMRecord(multipoint, 18, ZM(2)), (4 + 36 + 16) / 2)},
        {"PolygonZ content too short for the box", cutContent(test::ZMRecord(polygon, 15, ZM(3)), (4 + 30) / 2)},
        {"PolygonM of the shape type alone", cutContent(test::ZMRecord(polygon, 25, M(3)), 2)},
        {"PolygonZ shorter than its shape type", cutContent(test::ZMRecord(polygon, 15, ZM(3)), 1)},
        {"MultiPointM content too short for NumPoints", cutContent(test::ZMRecord(multipoint, 28, M(2)), 18)},
        {"PointZ content too short for Y", cutContent(test::ZMRecord(test::PointRecord(1, {1, 2}), 11, {3, 4}), 8)},
        {"last PolyLineZ cut inside its M values", [&] {
             // The opposite of cutContent: the content length stays as it was and the file itself
             // loses the last M value, so X and Y are complete but the content reaches past the
             // end of the file.
             const Bytes whole = test::ZMRecord(polyline, 13, ZM(3));
             Bytes cut;
             return cut.Append({whole.Data().begin(), whole.Data().end() - 8});
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = test::ShpHeader();
        // The sound point in front makes sure that the refusal comes from the second record and
        // not from the start of the file.
        file.Append(test::PointRecord(9, {1, 1})).Append(c.records);
        ExpectStructureError(file);
    }
}

TEST_F(ShapeReaderTest, MultipointGivesOnePointRecordPerPoint)
{
    const auto loaded = Load(FileOf({
        test::MultiPointRecord(7, {{1, 2}, {3, 4}, {5, 6}}),
        test::PointRecord(8, {-1, -2}),
        test::MultiPointRecord(9, {}),
    }));
    const TESRIDataSet& dataSet = *loaded;
    ASSERT_NE(dataSet.PointList(), nullptr);
    const TESRIPointList& list = *dataSet.PointList();
    // Three points from the first record, one from the second and none from the empty multipoint.
    // The count is checked first because the loop dereferences four entries.
    ASSERT_EQ(list.Count(), 4);
    // Columns are RecNo, X and Y in map units. The first three rows share RecNo 7, so a record
    // number may stand for several entries of the point list.
    const std::int32_t expected[4][3] = {{7, 1000000, 2000000}, {7, 3000000, 4000000}, {7, 5000000, 6000000},
                                         {8, -1000000, -2000000}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.GetPoint(i)->RecNo, expected[i][0]);
        EXPECT_EQ(list.GetPoint(i)->X, expected[i][1]);
        EXPECT_EQ(list.GetPoint(i)->Y, expected[i][2]);
    }
    EXPECT_EQ(dataSet.ShownList(), TESRIDataSet::Shown::Points);
}

TEST_F(ShapeReaderTest, ListsExistForEveryKindReadAndTheFirstNonEmptyIsShown)
{
    using Shown = TESRIDataSet::Shown;
    const Bytes polygon = test::PolygonRecord(1, {{1, 1}});
    const Bytes line = test::PolyRecord(2, 3, {0, 0, 1, 1}, {0}, {{0, 0}, {1, 1}});
    const Bytes point = test::PointRecord(3, {1, 1});
    const Bytes noPoints = test::MultiPointRecord(4, {});
    struct Case {
        const char* name;
        std::vector<Bytes> records;
        int polygons, lines, points; // -1: no list
        Shown shown;
    };
    // Polygons are shown before lines and lines before points, whatever their order in the file. A
    // multipoint without points creates a list with count 0, which differs from no list, -1, yet
    // an empty list is not chosen for showing. Null shapes and unknown types create no list.
    const Case cases[] = {
        {"points, then a polygon", {point, point, polygon}, 1, -1, 2, Shown::Polygons},
        {"a line among points", {point, line, point}, -1, 1, 2, Shown::Lines},
        {"all three kinds", {line, point, polygon}, 1, 1, 1, Shown::Polygons},
        {"multipoint without points", {noPoints}, -1, -1, 0, Shown::None},
        {"an empty point list under a line", {noPoints, line}, -1, 1, 0, Shown::Lines},
        {"null shapes only", {test::NullRecord(1), test::NullRecord(2)}, -1, -1, -1, Shown::None},
        {"PointZ only", {test::ZMRecord(point, 11, {7, 8})}, -1, -1, 1, Shown::Points},
        {"an unknown type only", {test::OtherRecord(1, 33, 32)}, -1, -1, -1, Shown::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = Load(FileOf(c.records));
        const TESRIDataSet& dataSet = *loaded;
        EXPECT_EQ(dataSet.ShapeList() ? dataSet.ShapeList()->Count() : -1, c.polygons);
        EXPECT_EQ(dataSet.LineList() ? dataSet.LineList()->Count() : -1, c.lines);
        EXPECT_EQ(dataSet.PointList() ? dataSet.PointList()->Count() : -1, c.points);
        EXPECT_EQ(dataSet.ShownList(), c.shown);
        // The data set comes from a main file alone, so there is no attribute table to offer.
        EXPECT_FALSE(dataSet.HasAttributes());
        EXPECT_EQ(dataSet.Attributes(), nullptr);
    }
}

TEST_F(ShapeReaderTest, AFailingLaterRecordLeavesNoDataSet)
{
    Bytes truncated = test::PolygonRecord(4, {{1, 1}, {2, 2}});
    Bytes file = test::ShpHeader();
    file.Append(test::PolygonRecord(1, {{1, 1}})).Append(test::PointRecord(2, {1, 1}));
    file.Append(test::MultiPointRecord(3, {{1, 1}}));
    // Lacks the last byte of its last point, so three sound records of two kinds have been read
    // before the error occurs.
    file.Append({truncated.Data().begin(), truncated.Data().end() - 1});
    ExpectStructureError(file);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN and infinity have no integer value, and 1e15 times a million is 1e21, more than even 64
    // bits hold. The polyline has its bad number in the box, which is converted as well. This
    // differs from 2147.483648 in an earlier test, which merely exceeds 32 bits and wraps.
    const std::vector<Bytes> badCoordinates[] = {
        {test::PolygonRecord(1, {{1, 1}}), test::PolygonRecord(2, {{1, 1}, {1, nan}})},
        {test::PolygonRecord(1, {{1, 1}}), test::PolyRecord(2, 3, {0, 0, 1e300, 1}, {0}, {{0, 0}})},
        {test::PointRecord(1, {1, 1}), test::MultiPointRecord(2, {{1, 1}, {1e15, 0}})},
        {test::PointRecord(1, {1, 1}), test::PointRecord(2, {-INFINITY, 0})},
    };
    for (const auto& records : badCoordinates) {
        try {
            Load(FileOf(records));
            ADD_FAILURE() << "loaded without an error";
        } catch (const EInvalidOp& e) {
            EXPECT_STREQ(e.what(), "Invalid floating point operation");
        }
    }
}

// Records and files far larger than the reader's buffer and the lists' first storage blocks.
TEST_F(ShapeReaderTest, LargeRecordsAndManyRecordsAreReadWhole)
{
    // Steps of 0.000123456789 need more than six decimals, so rounding takes part throughout.
    // 200000 steps cover about 24.7 units, from -170 to roughly -145.3, well inside the range that
    // does not wrap.
    auto coordinate = [](std::size_t i) { return -170.0 + static_cast<double>(i) * 0.000123456789; };
    std::vector<XY> big(200000);
    // Y is the negative of X, so swapped coordinates cannot pass unnoticed.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = {coordinate(i), -coordinate(i)};
    std::vector<XY> small(40);

    Bytes file = test::ShpHeader();
    // One record with 200000 points of 16 bytes, 3.2 MB, and a second part that starts in the
    // middle.
    file.Append(test::PolyRecord(1, 3, {0, 0, 1, 1}, {0, 100000}, big));
    for (std::int32_t r = 0; r < 5000; ++r) {
        for (std::size_t i = 0; i < small.size(); ++i)
            small[i] = {coordinate(r * 40 + i), coordinate(i)};
        // Record numbers run from 2 to 5001 here, between the large line with 1 and the multipoint
        // with 5002. Each line takes the next 40 values for X, so a line that is lost or read
        // twice shows up in its points.
        file.Append(test::PolyRecord(r + 2, 3, {0, 0, 1, 1}, {0}, small));
    }
    file.Append(test::MultiPointRecord(5002, {big.begin(), big.begin() + 70000}));
    std::vector<std::int32_t> manyParts(300000); // 1.2 MB of part starts
    // The starts go up to 899997 although the polygon has one point; they are kept as read, so
    // this tests the size of the array and not its meaning.
    for (std::size_t i = 0; i < manyParts.size(); ++i)
        manyParts[i] = static_cast<std::int32_t>(i * 3);
    file.Append(test::PolyRecord(5003, 5, {0, 0, 1, 1}, manyParts, {{1, 2}}));
    const auto loaded = Load(file);
    const TESRIDataSet& dataSet = *loaded;

    const TPolyRec& polygon = *dataSet.ShapeList()->GetShape(0);
    EXPECT_EQ(PartsOf(polygon), manyParts);
    EXPECT_EQ(PointsOf(polygon), (std::vector<TPoint>{{1000000, 2000000}}));

    const TESRILineList& lines = *dataSet.LineList();
    ASSERT_EQ(lines.Count(), 5001);
    const TPolyRec& first = *lines.GetLine(0);
    ASSERT_EQ(first.Points.size(), big.size());
    EXPECT_EQ(PartsOf(first), (std::vector<std::int32_t>{0, 100000}));
    // Expected values come from ToMapUnits itself: this checks that each point arrives in its
    // place, while the rounding is checked with literal numbers elsewhere. ASSERT stops at the
    // first mismatch, since one shifted point would otherwise bring up to 200000 messages.
    for (std::size_t i = 0; i < big.size(); ++i)
        ASSERT_EQ(first.Points[i], (TPoint{ToMapUnits(big[i].X), ToMapUnits(big[i].Y)})) << i;
    for (std::int32_t r = 0; r < 5000; ++r) {
        // The large line holds index 0, so round r of the building loop is found at index r + 1
        // with record number r + 2.
        const TPolyRec& line = *lines.GetLine(r + 1);
        ASSERT_EQ(line.RecNo, r + 2);
        ASSERT_EQ(line.Points.size(), small.size());
        for (std::size_t i = 0; i < small.size(); ++i)
            ASSERT_EQ(line.Points[i], (TPoint{ToMapUnits(coordinate(r * 40 + i)), ToMapUnits(coordinate(i))}))
                << r << " " << i;
    }
    const TESRIPointList& points = *dataSet.PointList();
    ASSERT_EQ(points.Count(), 70000);
    // One record gave these 70000 entries, so RecNo is the same for each and only the index tells
    // the points apart.
    for (int i = 0; i < points.Count(); ++i) {
        const TPointRec& p = *points.GetPoint(i);
        ASSERT_EQ(p.RecNo, 5002);
        ASSERT_EQ(p.X, ToMapUnits(big[static_cast<std::size_t>(i)].X)) << i;
        ASSERT_EQ(p.Y, ToMapUnits(big[static_cast<std::size_t>(i)].Y)) << i;
    }
}

} // namespace
} // namespace quenby

namespace quenby {
namespace {

using test::MultiPatchRecord;

// Seen from above: a strip or a fan of triangles is its triangles, each a ring of its own;
// rings stay as they are.
TEST(MultiPatch, ShowsAsPolygonsOfTrianglesAndRings)
{
    // A strip or fan of n points gives n - 2 triangles, here three. The strip moves on by one
    // point, 0 1 2, 1 2 3, 2 3 4; the fan keeps point 0, 0 1 2, 0 2 3, 0 3 4. Each triangle
    // repeats its first point to close, so it takes 4 points and the parts start at 0, 4 and 8.
    const std::vector<test::XY> five = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}};
    struct Case {
        const char* name;
        test::Bytes record;
        std::vector<std::int32_t> parts;
        std::vector<int> visits; // of the record's points, in order
    };
    // The second list gives part starts, the third part types: 0 a strip, 1 a fan, 2 to 5 rings.
    // Parts left without points or triangles disappear: with starts 3, 1, 4 the first would run
    // from 3 back to 1 and is dropped, the second covers points 1 to 3 and the third point 4, so
    // the new starts are 0 and 3. Rings are not closed by the reader, as the ring of points 3 and
    // 4 shows.
    const Case cases[] = {
        {"a triangle strip", MultiPatchRecord(1, {0}, {0}, five), {0, 4, 8}, {0, 1, 2, 0, 1, 2, 3, 1, 2, 3, 4, 2}},
        {"a triangle fan", MultiPatchRecord(1, {0}, {1}, five), {0, 4, 8}, {0, 1, 2, 0, 0, 2, 3, 0, 0, 3, 4, 0}},
        {"outer and inner rings", MultiPatchRecord(1, {0, 3}, {2, 3}, five), {0, 3}, {0, 1, 2, 3, 4}},
        {"a strip and a first ring", MultiPatchRecord(1, {0, 3}, {0, 4}, five), {0, 4}, {0, 1, 2, 0, 3, 4}},
        {"a strip too short for a triangle", MultiPatchRecord(1, {0, 2}, {0, 5}, five), {0}, {2, 3, 4}},
        {"part starts out of order", MultiPatchRecord(1, {3, 1, 4}, {5, 5, 5}, five), {0, 3}, {1, 2, 3, 4}},
        {"a part reaching past the points", MultiPatchRecord(1, {0, 2}, {5, 0}, {{0, 0}, {1, 0}}), {0}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Bytes file = test::ShpHeader(31);
        file.Append(c.record);
        file.Append(test::PolygonRecord(2, {{7, 7}, {8, 7}, {7, 8}, {7, 7}})); // read on after the Z values
        const std::unique_ptr<TESRIDataSet> dataSet = test::DataSetFromBytes(file);
        ASSERT_NE(dataSet->ShapeList(), nullptr);
        ASSERT_EQ(dataSet->ShapeList()->Count(), 2);
        EXPECT_EQ(dataSet->ShownList(), TESRIDataSet::Shown::Polygons);
        const TPolyRec& patch = *dataSet->ShapeList()->GetShape(0);
        EXPECT_EQ(std::vector<std::int32_t>(patch.Parts.begin(), patch.Parts.end()), c.parts);
        // Has to hold before the loop, which takes its length from visits and indexes the patch's
        // points with it.
        ASSERT_EQ(patch.Points.size(), c.visits.size());
        for (std::size_t i = 0; i < c.visits.size(); ++i) {
            // Visits index the table of five points even for the last case, whose two points equal
            // the first two of the table. The coordinates are whole numbers, so the product is
            // exact and the cast drops nothing.
            EXPECT_EQ(patch.Points[i].X, static_cast<std::int32_t>(five[c.visits[i]].X * 1000000)) << i;
            EXPECT_EQ(patch.Points[i].Y, static_cast<std::int32_t>(five[c.visits[i]].Y * 1000000)) << i;
        }
    }
}

} // namespace
} // namespace quenby
