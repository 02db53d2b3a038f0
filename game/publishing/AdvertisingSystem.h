#pragma once
// The static bridge to the phone's host application: each operation writes
// its log text and asks the host to run one named method, nothing more. Any
// failure (no host, a missing method, a host exception) is swallowed.

#include <string>

namespace tetrapod {

class AdvertisingSystem {
public:
    static void ADShowKaiPing();
    static void ADShowBanner();
    static void ADShowReward(const std::string& award);
    static void ADShowNative();
    static void ADShowNative_IntervalTime();
    static void ADShowNative_IntervalNumber();
    static void ADShowChaPing();
    static void ADShowQuit();
    static void ADShowMoreExciting();
    static void ADShowMobileType();
    static void YinSiZhengCe();
    static void CloseAD();
    static void OpenAD();

    // A host method by name, after the log text when there is one.
    static void callHost(const std::string& logText, const std::string& method);
    static void callHost(const std::string& logText, const std::string& method, const std::string& argument);
};

}  // namespace tetrapod
