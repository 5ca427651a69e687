#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zandle {

// Disconnects its slot when destroyed (or when reset). Movable, not copyable.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Subscription(Subscription&& other) noexcept : disconnect_(std::exchange(other.disconnect_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            disconnect_ = std::exchange(other.disconnect_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (disconnect_) std::exchange(disconnect_, nullptr)();
    }
    bool isConnected() const { return static_cast<bool>(disconnect_); }

private:
    std::function<void()> disconnect_;
};

// Synchronous observer list. Slots connected or disconnected during an emit take effect for
// the next emit; a slot disconnected during an emit is not called afterwards in that emit.
// Single-threaded: used on the main thread only.
template <class... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Signal() : state_(std::make_shared<State>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Subscription connect(Slot slot) {
        const std::uint64_t id = ++state_->nextId;
        state_->entries.push_back(std::make_shared<Entry>(Entry{id, std::move(slot), true}));
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto state = weak.lock()) state->disconnect(id);
        });
    }

    void emit(Args... args) const {
        const auto snapshot = state_->entries;  // slots may connect or disconnect while we call
        for (const auto& entry : snapshot)
            if (entry->connected) entry->slot(args...);
    }

    std::size_t slotCount() const { return state_->entries.size(); }

private:
    struct Entry {
        std::uint64_t id;
        Slot slot;
        bool connected;
    };
    struct State {
        std::uint64_t nextId = 0;
        std::vector<std::shared_ptr<Entry>> entries;
        void disconnect(std::uint64_t id) {
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if ((*it)->id == id) {
                    (*it)->connected = false;
                    entries.erase(it);
                    return;
                }
            }
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace zandle
