/*
 * Pins the stored text of a color byte for byte and checks what comes back from good, empty and
 * damaged text. ExpectedRecord builds the record by hand with Bytes; it is the reference for
 * SerializeColor and also the good record that the malformed cases patch, extend or cut.
 * DeserializeStringSerializedToObj gives the reason of a failure through its error argument, while
 * DeserializeColor turns a failure into opaque black and one log line. The last test covers the
 * small alpha and vector helpers.
 */
#include <gtest/gtest.h>

#include "gallery/storage/BexoUtil.h"
#include "platform/codec/Base64.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"

namespace {

// The stored color record written out by hand from the format's record layout.
struct Bytes {
    std::vector<uint8_t> v;
    // The comma expression appends first and then returns the object, so calls can be chained in
    // record order.
    Bytes& U8(uint8_t b) { return v.push_back(b), *this; }
    Bytes& I32(int32_t x) {
        // Lowest byte first: 1 becomes 01 00 00 00. The unsigned cast gives -1 the four bytes ff
        // ff ff ff.
        for (int k = 0; k < 4; ++k) v.push_back(uint8_t(uint32_t(x) >> (8 * k)));
        return *this;
    }
    // The length is written as one byte, which fits the format for strings below 128 bytes. The
    // longest one here, the library name, has 70.
    Bytes& Str(const std::string& s) {
        v.push_back(uint8_t(s.size()));
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Raw(std::initializer_list<uint8_t> b) { return v.insert(v.end(), b), *this; }
};

// The malformed cases address this record by offset, so a change here moves them. The header takes
// bytes 0 to 16, the library record 17 to 92, the class record starts at 93, the channel values at
// 139, and the end mark is byte 151.
std::vector<uint8_t> ExpectedRecord() {
    Bytes b;
    b.U8(0).I32(1).I32(-1).I32(1).I32(0);
    b.U8(12).I32(2).Str("GameCodeLibrary, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    b.U8(5).I32(1).Str("BexoUtil+ColorStruct").I32(3).Str("r").Str("g").Str("b");
    // Three type bytes for the members, three for their primitive types, then library id 2, which
    // must match the id given to the library above.
    b.Raw({0, 0, 0, 11, 11, 11}).I32(2);
    b.Raw({0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x3f, 0x00, 0x00, 0x80, 0x3e});  // 1, 0.5, 0.25
    b.U8(11);
    return b.v;
}

TEST(BexoUtilColorTest, StoresTheColorRecordByteForByte) {
    std::vector<uint8_t> expected = ExpectedRecord();
    ASSERT_EQ(expected.size(), 152u);

    // The alpha of 0.3 is not part of the record, so it reads back as 1 below.
    std::string text = BexoUtil::SerializeColor({1, 0.5f, 0.25f, 0.3f});
    // 152 bytes are 50 groups of three and two bytes over: 51 groups of four characters, 204 in
    // all, with a single padding sign.
    EXPECT_EQ(text.size(), 204u);
    EXPECT_EQ(text.back(), '=');
    EXPECT_NE(text[text.size() - 2], '=');
    std::vector<uint8_t> stored;
    ASSERT_TRUE(pb::Base64::Decode(text, stored));
    EXPECT_EQ(stored, expected);

    pb::LogCapture log;
    EXPECT_EQ(BexoUtil::DeserializeColor(text), (pb::Color{1, 0.5f, 0.25f, 1}));
    EXPECT_TRUE(log.Lines().empty());
}

// The channels are stored as raw floats, not rounded to bytes, so even 1e-7 compares equal. Alpha
// comes back as 1 whatever it was, including 0 and 2.
TEST(BexoUtilColorTest, ReadsBackEveryChannelExactly) {
    const pb::Color colors[] = {{0, 0, 0, 0}, {0.1f, 0.2f, 0.3f, 0.9f}, {0.999f, 1e-7f, 0.5f, 2}};
    for (pb::Color c : colors) {
        pb::Color back = BexoUtil::DeserializeColor(BexoUtil::SerializeColor(c));
        EXPECT_EQ(back, (pb::Color{c.r, c.g, c.b, 1}));
    }
}

TEST(BexoUtilColorTest, EmptyAndMissingTextReadAsOpaqueBlackSilently) {
    pb::Storage::OpenInMemory();
    pb::LogCapture log;
    EXPECT_EQ(BexoUtil::DeserializeColor(""), (pb::Color{0, 0, 0, 1}));
    EXPECT_EQ(BexoUtil::DeserializeColor(pb::SecurePrefs::GetString("BUY_COLOR0", "")), (pb::Color{0, 0, 0, 1}));
    // Starts non-empty so that the check below proves the call clears it.
    std::string error = "x";
    EXPECT_EQ(BexoUtil::DeserializeStringSerializedToObj<BexoUtil::ColorStruct>("", &error), BexoUtil::ColorStruct{});
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(log.Lines().empty());
    pb::Storage::Close();
}

TEST(BexoUtilColorTest, MalformedRecordsGiveClearErrors) {
    const std::vector<uint8_t> good = ExpectedRecord();
    // Overwrites bytes in a copy and keeps the length, so the fields after the patch stay at their
    // offsets.
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        auto v = good;
        std::copy(bytes.begin(), bytes.end(), v.begin() + long(at));
        return v;
    };
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        std::string errorMentions;
    };
    // Offset 22 is the length of the library name. The bytes ff 01 decode as 127 + 128 = 255, more
    // than the record has left. Six bytes of 80 all say that another length byte follows, which is
    // more than a length may have.
    std::vector<Case> cases = {
        {"wrong first record", with(0, {5}), "SerializationHeaderRecord"},
        {"wrong header id", with(5, {0, 0, 0, 0}), "HeaderId"},
        {"wrong library name", with(24, {'X'}), "LibraryName"},
        {"wrong class name", with(100, {'X'}), "class name"},
        {"four members", with(119, {4}), "MemberCount"},
        {"a double member", with(132, {6}), "PrimitiveTypeEnum"},
        {"an object member", with(129, {3}), "BinaryTypeEnum"},
        {"class in another library", with(135, {7}), "LibraryId"},
        {"no message end", with(151, {0}), "MessageEnd"},
        {"length past the end", with(22, {0xff, 0x01}), "ends inside"},
        {"overlong length", with(22, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80}), "overlong length"},
    };
    auto trailing = good;
    trailing.push_back(0);
    cases.push_back({"a byte after the end", trailing, "after MessageEnd"});
    // Cuts the record at each length from 0 to 151, so that no field may be read past the end.
    for (size_t n = 0; n < good.size(); ++n)
        cases.push_back({"cut to " + std::to_string(n), std::vector<uint8_t>(good.begin(), good.begin() + long(n)), ""});

    for (const Case& c : cases) {
        std::string text = pb::Base64::Encode(c.bytes);
        std::string error;
        auto got = BexoUtil::DeserializeStringSerializedToObj<BexoUtil::ColorStruct>(text, &error);
        EXPECT_EQ(got, BexoUtil::ColorStruct{}) << c.name;
        if (c.bytes.empty()) {  // the empty text is the default, not an error
            EXPECT_TRUE(error.empty());
            continue;
        }
        EXPECT_NE(error.find("MS-NRBF"), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.errorMentions), std::string::npos) << c.name << ": " << error;
    }
}

TEST(BexoUtilColorTest, AMalformedColorIsOpaqueBlackWithOneLineNamingTheKey) {
    const std::string good = BexoUtil::SerializeColor({1, 0, 0, 1});
    // The first 200 characters are still valid Base64, of 150 bytes, so that text fails in the
    // record and not in the decoding. The last text keeps its length and has one foreign character
    // in the middle.
    const std::string texts[] = {"not base64!", good.substr(0, 200), pb::Base64::Encode(std::string_view("hello")),
                                 good.substr(0, 100) + "*" + good.substr(101)};
    for (const std::string& text : texts) {
        pb::LogCapture log;
        EXPECT_EQ(BexoUtil::DeserializeColor(text, "BUY_COLOR3"), (pb::Color{0, 0, 0, 1})) << text;
        ASSERT_EQ(log.Lines().size(), 1u) << text;
        EXPECT_NE(log.Lines()[0].find("\"BUY_COLOR3\""), std::string::npos) << log.Lines()[0];
    }
}

TEST(BexoUtilValueTest, ModifyAlphaAndVector) {
    EXPECT_EQ(BexoUtil::ModifyAlphaValue({0.2f, 0.4f, 0.6f, 1}, 0.3f), (pb::Color{0.2f, 0.4f, 0.6f, 0.3f}));
    // The alpha is replaced as given and not clamped to 1.
    EXPECT_EQ(BexoUtil::ModifyAlphaValue({0.2f, 0.4f, 0.6f, 0}, 1.5f), (pb::Color{0.2f, 0.4f, 0.6f, 1.5f}));

    // The index picks x, y or z and the amount is added to it: 1 + 0.5 = 1.5 for x. An index
    // outside 0 to 2 returns the vector unchanged.
    const glm::vec3 v{1, 2, 3};
    EXPECT_EQ(BexoUtil::ModifyVector3(v, 0, 0.5f), glm::vec3(1.5f, 2, 3));
    EXPECT_EQ(BexoUtil::ModifyVector3(v, 1, -1), glm::vec3(1, 1, 3));
    EXPECT_EQ(BexoUtil::ModifyVector3(v, 2, 4), glm::vec3(1, 2, 7));
    EXPECT_EQ(BexoUtil::ModifyVector3(v, 3, 9), v);
    EXPECT_EQ(BexoUtil::ModifyVector3(v, -1, 9), v);
    EXPECT_EQ(BexoUtil::ModifyVector3(v, 0, -2 * v.x), glm::vec3(-1, 2, 3));  // mirrors x
}

}  // namespace
