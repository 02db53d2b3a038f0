#pragma once
// A list of listeners a widget calls (a button's press, a field's new text).
// Listeners may add or remove listeners while it runs; changes apply to the
// next invoke.

#include <functional>
#include <utility>
#include <vector>

namespace tp {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    int addListener(Listener l) {
        int id = next_++;
        listeners_.push_back({id, std::move(l)});
        return id;
    }
    void removeListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& e : copy) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int next_ = 1;
};

}  // namespace tp
