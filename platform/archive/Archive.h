#pragma once
// The binary document format of the original framework, byte for byte: little-endian
// integers and doubles, length-prefixed code-page-932 strings, objects with runtime-class
// tags, counts and object arrays. Strings are UTF-8 in memory and code page 932 on disk.
// Reading is defensive: any inconsistency throws ArchiveError naming what is wrong; the
// caller (a document's open) catches it and refuses the file as a whole.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pf {

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Archive;
class Object;

// A serialisable class: its name and schema as written in the archive, and its factory.
struct RuntimeClass {
    const char* name;
    uint16_t schema;
    std::unique_ptr<Object> (*create)();
};

// Base of every record stored through an archive.
class Object {
public:
    virtual ~Object() = default;
    virtual const RuntimeClass& GetRuntimeClass() const = 0;
    virtual void Serialize(Archive& ar) = 0;
    bool IsKindOf(const RuntimeClass& rc) const { return &GetRuntimeClass() == &rc; }
};

// Registry of runtime classes by name (exact, case-sensitive, as the framework matched).
class ClassRegistry {
public:
    static void Register(const RuntimeClass& rc);
    static const RuntimeClass* Find(std::string_view name);
};

// In a class body: PF_DECLARE_SERIAL(CChartPara)
// In one source file: PF_IMPLEMENT_SERIAL(CChartPara, 1)
// (pf classes that stand for framework classes use PF_IMPLEMENT_SERIAL_AS with that name).
#define PF_DECLARE_SERIAL(cls)                                              \
public:                                                                     \
    static const ::pf::RuntimeClass classInfo;                              \
    const ::pf::RuntimeClass& GetRuntimeClass() const override { return classInfo; }

#define PF_IMPLEMENT_SERIAL(cls, schemaNo) PF_IMPLEMENT_SERIAL_AS(cls, #cls, schemaNo)

// The same under another archive name (a pf class standing for a framework class).
#define PF_IMPLEMENT_SERIAL_AS(cls, archiveName, schemaNo)                  \
    const ::pf::RuntimeClass cls::classInfo{                                \
        archiveName, static_cast<uint16_t>(schemaNo),                       \
        []() -> std::unique_ptr<::pf::Object> { return std::make_unique<cls>(); }}; \
    namespace { const bool cls##_registered = (::pf::ClassRegistry::Register(cls::classInfo), true); }

class Archive {
public:
    // Storing: bytes accumulate in memory; Bytes() gives them.
    static Archive ForStoring();
    // Loading: reads the given bytes (copied).
    static Archive ForLoading(std::span<const uint8_t> bytes);

    bool IsStoring() const { return storing_; }
    bool IsLoading() const { return !storing_; }

    const std::vector<uint8_t>& Bytes() const { return buf_; }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return buf_.size() - pos_; }
    bool AtEnd() const { return pos_ >= buf_.size(); }

    // Raw bytes.
    void Write(const void* data, size_t n);
    void Read(void* data, size_t n);           // throws if fewer than n bytes are left

    // Scalars (the framework's BYTE, WORD, LONG, DWORD, float, double; int is 32 bits).
    Archive& operator<<(uint8_t v);
    Archive& operator<<(int8_t v);
    Archive& operator<<(uint16_t v);
    Archive& operator<<(int16_t v);
    Archive& operator<<(uint32_t v);
    Archive& operator<<(int32_t v);
    Archive& operator<<(int64_t v);
    Archive& operator<<(uint64_t v);
    Archive& operator<<(float v);
    Archive& operator<<(double v);
    Archive& operator>>(uint8_t& v);
    Archive& operator>>(int8_t& v);
    Archive& operator>>(uint16_t& v);
    Archive& operator>>(int16_t& v);
    Archive& operator>>(uint32_t& v);
    Archive& operator>>(int32_t& v);
    Archive& operator>>(int64_t& v);
    Archive& operator>>(uint64_t& v);
    Archive& operator>>(float& v);
    Archive& operator>>(double& v);

    // Strings: UTF-8 in memory, code page 932 in the archive, with the framework's length
    // prefix (< 255: one byte; < 0xFFFE: 0xFF then 16 bits; else 0xFF 0xFFFF then 32 bits).
    Archive& operator<<(std::string_view s);
    Archive& operator<<(const std::string& s) { return *this << std::string_view(s); }
    Archive& operator<<(const char* s) { return *this << std::string_view(s); }
    Archive& operator>>(std::string& s);
    // The same prefix around bytes written and read without conversion.
    void WriteRawString(std::string_view bytes);
    std::string ReadRawString();

    // Counts (16 bits; 0xFFFF then 32 bits from 0xFFFF up).
    void WriteCount(size_t n);
    size_t ReadCount();                         // checked against the bytes left

    // Objects with class tags; nullptr writes the null tag. Reading checks that the object's
    // class is `expected` (or any registered class when expected is nullptr).
    void WriteObject(const Object* obj);
    // Objects read are shared: a back-reference yields the object read before.
    std::shared_ptr<Object> ReadObject(const RuntimeClass* expected);
    template <class T>
    std::shared_ptr<T> ReadObjectAs() {
        return std::static_pointer_cast<T>(ReadObject(&T::classInfo));
    }
    // Schema of the object being read (valid inside its Serialize while loading).
    uint16_t GetObjectSchema() const { return loadSchema_; }

    // Object and string arrays: a count, then the elements.
    void WriteObjectArray(std::span<const Object* const> objs);
    std::vector<std::shared_ptr<Object>> ReadObjectArray(const RuntimeClass* expected);
    void WriteStringArray(std::span<const std::string> strs);
    std::vector<std::string> ReadStringArray();

private:
    Archive() = default;
    // The private section is the implementation's to shape; the public API above is fixed.
    struct LoadEntry {
        const RuntimeClass* cls = nullptr;  // the class of a class entry, or of an object
        std::shared_ptr<Object> obj;        // set for an object entry
        bool isClass = false;
        bool complete = false;              // false while the object's Serialize runs
    };

    void RequireStoring() const;
    void RequireLoading() const;
    [[noreturn]] void Fail(size_t at, const std::string& what) const;
    template <class T> void WriteLe(T v);
    template <class T> T ReadLe();
    void WriteLength(uint64_t n);
    // Reads a string prefix; `wide` tells whether UTF-16 units follow.
    uint64_t ReadLength(bool& wide);
    std::string ReadStringBytes(bool convert);
    void WriteIndexTag(uint32_t index, bool isClass);
    uint32_t NextIndex(size_t at);

    bool storing_ = true;
    std::vector<uint8_t> buf_;
    size_t pos_ = 0;                        // storing: the end of buf_
    uint16_t loadSchema_ = 0;
    uint32_t nextIndex_ = 1;                // shared by classes and objects; 0 is null
    int depth_ = 0;
    std::unordered_map<const Object*, uint32_t> storedObjects_;
    std::unordered_map<const RuntimeClass*, uint32_t> storedClasses_;
    std::vector<LoadEntry> loaded_;         // by index; [0] is the null entry
};

}  // namespace pf
