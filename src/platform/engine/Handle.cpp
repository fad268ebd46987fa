/*
 * Gives objects slots in a shared table and recycles them; Release advances the slot's generation,
 * so handles to the old object stop resolving even after the slot is reused.
 */
#include "platform/engine/Handle.h"

#include <cassert>

namespace pb {

HandleId HandleRegistry::Register(Referenced* object) {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = uint32_t(slots.size());
        slots.push_back(Slot{nullptr, 1});
    }
    slots[index].object = object;
    ++live;
    return {index, slots[index].generation};
}

void HandleRegistry::Release(HandleId id) {
    assert(id.index < slots.size() && slots[id.index].generation == id.generation);
    Slot& s = slots[id.index];
    s.object = nullptr;
    // Generation 0 is skipped on wrap-around because the null handle carries it.
    if (++s.generation == 0) s.generation = 1;
    freeSlots.push_back(id.index);
    --live;
}

}  // namespace pb
