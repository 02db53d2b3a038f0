/*
 * Turns each ad operation into an optional log line followed by one host call by method name. The
 * named operations all go through the two callHost overloads, which differ only in passing an
 * argument. No state is kept and no result comes back to the caller.
 */
#include "game/publishing/AdvertisingSystem.h"

#include "engine/android/android_module.h"
#include "engine/core/log.h"

namespace tetrapod {

void AdvertisingSystem::callHost(const std::string& logText, const std::string& method) {
    // An empty log text means a silent call, as used by ADShowQuit, CloseAD and OpenAD.
    if (!logText.empty()) tp::Log::info(logText);
    tp::AndroidBridge::call(method);
}

void AdvertisingSystem::callHost(const std::string& logText, const std::string& method, const std::string& argument) {
    if (!logText.empty()) tp::Log::info(logText);
    tp::AndroidBridge::call(method, argument);
}

void AdvertisingSystem::ADShowKaiPing() { callHost("ADShowKaiPing", "ADShowKaiPing"); }
void AdvertisingSystem::ADShowBanner() { callHost("ADShowBanner", "ADShowBanner"); }
void AdvertisingSystem::ADShowReward(const std::string& award) {
    // The award travels as the host method's single argument and is also added to the log line.
    callHost("ADShowReward:" + award, "ADShowReward", award);
}
void AdvertisingSystem::ADShowNative() { callHost("ADShowNative", "ADShowNative"); }
void AdvertisingSystem::ADShowNative_IntervalTime() {
    callHost("ADShowNative_IntervalTime", "ADShowNative_IntervalTime");
}
void AdvertisingSystem::ADShowNative_IntervalNumber() {
    callHost("ADShowNative_IntervalNumber", "ADShowNative_IntervalNumber");
}
void AdvertisingSystem::ADShowChaPing() { callHost("ADShowChaPing", "ADShowChaPing"); }
void AdvertisingSystem::ADShowQuit() { callHost("", "ADShowQuit"); }
// The host method's name differs from the operation's here, so the two strings must not be merged.
void AdvertisingSystem::ADShowMoreExciting() { callHost("ADShowMoreExciting", "MoreExciting"); }
void AdvertisingSystem::ADShowMobileType() { callHost("ADShowMobileType", "ADShowMobileType"); }
void AdvertisingSystem::YinSiZhengCe() { callHost("YinSiZhengCe", "YinSiZhengCe"); }
void AdvertisingSystem::CloseAD() { callHost("", "CloseAD"); }
void AdvertisingSystem::OpenAD() { callHost("", "OpenAD"); }

}  // namespace tetrapod
