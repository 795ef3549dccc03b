/*
 * Serves shapelib's file calls from byte spans in memory. The constructor publishes its map
 * through a file-level pointer and fills the hook table; opens look names up in that map, and
 * reads and seeks then move a position kept per handle. The pointer and the last error text are
 * shared by the whole process, so sets must follow one another, on one thread at a time.
 */
#include "shapelib_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace quenby::differential {

namespace {

const std::map<std::string, std::span<const std::byte>>* current = nullptr;

struct OpenFile {
    std::span<const std::byte> bytes;
    std::size_t position = 0;
};

OpenFile* Open(SAFile file) { return reinterpret_cast<OpenFile*>(file); }

SAFile OpenMemory(const char* name, const char* access)
{
    if (!current || std::strpbrk(access, "wa+"))
        return nullptr;
    const auto found = current->find(name);
    if (found == current->end())
        return nullptr;
    // The handle copies the span, so a later Add under this name affects only later opens.
    // CloseMemory frees it.
    return reinterpret_cast<SAFile>(new OpenFile{found->second});
}

// As fread: whole items counted, the bytes of a last partial item copied all the same.
SAOffset ReadMemory(void* destination, SAOffset size, SAOffset count, SAFile file)
{
    OpenFile& open = *Open(file);
    if (size == 0 || count == 0 || open.position >= open.bytes.size())
        return 0;
    const std::size_t available = open.bytes.size() - open.position;
    // Dividing avoids overflow in size * count. With size 4, count 3 and 10 bytes left, 3 > 10 /
    // 4, so 10 bytes are copied and 2 items returned.
    const std::size_t n = count <= available / size ? size * count : available;
    std::memcpy(destination, open.bytes.data() + open.position, n);
    open.position += n;
    return n / size;
}

SAOffset WriteMemory(void*, SAOffset, SAOffset, SAFile) { return 0; }

SAOffset SeekMemory(SAFile file, SAOffset offset, int whence)
{
    OpenFile& open = *Open(file);
    // SAOffset is unsigned: SEEK_CUR and SEEK_END with a negative offset come as its wrap.
    std::size_t base = 0;
    if (whence == SEEK_CUR)
        base = open.position;
    else if (whence == SEEK_END)
        base = open.bytes.size();
    // A position past the end is accepted; ReadMemory then returns 0.
    open.position = base + offset;
    return 0;
}

SAOffset TellMemory(SAFile file) { return Open(file)->position; }
int FlushMemory(SAFile) { return 0; }

int CloseMemory(SAFile file)
{
    delete Open(file);
    return 0;
}

int RemoveMemory(const char*) { return -1; }
std::string lastError;
void KeepError(const char* message) { lastError = message; }
double AsciiToFloat(const char* text) { return std::strtod(text, nullptr); }

} // namespace

ShapelibMemoryFiles::ShapelibMemoryFiles(std::map<std::string, std::span<const std::byte>> files)
    : files_(std::move(files))
{
    // Throwing here leaves the earlier set in use, as no destructor runs for this object.
    if (current)
        throw std::logic_error("one set of shapelib memory files at a time");
    current = &files_;
    lastError.clear();
    // Defaults go in first, since they would overwrite the hooks set below.
    SASetupDefaultHooks(&hooks_);
    hooks_.FOpen = OpenMemory;
    hooks_.FRead = ReadMemory;
    hooks_.FWrite = WriteMemory;
    hooks_.FSeek = SeekMemory;
    hooks_.FTell = TellMemory;
    hooks_.FFlush = FlushMemory;
    hooks_.FClose = CloseMemory;
    hooks_.Remove = RemoveMemory;
    hooks_.Error = KeepError;
    hooks_.Atof = AsciiToFloat;
}

ShapelibMemoryFiles::~ShapelibMemoryFiles() { current = nullptr; }

std::string ShapelibMemoryFiles::LastError() const { return lastError; }

} // namespace quenby::differential
