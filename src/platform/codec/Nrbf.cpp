/*
 * Writes and reads a fixed sequence of binary records that carries one object made of floats. The
 * writer appends fields to a growing buffer, and the reader walks the same fields in the same
 * order, comparing each with the expected shape. Read methods return an empty optional on a short
 * stream, and the Expect methods pass that on as false, so the first error message is the one
 * kept. A change to the layout has to be made in both WriteSingles and ReadSingles.
 */
#include "platform/codec/Nrbf.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <optional>

namespace pb {
namespace {

// Record type bytes and enumerations of the format.
constexpr uint8_t kSerializedStreamHeader = 0;
constexpr uint8_t kClassWithMembersAndTypes = 5;
constexpr uint8_t kMessageEnd = 11;
constexpr uint8_t kBinaryLibrary = 12;
constexpr uint8_t kBinaryTypePrimitive = 0;
constexpr uint8_t kPrimitiveSingle = 11;
// The writer's own ids; the reader accepts other positive ids as long as they are used
// consistently.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;

// Builds the stream in memory, with integers in little-endian order whatever the host uses.
class Writer {
public:
    void U8(uint8_t v) { out.push_back(v); }
    void I32(int32_t v) {
        uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
    }
    // Stores the bit pattern rather than a converted number, so 1.0 becomes the bytes 00 00 80 3f.
    void F32(float v) { I32(std::bit_cast<int32_t>(v)); }
    void String(const std::string& s) {
        // LengthPrefixedString: the length in 7-bit groups, low group first.
        size_t n = s.size();
        // Runs at least once, because an empty string still needs its zero length byte. The high
        // bit says that more groups follow: a length of 200 is written as c8 01.
        do {
            uint8_t b = n & 0x7f;
            n >>= 7;
            out.push_back(n ? uint8_t(b | 0x80) : b);
        } while (n);
        out.insert(out.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> out;
};

// A cursor over borrowed bytes. pos never goes past the end, because Need is called before each
// advance.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes, std::string* error) : bytes(bytes), error(error) {}

    // Always returns false, so callers can report and leave in one statement. The message quotes
    // pos, which is why callers move it back to the start of a bad field first.
    bool Fail(const std::string& what) {
        if (error) *error = "MS-NRBF: " + what + " at offset " + std::to_string(pos);
        return false;
    }
    bool Need(size_t n, const char* what) {
        // Compares with what is left instead of adding n to pos, so a huge length from the stream
        // cannot overflow.
        if (bytes.size() - pos >= n) return true;
        return Fail(std::string("stream ends inside ") + what);
    }
    std::optional<uint8_t> U8(const char* what) {
        if (!Need(1, what)) return std::nullopt;
        return bytes[pos++];
    }
    std::optional<int32_t> I32(const char* what) {
        if (!Need(4, what)) return std::nullopt;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= uint32_t(bytes[pos + i]) << (8 * i);
        pos += 4;
        return int32_t(u);
    }
    std::optional<std::string> String(const char* what) {
        size_t n = 0;
        for (int shift = 0;; shift += 7) {
            // At most five length bytes are taken, with shifts 0 to 28; a fifth byte that still
            // announces another is an error.
            if (shift > 28) {
                Fail(std::string("overlong length of ") + what);
                return std::nullopt;
            }
            auto b = U8(what);
            if (!b) return std::nullopt;
            n |= size_t(*b & 0x7f) << shift;
            if (!(*b & 0x80)) break;
        }
        // The announced length is checked against the remaining bytes before a string is allocated
        // for it.
        if (!Need(n, what)) return std::nullopt;
        std::string s(reinterpret_cast<const char*>(&bytes[pos]), n);
        pos += n;
        return s;
    }
    bool Expect(std::optional<int32_t> got, int32_t want, const char* what) {
        // An empty value means the read has already failed and reported, so its message is left
        // alone.
        if (!got) return false;
        if (*got == want) return true;
        // Steps back over the four bytes just read, so the error gives the offset where the field
        // starts.
        pos -= 4;
        return Fail(std::string(what) + " is " + std::to_string(*got) + ", expected " + std::to_string(want));
    }
    bool ExpectByte(std::optional<uint8_t> got, uint8_t want, const char* what) {
        if (!got) return false;
        if (*got == want) return true;
        --pos;
        return Fail(std::string(what) + " is " + std::to_string(*got) + ", expected " + std::to_string(want));
    }
    bool ExpectString(const std::string& want, const char* what) {
        size_t at = pos;
        auto got = String(what);
        if (!got) return false;
        if (*got == want) return true;
        // The length prefix varies in size, so the start was saved rather than worked out
        // backwards.
        pos = at;
        return Fail(std::string(what) + " is \"" + Printable(*got) + "\", expected \"" + want + "\"");
    }
    // Makes text from the stream fit for an error message: at most 80 bytes, with unprintable ones
    // shown as "?".
    static std::string Printable(const std::string& s) {
        std::string r;
        for (char c : s.substr(0, 80)) r += (c >= 0x20 && c < 0x7f) ? c : '?';
        return r;
    }

    std::span<const uint8_t> bytes;
    size_t pos = 0;
    std::string* error;
};

}  // namespace

std::vector<uint8_t> Nrbf::WriteSingles(const SingleClass& shape, std::span<const float> values) {
    // Values are matched to members by position alone, so there must be exactly one per name.
    assert(values.size() == shape.memberNames.size());
    Writer w;
    w.U8(kSerializedStreamHeader);
    w.I32(kRootId);
    w.I32(-1);  // HeaderId
    w.I32(1);   // MajorVersion
    w.I32(0);   // MinorVersion

    w.U8(kBinaryLibrary);
    w.I32(kLibraryId);
    w.String(shape.libraryName);

    w.U8(kClassWithMembersAndTypes);
    w.I32(kRootId);  // ObjectId
    w.String(shape.className);
    w.I32(int32_t(shape.memberNames.size()));
    for (const std::string& name : shape.memberNames) w.String(name);
    // The type bytes of all members come first, then the primitive types of all members; the two
    // are not interleaved.
    for (size_t i = 0; i < shape.memberNames.size(); ++i) w.U8(kBinaryTypePrimitive);
    for (size_t i = 0; i < shape.memberNames.size(); ++i) w.U8(kPrimitiveSingle);
    w.I32(kLibraryId);

    for (float v : values) w.F32(v);
    w.U8(kMessageEnd);
    // Returning a member of a local object would copy it without the explicit move.
    return std::move(w.out);
}

bool Nrbf::ReadSingles(std::span<const uint8_t> bytes, const SingleClass& shape, std::vector<float>& values,
                       std::string* error) {
    // Cleared at the start, so values stays empty on every failure.
    values.clear();
    Reader r(bytes, error);
    if (bytes.empty()) return r.Fail("empty stream");

    if (!r.ExpectByte(r.U8("record type"), kSerializedStreamHeader, "record type (SerializationHeaderRecord)"))
        return false;
    auto rootId = r.I32("SerializationHeaderRecord");
    if (!rootId) return false;
    // Any positive root id will do, but the class record below must repeat it as its ObjectId.
    if (*rootId <= 0) {
        r.pos -= 4;
        return r.Fail("RootId " + std::to_string(*rootId) + " is not positive");
    }
    if (!r.Expect(r.I32("SerializationHeaderRecord"), -1, "HeaderId") ||
        !r.Expect(r.I32("SerializationHeaderRecord"), 1, "MajorVersion") ||
        !r.Expect(r.I32("SerializationHeaderRecord"), 0, "MinorVersion"))
        return false;

    if (!r.ExpectByte(r.U8("record type"), kBinaryLibrary, "record type (BinaryLibrary)")) return false;
    auto libraryId = r.I32("BinaryLibrary");
    if (!libraryId) return false;
    // The library id must differ from the root id, and the class record must name it again after
    // its member types.
    if (*libraryId <= 0 || *libraryId == *rootId) {
        r.pos -= 4;
        return r.Fail("LibraryId " + std::to_string(*libraryId) + " is not a free positive id");
    }
    if (!r.ExpectString(shape.libraryName, "LibraryName")) return false;

    // The chain stops at the first mismatch, so the reads happen strictly in stream order.
    if (!r.ExpectByte(r.U8("record type"), kClassWithMembersAndTypes, "record type (ClassWithMembersAndTypes)") ||
        !r.Expect(r.I32("ClassWithMembersAndTypes"), *rootId, "ObjectId") ||
        !r.ExpectString(shape.className, "class name") ||
        !r.Expect(r.I32("ClassWithMembersAndTypes"), int32_t(shape.memberNames.size()), "MemberCount"))
        return false;
    for (const std::string& name : shape.memberNames)
        if (!r.ExpectString(name, "member name")) return false;
    for (size_t i = 0; i < shape.memberNames.size(); ++i)
        if (!r.ExpectByte(r.U8("BinaryTypeEnums"), kBinaryTypePrimitive, "BinaryTypeEnum")) return false;
    for (size_t i = 0; i < shape.memberNames.size(); ++i)
        if (!r.ExpectByte(r.U8("AdditionalInfos"), kPrimitiveSingle, "PrimitiveTypeEnum")) return false;
    if (!r.Expect(r.I32("ClassWithMembersAndTypes"), *libraryId, "LibraryId of the class")) return false;

    // Values are gathered aside and handed over only once the end marker and the stream length
    // have been checked.
    std::vector<float> read;
    for (size_t i = 0; i < shape.memberNames.size(); ++i) {
        auto v = r.I32("member values");
        if (!v) return false;
        read.push_back(std::bit_cast<float>(*v));
    }
    if (!r.ExpectByte(r.U8("record type"), kMessageEnd, "record type (MessageEnd)")) return false;
    // Nothing may follow the end marker.
    if (r.pos != bytes.size())
        return r.Fail(std::to_string(bytes.size() - r.pos) + " bytes after MessageEnd");
    values = std::move(read);
    return true;
}

}  // namespace pb
