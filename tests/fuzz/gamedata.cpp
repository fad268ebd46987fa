// Designer data: any text gives a usable GameData (defaults where the text is no good).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/engine/Log.h"
#include "scene/GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    GameData d = GameData::Parse(std::string(reinterpret_cast<const char*>(data), size), "/nonexistent");
    FUZZ_CHECK(d.pageWidth >= 16 && d.pageWidth <= 4096);
    FUZZ_CHECK(d.pageHeight >= 16 && d.pageHeight <= 4096);
    for (const StageEntry& s : d.stages) FUZZ_CHECK(!s.page.empty());
    return 0;
}
