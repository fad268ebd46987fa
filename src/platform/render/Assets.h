#pragma once
#include <string>

namespace pb {

// Where bundled assets live: $PB_ASSETS_DIR, else the source tree's assets/ folder.
class Assets {
public:
    static const std::string& Root();
    static void SetRoot(std::string root);
    static std::string Path(const std::string& relative) { return Root() + "/" + relative; }
};

}  // namespace pb
