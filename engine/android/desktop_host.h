#pragma once
// The host on a desktop: there is no activity, so every call does nothing and
// every field is missing. Each call still shows on the event stream, so runs
// and tests see what the game asked for.

#include "engine/android/android_host.h"

namespace tp {

class DesktopHost : public AndroidHost {
public:
    std::string_view kind() const override { return "desktop"; }
    bool present() const override { return false; }
    bool call(std::string_view method, const std::optional<std::string>& argument) override;
    std::optional<std::string> staticString(std::string_view name) override;
    std::optional<bool> boolField(std::string_view name) override;
};

}  // namespace tp
