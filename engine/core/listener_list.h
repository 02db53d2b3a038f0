#pragma once
// Callbacks registered under an id, called in registration order. A callback
// may add or remove listeners while it runs: each call walks a copy.

#include <map>
#include <utility>

namespace tp {

template <class Fn>
class ListenerList {
public:
    int add(Fn fn) {
        int id = next_++;
        byId_[id] = std::move(fn);
        return id;
    }
    void remove(int id) { byId_.erase(id); }
    bool empty() const { return byId_.empty(); }
    template <class... Args>
    void call(Args&&... args) const {
        auto copy = byId_;
        for (auto& [id, fn] : copy) fn(args...);
    }

private:
    int next_ = 1;
    std::map<int, Fn> byId_;
};

}  // namespace tp
