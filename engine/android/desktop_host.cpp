/*
 * Answers each request with failure or an empty value, but first records it under this host's
 * kind, so a field read here is always reported as missing.
 */
#include "engine/android/desktop_host.h"

#include "engine/android/host_events.h"

namespace tp {

bool DesktopHost::call(std::string_view method, const std::optional<std::string>& argument) {
    emitHostCall(kind(), method, argument, false);
    return false;
}

std::optional<std::string> DesktopHost::staticString(std::string_view name) {
    emitHostField(kind(), name, std::nullopt);
    return std::nullopt;
}

std::optional<bool> DesktopHost::boolField(std::string_view name) {
    emitHostField(kind(), name, std::nullopt);
    return std::nullopt;
}

}  // namespace tp
