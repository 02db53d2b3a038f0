/*
 * Keeps preferences in one in-memory JSON object that mirrors a file. Each access goes through
 * loaded(), which reads the file on first use, after reload(), or when the data path has changed.
 * Setters and deletions change the object and then call persist(), which rewrites the whole file
 * and emits an event.
 */
#include "engine/core/prefs.h"

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/event_stream.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace tp {

namespace {
struct Store {
    bool loaded = false;
    std::string path;
    nlohmann::json values = nlohmann::json::object();
};
Store& store() {
    static Store s;
    return s;
}

Store& loaded() {
    Store& s = store();
    std::string path = joinPath(Application::dataPath(), "prefs.json");
    if (s.loaded && s.path == path) return s;
    // Marked as loaded before reading, so a missing or damaged file is not read again on each
    // access.
    s.loaded = true;
    s.path = path;
    s.values = nlohmann::json::object();
    if (auto text = readFile(path, 1u << 20)) {
        // With exceptions off, a syntax error yields a discarded value, which is not an object; a
        // valid file holding, say, [1] is turned down by the same test.
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_object()) s.values = std::move(j);
        else Log::warning("preference file is damaged; starting with an empty store");
    }
    return s;
}

void persist(Store& s, const std::string& key) {
    makeDirectories(Application::dataPath());
    writeFileAtomic(s.path, s.values.dump(1));
    EventStream::emit("pref_write", {{"key", key}});
}

template <class T>
void setValue(const std::string& key, T v) {
    Store& s = loaded();
    s.values[key] = v;
    persist(s, key);
}
}  // namespace

int Prefs::getInt(const std::string& key, int fallback) {
    auto& v = loaded().values;
    auto it = v.find(key);
    return it != v.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

// Types are not converted between getters: after setInt(key, 1) this returns the fallback. A float
// of 1 is written as 1.0, so it is still a float after reloading.
float Prefs::getFloat(const std::string& key, float fallback) {
    auto& v = loaded().values;
    auto it = v.find(key);
    return it != v.end() && it->is_number_float() ? it->get<float>() : fallback;
}

std::string Prefs::getString(const std::string& key, const std::string& fallback) {
    auto& v = loaded().values;
    auto it = v.find(key);
    return it != v.end() && it->is_string() ? it->get<std::string>() : fallback;
}

void Prefs::setInt(const std::string& key, int v) { setValue(key, v); }
void Prefs::setFloat(const std::string& key, float v) { setValue(key, static_cast<double>(v)); }
void Prefs::setString(const std::string& key, const std::string& v) { setValue(key, v); }

bool Prefs::hasKey(const std::string& key) { return loaded().values.contains(key); }

void Prefs::deleteKey(const std::string& key) {
    Store& s = loaded();
    // Deleting an absent key neither writes the file nor emits an event.
    if (s.values.erase(key)) persist(s, key);
}

void Prefs::deleteAll() {
    Store& s = loaded();
    s.values = nlohmann::json::object();
    // The event carries "*" in place of a single key.
    persist(s, "*");
}

// Only clears the flag; the next access does the reading.
void Prefs::reload() { store().loaded = false; }

}  // namespace tp
