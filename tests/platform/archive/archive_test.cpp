/*
 * Checks the byte format and the error handling of pf::Archive. Many tests store values, compare
 * the bytes with a hand-built vector and load them back through a second archive; others feed the
 * loader made-up bytes and look at the ArchiveError text. Classes and objects draw their numbers
 * from one sequence that starts at 1 in each archive, so reads must follow the order of the
 * writes, and an expected tag depends on what was stored before it.
 */
#include "platform/archive/Archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "TestClasses.h"

namespace {

using archive_test::Bytes;
using archive_test::Node;
using archive_test::Other;
using archive_test::Tiny;
using pf::Archive;
using pf::ArchiveError;
using testing::HasSubstr;

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& v, size_t n) {
    return {v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size()))};
}

// Runs f on a loading archive of `bytes` and returns the ArchiveError message ("" if none).
template <class F>
std::string ErrorOf(const std::vector<uint8_t>& bytes, F f) {
    auto ar = Archive::ForLoading(bytes);
    try {
        f(ar);
    } catch (const ArchiveError& e) {
        return e.what();
    }
    return "";
}

TEST(ArchiveScalars, LittleEndianLayoutAndRoundTrip) {
    auto ar = Archive::ForStoring();
    ar << uint8_t{0x12} << int8_t{-2} << uint16_t{0x1234} << int16_t{-2} << uint32_t{0x12345678}
       << int32_t{-2} << int64_t{-2} << uint64_t{0x0102030405060708} << 1.0f << 1.0;
    // The low byte comes first, so 0x1234 gives 34 12 and -2 gives FE followed by FF up to its
    // width. The first row ends with the int32_t, the second is the int64_t. 1.0f has the bits
    // 0x3F800000, 1.0 has 0x3FF0000000000000.
    const std::vector<uint8_t> expected = Bytes{}
        .b({0x12, 0xFE, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF})
        .b({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
        .b({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01})
        .b({0x00, 0x00, 0x80, 0x3F})
        .b({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}).v;
    EXPECT_EQ(ar.Bytes(), expected);
    EXPECT_EQ(ar.Position(), expected.size());

    auto in = Archive::ForLoading(ar.Bytes());
    uint8_t a; int8_t b; uint16_t c; int16_t d; uint32_t e; int32_t f; int64_t g; uint64_t h;
    float i; double j;
    in >> a >> b >> c >> d >> e >> f >> g >> h >> i >> j;
    EXPECT_EQ(a, 0x12); EXPECT_EQ(b, -2); EXPECT_EQ(c, 0x1234); EXPECT_EQ(d, -2);
    EXPECT_EQ(e, 0x12345678u); EXPECT_EQ(f, -2); EXPECT_EQ(g, -2);
    EXPECT_EQ(h, 0x0102030405060708u); EXPECT_EQ(i, 1.0f); EXPECT_EQ(j, 1.0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_THROW(in >> a, ArchiveError);
}

TEST(ArchiveScalars, SpecialDoublesKeepTheirBits) {
    const double values[] = {-0.0, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min()};
    auto ar = Archive::ForStoring();
    for (double v : values) ar << v;
    auto in = Archive::ForLoading(ar.Bytes());
    for (double v : values) {
        double r;
        in >> r;
        // The bits are compared because == would fail for the NaN, which is unequal to itself, and
        // would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&r, &v, sizeof r), 0);
    }
}

TEST(ArchiveStrings, LengthPrefixesAtEveryBoundary) {
    struct Case {
        size_t len;
        std::vector<uint8_t> prefix;
    };
    // Lengths below 0xFF take one byte; 0xFF passes on to a word, and a word of 0xFFFF to a dword.
    // The word 0xFFFE marks UTF-16 text, so 65533 (0xFFFD) is the last length in word form and
    // 65534 already needs the dword. 70000 is 0x11170, stored as 70 11 01 00.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        const std::string s(c.len, 'x');
        auto ar = Archive::ForStoring();
        ar << s;
        ASSERT_EQ(ar.Bytes().size(), c.prefix.size() + c.len);
        EXPECT_EQ(Prefix(ar.Bytes(), c.prefix.size()), c.prefix);

        auto in = Archive::ForLoading(ar.Bytes());
        std::string r;
        in >> r;
        EXPECT_EQ(r, s);
        EXPECT_TRUE(in.AtEnd());
        // One byte short is refused, whatever the prefix form.
        auto cut = Archive::ForLoading(Prefix(ar.Bytes(), ar.Bytes().size() - 1));
        EXPECT_THROW(cut >> r, ArchiveError);
    }
}

TEST(ArchiveStrings, JapaneseIsWrittenAsCodePage932) {
    auto ar = Archive::ForStoring();
    // The length is that of the converted text, not of the UTF-8 passed in: two kanji make 4
    // bytes, two half-width kana make 2. The emoji has no code there and shrinks to one '?', so
    // its length is 1.
    ar << "注文" << std::string("ｶﾅ") << "😀";
    ar.WriteRawString("\x81\x40");
    EXPECT_EQ(ar.Bytes(), Bytes{}.b({4, 0x92, 0x8D, 0x95, 0xB6, 2, 0xB6, 0xC5, 1, '?', 2, 0x81, 0x40}).v);

    auto in = Archive::ForLoading(ar.Bytes());
    std::string a, b, c;
    in >> a >> b >> c;
    EXPECT_EQ(a, "注文");
    EXPECT_EQ(b, "ｶﾅ");
    EXPECT_EQ(c, "?");
    EXPECT_EQ(in.ReadRawString(), "\x81\x40");
}

TEST(ArchiveStrings, ReadsTheWideForm) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // After the marker 0xFF, 0xFFFE the length prefix starts afresh: 300 does not fit a byte, so
    // it is again 0xFF and a word. It counts 16-bit units, hence 600 bytes of text follow.
    std::vector<uint8_t> longWide = Bytes{}.b({0xFF}).w(0xFFFE).b({0xFF}).w(300).v;
    for (int i = 0; i < 300; ++i) longWide.insert(longWide.end(), {'a', 0});
    // Units are little-endian: E8 6C is U+6CE8. The emoji U+1F600 is the surrogate pair D83D DE00,
    // two units that become one four-byte UTF-8 character. A high surrogate followed by 'x'
    // becomes U+FFFD and the 'x' is kept.
    const Case cases[] = {
        {Bytes{}.b({0xFF}).w(0xFFFE).b({2, 'A', 0, 0xE8, 0x6C}).v, "A注"},
        {Bytes{}.b({0xFF}).w(0xFFFE).b({2, 0x3D, 0xD8, 0x00, 0xDE}).v, "😀"},
        {Bytes{}.b({0xFF}).w(0xFFFE).b({2, 0x3D, 0xD8, 'x', 0}).v, "\xEF\xBF\xBDx"},  // lone surrogate
        {Bytes{}.b({0xFF}).w(0xFFFE).b({0}).v, ""},
        {longWide, std::string(300, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto in = Archive::ForLoading(c.bytes);
        std::string r;
        in >> r;
        EXPECT_EQ(r, c.text);
        EXPECT_TRUE(in.AtEnd());
    }
    // Units count double: two units need four bytes.
    EXPECT_THAT(ErrorOf(Bytes{}.b({0xFF}).w(0xFFFE).b({2, 'A', 0, 'B'}).v,
                        [](Archive& ar) { std::string s; ar >> s; }),
                HasSubstr("2 UTF-16 units"));
}

TEST(ArchiveStrings, HugeLengthsAreRefusedBeforeAllocating) {
    // The first case claims 0xFFFFFFFE bytes and has three. The third claims 0x7FFFFFFF UTF-16
    // units, which double to 0xFFFFFFFE bytes, so the size check must not overflow. The last
    // claims 65533 bytes with none present.
    const std::vector<uint8_t> cases[] = {
        Bytes{}.b({0xFF}).w(0xFFFF).d(0xFFFFFFFE).s("abc").v,
        Bytes{}.b({0xFF}).w(0xFFFF).d(0xFFFFFFFF).d(0xFFFFFFFF).d(0xFFFFFFFF).v,
        Bytes{}.b({0xFF}).w(0xFFFE).b({0xFF}).w(0xFFFF).d(0x7FFFFFFF).v,
        Bytes{}.b({0xFF}).w(0xFFFD).v,
    };
    for (const auto& bytes : cases) {
        const std::string err = ErrorOf(bytes, [](Archive& ar) { std::string s; ar >> s; });
        EXPECT_THAT(err, HasSubstr("at offset 0"));
        EXPECT_THAT(err, HasSubstr("longer than"));
    }
}

TEST(ArchiveCounts, PrefixFormsAndRoundTrip) {
    struct Case {
        size_t n;
        std::vector<uint8_t> bytes;
    };
    // A count has no UTF-16 marker, so unlike a string length 0xFFFE still fits the word; 0xFFFF
    // is the word that announces a dword.
    const Case cases[] = {
        {0, {0, 0}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {0x10000, {0xFF, 0xFF, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        auto ar = Archive::ForStoring();
        ar.WriteCount(c.n);
        EXPECT_EQ(ar.Bytes(), c.bytes);
        // ReadCount wants at least one byte per element behind the count.
        std::vector<uint8_t> withBody = c.bytes;
        withBody.resize(c.bytes.size() + c.n);
        auto in = Archive::ForLoading(withBody);
        EXPECT_EQ(in.ReadCount(), c.n);
        if (c.n > 0) {
            auto shortIn = Archive::ForLoading(Prefix(withBody, withBody.size() - 1));
            EXPECT_THROW(shortIn.ReadCount(), ArchiveError);
        }
    }
}

TEST(ArchiveCounts, HugeArrayCountsAreRefusedBeforeAllocating) {
    auto objs = Bytes{}.w(0xFFFF).d(0x7FFFFFFF).v;
    objs.resize(objs.size() + 64);
    EXPECT_THAT(ErrorOf(objs, [](Archive& ar) { ar.ReadObjectArray(&Tiny::classInfo); }),
                HasSubstr("count 2147483647"));
    // Ten objects need at least twenty bytes: fifteen is not enough even if ReadCount passes.
    auto tenObjs = Bytes{}.w(10).v;
    tenObjs.resize(tenObjs.size() + 15);
    EXPECT_THAT(ErrorOf(tenObjs, [](Archive& ar) { ar.ReadObjectArray(nullptr); }),
                HasSubstr("array of 10 objects"));
    auto strs = Bytes{}.w(0xFFFF).d(0xFFFFFFFF).d(0xFFFFFFF0).d(0x0FFFFFFF).v;
    EXPECT_THAT(ErrorOf(strs, [](Archive& ar) { ar.ReadStringArray(); }), HasSubstr("count"));
}

TEST(ArchiveArrays, StringAndObjectArrayLayout) {
    Tiny t1(1), t2(2);
    const pf::Object* objs[] = {&t1, nullptr, &t2, &t1};
    const std::string strs[] = {"a", "注"};
    auto ar = Archive::ForStoring();
    ar.WriteObjectArray(objs);
    ar.WriteStringArray(strs);
    // Tiny becomes class 1 and t1 object 2. The null is 0, t2 uses the seen class as 0x8001 and
    // becomes object 3, and the second t1 is just its number 2. The string array has its own
    // count, and its elements carry byte-length prefixes.
    const auto expected = Bytes{}
        .w(4).cls(1, "Tiny").d(1).w(0).w(0x8001).d(2).w(2)
        .w(2).b({1, 'a', 2, 0x92, 0x8D}).v;
    EXPECT_EQ(ar.Bytes(), expected);

    auto in = Archive::ForLoading(ar.Bytes());
    auto read = in.ReadObjectArray(&Tiny::classInfo);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(static_cast<Tiny&>(*read[0]).v, 1);
    EXPECT_EQ(read[1], nullptr);
    EXPECT_EQ(static_cast<Tiny&>(*read[2]).v, 2);
    EXPECT_EQ(read[3], read[0]);  // the back-reference is the same object
    EXPECT_THAT(in.ReadStringArray(), testing::ElementsAre("a", "注"));
    EXPECT_TRUE(in.AtEnd());
}

TEST(ArchiveObjects, ClassTagsNewSeenBackReferenceAndNull) {
    Tiny seven(7), eight(8);
    auto ar = Archive::ForStoring();
    ar.WriteObject(&seven);   // class 1, object 2
    ar.WriteObject(&eight);   // class seen before, object 3
    ar.WriteObject(&seven);   // object seen before
    ar.WriteObject(nullptr);
    // The word 0xFFFF announces a new class: schema 1, name length 4, name, then the object's
    // data. In 0x8001 the high bit says class and the rest is its number, so a new object of it
    // follows. A word without that bit is an object already stored, and 0 is null.
    const auto expected = Bytes{}
        .b({0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00, 'T', 'i', 'n', 'y', 0x07, 0, 0, 0})
        .b({0x01, 0x80, 0x08, 0, 0, 0})
        .b({0x02, 0x00})
        .b({0x00, 0x00}).v;
    EXPECT_EQ(ar.Bytes(), expected);

    auto in = Archive::ForLoading(expected);
    auto a = in.ReadObjectAs<Tiny>();
    auto b = in.ReadObjectAs<Tiny>();
    auto c = in.ReadObjectAs<Tiny>();
    auto d = in.ReadObject(nullptr);
    EXPECT_EQ(a->v, 7);
    EXPECT_EQ(b->v, 8);
    // shared_ptr equality compares addresses: the reader must hand out the first object again, not
    // an equal copy.
    EXPECT_EQ(c, a);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(a->schemaSeen, 1);
    EXPECT_TRUE(in.AtEnd());
}

// Root and child hold the same Tiny, so storing the tree must write it once and refer back to it
// the second time.
std::shared_ptr<Node> MakeTree() {
    auto shared = std::make_shared<Tiny>(5);
    auto root = std::make_shared<Node>();
    root->name = "注文";
    root->tiny = shared;
    root->child = std::make_shared<Node>();
    root->child->name = "b";
    root->child->tiny = shared;
    return root;
}

TEST(ArchiveObjects, NestedObjectsShareOneIndexSequence) {
    auto root = MakeTree();
    auto ar = Archive::ForStoring();
    ar.WriteObject(root.get());
    // A Node is numbered before its members are written: the root takes 2, so the Tiny class
    // inside it gets 3 and the Tiny itself 4. The members follow in the order name, tiny, child.
    const auto expected = Bytes{}
        .cls(3, "Node")                  // class 1, root object 2
        .b({4, 0x92, 0x8D, 0x95, 0xB6})
        .cls(1, "Tiny").d(5)             // class 3, object 4
        .w(0x8001)                       // child: class Node, object 5
        .b({1, 'b'})
        .w(4)                            // the same Tiny
        .w(0).v;                         // no grandchild
    EXPECT_EQ(ar.Bytes(), expected);

    auto in = Archive::ForLoading(expected);
    auto r = in.ReadObjectAs<Node>();
    ASSERT_TRUE(r && r->child && r->tiny);
    EXPECT_EQ(r->name, "注文");
    EXPECT_EQ(r->child->name, "b");
    EXPECT_EQ(r->child->tiny, r->tiny);
    EXPECT_EQ(r->child->child, nullptr);
    EXPECT_EQ(r->tiny->v, 5);
    // Each object sees its own schema, restored after its nested objects are read.
    EXPECT_EQ(r->schemaBefore, 3);
    EXPECT_EQ(r->schemaAfter, 3);
    EXPECT_EQ(r->tiny->schemaSeen, 1);
    EXPECT_EQ(in.GetObjectSchema(), 0);
}

TEST(ArchiveObjects, BigTagsPastTheWordRange) {
    // Tiny is class 1; objects take 2 .. 0x7FFE, so the next class gets 0x7FFF.
    std::vector<Tiny> tinies(0x7FFD);
    for (size_t i = 0; i < tinies.size(); ++i) tinies[i].v = static_cast<int32_t>(i);
    Other o1, o2;
    o1.v = -1;
    o2.v = -2;
    auto ar = Archive::ForStoring();
    for (const Tiny& t : tinies) ar.WriteObject(&t);
    const size_t tail = ar.Bytes().size();
    ar.WriteObject(&o1);            // new class 0x7FFF, object 0x8000
    ar.WriteObject(&o2);            // class 0x7FFF needs the big tag
    ar.WriteObject(&tinies.back()); // object 0x7FFE still fits a word
    ar.WriteObject(&o1);            // object 0x8000 needs the big tag
    // The word 0x7FFF announces a dword tag, whose top bit marks a class: 0x80007FFF is class
    // 0x7FFF. Its short form would be 0x8000 | 0x7FFF = 0xFFFF, which already means a new class.
    // Object 0x8000 has no short form either, as that word would read as class 0.
    const auto expected = Bytes{}
        .cls(1, "Other").d(0xFFFFFFFF)
        .w(0x7FFF).d(0x80007FFF).d(0xFFFFFFFE)
        .w(0x7FFE)
        .w(0x7FFF).d(0x8000).v;
    EXPECT_EQ(std::vector<uint8_t>(ar.Bytes().begin() + static_cast<std::ptrdiff_t>(tail),
                                   ar.Bytes().end()),
              expected);

    auto in = Archive::ForLoading(ar.Bytes());
    std::shared_ptr<Tiny> last;
    for (size_t i = 0; i < tinies.size(); ++i) last = in.ReadObjectAs<Tiny>();
    auto r1 = in.ReadObjectAs<Other>();
    auto r2 = in.ReadObjectAs<Other>();
    EXPECT_EQ(in.ReadObjectAs<Tiny>(), last);
    EXPECT_EQ(in.ReadObjectAs<Other>(), r1);
    EXPECT_EQ(r1->v, -1);
    EXPECT_EQ(r2->v, -2);
    EXPECT_EQ(last->v, 0x7FFC);
    EXPECT_TRUE(in.AtEnd());
}

TEST(ArchiveObjects, BigTagReadForSmallIndexesToo) {
    // Other writers may use the long form early; the reader takes it anywhere.
    const auto bytes = Bytes{}.cls(1, "Tiny").d(9).w(0x7FFF).d(0x80000001).d(10)
                           .w(0x7FFF).d(2).w(0x7FFF).d(0).v;
    auto in = Archive::ForLoading(bytes);
    auto a = in.ReadObjectAs<Tiny>();
    auto b = in.ReadObjectAs<Tiny>();
    EXPECT_EQ(b->v, 10);
    EXPECT_EQ(in.ReadObjectAs<Tiny>(), a);
    EXPECT_EQ(in.ReadObject(nullptr), nullptr);
}

TEST(ArchiveObjects, InconsistentFilesAreRefusedWithWhatAndWhere) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const pf::RuntimeClass* expected;
        std::string message;
    };
    const std::string tooLong(64, 'N');
    // Offsets point at the tag that is wrong. A Tiny takes 2 + 2 + 2 + 4 + 4 = 14 bytes, so a
    // second tag sits at 14. The self-referring Node has 10 bytes of class tag, 1 for the empty
    // name and 2 for the null tiny, so its child tag at 13 names object 2, the Node itself.
    const Case cases[] = {
        {"unknown class", Bytes{}.cls(1, "Foo").d(0).v, nullptr, "unknown class 'Foo' at offset 0"},
        {"wrong class", Bytes{}.cls(1, "Tiny").d(0).v, &Node::classInfo,
         "class 'Tiny' where 'Node' expected at offset 0"},
        {"wrong schema", Bytes{}.cls(2, "Tiny").d(0).v, nullptr,
         "class 'Tiny' has schema 2, expected 1 at offset 0"},
        {"class name too long", Bytes{}.cls(1, tooLong).v, nullptr, "class name of 64 bytes"},
        {"undefined class index", Bytes{}.w(0x8005).v, nullptr, "class index 5 not defined at offset 0"},
        {"class index 0", Bytes{}.w(0x8000).v, nullptr, "class index 0 not defined"},
        {"undefined object index", Bytes{}.cls(1, "Tiny").d(0).w(7).v, nullptr,
         "object index 7 not defined at offset 14"},
        {"undefined big index", Bytes{}.w(0x7FFF).d(0x80000100).v, nullptr, "class index 256 not defined"},
        {"class index names an object", Bytes{}.cls(1, "Tiny").d(0).w(0x8002).v, nullptr,
         "index 2 is an object, not a class at offset 14"},
        {"object index names a class", Bytes{}.cls(1, "Tiny").d(0).w(1).v, nullptr,
         "index 1 is a class, not an object"},
        {"back-reference of the wrong class", Bytes{}.cls(1, "Tiny").d(0).w(2).v, &Tiny::classInfo,
         ""},  // first read below
        {"object referring to itself", Bytes{}.cls(3, "Node").b({0}).w(0).w(2).v, nullptr,
         "reference to object 2 still being read at offset 13"},
        {"error inside Serialize", Bytes{}.cls(3, "Node").b({0}).cls(1, "Tiny").d(0xFFFFFFFF).v,
         nullptr, "negative value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string err = ErrorOf(c.bytes, [&](Archive& ar) {
            ar.ReadObject(c.expected);
            // The second read is reached by cases whose first object is intact. It asks for Other,
            // so a back-reference to a Tiny is refused for its class.
            ar.ReadObject(&Other::classInfo);
        });
        if (c.message.empty()) {
            EXPECT_THAT(err, HasSubstr("object 2 is a 'Tiny', expected 'Other' at offset 14"));
        } else {
            EXPECT_THAT(err, HasSubstr(c.message));
        }
    }
}

// A Node chain `depth` objects deep.
std::vector<uint8_t> Chain(int depth) {
    Bytes b;
    // An empty name and a null tiny leave the child as the next item, so each node written after
    // this nests inside the one before. The final 0 is the child of the innermost node. Each
    // further level costs 5 bytes.
    b.cls(3, "Node").b({0}).w(0);
    for (int i = 1; i < depth; ++i) b.w(0x8001).b({0}).w(0);
    b.w(0);
    return b.v;
}

TEST(ArchiveObjects, NestingDepthIsBounded) {
    auto ok = Archive::ForLoading(Chain(64));
    auto root = ok.ReadObjectAs<Node>();
    int depth = 0;
    for (auto n = root; n; n = n->child) ++depth;
    EXPECT_EQ(depth, 64);
    EXPECT_THAT(ErrorOf(Chain(65), [](Archive& ar) { ar.ReadObject(nullptr); }),
                HasSubstr("nested too deeply"));
    // This input is about 500 KB; the limit has to stop the reader before its recursion uses up
    // the stack.
    EXPECT_THAT(ErrorOf(Chain(100000), [](Archive& ar) { ar.ReadObject(nullptr); }),
                HasSubstr("nested too deeply"));
}

// A document: a tree, an object array, strings and a scalar, as a window would store it.
std::vector<uint8_t> SampleDocument() {
    auto root = MakeTree();
    Tiny extra(9);
    // The first element was already stored inside the tree, so the array holds a back-reference
    // into it. These are plain pointers: root and extra must live until the array is written.
    const pf::Object* objs[] = {root->tiny.get(), &extra, nullptr};
    const std::string strs[] = {"買い", "", std::string(300, 'z')};
    auto ar = Archive::ForStoring();
    ar << int32_t{42};
    ar.WriteObject(root.get());
    ar.WriteObjectArray(objs);
    ar.WriteStringArray(strs);
    ar << 3.5 << "ログイン";
    return ar.Bytes();
}

// Reads the items in the order SampleDocument stored them. All reads come before the checks, so a
// truncated document throws before a half-read value is looked at.
void ReadDocument(Archive& ar) {
    int32_t n;
    ar >> n;
    auto root = ar.ReadObjectAs<Node>();
    auto objs = ar.ReadObjectArray(&Tiny::classInfo);
    auto strs = ar.ReadStringArray();
    double d;
    std::string s;
    ar >> d >> s;
    EXPECT_EQ(n, 42);
    EXPECT_EQ(root->child->tiny, objs.at(0));
    EXPECT_EQ(static_cast<Tiny&>(*objs.at(1)).v, 9);
    EXPECT_EQ(strs.at(0), "買い");
    EXPECT_EQ(strs.at(2), std::string(300, 'z'));
    EXPECT_EQ(d, 3.5);
    EXPECT_EQ(s, "ログイン");
}

TEST(ArchiveRobustness, DocumentRoundTrips) {
    auto in = Archive::ForLoading(SampleDocument());
    ReadDocument(in);
    EXPECT_TRUE(in.AtEnd());
}

TEST(ArchiveRobustness, EveryTruncationIsRefused) {
    const auto doc = SampleDocument();
    // The full length is left out, as the complete document is valid. A cut that went unnoticed
    // would give an empty message and fail the match.
    for (size_t cut = 0; cut < doc.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_THAT(ErrorOf(Prefix(doc, cut), ReadDocument), HasSubstr("at offset"));
    }
}

TEST(ArchiveRobustness, WrongDirectionIsRefused) {
    auto in = Archive::ForLoading(Bytes{}.w(1).v);
    EXPECT_THROW(in << int32_t{1}, ArchiveError);
    EXPECT_THROW(in.WriteObject(nullptr), ArchiveError);
    auto out = Archive::ForStoring();
    int32_t v;
    EXPECT_THROW(out >> v, ArchiveError);
    EXPECT_THROW(out.ReadObject(nullptr), ArchiveError);
}

TEST(ArchiveRegistry, FindsRegisteredClassesByExactName) {
    EXPECT_EQ(pf::ClassRegistry::Find("Tiny"), &Tiny::classInfo);
    EXPECT_EQ(pf::ClassRegistry::Find("tiny"), nullptr);
    EXPECT_EQ(pf::ClassRegistry::Find(""), nullptr);
}

}  // namespace
