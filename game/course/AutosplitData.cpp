#include "game/course/AutosplitData.h"

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/event_stream.h"
#include "engine/core/file_io.h"

namespace tetrapod {

void AutosplitData::set(int32_t value) {
    splitIndex = value;
    publish();
}

bool AutosplitData::publish() {
    if (published_ == splitIndex) return false;
    if (published_) ++changes_;
    published_ = splitIndex;
    const nlohmann::json fields{{"splitIndex", splitIndex}, {"changes", changes_}};
    // A second instance sharing the folder must not overwrite the marker of
    // the one that owns it.
    if (tp::Application::ownsDataFolder()) tp::writeFileAtomic(filePath(), fields.dump() + "\n");
    tp::EventStream::emit("split", fields);
    return true;
}

std::string AutosplitData::filePath() { return tp::Application::dataPath() + "/" + kFileName; }

void AutosplitData::reset() {
    splitIndex = kStart;
    published_.reset();
    changes_ = 0;
}

}  // namespace tetrapod
