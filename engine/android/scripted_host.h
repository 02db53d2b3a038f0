#pragma once
// A host whose fields are set by hand (the console's android-field), for
// tests and for players trying a store's rules on a desktop. It accepts every
// call and keeps the ones made, so a script can see what to answer (answers
// go back through android-send, as a real host's callbacks would).

#include <map>
#include <string>
#include <vector>

#include "engine/android/android_host.h"

namespace tp {

class ScriptedHost : public AndroidHost {
public:
    struct Call {
        std::string method;
        std::optional<std::string> argument;
    };

    std::string_view kind() const override { return "script"; }
    bool call(std::string_view method, const std::optional<std::string>& argument) override;
    std::optional<std::string> staticString(std::string_view name) override;
    std::optional<bool> boolField(std::string_view name) override;

    // A field both readers see: the text as set, and as a boolean when it is
    // "true" or "false" (any case). An empty optional removes it.
    void setField(const std::string& name, std::optional<std::string> value);

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // Calls kept at most; older ones go first, so a long run cannot grow it.
    static constexpr size_t kKeptCalls = 256;

private:
    std::map<std::string, std::string, std::less<>> fields_;
    std::vector<Call> calls_;
};

}  // namespace tp
