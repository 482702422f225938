// Arbitrary bytes read as an archive of a small record: reading either succeeds or throws
// ArchiveError. What was read must store and read back, and storing is a fixpoint.
// link: platform_archive
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"

#include "FuzzCheck.h"

namespace {

// A leaf carries schema 1 while the record around it carries 2; the schema checks in
// FuzzRecord::Serialize rely on the two numbers being different.
class FuzzLeaf : public pf::Object {
    PF_DECLARE_SERIAL(FuzzLeaf)
public:
    int16_t a = 0;
    std::string s;
    void Serialize(pf::Archive& ar) override {
        if (ar.IsStoring()) ar << a << s;
        else ar >> a >> s;
    }
};

class FuzzRecord : public pf::Object {
    PF_DECLARE_SERIAL(FuzzRecord)
public:
    int32_t i = 0;
    uint8_t b = 0;
    double d = 0;
    std::string name;
    std::string raw;
    std::shared_ptr<FuzzLeaf> leaf;
    std::shared_ptr<FuzzRecord> child;
    std::vector<std::shared_ptr<pf::Object>> leaves;
    std::vector<std::string> strs;

    // Loading must take the fields in exactly the order storing writes them, each with the
    // matching call: raw, for instance, goes through WriteRawString and ReadRawString, not the
    // stream operators.
    void Serialize(pf::Archive& ar) override {
        if (ar.IsStoring()) {
            ar << i << b << d << name;
            ar.WriteRawString(raw);
            ar.WriteObject(leaf.get());
            ar.WriteObject(child.get());
            std::vector<const pf::Object*> ptrs;
            for (const auto& p : leaves) ptrs.push_back(p.get());
            ar.WriteObjectArray(ptrs);
            ar.WriteStringArray(strs);
            return;
        }
        FUZZ_CHECK(ar.GetObjectSchema() == 2);
        ar >> i >> b >> d >> name;
        raw = ar.ReadRawString();
        leaf = ar.ReadObjectAs<FuzzLeaf>();
        child = ar.ReadObjectAs<FuzzRecord>();
        leaves = ar.ReadObjectArray(&FuzzLeaf::classInfo);
        strs = ar.ReadStringArray();
        // The reads above can pass through objects with a schema of their own, such as 1 for a
        // leaf, so this repeat shows that the archive has put the record's 2 back.
        FUZZ_CHECK(ar.GetObjectSchema() == 2);
    }
};

PF_IMPLEMENT_SERIAL(FuzzLeaf, 1)
PF_IMPLEMENT_SERIAL(FuzzRecord, 2)

std::vector<std::shared_ptr<FuzzRecord>> ReadAll(std::span<const uint8_t> bytes) {
    auto ar = pf::Archive::ForLoading(bytes);
    // At most four top-level records are taken and input after the fourth is ignored. What
    // WriteAll makes of such a list holds no more than four, so reading it back is not cut short.
    std::vector<std::shared_ptr<FuzzRecord>> out;
    while (!ar.AtEnd() && out.size() < 4) out.push_back(ar.ReadObjectAs<FuzzRecord>());
    return out;
}

std::vector<uint8_t> WriteAll(const std::vector<std::shared_ptr<FuzzRecord>>& recs) {
    auto ar = pf::Archive::ForStoring();
    for (const auto& r : recs) ar.WriteObject(r.get());
    return ar.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::shared_ptr<FuzzRecord>> recs;
    try {
        recs = ReadAll({data, size});
    } catch (const pf::ArchiveError&) {
        return 0;
    }
    // Strings settle after one pass through the code page, so the second store repeats the first.
    const auto once = WriteAll(recs);
    // This read stands outside the try block: an ArchiveError on bytes the archive wrote itself
    // escapes and fails the run, unlike one on the input.
    const auto again = WriteAll(ReadAll(once));
    FUZZ_CHECK(once == again);
    return 0;
}
