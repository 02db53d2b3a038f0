#pragma once
// The event-stream records of the host boundary, shared by every host.

#include <optional>
#include <string>
#include <string_view>

namespace tp {

// {"event":"android_call","host":..,"method":..,"argument":..,"answered":..}
void emitHostCall(std::string_view host, std::string_view method, const std::optional<std::string>& argument,
                  bool answered);
// {"event":"android_field","host":..,"field":..,"value":..} (value null when missing)
void emitHostField(std::string_view host, std::string_view field, const std::optional<std::string>& value);

}  // namespace tp
