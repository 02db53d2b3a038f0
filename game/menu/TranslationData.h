/*
 * Stores the interface texts as plain named members, so code can look one up by a string key while
 * each text remains an ordinary field. Translation keeps one table in its static TD pointer and
 * picks a language from a field's four strings with LanguageID. The constructor prepares the
 * table, field() goes from a key to its member, and keys() lists the keys without needing a table.
 */
#pragma once
// The table of interface texts: one field per key, each holding the key's text
// in the four languages in language-index order (0 English, 1 Traditional
// Chinese, 2 Simplified Chinese, 3 Japanese). Keys are looked up by field name.

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace tetrapod {

// The table owns its strings by value. A pointer obtained from field() refers into one particular
// table, so don't keep it across Translation::setLanguageFirst, which builds a fresh one.
struct TranslationData {
    using Texts = std::array<std::string, 4>;
    // Must equal the array size in Texts, which is written out separately. Valid indexes are 0 to
    // 3; for example, languages[2] is the Simplified Chinese text.
    static constexpr int kLanguageCount = 4;

    // A member that gets no text here still holds four empty strings, never null.
    TranslationData();

    // The field named `key`, or null when the table has no such key.
    const Texts* field(std::string_view key) const;
    // Every key in table order.
    static std::span<const std::string_view> keys();

    // C++ keeps no list of member names at run time, so a new member is not known to keys() or
    // field() merely by being declared.
    Texts languages;
    Texts levels;
    Texts multiplayer;
    Texts settings;
    Texts quit;
    Texts version;
    Texts resetallrecord;
    Texts back;
    Texts besttotaltime;
    Texts room;
    Texts searchroom;
    Texts yourname;
    Texts unnamed;
    Texts roommessage1;
    Texts roommessage2;
    Texts roommessage3;
    Texts createroom;
    Texts joinroom;
    Texts mainmenu;
    Texts roomname;
    Texts roomnameenter;
    Texts hostmessage;
    Texts comfirm;
    Texts cancel;
    Texts roomcode;
    Texts roomcodeenter;
    Texts noroomfound;
    Texts joining;
    Texts roomfull;
    Texts graphics;
    Texts fullscreen;
    Texts quality;
    Texts sound;
    Texts musicvolume;
    Texts soundvolume;
    Texts controls;
    Texts autocentrey;
    Texts sensitivity;
    Texts invertY;
    Texts invertX;
    Texts yes;
    Texts no;
    Texts low;
    Texts medium;
    Texts high;
    Texts highest;
    // SettingPanel::AutoCentre_Y names this member and the next by the strings "on" and "off", so
    // a rename has to be made there too.
    Texts on;
    Texts off;
    Texts aboutme;
    Texts support;
    Texts supportmessage1;
    Texts supportmessage2;
    Texts supportmessage3;
    Texts restartcp;
    Texts Resume;
    Texts restartlevel;
    Texts changechair;
    Texts toMM;
    Texts legsforward;
    Texts legsbackward;
    Texts abilities;
    Texts starterchair;
    Texts schoolchair;
    Texts diningchair;
    Texts bench;
    Texts sofa;
    Texts leisurechair;
    Texts childchair;
    Texts Mlevel1_1;
    Texts Mlevel1_2;
    Texts Mlevel1_3;
    Texts Mlevel1_4;
    Texts tonextlevel;
    Texts press;
    Texts hold;
    Texts Mlevel4_1;
    Texts Mlevel4_2;
    Texts changegame;
    Texts games;
    Texts freeplay;
    Texts race15;
    Texts pushing;
    Texts stoneball;
    Texts Rrace;
    Texts Rpushing1;
    Texts Rpushing2;
    Texts Rstoneball1;
    Texts Rstoneball2;
    Texts Rstoneball3;
    Texts nomoresp;
    // The ten places are separate members, so a rank cannot index them; a caller has to choose the
    // key by name.
    Texts first;
    Texts second;
    Texts third;
    Texts fourth;
    Texts fifth;
    Texts sixth;
    Texts seventh;
    Texts eighth;
    Texts nineth;
    Texts tenth;
    Texts youwin;
    Texts youlose;
    Texts victory;
    Texts defeat;
    Texts really;
    Texts sure;
    Texts done;
    Texts endthecurrentgame;
    Texts startgame;
    Texts start;
    Texts usearrow;
    Texts draw;
    Texts airhockey;
    Texts STTS;
    Texts seesaw;
    Texts RSTTS1;
    Texts RSTTS2;
    Texts RSTTS3;
    Texts Rairhockey;
    Texts Rseesaw1;
    Texts Rseesaw2;
    Texts Rseesaw3;
    Texts showroomcode;
    Texts multiplayersoon;
};

}  // namespace tetrapod
