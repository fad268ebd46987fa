#include "platform/engine/Handle.h"

#include <cassert>
#include <vector>

namespace pb {
namespace {

struct Slot {
    Referenced* object = nullptr;
    uint32_t generation = 1;
};

struct Registry {
    std::vector<Slot> slots{Slot{}};  // slot 0 is the null handle
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
};

Registry& Reg() {
    static Registry registry;
    return registry;
}

}  // namespace

HandleId HandleRegistry::Register(Referenced* object) {
    Registry& r = Reg();
    uint32_t index;
    if (!r.freeSlots.empty()) {
        index = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        index = uint32_t(r.slots.size());
        r.slots.push_back(Slot{});
    }
    r.slots[index].object = object;
    ++r.live;
    return {index, r.slots[index].generation};
}

void HandleRegistry::Release(HandleId id) {
    Registry& r = Reg();
    assert(id.index < r.slots.size() && r.slots[id.index].generation == id.generation);
    Slot& s = r.slots[id.index];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;
    r.freeSlots.push_back(id.index);
    --r.live;
}

Referenced* HandleRegistry::Resolve(HandleId id) {
    Registry& r = Reg();
    if (id.index == 0 || id.index >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

size_t HandleRegistry::LiveCount() { return Reg().live; }

}  // namespace pb
