// A small EDICT for the JE engine's tests: the words of the fixture sentences.
#pragma once

#include "edictIndex.h"
#include "platform/codepage.h"

#include <fstream>
#include <string>

// Writes a small Japanese-English dictionary to the given path in EUC, the encoding the engine's
// tests hand over as their EDICT file. The entries are held as one UTF-8 literal and converted by
// way of CP932, so a new entry may use only characters that both encodings have. The tests depend
// on the words and on the order of their glosses, so changes here can alter expected translations.
inline void writeJeEdictFixture(const std::string& path)
{
    // After the header line, each entry is a headword, its reading in brackets unless the word is
    // written in kana, and glosses between slashes. Gloss order matters: 本 lists book before
    // volume, and choosing sense 1 must give "volume".
    const char* lines =
        "　？？？ /EDICT fixture/\n"
        "これ /(pn) this/this one/(P)/\n"
        "ペン /(n) pen/(P)/\n"
        "猫 [ねこ] /(n) cat/(P)/\n"
        "魚 [さかな] /(n) fish/(P)/\n"
        "食べる [たべる] /(v1,vt) to eat/(P)/\n"
        "本 [ほん] /(n) book/volume/(P)/\n"
        "読む [よむ] /(v5m,vt) to read/(P)/\n"
        "学校 [がっこう] /(n) school/(P)/\n"
        "行く [いく] /(v5k-s,vi) to go/(P)/\n"
        "犬 [いぬ] /(n) dog/(P)/\n"
        "走る [はしる] /(v5r,vi) to run/(P)/\n"
        "花 [はな] /(n) flower/(P)/\n"
        "美しい [うつくしい] /(adj-i) beautiful/(P)/\n"
        "大きい [おおきい] /(adj-i) big/large/(P)/\n"
        "雨 [あめ] /(n) rain/(P)/\n"
        "昨日 [きのう] /(n-adv,n-t) yesterday/(P)/\n"
        "とても /(adv) very/(P)/\n"
        "友達 [ともだち] /(n) friend/(P)/\n"
        "手紙 [てがみ] /(n) letter/(P)/\n"
        "書く [かく] /(v5k,vt) to write/(P)/\n"
        "水 [みず] /(n) water/(P)/\n"
        "飲む [のむ] /(v5m,vt) to drink/(P)/\n"
        "車 [くるま] /(n) car/(P)/\n"
        "新しい [あたらしい] /(adj-i) new/(P)/\n"
        "部屋 [へや] /(n) room/(P)/\n"
        "静か [しずか] /(adj-na) quiet/(P)/\n"
        "先生 [せんせい] /(n) teacher/(P)/\n"
        "日本 [にほん] /(n) Japan/(P)/\n"
        "首都 [しゅと] /(n) capital/(P)/\n"
        "東京 [とうきょう] /(n) Tokyo/(P)/\n"
        "駅 [えき] /(n) station/(P)/\n"
        "電車 [でんしゃ] /(n) train/(P)/\n"
        "来る [くる] /(vk,vi) to come/(P)/\n"
        "歌 [うた] /(n) song/(P)/\n"
        "歌う [うたう] /(v5u,vt) to sing/(P)/\n"
        "子供 [こども] /(n) child/(P)/\n"
        "公園 [こうえん] /(n) park/(P)/\n"
        "遊ぶ [あそぶ] /(v5b,vi) to play/(P)/\n"
        "母 [はは] /(n) mother/(P)/\n"
        "料理 [りょうり] /(n,vs) cooking/(P)/\n"
        "作る [つくる] /(v5r,vt) to make/(P)/\n"
        "空 [そら] /(n) sky/(P)/\n"
        "青い [あおい] /(adj-i) blue/(P)/\n"
        "鳥 [とり] /(n) bird/(P)/\n"
        "飛ぶ [とぶ] /(v5b,vi) to fly/(P)/\n"
        "リンゴ /(n) apple/(P)/\n"
        "赤い [あかい] /(adj-i) red/(P)/\n"
        "はい /(int) yes/(P)/\n"
        "見る [みる] /(v1,vt) to see/to look/(P)/\n";
    // Binary mode keeps the line ends as they are. The stream is a temporary, closed at the end of
    // this statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary) << ejeg::cp932ToEuc(platform::utf8ToCp932(lines));
}
