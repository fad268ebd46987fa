#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace pb {

// Generational handle: index + generation, zero is null. A stale handle resolves to nothing.
struct HandleId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    bool operator==(const HandleId&) const = default;
};

class Referenced;

// Main-thread registry of everything that tweens, routines, callbacks and events point at.
class HandleRegistry {
  public:
    static HandleId Register(Referenced* object);
    static void Release(HandleId id);
    static Referenced* Resolve(HandleId id) {
        if (id.index == 0 || id.index >= slots.size()) return nullptr;
        const Slot& s = slots[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static size_t LiveCount() { return live; }

  private:
    struct Slot {
        Referenced* object;
        uint32_t generation;
    };
    static inline std::vector<Slot> slots{Slot{nullptr, 1}};  // slot 0 is the null handle
    static inline std::vector<uint32_t> freeSlots;
    static inline size_t live = 0;
};

// Base of anything reachable through a Ref: registers on construction, releases on destruction.
class Referenced {
  public:
    Referenced() : handleId(HandleRegistry::Register(this)) {}
    virtual ~Referenced() { HandleRegistry::Release(handleId); }
    Referenced(const Referenced&) = delete;
    Referenced& operator=(const Referenced&) = delete;

    HandleId Handle() const { return handleId; }

  private:
    HandleId handleId;
};

// A weak, checked reference. Get() returns nullptr once the target is gone.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) : id(target ? target->Handle() : HandleId{}) {}

    T* Get() const {
        Referenced* r = HandleRegistry::Resolve(id);
        if constexpr (std::is_same_v<T, Referenced>) {
            return r;
        } else {
            return static_cast<T*>(r);
        }
    }
    bool IsValid() const { return Get() != nullptr; }
    explicit operator bool() const { return IsValid(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    HandleId Id() const { return id; }
    void Reset() { id = {}; }

    bool operator==(const Ref& other) const { return id == other.id; }

    // Checked downcast of the target; an empty ref when the target is not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

  private:
    HandleId id;
};

}  // namespace pb
