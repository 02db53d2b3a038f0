#pragma once
// The application's text resources, loaded by path as the privacy panel asks
// for them ("隐私政策清单文本/权限清单").

#include <optional>
#include <string_view>

namespace tetrapod {

struct TextResources {
    // The whole text of the resource at `path`; empty when there is none.
    static std::optional<std::string_view> load(std::string_view path);
};

}  // namespace tetrapod
