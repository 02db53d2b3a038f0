#pragma once
// A display label for a field in the scene editor; it has no effect while the
// game runs.

#include <string>
#include <utility>

namespace tetrapod {

class LabelAttribute {
public:
    explicit LabelAttribute(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

}  // namespace tetrapod
