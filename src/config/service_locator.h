#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

// A process-wide table of construction routines keyed by type. A lazy singleton is made at its
// first lookup and kept; a factory makes a new instance at every lookup, owned by the caller.
class ServiceLocator {
public:
    template <typename T> void registerLazySingleton(std::function<std::shared_ptr<T>()> make) {
        _entries[typeid(T)] = Entry{true, [make = std::move(make)] { return make(); }, nullptr};
    }

    template <typename T> void registerFactory(std::function<std::shared_ptr<T>()> make) {
        _entries[typeid(T)] = Entry{false, [make = std::move(make)] { return make(); }, nullptr};
    }

    // Looking up a type without an entry is a programming error.
    template <typename T> std::shared_ptr<T> get() {
        auto found = _entries.find(typeid(T));
        if (found == _entries.end())
            throw std::logic_error(std::string("no registration for ") + typeid(T).name());
        Entry& entry = found->second;
        if (!entry.singleton)
            return std::static_pointer_cast<T>(entry.make());
        if (!entry.instance)
            entry.instance = entry.make();
        return std::static_pointer_cast<T>(entry.instance);
    }

    std::size_t size() const { return _entries.size(); }
    // Empties the table; singletons made so far are released by their last holder.
    void reset() { _entries.clear(); }

private:
    struct Entry {
        bool singleton;
        std::function<std::shared_ptr<void>()> make;
        std::shared_ptr<void> instance;
    };
    std::unordered_map<std::type_index, Entry> _entries;
};
