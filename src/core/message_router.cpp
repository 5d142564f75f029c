/*
 * Keeps a list of handlers per message type and calls them in the order they were added. Each list
 * carries a version number that changes with its entries; a raise compares it before every call
 * and stops when it has moved. Removals asked for during a raise are therefore queued and applied
 * after the walk, while additions and resets take effect at once and end a walk over that list.
 * Exceptions are logged in Raise and do not reach the sender.
 */
#include "core/message_router.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/base/base.h"

namespace Vantorel {

namespace {
constexpr const char* kCollectionModified =
    "Collection was modified; enumeration operation may not execute.";

// Thrown and caught within Raise, where it ends up as a logged error.
struct WalkChanged : std::runtime_error {
    WalkChanged() : std::runtime_error(kCollectionModified) {}
};
}  // namespace

void MessageRouter::AddHandler(const std::type_info& messageClass, const Delegate& handler) {
    auto& list = handlers[std::type_index(messageClass)];
    if (!list) list = std::make_shared<HandlerList>();
    for (const MessageHandler& entry : list->entries) {
        // Adding a handler twice keeps one entry and leaves the version alone, so it does not
        // disturb a walk in progress.
        if (entry.Delegate == handler) return;
    }
    list->entries.push_back(MessageHandler{handler.target(), handler});
    // If A and B are registered and A adds C to the same list during a raise, the walk stops after
    // A: neither B nor C gets that message.
    ++list->version;
}

void MessageRouter::RemoveHandler(const std::type_info& messageClass, const Delegate& handler) {
    auto it = handlers.find(std::type_index(messageClass));
    if (it == handlers.end()) return;
    HandlerList& list = *it->second;
    auto entry = std::find_if(list.entries.begin(), list.entries.end(),
                              [&](const MessageHandler& h) { return h.Delegate == handler; });
    if (entry == list.entries.end()) return;
    if (isRaisingMessage_) {
        // The entry stays in place until the walk is over, so a handler removed before its turn
        // can still receive the current message. The flag covers all message types, not just the
        // one being raised.
        pendingRemovals.push_back(PendingRemoval{std::type_index(messageClass), handler});
    } else {
        list.entries.erase(entry);
        ++list.version;
    }
}

void MessageRouter::Reset() {
    for (auto& [type, list] : handlers) {
        // A walk in progress holds its own reference; it sees the change and stops.
        list->entries.clear();
        ++list->version;
    }
    handlers.clear();
}

std::size_t MessageRouter::HandlerCount(const std::type_info& messageClass) const {
    auto it = handlers.find(std::type_index(messageClass));
    // Entries whose removal is still queued are counted.
    return it == handlers.end() ? 0 : it->second->entries.size();
}

void MessageRouter::Raise(const std::type_info* type, void* msg) {
    try {
        if (type == nullptr || msg == nullptr) {
            throw std::invalid_argument("Value cannot be null. (Parameter 'msg')");
        }
        auto it = handlers.find(std::type_index(*type));
        if (it == handlers.end()) return;
        // This reference keeps the list alive if a handler calls Reset, which drops the map's own.
        std::shared_ptr<HandlerList> list = it->second;

        isRaisingMessage_ = true;
        try {
            const std::uint64_t version = list->version;
            for (std::size_t i = 0;; ++i) {
                // Checked before the size, so a list emptied by Reset ends the walk with an error
                // and not as if it had finished.
                if (list->version != version) throw WalkChanged();
                if (i >= list->entries.size()) break;
                // Copied: the handler may change the list it sits in.
                const Delegate handler = list->entries[i].Delegate;
                // A handler whose target is gone is skipped, but its entry stays in the list.
                if (handler.TargetAlive()) handler.Invoke(msg);
            }
        } catch (...) {
            // Left set, the flag would make later removals queue up outside any raise. The
            // exception also skips the remaining handlers and the queue below.
            isRaisingMessage_ = false;
            throw;
        }
        isRaisingMessage_ = false;

        // Entries queued by a nested raise that failed stay queued until now.
        std::vector<PendingRemoval> queue;
        queue.swap(pendingRemovals);
        for (const PendingRemoval& removal : queue) {
            auto found = handlers.find(removal.messageClass);
            if (found == handlers.end()) continue;
            HandlerList& target = *found->second;
            auto entry = std::find_if(target.entries.begin(), target.entries.end(),
                                      [&](const MessageHandler& h) { return h.Delegate == removal.handler; });
            // The same handler may be queued twice in one raise; the second removal finds nothing
            // and is passed over.
            if (entry == target.entries.end()) continue;
            target.entries.erase(entry);
            ++target.version;
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError("Exception while raising message " +
                                (type ? detail::TypeName(*type) : std::string()) + ": " + e.what());
    } catch (...) {
        engine::Debug::LogError("Exception while raising message " +
                                (type ? detail::TypeName(*type) : std::string()) +
                                ": unknown exception");
    }
}

}  // namespace Vantorel
