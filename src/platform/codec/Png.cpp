/*
 * Encodes RGBA pixels to PNG on several threads and decodes PNG to RGBA through libpng. The
 * encoder splits the rows into segments, and each worker filters, compresses and checksums its own
 * one without touching the others. After all workers have joined, the pieces are appended in row
 * order inside a single IDAT chunk, and their checksums are combined rather than computed again.
 * Any failed segment makes the whole result empty. The decoder reads the header first and checks
 * the dimensions before it allocates pixels.
 */
#include "platform/codec/Png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace pb {
namespace {

// The encoder writes the PNG container itself so that deflate can run on several threads: the rows
// are cut into segments, each deflated on its own and ended with a sync flush, and the pieces are
// joined into one standard zlib stream (any decoder reads it). Paeth filtering with zlib's RLE
// strategy at level 1 gave the best size for its speed on painted pages (see bench/storage_png.cpp).
constexpr int kLevel = 1;
constexpr int kStrategy = Z_RLE;
constexpr int kMaxThreads = 8;

// Predicts a byte from its left (a), upper (b) and upper-left (c) neighbours by choosing the one
// nearest to a + b - c. With a = 10, b = 20 and c = 10 the target is 20, so b is chosen. Ties go
// to a, then b; decoders use the same order, so changing it would corrupt images.
inline uint8_t Paeth(int a, int b, int c) {
    int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// out needs room for rowBytes + 1 bytes. Differences wrap modulo 256, and the decoder's addition
// wraps the same way.
void FilterRowPaeth(const uint8_t* row, const uint8_t* up, size_t rowBytes, uint8_t* out) {
    out[0] = 4;  // filter type Paeth
    ++out;
    if (!up) {  // first row: Paeth with no row above is Sub
        for (size_t i = 0; i < rowBytes; ++i) out[i] = uint8_t(row[i] - (i >= 4 ? row[i - 4] : 0));
        return;
    }
    // The first pixel has no left neighbour, and Paeth then reduces to the byte above.
    for (size_t i = 0; i < 4 && i < rowBytes; ++i) out[i] = uint8_t(row[i] - up[i]);
    for (size_t i = 4; i < rowBytes; ++i) out[i] = uint8_t(row[i] - Paeth(row[i - 4], up[i], up[i - 4]));
}

// The row range and last are set before a worker starts; the worker fills in the rest. ok stays
// false unless every step succeeded.
struct Segment {
    int firstRow = 0, rowCount = 0;
    bool last = false;
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    size_t filteredBytes = 0;
    uLong crc = 0;
    bool ok = false;
};

void EncodeSegment(const uint8_t* rgba, int width, Segment& seg) {
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> filtered(size_t(seg.rowCount) * (rowBytes + 1));
    for (int r = 0; r < seg.rowCount; ++r) {
        int y = seg.firstRow + r;
        const uint8_t* row = rgba + size_t(y) * rowBytes;
        // The row above is read from the source image even when it belongs to the previous
        // segment, so the filtered bytes do not depend on where the cuts fall.
        FilterRowPaeth(row, y > 0 ? row - rowBytes : nullptr, rowBytes, &filtered[size_t(r) * (rowBytes + 1)]);
    }
    seg.filteredBytes = filtered.size();
    seg.adler = adler32(1, filtered.data(), uInt(filtered.size()));

    z_stream zs{};
    // Negative window bits select raw deflate with no header or checksum, since one zlib wrapper
    // goes around all the segments.
    if (deflateInit2(&zs, kLevel, Z_DEFLATED, -15, 8, kStrategy) != Z_OK) return;
    seg.deflated.resize(deflateBound(&zs, uLong(filtered.size())) + 16);
    zs.next_in = filtered.data();
    zs.avail_in = uInt(filtered.size());
    zs.next_out = seg.deflated.data();
    zs.avail_out = uInt(seg.deflated.size());
    // A sync flush ends on a byte boundary without marking the stream as finished, so the next
    // segment can be appended directly. Only the last segment closes the stream.
    int rc = deflate(&zs, seg.last ? Z_FINISH : Z_SYNC_FLUSH);
    // Output space left over shows that the flush was completed and not cut short.
    bool done = seg.last ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0);
    seg.deflated.resize(zs.total_out);
    deflateEnd(&zs);
    if (!done) return;
    seg.crc = crc32(0, seg.deflated.data(), uInt(seg.deflated.size()));
    seg.ok = true;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, uint32_t len) {
    PutU32(out, len);
    // The CRC covers the type and the data but not the length, so it starts after the length
    // field.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (len) out.insert(out.end(), data, data + len);
    PutU32(out, uint32_t(crc32(0, &out[start], uInt(len + 4))));
}

}  // namespace

std::vector<uint8_t> Png::Encode(const uint8_t* rgba, int width, int height, const EncodeOptions& options) {
    if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};

    int threads = options.threads;
    if (threads <= 0) threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMaxThreads)));
    size_t rawBytes = size_t(width) * 4 * size_t(height);
    // One segment per minSegmentBytes of pixels, at least one, and no more than the threads or
    // rows. A 1000x1000 image is 4,000,000 bytes, so a minimum of 1,000,000 with 8 threads gives 4
    // segments.
    int segCount = int(std::clamp<size_t>(rawBytes / std::max<size_t>(options.minSegmentBytes, 1), 1, size_t(std::min(threads, height))));
    std::vector<Segment> segs(segCount);
    for (int i = 0, row = 0; i < segCount; ++i) {
        // The first segments take the leftover rows: 10 rows in 4 segments are split 3, 3, 2, 2.
        int rows = height / segCount + (i < height % segCount ? 1 : 0);
        segs[i].firstRow = row;
        segs[i].rowCount = rows;
        segs[i].last = i == segCount - 1;
        row += rows;
    }
    {
        // The jthreads join when this block ends, which must happen before the segments are read
        // below. segs is not resized while they run, so their references stay valid.
        std::vector<std::jthread> workers;
        for (int i = 1; i < segCount; ++i) workers.emplace_back([&, i] { EncodeSegment(rgba, width, segs[i]); });
        EncodeSegment(rgba, width, segs[0]);
    }

    // Two bytes of zlib header and four of Adler-32.
    size_t idatLen = 2 + 4;
    for (const Segment& s : segs) {
        if (!s.ok) return {};
        idatLen += s.deflated.size();
    }
    // PNG limits a chunk's length to 2^31 - 1.
    if (idatLen > 0x7fffffffu) return {};

    std::vector<uint8_t> out;
    out.reserve(idatLen + 64);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), kSignature, kSignature + 8);
    uint8_t ihdr[13] = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                        uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                        8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, adaptive filtering, no interlace
    PutChunk(out, "IHDR", ihdr, 13);

    // One IDAT: zlib header, the joined segments, the Adler-32 of all filtered bytes.
    PutU32(out, uint32_t(idatLen));
    const uint8_t zhdr[2] = {0x78, 0x01};
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
    crc = crc32(crc, zhdr, 2);
    out.insert(out.end(), {'I', 'D', 'A', 'T', zhdr[0], zhdr[1]});
    uLong adler = 1;
    for (const Segment& s : segs) {
        out.insert(out.end(), s.deflated.begin(), s.deflated.end());
        // The CRC runs over compressed bytes and the Adler-32 over filtered ones, so each combine
        // takes a different length. Both depend on the segments coming in order.
        crc = crc32_combine(crc, s.crc, z_off_t(s.deflated.size()));
        adler = adler32_combine(adler, s.adler, z_off_t(s.filteredBytes));
    }
    uint8_t adlerBytes[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
    out.insert(out.end(), adlerBytes, adlerBytes + 4);
    crc = crc32(crc, adlerBytes, 4);
    PutU32(out, uint32_t(crc));
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

bool Png::Decode(std::span<const uint8_t> png, Image& out, std::string* error) {
    out = {};
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        out = {};
        return false;
    };
    if (png.empty()) return fail("no PNG data (0 bytes)");
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) return fail("not a PNG file (bad signature)");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return fail(std::string("bad PNG header: ") + image.message);
    // The product is taken in 64 bits so that it cannot overflow before the comparison.
    if (image.width == 0 || image.height == 0 || image.width > uint32_t(kMaxSide) ||
        image.height > uint32_t(kMaxSide) || int64_t(image.width) * image.height > kMaxPixels) {
        // libpng holds read state after the header, which has to be released when the read is not
        // finished.
        png_image_free(&image);
        return fail("PNG size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                    " is out of range");
    }
    // Asks libpng to convert every colour type to four bytes per pixel, which the buffer size
    // below relies on.
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        std::string why = std::string("bad PNG data: ") + image.message;
        png_image_free(&image);
        return fail(why);
    }
    return true;
}

}  // namespace pb
