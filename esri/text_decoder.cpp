#include "text_decoder.h"

#include "text_util.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <stdexcept>

namespace quenby {

namespace {

constexpr char16_t Replacement = 0xFFFD;
constexpr auto DecoderFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

struct CodePageName {
    int codePage;
    const char* name;
    bool singleByte;
};

constexpr std::array<CodePageName, 29> CodePageNames{{
    {874, "windows-874", true},   {1250, "windows-1250", true}, {1251, "windows-1251", true},
    {1252, "windows-1252", true}, {1253, "windows-1253", true}, {1254, "windows-1254", true},
    {1255, "windows-1255", true}, {1256, "windows-1256", true}, {1257, "windows-1257", true},
    {1258, "windows-1258", true}, {932, "Shift_JIS", false},    {936, "GBK", false},
    {949, "windows-949", false},  {950, "Big5", false},         {437, "IBM437", true},
    {737, "IBM737", true},        {775, "IBM775", true},        {850, "IBM850", true},
    {852, "IBM852", true},        {855, "IBM855", true},        {857, "IBM857", true},
    {860, "IBM860", true},        {861, "IBM861", true},        {862, "IBM862", true},
    {863, "IBM863", true},        {864, "IBM864", true},        {865, "IBM865", true},
    {866, "IBM866", true},        {869, "IBM869", true},
}};

bool IsSingleByte(std::string_view name)
{
    if (name.size() > 9 && EqualIgnoringCase(name.substr(0, 9), "ISO-8859-"))
        return true;
    return std::any_of(CodePageNames.begin(), CodePageNames.end(), [&](const CodePageName& entry) {
        return entry.singleByte && EqualIgnoringCase(entry.name, name);
    });
}

// Every byte of a single-byte encoding as UTF-16 and as UTF-8.
struct ByteTable {
    std::array<char16_t, 256> utf16{};
    std::array<std::array<char, 4>, 256> utf8{}; // bytes, then the length in the last slot
    bool asciiIdentity = true;                    // 0x00-0x7F stand for themselves
};

void PutUtf8(std::array<char, 4>& out, char16_t c)
{
    if (c < 0x80) {
        out = {static_cast<char>(c), 0, 0, 1};
    } else if (c < 0x800) {
        out = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F)), 0, 2};
    } else {
        out = {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
               static_cast<char>(0x80 | (c & 0x3F)), 3};
    }
}

std::shared_ptr<const ByteTable> BuildByteTable(const char* name)
{
    auto table = std::make_shared<ByteTable>();
    QStringDecoder decoder(name, DecoderFlags);
    for (int byte = 0; byte < 256; ++byte) {
        char16_t c;
        if (byte < 0x20 || byte == 0x7F) {
            c = static_cast<char16_t>(byte); // control characters stand for themselves in every code page
        } else {
            const char in = static_cast<char>(byte);
            const QString out = decoder.decode(QByteArrayView(&in, 1));
            c = out.size() == 1 ? out[0].unicode() : Replacement;
            // ICU marks bytes it cannot map with SUB; Windows leaves bytes 0x80-0x9F that its
            // table does not define as the C1 control of the same number.
            if (c == 0x1A || (c >= 0xD800 && c <= 0xDFFF) || (byte >= 0x80 && byte <= 0x9F && c == byte))
                c = Replacement;
        }
        table->utf16[static_cast<std::size_t>(byte)] = c;
        PutUtf8(table->utf8[static_cast<std::size_t>(byte)], c);
        if (byte < 0x80 && c != byte)
            table->asciiIdentity = false;
    }
    return table;
}

// Tables are built once per encoding and shared by every decoder.
std::shared_ptr<const ByteTable> CachedByteTable(const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const ByteTable>> tables;
    const std::lock_guard lock(mutex);
    auto& table = tables[name];
    if (!table)
        table = BuildByteTable(name.c_str());
    return table;
}

bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Length of the valid UTF-8 prefix of bytes.
std::size_t ValidUtf8Length(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // no overlong forms
            if (c == 0xED)
                high = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        } else {
            return i;
        }
        if (i + length > n || p[i + 1] < low || p[i + 1] > high)
            return i;
        for (std::size_t k = 2; k < length; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
        i += length;
    }
    return n;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool IsDoubleByteCodePage(std::string_view name)
{
    return std::any_of(CodePageNames.begin(), CodePageNames.end(), [&](const CodePageName& entry) {
        return !entry.singleByte && EqualIgnoringCase(entry.name, name);
    });
}

} // namespace

int CodePageOfCharset(std::uint8_t charset)
{
    switch (charset) {
    case 128: return 932;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 1252;
    }
}

std::string EncodingNameOfCodePage(int codePage)
{
    for (const CodePageName& entry : CodePageNames)
        if (entry.codePage == codePage)
            return entry.name;
    return {};
}

struct TextDecoder::Impl {
    // DoubleByte: the Windows double-byte code pages (932, 936, 949, 950); Other: any other
    // encoding the platform knows, decoded as it is.
    enum class Kind { SingleByte, Utf8, DoubleByte, Other };

    std::string name;
    Kind kind = Kind::Other;
    std::shared_ptr<const ByteTable> table;
    mutable QStringDecoder decoder;
    mutable std::string run;    // scratch for DecodeDoubleByte
    bool asciiIdentity = false; // texts of bytes 0x00-0x7F decode to themselves

    QString DecodeDoubleByte(std::string_view bytes) const;
    bool DecodesAsciiToItself() const;
};

// ICU's tables for these code pages swap some control characters (0x1A, 0x1C, 0x7F), turn a
// byte they cannot decode into SUB (U+001A) and drop an incomplete sequence at the end. Control
// bytes are never part of a sequence in these code pages, so they stand for themselves and the
// runs between them are decoded alone, each with a line feed behind it: a lead byte at the end
// of a run then shows as SUB too, and every SUB from a run means a fault.
QString TextDecoder::Impl::DecodeDoubleByte(std::string_view bytes) const
{
    QString result;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto control = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), IsControl);
        const auto end = static_cast<std::size_t>(control - bytes.begin());
        if (end > start) {
            run.assign(bytes.substr(start, end - start));
            run += '\n';
            QString decoded = decoder.decode(QByteArrayView(run.data(), static_cast<qsizetype>(run.size())));
            decoder.resetState();
            if (!decoded.isEmpty() && decoded.back() == u'\n')
                decoded.chop(1);
            for (QChar& c : decoded)
                if (c == QChar(0x1A))
                    c = QChar(Replacement);
            if (result.isEmpty())
                result = std::move(decoded);
            else
                result += decoded;
        }
        if (end < bytes.size())
            result += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[end])));
        start = end + 1;
    }
    return result;
}

bool TextDecoder::Impl::DecodesAsciiToItself() const
{
    std::string ascii(0x80, '\0');
    for (int byte = 0; byte < 0x80; ++byte)
        ascii[static_cast<std::size_t>(byte)] = static_cast<char>(byte);
    const QString decoded = kind == Kind::DoubleByte
                                ? DecodeDoubleByte(ascii)
                                : decoder.decode(QByteArrayView(ascii.data(), static_cast<qsizetype>(ascii.size())));
    decoder.resetState();
    return decoded == QString::fromLatin1(ascii.data(), static_cast<qsizetype>(ascii.size()));
}

TextDecoder::TextDecoder(const std::string& encodingName) : impl_(std::make_unique<Impl>())
{
    impl_->name = encodingName;
    if (encodingName.empty() || encodingName.find('\0') != std::string::npos)
        throw std::invalid_argument("Unknown encoding \"" + encodingName + "\"");
    impl_->decoder = QStringDecoder(encodingName.c_str(), DecoderFlags);
    if (!impl_->decoder.isValid())
        throw std::invalid_argument("Unknown encoding \"" + encodingName + "\"");
    if (EqualIgnoringCase(encodingName, "UTF-8")) {
        impl_->kind = Impl::Kind::Utf8;
    } else if (IsSingleByte(encodingName)) {
        impl_->kind = Impl::Kind::SingleByte;
        impl_->table = CachedByteTable(encodingName);
    } else {
        impl_->kind = IsDoubleByteCodePage(encodingName) ? Impl::Kind::DoubleByte : Impl::Kind::Other;
        impl_->asciiIdentity = impl_->DecodesAsciiToItself();
    }
}

TextDecoder::~TextDecoder() = default;
TextDecoder::TextDecoder(TextDecoder&&) noexcept = default;
TextDecoder& TextDecoder::operator=(TextDecoder&&) noexcept = default;

const std::string& TextDecoder::Name() const { return impl_->name; }

QString TextDecoder::Decode(std::string_view bytes) const
{
    const auto size = static_cast<qsizetype>(bytes.size());
    switch (impl_->kind) {
    case Impl::Kind::SingleByte: {
        QString text(size, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (const char c : bytes)
            *out++ = impl_->table->utf16[static_cast<unsigned char>(c)];
        return text;
    }
    case Impl::Kind::Utf8:
        // fromUtf8 would drop a leading byte order mark, which is text here like any other.
        if (ValidUtf8Length(bytes) == bytes.size() && !bytes.starts_with("\xEF\xBB\xBF"))
            return QString::fromUtf8(bytes.data(), size);
        return impl_->decoder.decode(QByteArrayView(bytes.data(), size));
    case Impl::Kind::DoubleByte:
    case Impl::Kind::Other:
        if (impl_->asciiIdentity && IsAscii(bytes))
            return QString::fromLatin1(bytes.data(), size);
        if (impl_->kind == Impl::Kind::DoubleByte)
            return impl_->DecodeDoubleByte(bytes);
        return impl_->decoder.decode(QByteArrayView(bytes.data(), size));
    }
    return {};
}

std::string TextDecoder::DecodeToUtf8(std::string_view bytes) const
{
    switch (impl_->kind) {
    case Impl::Kind::SingleByte: {
        const ByteTable& table = *impl_->table;
        if (table.asciiIdentity && IsAscii(bytes))
            return std::string(bytes);
        std::string text;
        text.resize(bytes.size() * 3);
        char* out = text.data();
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80 && table.asciiIdentity) {
                *out++ = c;
                continue;
            }
            const auto& utf8 = table.utf8[byte];
            const int length = utf8[3];
            for (int k = 0; k < length; ++k)
                *out++ = utf8[static_cast<std::size_t>(k)];
        }
        text.resize(static_cast<std::size_t>(out - text.data()));
        return text;
    }
    case Impl::Kind::Utf8:
        if (ValidUtf8Length(bytes) == bytes.size())
            return std::string(bytes);
        break;
    case Impl::Kind::DoubleByte:
    case Impl::Kind::Other:
        if (impl_->asciiIdentity && IsAscii(bytes))
            return std::string(bytes);
        break;
    }
    return Decode(bytes).toStdString();
}

} // namespace quenby
