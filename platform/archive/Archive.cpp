/*
 * Writes and reads the framework's binary object format over a byte buffer. An archive either
 * stores or loads for its whole life, and each operation rejects the wrong mode. Scalars go
 * through WriteLe and ReadLe, strings and counts add variable-length prefixes, and objects add
 * tags that refer to classes and objects already seen. Classes and objects share one index
 * sequence, which writer and reader must advance in the same order. On loading, class names are
 * resolved through ClassRegistry, so a class must be registered before its objects are read.
 * Malformed input throws ArchiveError with an offset.
 */
#include "platform/archive/Archive.h"

#include <bit>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/Codepage.h"

namespace pf {
namespace {

// Tags of the framework's object format.
constexpr uint16_t kNullTag = 0;
// Announces a class met for the first time; schema, name length and name follow.
constexpr uint16_t kNewClassTag = 0xFFFF;
// Set on a 16-bit tag, this bit means a new object of a known class; clear, the tag refers to an
// existing object.
constexpr uint16_t kClassTag = 0x8000;
// Escape value: the real tag follows in 32 bits.
constexpr uint16_t kBigObjectTag = 0x7FFF;
// The class bit of the 32-bit tag, which leaves 31 bits for the index.
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint32_t kMaxIndex = 0x7FFFFFFFu;
// The framework's class names fit a 64-character buffer with its terminator.
constexpr size_t kMaxClassName = 63;
// Nesting bound for objects inside objects, so a crafted file cannot exhaust the stack.
constexpr int kMaxDepth = 64;
// Takes the place of a 16-bit length, so WriteLength must not emit this value as one.
constexpr uint16_t kUnicodeMarker = 0xFFFE;

// Keeps pointers, not copies, so a registered RuntimeClass must outlive its use. The transparent
// comparator lets Find search with a string_view without building a string.
struct Registry {
    std::mutex mu;
    std::map<std::string, const RuntimeClass*, std::less<>> byName;
};

Registry& TheRegistry() {
    // Built on first use, so classes registered during static initialisation find it ready
    // whatever the order of the source files.
    static Registry r;
    return r;
}

// UTF-16LE text of the framework's later (wide) strings; a lone surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(const uint8_t* p, size_t units) {
    std::string out;
    // One unit gives at most three UTF-8 bytes; a surrogate pair gives four for two units, so this
    // is enough.
    out.reserve(units * 3);
    for (size_t i = 0; i < units; ++i) {
        uint32_t u = p[2 * i] | (p[2 * i + 1] << 8);
        // Joins a high surrogate with the low one after it. D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. The bound on i keeps the look-ahead inside the text.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const uint32_t v = p[2 * i + 2] | (p[2 * i + 3] << 8);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        AppendUtf8(out, u);
    }
    return out;
}

}  // namespace

// ---- registry ----

void ClassRegistry::Register(const RuntimeClass& rc) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mu);
    r.byName.emplace(rc.name, &rc);  // the first registration of a name wins
}

const RuntimeClass* ClassRegistry::Find(std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mu);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

// ---- construction and raw bytes ----

Archive Archive::ForStoring() {
    Archive ar;
    ar.storing_ = true;
    return ar;
}

Archive Archive::ForLoading(std::span<const uint8_t> bytes) {
    Archive ar;
    ar.storing_ = false;
    // The bytes are copied, so the caller's buffer may go away after this call.
    ar.buf_.assign(bytes.begin(), bytes.end());
    ar.loaded_.emplace_back();  // index 0: null
    return ar;
}

void Archive::RequireStoring() const {
    if (!storing_) throw ArchiveError("archive: write to an archive opened for loading");
}

void Archive::RequireLoading() const {
    if (storing_) throw ArchiveError("archive: read from an archive opened for storing");
}

// Always throws; the callers depend on it to leave, and continue without a check of their own.
void Archive::Fail(size_t at, const std::string& what) const {
    throw ArchiveError("archive: " + what + " at offset " + std::to_string(at));
}

void Archive::Write(const void* data, size_t n) {
    RequireStoring();
    if (n == 0) return;
    const auto* p = static_cast<const uint8_t*>(data);
    buf_.insert(buf_.end(), p, p + n);
    // While storing, the position follows the end of the buffer, which gives Fail a meaningful
    // offset.
    pos_ = buf_.size();
}

void Archive::Read(void* data, size_t n) {
    RequireLoading();
    // Checked before anything is copied, so a failed read moves neither data nor position.
    if (n > Remaining())
        Fail(pos_, "unexpected end of data (" + std::to_string(n) + " bytes needed, " +
                       std::to_string(Remaining()) + " left)");
    if (n == 0) return;
    std::memcpy(data, buf_.data() + pos_, n);
    pos_ += n;
}

// Emits the low byte first by shifting, so the result does not depend on the host's byte order:
// 0x1234 becomes 34 12.
template <class T>
void Archive::WriteLe(T v) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    uint8_t b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        b[i] = static_cast<uint8_t>(u & 0xFF);
        if constexpr (sizeof(T) > 1) u = static_cast<U>(u >> 8);
    }
    Write(b, sizeof(T));
}

template <class T>
T Archive::ReadLe() {
    using U = std::make_unsigned_t<T>;
    uint8_t b[sizeof(T)];
    Read(b, sizeof(T));
    U u = 0;
    // Starts at the last byte, the highest one: from 34 12 it takes 0x12, shifts it up and adds
    // 0x34, giving 0x1234.
    for (size_t i = sizeof(T); i-- > 0;) {
        if constexpr (sizeof(T) > 1) u = static_cast<U>(u << 8);
        u = static_cast<U>(u | b[i]);
    }
    return static_cast<T>(u);
}

// ---- scalars ----

Archive& Archive::operator<<(uint8_t v) { WriteLe(v); return *this; }
Archive& Archive::operator<<(int8_t v) { WriteLe(v); return *this; }
Archive& Archive::operator<<(uint16_t v) { WriteLe(v); return *this; }
Archive& Archive::operator<<(int16_t v) { WriteLe(v); return *this; }
Archive& Archive::operator<<(uint32_t v) { WriteLe(v); return *this; }
Archive& Archive::operator<<(int32_t v) { WriteLe(v); return *this; }
Archive& Archive::operator<<(int64_t v) { WriteLe(v); return *this; }
Archive& Archive::operator<<(uint64_t v) { WriteLe(v); return *this; }
// Floating-point values travel as their bit patterns, so they come back exactly.
Archive& Archive::operator<<(float v) { WriteLe(std::bit_cast<uint32_t>(v)); return *this; }
Archive& Archive::operator<<(double v) { WriteLe(std::bit_cast<uint64_t>(v)); return *this; }

Archive& Archive::operator>>(uint8_t& v) { v = ReadLe<uint8_t>(); return *this; }
Archive& Archive::operator>>(int8_t& v) { v = ReadLe<int8_t>(); return *this; }
Archive& Archive::operator>>(uint16_t& v) { v = ReadLe<uint16_t>(); return *this; }
Archive& Archive::operator>>(int16_t& v) { v = ReadLe<int16_t>(); return *this; }
Archive& Archive::operator>>(uint32_t& v) { v = ReadLe<uint32_t>(); return *this; }
Archive& Archive::operator>>(int32_t& v) { v = ReadLe<int32_t>(); return *this; }
Archive& Archive::operator>>(int64_t& v) { v = ReadLe<int64_t>(); return *this; }
Archive& Archive::operator>>(uint64_t& v) { v = ReadLe<uint64_t>(); return *this; }
Archive& Archive::operator>>(float& v) { v = std::bit_cast<float>(ReadLe<uint32_t>()); return *this; }
Archive& Archive::operator>>(double& v) { v = std::bit_cast<double>(ReadLe<uint64_t>()); return *this; }

// ---- strings ----

void Archive::WriteLength(uint64_t n) {
    if (n < 0xFF) {
        WriteLe(static_cast<uint8_t>(n));
        return;
    }
    WriteLe(uint8_t{0xFF});
    // 0xFFFE is left out because ReadLength takes it for the wide-string marker. A length of 65534
    // therefore uses the 32-bit form.
    if (n < 0xFFFE) {
        WriteLe(static_cast<uint16_t>(n));
        return;
    }
    WriteLe(uint16_t{0xFFFF});
    if (n < 0xFFFFFFFFu) {
        WriteLe(static_cast<uint32_t>(n));
        return;
    }
    WriteLe(uint32_t{0xFFFFFFFFu});
    WriteLe(n);
}

// Mirrors WriteLength and also accepts wide strings, which WriteLength does not produce. FF FE FF
// 05 announces five UTF-16 units; longer wide strings go on through the same wider forms below.
uint64_t Archive::ReadLength(bool& wide) {
    wide = false;
    const uint8_t b = ReadLe<uint8_t>();
    if (b < 0xFF) return b;
    uint16_t w = ReadLe<uint16_t>();
    if (w == kUnicodeMarker) {
        // Wide string: the prefix starts over, counting UTF-16 units.
        wide = true;
        const uint8_t b2 = ReadLe<uint8_t>();
        if (b2 < 0xFF) return b2;
        w = ReadLe<uint16_t>();
    }
    if (w < 0xFFFF) return w;
    const uint32_t d = ReadLe<uint32_t>();
    if (d < 0xFFFFFFFFu) return d;
    return ReadLe<uint64_t>();
}

std::string Archive::ReadStringBytes(bool convert) {
    RequireLoading();
    const size_t at = pos_;
    bool wide = false;
    const uint64_t n = ReadLength(wide);
    const uint64_t left = Remaining();
    // Compares units with half the bytes left instead of doubling n, which could overflow for a
    // huge length.
    if (wide ? n > left / 2 : n > left)
        Fail(at, "string of " + std::to_string(n) + (wide ? " UTF-16 units" : " bytes") +
                     " longer than the " + std::to_string(left) + " bytes left");
    const size_t bytes = static_cast<size_t>(wide ? n * 2 : n);
    const uint8_t* p = buf_.data() + pos_;
    pos_ += bytes;
    if (wide && convert) return Utf16LeToUtf8(p, static_cast<size_t>(n));
    // Without conversion a wide string comes back as its UTF-16 bytes, with nothing to tell the
    // caller that it was wide.
    std::string raw(reinterpret_cast<const char*>(p), bytes);
    return convert ? Cp932ToUtf8(raw) : raw;
}

Archive& Archive::operator<<(std::string_view s) {
    // Converted first, so the length prefix counts the CP932 bytes and not the UTF-8 ones.
    WriteRawString(Utf8ToCp932(s));
    return *this;
}

Archive& Archive::operator>>(std::string& s) {
    s = ReadStringBytes(true);
    return *this;
}

void Archive::WriteRawString(std::string_view bytes) {
    RequireStoring();
    WriteLength(bytes.size());
    Write(bytes.data(), bytes.size());
}

std::string Archive::ReadRawString() { return ReadStringBytes(false); }

// ---- counts ----

void Archive::WriteCount(size_t n) {
    if (n < 0xFFFF) {
        WriteLe(static_cast<uint16_t>(n));
        return;
    }
    WriteLe(uint16_t{0xFFFF});
    if (n < 0xFFFFFFFFu) {
        WriteLe(static_cast<uint32_t>(n));
        return;
    }
    WriteLe(uint32_t{0xFFFFFFFFu});
    WriteLe(static_cast<uint64_t>(n));
}

size_t Archive::ReadCount() {
    RequireLoading();
    const size_t at = pos_;
    uint64_t n = ReadLe<uint16_t>();
    if (n == 0xFFFF) {
        n = ReadLe<uint32_t>();
        if (n == 0xFFFFFFFFu) n = ReadLe<uint64_t>();
    }
    // Every element takes at least one byte; callers that know better check again.
    if (n > Remaining())
        Fail(at, "count " + std::to_string(n) + " larger than the " + std::to_string(Remaining()) +
                     " bytes left");
    return static_cast<size_t>(n);
}

// ---- objects ----

uint32_t Archive::NextIndex(size_t at) {
    if (nextIndex_ > kMaxIndex) Fail(at, "too many objects");
    return nextIndex_++;
}

// Class index 3 becomes 0x8003. Index 0x7FFF needs the long form: as an object it would equal the
// escape value, and as a class it would become 0xFFFF, the new-class tag.
void Archive::WriteIndexTag(uint32_t index, bool isClass) {
    if (index < kBigObjectTag) {
        WriteLe(static_cast<uint16_t>(isClass ? (kClassTag | index) : index));
    } else {
        WriteLe(kBigObjectTag);
        WriteLe(isClass ? (kBigClassTag | index) : index);
    }
}

// Writes null as a zero tag, an object already stored as its index, and any other object as a
// class tag followed by its members. If a class took index 1 and its first object 2, a second
// object of that class is written as 0x8001 and takes 3.
void Archive::WriteObject(const Object* obj) {
    RequireStoring();
    if (obj == nullptr) {
        WriteLe(kNullTag);
        return;
    }
    // Identity is the address, so stored objects must stay alive while the archive is being
    // written; a new object at a reused address would be taken for the old one.
    if (auto it = storedObjects_.find(obj); it != storedObjects_.end()) {
        WriteIndexTag(it->second, false);
        return;
    }
    const RuntimeClass* rc = &obj->GetRuntimeClass();
    if (auto it = storedClasses_.find(rc); it != storedClasses_.end()) {
        WriteIndexTag(it->second, true);
    } else {
        const size_t nameLen = std::strlen(rc->name);
        if (nameLen > kMaxClassName)
            Fail(pos_, std::string("class name '") + rc->name + "' too long");
        WriteLe(kNewClassTag);
        WriteLe(rc->schema);
        WriteLe(static_cast<uint16_t>(nameLen));
        Write(rc->name, nameLen);
        storedClasses_.emplace(rc, NextIndex(pos_));
    }
    // Numbered before its members are written, because the reader also numbers an object before
    // reading them. It also makes a nested pointer back to this object a reference instead of an
    // endless recursion.
    storedObjects_.emplace(obj, NextIndex(pos_));
    // The framework stores through a const pointer too; Serialize only reads while storing.
    const_cast<Object*>(obj)->Serialize(*this);
}

// Reads one tag and either returns null, returns an object already read, or creates a new one and
// lets it read its members. A new class adds its own entry first, then the object adds another.
std::shared_ptr<Object> Archive::ReadObject(const RuntimeClass* expected) {
    RequireLoading();
    const size_t at = pos_;
    const uint16_t w = ReadLe<uint16_t>();
    const RuntimeClass* rc = nullptr;

    if (w == kNewClassTag) {
        const uint16_t schema = ReadLe<uint16_t>();
        const uint16_t nameLen = ReadLe<uint16_t>();
        // The name is taken straight from the buffer, so its length is checked against the bytes
        // left first.
        if (nameLen > kMaxClassName || nameLen > Remaining())
            Fail(at, "class name of " + std::to_string(nameLen) + " bytes");
        std::string name(reinterpret_cast<const char*>(buf_.data() + pos_), nameLen);
        pos_ += nameLen;
        rc = ClassRegistry::Find(name);
        if (rc == nullptr) Fail(at, "unknown class '" + name + "'");
        if (rc->schema != schema)
            Fail(at, "class '" + name + "' has schema " + std::to_string(schema) + ", expected " +
                         std::to_string(rc->schema));
        LoadEntry e;
        e.cls = rc;
        e.isClass = true;
        e.complete = true;
        // The number itself is not needed, but it must be used up to stay level with the entry
        // pushed next.
        NextIndex(at);
        loaded_.push_back(std::move(e));
    } else {
        uint32_t tag;
        if (w == kBigObjectTag) {
            tag = ReadLe<uint32_t>();
        } else {
            // Widens a short tag to the long layout, so 0x8003 becomes 0x80000003 and one set of
            // checks serves both forms.
            tag = (w & kClassTag) ? (kBigClassTag | (w & ~kClassTag & 0xFFFF)) : w;
        }
        const bool isClass = (tag & kBigClassTag) != 0;
        const uint32_t index = tag & ~kBigClassTag;
        if (!isClass && index == 0) return nullptr;
        if (index == 0 || index >= loaded_.size())
            Fail(at, std::string(isClass ? "class" : "object") + " index " + std::to_string(index) +
                         " not defined");
        const LoadEntry& e = loaded_[index];
        if (e.isClass != isClass)
            Fail(at, "index " + std::to_string(index) + " is " +
                         (e.isClass ? "a class, not an object" : "an object, not a class"));
        if (!isClass) {
            // An object still reading its members is registered but not finished, so a member that
            // refers back to it is refused.
            if (!e.complete)
                Fail(at, "reference to object " + std::to_string(index) + " still being read");
            if (expected != nullptr && e.cls != expected)
                Fail(at, "object " + std::to_string(index) + " is a '" + e.cls->name +
                             "', expected '" + expected->name + "'");
            // Repeated references share one object with the first reader.
            return e.obj;
        }
        // Copied out of the entry because the push below may move the storage of loaded_.
        rc = e.cls;
    }

    // The match is exact; a class derived from the expected one is refused too.
    if (expected != nullptr && rc != expected)
        Fail(at, std::string("class '") + rc->name + "' where '" + expected->name + "' expected");
    if (depth_ >= kMaxDepth) Fail(at, "objects nested too deeply");

    // The shared pointer takes ownership at once, so a later failure still releases the object.
    std::shared_ptr<Object> obj(rc->create());
    if (!obj || &obj->GetRuntimeClass() != rc)
        Fail(at, std::string("class '") + rc->name + "' cannot be created");
    const uint32_t index = NextIndex(at);
    {
        LoadEntry e;
        e.cls = rc;
        e.obj = obj;
        // Entered before Serialize runs, so objects nested inside take the indexes after this one.
        loaded_.push_back(std::move(e));
    }

    // The schema and depth belong to this object while it reads its members.
    struct Scope {
        Archive& ar;
        uint16_t savedSchema;
        // Runs on an exception as well, so the enclosing object gets its own schema and depth back
        // either way.
        ~Scope() {
            ar.loadSchema_ = savedSchema;
            --ar.depth_;
        }
    } scope{*this, loadSchema_};
    ++depth_;
    loadSchema_ = rc->schema;
    obj->Serialize(*this);
    // Looked up again by index, since nested reads may have grown loaded_ and moved its entries.
    loaded_[index].complete = true;
    return obj;
}

void Archive::WriteObjectArray(std::span<const Object* const> objs) {
    RequireStoring();
    WriteCount(objs.size());
    for (const Object* o : objs) WriteObject(o);
}

std::vector<std::shared_ptr<Object>> Archive::ReadObjectArray(const RuntimeClass* expected) {
    const size_t at = pos_;
    const size_t n = ReadCount();
    // An object takes at least its two-byte tag, null included, so a larger count cannot be
    // genuine. Checking here also bounds the reserve below by the input size.
    if (n > Remaining() / 2)
        Fail(at, "array of " + std::to_string(n) + " objects larger than the " +
                     std::to_string(Remaining()) + " bytes left");
    std::vector<std::shared_ptr<Object>> out;
    out.reserve(n);
    // Null entries keep their place, and an object listed twice comes back as the same pointer
    // twice.
    for (size_t i = 0; i < n; ++i) out.push_back(ReadObject(expected));
    return out;
}

void Archive::WriteStringArray(std::span<const std::string> strs) {
    RequireStoring();
    WriteCount(strs.size());
    // Goes through the string operator, so each element is converted to CP932 and has its own
    // length prefix.
    for (const std::string& s : strs) *this << s;
}

std::vector<std::string> Archive::ReadStringArray() {
    const size_t n = ReadCount();  // each string has at least its one-byte prefix
    std::vector<std::string> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        std::string s;
        *this >> s;
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace pf
