#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pb {

// The MS-NRBF binary serialization stream of one object whose members are all 32-bit floats:
// SerializationHeaderRecord, BinaryLibrary, ClassWithMembersAndTypes, the member values, MessageEnd.
// The reader accepts exactly that record sequence for the expected class and nothing else.
class Nrbf {
public:
    struct SingleClass {
        std::string libraryName;               // assembly display name
        std::string className;                 // full type name, nested types joined with '+'
        std::vector<std::string> memberNames;  // in declaration order
    };

    static std::vector<uint8_t> WriteSingles(const SingleClass& shape, std::span<const float> values);

    // On failure returns false and says what was wrong and at which offset in error.
    static bool ReadSingles(std::span<const uint8_t> bytes, const SingleClass& shape, std::vector<float>& values,
                            std::string* error = nullptr);
};

}  // namespace pb
