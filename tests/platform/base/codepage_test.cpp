#include "platform/base/Codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using pf::Cp932ToUtf8;
using pf::Utf8ToCp932;

const std::string kFffd = "\xEF\xBF\xBD";

struct Pair {
    const char* utf8;
    const char* cp932;
};

// Texts the system shows and stores, with their bytes in the original files.
const Pair kPairs[] = {
    {"注文", "\x92\x8D\x95\xB6"},
    {"買い", "\x94\x83\x82\xA2"},
    {"売り", "\x94\x84\x82\xE8"},
    {"空売り", "\x8B\xF3\x94\x84\x82\xE8"},
    {"ログイン", "\x83\x8D\x83\x4F\x83\x43\x83\x93"},
    {"口座", "\x8C\xFB\x8D\xC0"},
    {"約定", "\x96\xF1\x92\xE8"},
    {"取消", "\x8E\xE6\x8F\xC1"},
    {"ｶﾀｶﾅ", "\xB6\xC0\xB6\xC5"},   // half-width katakana, one byte each
    {"①", "\x87\x40"},                 // NEC special character
    {"～", "\x81\x60"},                 // Microsoft mapping: U+FF5E, not U+301C
    {"＼", "\x81\x5F"},                 // U+FF3C
    {"￥", "\x81\x8F"},
    {"髙", "\xFB\xFC"},                 // IBM extension
    {"C:\\data\\~x", "C:\\data\\~x"},  // 0x5C is a backslash, 0x7E a tilde
    {"A注文1 ｶﾅ", "A\x92\x8D\x95\xB6" "1 \xB6\xC5"},
    {"", ""},
};

TEST(Codepage, KnownTextsConvertBothWays) {
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.utf8);
        EXPECT_EQ(Utf8ToCp932(p.utf8), p.cp932);
        EXPECT_EQ(Cp932ToUtf8(p.cp932), p.utf8);
        EXPECT_TRUE(pf::IsValidCp932(p.cp932));
        EXPECT_TRUE(pf::IsEncodableAsCp932(p.utf8));
    }
}

TEST(Codepage, EmbeddedNulSurvives) {
    const std::string s("a\0\x82\xA0", 4);
    EXPECT_EQ(Cp932ToUtf8(s), std::string("a\0あ", 5));
    EXPECT_EQ(Utf8ToCp932(std::string("a\0あ", 5)), s);
}

TEST(Codepage, DuplicateCodesDecodeToOneCharacter) {
    // NEC-selected IBM extensions and the IBM extensions share characters; encoding picks one.
    EXPECT_EQ(Cp932ToUtf8("\xED\x40"), Cp932ToUtf8("\xFA\x5C"));
    EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8("\xED\x40")), "\xFA\x5C");
    EXPECT_EQ(Cp932ToUtf8("\x87\x9A"), "∵");
    EXPECT_EQ(Utf8ToCp932("∵"), "\x81\xE6");
}

TEST(Codepage, InvalidBytesBecomeReplacementAndTheRestIsKept) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"ab\x81", "ab" + kFffd},                         // lone lead byte at the end
        {"\x80" "a", kFffd + "a"},
        {"\xA0" "a", kFffd + "a"},
        {"\xFD\xFE\xFF" "a", kFffd + kFffd + kFffd + "a"},
        {"\x81\x20" "b", kFffd + " b"},                   // lead byte, invalid trail
        {"\x81\x7F" "b", kFffd + "\x7F" "b"},
        {"\x85\x40", kFffd + "@"},                        // unassigned code: resume at next byte
        {"\x92\x8D\x81", "注" + kFffd},
        {"\x81\xFD\x81\x60", kFffd + kFffd + "～"},  // invalid trail is itself invalid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(Cp932ToUtf8(c.in), c.out);
        EXPECT_FALSE(pf::IsValidCp932(c.in));
    }
}

TEST(Codepage, UnmappableOrInvalidUtf8BecomesQuestionMark) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a😀b", "a?b"},                       // no mapping (4-byte sequence, one '?')
        {"é", "?"},
        {"\xEF\xBB\xBF" "A", "?A"},            // a byte-order mark has no mapping
        {"注\xFF文", "\x92\x8D?\x95\xB6"},     // invalid byte
        {"\xC0\x80", "??"},                    // overlong NUL
        {"\xED\xA0\x80", "???"},               // surrogate
        {"\xF4\x90\x80\x80", "????"},          // past U+10FFFF
        {"a\xE6\xB3", "a?"},                   // truncated at the end: one '?'
        {"\xE6\xB3" "a", "?a"},                // truncated before ASCII
        {"\x80\x80", "??"},                    // stray continuation bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(Utf8ToCp932(c.in), c.out);
        EXPECT_FALSE(pf::IsEncodableAsCp932(c.in));
    }
    EXPECT_FALSE(pf::IsValidUtf8("\xC0\x80"));
    EXPECT_FALSE(pf::IsValidUtf8("a\xE6\xB3"));
    EXPECT_TRUE(pf::IsValidUtf8("a😀注"));
    EXPECT_TRUE(pf::IsEncodableAsCp932("plain ascii"));
}

TEST(Codepage, LargeInputWithManyErrorsStaysLinear) {
    // One bad byte in every two: each error restarts the converter, which must stay cheap.
    std::string in;
    for (int i = 0; i < 20000; ++i) in += "\x80" "a";
    const std::string out = Cp932ToUtf8(in);
    EXPECT_EQ(out.size(), 20000u * 4);
    EXPECT_EQ(out.substr(0, 8), kFffd + "a" + kFffd + "a");

    std::string u;
    for (int i = 0; i < 100000; ++i) u += "注😀";
    EXPECT_EQ(Utf8ToCp932(u).size(), 300000u);
}

TEST(Codepage, CharactersAcrossInternalChunkBoundariesSurvive) {
    for (size_t k = 4088; k < 4100; ++k) {
        SCOPED_TRACE(k);
        const std::string pad(k, 'a');
        EXPECT_EQ(Cp932ToUtf8(pad + "\x92\x8D" + pad + "\x95\xB6"), pad + "注" + pad + "文");
        EXPECT_EQ(Utf8ToCp932(pad + "注" + pad + "😀"), pad + "\x92\x8D" + pad + "?");
        EXPECT_EQ(Cp932ToUtf8(pad + "\x92"), pad + kFffd);
    }
}

TEST(Codepage, ConvertsFromManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                for (const Pair& p : kPairs) {
                    if (Utf8ToCp932(p.utf8) != p.cp932 || Cp932ToUtf8(p.cp932) != p.utf8)
                        ++failures[t];
                }
                if (Cp932ToUtf8("\x81") != kFffd) ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
