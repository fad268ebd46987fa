#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Guard.h"
#include "platform/engine/Handle.h"

namespace pb {

// A subscription; move-only. Destroying it (with its subscriber) disconnects.
class Connection {
  public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect(std::move(disconnect)) {}
    Connection(Connection&& o) noexcept : disconnect(std::exchange(o.disconnect, nullptr)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            disconnect = std::exchange(o.disconnect, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (disconnect) std::exchange(disconnect, nullptr)();
    }
    bool Connected() const { return bool(disconnect); }

  private:
    std::function<void()> disconnect;
};

// An event with any number of listeners. Listeners may connect or disconnect while it is emitted.
// A listener that throws ends only its own call; the log names the listener's subscriber (when it
// connected with one), else the signal's owner, and the signal's name.
template <class... Args>
class Signal {
  public:
    explicit Signal(const std::string& name = "signal", const Referenced* owner = nullptr)
        : slots(std::make_shared<Slots>()) {
        slots->label = name + " listener";
        slots->owner = owner;
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection Connect(std::function<void(Args...)> fn) {
        return Connect(nullptr, std::move(fn));
    }
    // A listener of a component: failures are logged under the component's name.
    [[nodiscard]] Connection Connect(const Referenced* subscriber, std::function<void(Args...)> fn) {
        int id = slots->nextId++;
        slots->entries.push_back(
            {id, std::make_shared<std::function<void(Args...)>>(std::move(fn)), Ref<Referenced>(subscriber)});
        std::weak_ptr<Slots> weak = slots;
        return Connection([weak, id] {
            if (auto s = weak.lock()) {
                for (auto& e : s->entries)
                    if (e.id == id) e.fn.reset();
            }
        });
    }

    void Emit(Args... args) {
        // A listener may destroy the signal itself: from here on only the shared state is used.
        std::shared_ptr<Slots> keep = slots;
        size_t n = keep->entries.size();
        ++keep->emitting;
        for (size_t i = 0; i < n; ++i) {
            auto fn = keep->entries[i].fn;  // holds the callable alive while it runs
            if (!fn) continue;
            const Entry& e = keep->entries[i];
            Guarded(e.subscriber.Id().IsNull() ? keep->owner.Get() : e.subscriber.Get(), keep->label,
                    [&] { (*fn)(args...); });
        }
        if (--keep->emitting == 0) std::erase_if(keep->entries, [](const Entry& e) { return !e.fn; });
    }

    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& e : slots->entries) n += bool(e.fn);
        return n;
    }

  private:
    struct Entry {
        int id;
        std::shared_ptr<std::function<void(Args...)>> fn;
        Ref<Referenced> subscriber;
    };
    struct Slots {
        std::vector<Entry> entries;
        int nextId = 1;
        int emitting = 0;
        std::string label;  // "<name> listener", for the log
        Ref<Referenced> owner;
    };
    std::shared_ptr<Slots> slots;
};

}  // namespace pb
