/*
 * Holds the assets root in one string, chosen on first use from the environment or the source tree
 * and replaced by SetRoot.
 */
#include "platform/render/Assets.h"

#include <cstdlib>

namespace pb {

namespace {
std::string& RootSlot() {
    static std::string root = [] {
        const char* env = std::getenv("PB_ASSETS_DIR");
        return std::string(env && *env ? env : PB_SOURCE_DIR "/assets");
    }();
    return root;
}
}  // namespace

const std::string& Assets::Root() { return RootSlot(); }
void Assets::SetRoot(std::string root) { RootSlot() = std::move(root); }

}  // namespace pb
