#pragma once
// Key-value preference store (integer, float, text), kept in prefs.json in the
// data folder. Every change is written at once, atomically.

#include <string>

namespace tp {

class Prefs {
public:
    static int getInt(const std::string& key, int fallback = 0);
    static float getFloat(const std::string& key, float fallback = 0);
    static std::string getString(const std::string& key, const std::string& fallback = "");
    static void setInt(const std::string& key, int v);
    static void setFloat(const std::string& key, float v);
    static void setString(const std::string& key, const std::string& v);
    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();
    // Re-reads the store from the data folder (after the folder changed).
    static void reload();
};

}  // namespace tp
