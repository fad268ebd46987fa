#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
template <class... Args>
class Signal {
  public:
    Signal() : slots(std::make_shared<Slots>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection Connect(std::function<void(Args...)> fn) {
        int id = slots->nextId++;
        slots->entries.push_back({id, std::make_shared<std::function<void(Args...)>>(std::move(fn))});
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
            if (fn) (*fn)(args...);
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
    };
    struct Slots {
        std::vector<Entry> entries;
        int nextId = 1;
        int emitting = 0;
    };
    std::shared_ptr<Slots> slots;
};

}  // namespace pb
