#include "zip_archive.h"

#include "load_errors.h"
#include "text_util.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace quenby {

namespace {

// Deflate cannot grow data by more than this factor (258 bytes from a code of two bits, plus
// block overhead); a member declaring more is not what it claims, and is refused before its
// declared size is trusted with memory.
constexpr std::int64_t MaxDeflateRatio = 1032;
constexpr std::int64_t DeflateSlack = 1024;
// Stored members up to this size are copied into memory rather than read in place.
constexpr std::int64_t SmallMember = 1 << 20;

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string LibzipText(zip_error_t& error)
{
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

struct ZipArchiveBytes {
    ByteSource* source = nullptr;
    std::int64_t position = 0;
    zip_error_t error{};
    // Where libzip's reads started, while a stored member's data are being found.
    bool recording = false;
    std::vector<std::int64_t> readStarts;
};

// The bytes of one member. A stored member is read in place, anywhere, from the archive's
// bytes; a deflated one is inflated front to back, and a read before the last one starts the
// inflation again. A checked source compares the member's checksum once its last byte has been
// read front to back, and throws EArchiveError on damaged data; an unchecked one returns a
// short read instead, as a file cut short does.
class ZipMemberSource final : public ByteSource {
public:
    ZipMemberSource(std::shared_ptr<ZipArchive> archive, ZipMember member, bool checked)
        : archive_(std::move(archive)), member_(std::move(member)), checked_(checked),
          stored_(member_.method == ZIP_CM_STORE)
    {
        const std::lock_guard guard(archive_->lock_);
        if (stored_)
            FindStoredData();
        else
            Open();
        // Nothing will be read of a member declared empty: whether it is, is seen now.
        if (checked_ && !stored_ && member_.size == 0) {
            try {
                CheckEnd();
            } catch (...) {
                // No destructor runs for a constructor that throws.
                if (file_ != nullptr)
                    zip_fclose(file_);
                throw;
            }
        }
    }

    ~ZipMemberSource() override
    {
        const std::lock_guard guard(archive_->lock_);
        if (file_ != nullptr)
            zip_fclose(file_);
    }

    std::int64_t Size() const override { return member_.size; }

    std::size_t ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const override
    {
        if (offset < 0 || offset >= member_.size || n == 0)
            return 0;
        n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), member_.size - offset));
        const std::lock_guard guard(archive_->lock_);
        return stored_ ? ReadStored(offset, destination, n) : ReadInflated(offset, destination, n);
    }

private:
    // A stored member's data are a run of the archive's bytes, read from there directly: through
    // libzip every read of them would also be summed by zlib's slower checksum, besides ours.
    // libzip is asked where they begin by reading the first byte of them (it reads the local
    // header, then the data); a local header libzip read must lead to that place, else the
    // member is read through libzip.
    void FindStoredData()
    {
        ZipArchiveBytes& bytes = *archive_->bytes_;
        bytes.readStarts.clear();
        bytes.recording = true;
        struct StopRecording {
            ZipArchiveBytes& bytes;
            ~StopRecording() { bytes.recording = false; }
        } stop{bytes};
        Open();
        std::byte first{};
        bool failed = false;
        const bool read = member_.size > 0 && ReadFile(&first, 1, failed) == 1;
        bytes.recording = false;
        if (!read || bytes.readStarts.size() < 2)
            return;
        const std::int64_t data = bytes.readStarts.back();
        const ByteSource& source = *archive_->source_;
        std::byte atData{};
        if (data + member_.size > source.Size() || source.ReadAt(data, &atData, 1) != 1 || atData != first)
            return;
        // libzip reads the local header's name and extra lengths (at 26) or the whole header.
        bool found = false;
        for (std::size_t i = 0; i + 1 < bytes.readStarts.size() && !found; ++i)
            for (const std::int64_t header : {bytes.readStarts[i], bytes.readStarts[i] - 26})
                found = found || LocalHeaderLeadsTo(header, data);
        if (!found)
            return;
        zip_fclose(file_);
        file_ = nullptr;
        dataOffset_ = data;
    }

    // True when a local file header at header puts its member's data at data.
    bool LocalHeaderLeadsTo(std::int64_t header, std::int64_t data) const
    {
        std::array<std::uint8_t, 30> fields{};
        if (header < 0 ||
            archive_->source_->ReadAt(header, reinterpret_cast<std::byte*>(fields.data()), fields.size()) != fields.size())
            return false;
        const auto word = [&](std::size_t at) { return std::int64_t{fields[at]} | std::int64_t{fields[at + 1]} << 8; };
        return fields[0] == 'P' && fields[1] == 'K' && fields[2] == 3 && fields[3] == 4 &&
               header + 30 + word(26) + word(28) == data;
    }

    void Open() const
    {
        // A stored member's data are its bytes: read raw, they can be sought in.
        file_ = zip_fopen_index(archive_->archive_, member_.index, stored_ ? ZIP_FL_COMPRESSED : 0);
        if (file_ == nullptr)
            throw EArchiveError(archive_->MemberMessage(member_, Reason(zip_get_error(archive_->archive_))));
        position_ = 0;
    }

    std::string Reason(zip_error_t* error) const
    {
        if (zip_error_code_zip(error) == ZIP_ER_CRC)
            return "its data does not match its checksum";
        return std::string("the archive is damaged (") + zip_error_strerror(error) + ")";
    }

    [[noreturn]] void Fail(std::string_view reason) const
    {
        throw EArchiveError(archive_->MemberMessage(member_, reason));
    }

    // Reads n bytes at the file's position; fewer when its data end or fail.
    std::size_t ReadFile(std::byte* destination, std::size_t n, bool& failed) const
    {
        std::size_t done = 0;
        failed = false;
        while (done < n) {
            const zip_int64_t got = zip_fread(file_, destination + done, n - done);
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        position_ += static_cast<std::int64_t>(done);
        return done;
    }

    // Adds bytes read at offset to the checksum while the member is read front to back, and
    // fails at its end when the sum is not the member's.
    void SumFrontToBack(std::int64_t offset, const std::byte* bytes, std::size_t n) const
    {
        if (offset != checkedTo_)
            return;
        crc_ = libdeflate_crc32(crc_, bytes, n);
        checkedTo_ += static_cast<std::int64_t>(n);
        if (checkedTo_ == member_.size && crc_ != member_.crc)
            Fail("its data does not match its checksum");
    }

    std::size_t ReadStored(std::int64_t offset, std::byte* destination, std::size_t n) const
    {
        if (dataOffset_ >= 0)
            return ReadStoredInPlace(offset, destination, n);
        if (position_ != offset) {
            if (zip_fseek(file_, offset, SEEK_SET) != 0) {
                if (checked_)
                    Fail(Reason(zip_file_get_error(file_)));
                return 0;
            }
            position_ = offset;
        }
        bool failed = false;
        const std::size_t done = ReadFile(destination, n, failed);
        if (!checked_)
            return done;
        if (done < n)
            Fail(failed ? Reason(zip_file_get_error(file_)) : "its data does not match its declared size");
        SumFrontToBack(offset, destination, done);
        return done;
    }

    std::size_t ReadStoredInPlace(std::int64_t offset, std::byte* destination, std::size_t n) const
    {
        const std::size_t done = archive_->source_->ReadAt(dataOffset_ + offset, destination, n);
        if (!checked_)
            return done;
        if (done < n)
            Fail("its data does not match its declared size");
        SumFrontToBack(offset, destination, done);
        return done;
    }

    std::size_t ReadInflated(std::int64_t offset, std::byte* destination, std::size_t n) const
    {
        if (offset < position_) {
            zip_fclose(file_);
            file_ = nullptr;
            Open();
        }
        bool failed = false;
        std::array<std::byte, 64 * 1024> skipped;
        while (position_ < offset && !failed) {
            const auto step = static_cast<std::size_t>(std::min<std::int64_t>(offset - position_, skipped.size()));
            if (ReadFile(skipped.data(), step, failed) < step)
                break;
        }
        std::size_t done = 0;
        if (position_ == offset)
            done = ReadFile(destination, n, failed);
        if (done < n) {
            if (checked_)
                Fail(failed ? Reason(zip_file_get_error(file_)) : "its data does not match its declared size");
            return done;
        }
        if (position_ == member_.size)
            CheckEnd();
        return done;
    }

    // At the declared end of an inflated member: libzip compares the checksum and the size
    // when it finds the end of the data, which one more read looks for.
    void CheckEnd() const
    {
        std::byte probe{};
        const zip_int64_t more = zip_fread(file_, &probe, 1);
        if (more < 0 && checked_)
            Fail(Reason(zip_file_get_error(file_)));
        if (more > 0 && checked_)
            Fail("its data does not match its declared size");
        if (more != 0) {
            zip_fclose(file_);
            file_ = nullptr;
            Open();
        }
    }

    std::shared_ptr<ZipArchive> archive_;
    ZipMember member_;
    bool checked_;
    bool stored_;
    // What follows changes under the archive's lock only.
    mutable zip_file_t* file_ = nullptr;
    mutable std::int64_t position_ = 0;  // of file_, in the member's data
    mutable std::int64_t checkedTo_ = 0; // bytes read front to back and summed into crc_
    mutable std::uint32_t crc_ = 0;
    std::int64_t dataOffset_ = -1; // of a stored member's data in the archive; -1: read through libzip
};



namespace {

// libzip reads the archive's bytes through this: a read-only, seekable source over a ByteSource.

zip_int64_t ReadArchiveBytes(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& bytes = *static_cast<ZipArchiveBytes*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        bytes.position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        if (bytes.recording)
            bytes.readStarts.push_back(bytes.position);
        const std::size_t n = static_cast<std::size_t>(std::min<zip_uint64_t>(length, std::numeric_limits<std::int32_t>::max()));
        const std::size_t got = bytes.source->ReadAt(bytes.position, static_cast<std::byte*>(data), n);
        bytes.position += static_cast<std::int64_t>(got);
        return static_cast<zip_int64_t>(got);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(bytes.source->Size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&bytes.error, data, length);
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t position =
            zip_source_seek_compute_offset(static_cast<zip_uint64_t>(bytes.position),
                                           static_cast<zip_uint64_t>(bytes.source->Size()), data, length, &bytes.error);
        if (position < 0)
            return -1;
        bytes.position = position;
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return bytes.position;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&bytes.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

std::string ArchiveMessage(const std::string& path, std::string_view reason)
{
    return "Cannot read the archive " + Quoted(path) + ": " + std::string(reason);
}

std::string ZipArchive::MemberMessage(const ZipMember& member, std::string_view reason) const
{
    return "Cannot read " + Quoted(member.name) + " from the archive " + Quoted(path_) + ": " + std::string(reason);
}

ZipArchive::ZipArchive(std::unique_ptr<ByteSource> source, std::string path)
    : source_(std::move(source)), path_(std::move(path))
{
}

ZipArchive::~ZipArchive()
{
    if (archive_ != nullptr)
        zip_discard(archive_); // never writes
}

std::shared_ptr<ZipArchive> ZipArchive::OpenFile(const std::string& path)
{
    return Open(std::make_unique<FileByteSource>(path), path);
}

std::shared_ptr<ZipArchive> ZipArchive::Open(std::unique_ptr<ByteSource> source, const std::string& path)
{
    std::shared_ptr<ZipArchive> archive(new ZipArchive(std::move(source), path));
    archive->bytes_ = std::make_unique<ZipArchiveBytes>();
    ZipArchiveBytes* state = archive->bytes_.get();
    state->source = archive->source_.get();
    zip_error_init(&state->error);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* bytes = zip_source_function_create(ReadArchiveBytes, state, &error);
    if (bytes == nullptr)
        throw EArchiveError(ArchiveMessage(path, LibzipText(error)));
    archive->archive_ = zip_open_from_source(bytes, ZIP_RDONLY, &error);
    if (archive->archive_ == nullptr) {
        zip_source_free(bytes);
        throw EArchiveError(ArchiveMessage(path, "the archive is damaged (" + LibzipText(error) + ")"));
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive->archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive->archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0 ||
            st.name == nullptr)
            throw EArchiveError(ArchiveMessage(path, "the archive is damaged (" +
                                                         std::string(zip_strerror(archive->archive_)) + ")"));
        ZipMember member;
        member.index = static_cast<std::uint64_t>(i);
        member.name = st.name;
        if (member.name.empty() || member.name.back() == '/')
            continue; // a folder
        constexpr auto MaxSize = static_cast<zip_uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (st.size > MaxSize || st.comp_size > MaxSize)
            throw EArchiveError(archive->MemberMessage(member, "its data does not match its declared size"));
        member.size = static_cast<std::int64_t>(st.size);
        member.compressedSize = static_cast<std::int64_t>(st.comp_size);
        member.crc = st.crc;
        member.method = st.comp_method;
        member.encrypted = st.encryption_method != ZIP_EM_NONE;
        if ((st.valid & ZIP_STAT_MTIME) != 0)
            member.modified = static_cast<std::int64_t>(st.mtime);
        archive->members_.push_back(std::move(member));
    }
    return archive;
}

const ZipMember* ZipArchive::Find(std::string_view name) const
{
    const ZipMember* found = nullptr;
    for (const ZipMember& member : members_) {
        if (member.name == name)
            return &member;
        if (EqualIgnoringCase(member.name, name) && (found == nullptr || member.name < found->name))
            found = &member;
    }
    return found;
}

void ZipArchive::CheckReadable(const ZipMember& member) const
{
    if (member.encrypted)
        throw EArchiveError(MemberMessage(member, "it is encrypted"));
    if (member.method != ZIP_CM_STORE && member.method != ZIP_CM_DEFLATE)
        throw EArchiveError(MemberMessage(member, "it is compressed by a method that cannot be read (method " +
                                                      std::to_string(member.method) + ")"));
    // Nothing larger than the archive is read into memory, whatever its directory says.
    if (member.compressedSize > source_->Size())
        throw EArchiveError(MemberMessage(member, "its data does not match its declared size"));
    const bool sizesAgree = member.method == ZIP_CM_STORE
                                ? member.size == member.compressedSize
                                : member.size <= member.compressedSize * MaxDeflateRatio + DeflateSlack;
    if (!sizesAgree)
        throw EArchiveError(MemberMessage(member, "its data does not match its declared size"));
}

std::unique_ptr<ByteSource> ZipArchive::OpenStream(const ZipMember& member)
{
    CheckReadable(member);
    return std::make_unique<ZipMemberSource>(shared_from_this(), member, true);
}

std::unique_ptr<ByteSource> ZipArchive::OpenWhole(const ZipMember& member)
{
    CheckReadable(member);
    if (member.method != ZIP_CM_STORE)
        return Inflated(member);
    if (member.size > SmallMember)
        return std::make_unique<ZipMemberSource>(shared_from_this(), member, false);
    // A small member (a code-page file, a short table) is read whole and checked: its damage is
    // then reported as the archive's, not as a failed read of the file.
    auto bytes = std::make_shared<std::vector<std::byte>>(static_cast<std::size_t>(member.size));
    const ZipMemberSource checked(shared_from_this(), member, true);
    if (checked.ReadAt(0, bytes->data(), bytes->size()) != bytes->size())
        throw EArchiveError(MemberMessage(member, "its data does not match its declared size"));
    return std::make_unique<MemoryByteSource>(MemoryByteSource::Bytes(std::move(bytes)));
}

std::unique_ptr<ByteSource> ZipArchive::Inflated(const ZipMember& member)
{
    // Inflated as a stream straight into its buffer: libdeflate, quicker, would need the whole
    // compressed data in memory beside it, at the peak of a load (a table is read after the
    // main file's shapes).
    auto inflated = std::make_shared<std::vector<std::byte>>(static_cast<std::size_t>(member.size));
    const ZipMemberSource stream(shared_from_this(), member, true);
    if (stream.ReadAt(0, inflated->data(), inflated->size()) != inflated->size())
        throw EArchiveError(MemberMessage(member, "its data does not match its declared size"));
    return std::make_unique<MemoryByteSource>(MemoryByteSource::Bytes(std::move(inflated)));
}

} // namespace quenby
