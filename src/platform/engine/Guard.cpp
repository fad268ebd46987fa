/*
 * Turns the exception being handled into one readable log line and holds back repeats.
 * ReportCallbackFailure reads the exception's text, then raises the count kept for that owner and
 * callback, and goes on to describe the owner and log only when the count is a power of ten. The
 * counts are shared by the whole process, so a mutex guards them.
 */
#include "platform/engine/Guard.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace pb {
namespace {

std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                    &std::free);
    std::string s = status == 0 && out ? out.get() : name;
    // Each search starts again from the front, so prefixes inside template arguments go too, not
    // just the leading one.
    for (std::string_view prefix : {"pb::", "(anonymous namespace)::"})
        for (size_t at; (at = s.find(prefix)) != std::string::npos;) s.erase(at, prefix.size());
    return s;
}

// "StageManager on "Managers"", "object "Book"", or "" for code that nothing owns.
std::string Describe(const Referenced* owner) {
    if (!owner) return "";
    auto named = [](const GameObject* o) {
        return o ? "\"" + Log::Printable(o->name, 80) + "\"" : "no object";
    };
    if (auto* o = dynamic_cast<const GameObject*>(owner)) return "object " + named(o);
    if (auto* t = dynamic_cast<const Transform*>(owner)) return "object " + named(t->gameObject());
    if (auto* c = dynamic_cast<const Component*>(owner))
        return ClassNameOf(c) + " on " + named(c->gameObject());
    return ClassNameOf(owner);
}

// The generation is part of the key, so a new object in a reused slot starts its own count.
// Failures without an owner share the null handle and differ by callback name alone.
struct FailureKey {
    HandleId owner;
    std::string callback;
    bool operator<(const FailureKey& o) const {
        if (owner.index != o.owner.index) return owner.index < o.owner.index;
        if (owner.generation != o.owner.generation) return owner.generation < o.owner.generation;
        return callback < o.callback;
    }
};

struct Failures {
    std::mutex mutex;  // scene loads report from their worker thread
    std::map<FailureKey, long> counts;
};

Failures& State() {
    static Failures* f = new Failures();  // reports may come during static destruction
    return *f;
}

// Strips trailing zeros: 100 ends at 1 and passes, 20 ends at 2 and fails. Zero would loop
// forever, but counts here start at 1.
bool PowerOfTen(long n) {
    while (n % 10 == 0) n /= 10;
    return n == 1;
}

}  // namespace

std::string ClassNameOf(const Referenced* object) {
    return object ? Demangle(typeid(*object).name()) : "";
}

void ReportCallbackFailure(const Referenced* owner, std::string_view callback) noexcept {
    try {
        std::string what;
        try {
            // Rethrows the exception the caller is handling to learn its type; with none being
            // handled this ends the program.
            throw;
        } catch (const std::exception& e) {
            what = Log::Printable(e.what(), 300);
            if (what.empty()) what = Demangle(typeid(e).name());
        } catch (...) {
            what = "an exception that is not a std::exception";
        }
        long count;
        {
            // The lock ends with this block because logging runs sinks, and a sink that reported a
            // failure itself would block on this non-recursive mutex.
            Failures& f = State();
            std::lock_guard lock(f.mutex);
            FailureKey key{owner ? owner->Handle() : HandleId{}, std::string(callback)};
            // After a clear each callback counts from 1 again, so its next failure is logged
            // afresh.
            if (f.counts.size() > 4096) f.counts.clear();  // bounded, whatever fails
            count = ++f.counts[key];
        }
        if (!PowerOfTen(count)) return;
        std::string who = Describe(owner);
        std::string line =
            "exception in " + std::string(callback) + (who.empty() ? "" : " of " + who) + ": " + what;
        if (count > 1) line += " (failed " + std::to_string(count) + " times)";
        Log::Error(line);
    } catch (...) {
        // Out of memory while reporting: the failure stays unlogged, the game goes on.
    }
}

}  // namespace pb
