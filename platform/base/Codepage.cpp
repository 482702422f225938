#include "platform/base/Codepage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace pf {
namespace {

const iconv_t kNoCd = reinterpret_cast<iconv_t>(-1);  // iconv_open's failure value
constexpr size_t kIconvError = static_cast<size_t>(-1);
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// iconv descriptors carry conversion state, so each thread owns its pair.
struct Descriptors {
    iconv_t toUtf8 = iconv_open("UTF-8", "CP932");
    iconv_t toCp932 = iconv_open("CP932", "UTF-8");
    Descriptors() = default;
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;
    ~Descriptors() {
        if (toUtf8 != kNoCd) iconv_close(toUtf8);
        if (toCp932 != kNoCd) iconv_close(toCp932);
    }
};

Descriptors& ThreadDescriptors() {
    thread_local Descriptors d;
    return d;
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Length of the UTF-8 sequence at p. When it is ill-formed, `valid` is false and the length
// is that of its maximal well-formed prefix (at least 1), so one replacement covers it.
size_t Utf8Sequence(const unsigned char* p, size_t n, bool& valid) {
    valid = false;
    const unsigned char b = p[0];
    if (b < 0x80) {
        valid = true;
        return 1;
    }
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    size_t i = 1;
    for (; i < len && i < n; ++i) {
        const unsigned char c = p[i];
        const unsigned char l = i == 1 ? lo : 0x80;
        const unsigned char h = i == 1 ? hi : 0xBF;
        if (c < l || c > h) return i;
    }
    if (i < len) return i;
    valid = true;
    return len;
}

// Runs iconv over [in, in+n) appending to out. On a sequence iconv refuses, appends
// `replacement`, skips `skip(p, left)` bytes and carries on. Returns false if anything
// was replaced. Input goes in bounded chunks so that the work per call (and per error)
// stays small whatever the input's size.
template <class Skip>
bool RunIconv(iconv_t cd, const char* in, size_t n, std::string& out, std::string_view replacement,
              Skip skip) {
    constexpr size_t kChunk = 4096;
    bool clean = true;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inp = const_cast<char*>(in);  // iconv's signature is not const-correct
    size_t inLeft = n;
    // Output never exceeds three bytes per input byte (plus a replacement).
    size_t used = out.size();
    out.resize(used + (n < kChunk ? n : kChunk) * 3 + 16);
    while (inLeft > 0) {
        const size_t chunk = inLeft < kChunk ? inLeft : kChunk;
        const size_t room = chunk * 3 + 16;
        if (out.size() - used < room) out.resize(std::max(out.size() * 2, used + room));
        size_t chunkLeft = chunk;
        char* outp = out.data() + used;
        size_t outLeft = room;
        const size_t r = iconv(cd, &inp, &chunkLeft, &outp, &outLeft);
        const int err = errno;
        used += room - outLeft;
        inLeft -= chunk - chunkLeft;
        if (r != kIconvError || (err == E2BIG && chunkLeft < chunk)) continue;
        // A character cut by the chunk's end is completed by the next chunk.
        if (err == EINVAL && inLeft > chunkLeft) continue;
        // EILSEQ, EINVAL at the very end or anything unexpected: replace and resume.
        clean = false;
        out.replace(used, replacement.size(), replacement);
        used += replacement.size();
        const size_t k = skip(reinterpret_cast<const unsigned char*>(inp), inLeft);
        inp += k;
        inLeft -= k;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return clean;
}

bool Decode(std::string_view in, std::string& out) {
    out.clear();
    if (IsAscii(in)) {
        out.assign(in);
        return true;
    }
    iconv_t cd = ThreadDescriptors().toUtf8;
    if (cd == kNoCd) {  // no converter installed: keep ASCII, replace the rest
        for (char c : in) {
            if (static_cast<unsigned char>(c) < 0x80) out.push_back(c);
            else out.append(kReplacement);
        }
        return false;
    }
    return RunIconv(cd, in.data(), in.size(), out, kReplacement,
                    [](const unsigned char*, size_t) { return size_t{1}; });
}

bool Encode(std::string_view in, std::string& out) {
    out.clear();
    if (IsAscii(in)) {
        out.assign(in);
        return true;
    }
    iconv_t cd = ThreadDescriptors().toCp932;
    bool clean = true;
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    size_t i = 0;
    // Only well-formed runs reach iconv, so what it refuses is always a whole character
    // without a mapping; ill-formed bytes are replaced here.
    while (i < n) {
        size_t j = i;
        bool valid = true;
        size_t len = 0;
        while (j < n) {
            len = Utf8Sequence(p + j, n - j, valid);
            if (!valid) break;
            j += len;
        }
        if (j > i) {
            if (cd == kNoCd) {
                for (size_t k = i; k < j;) {
                    bool v;
                    const size_t l = Utf8Sequence(p + k, j - k, v);
                    out.push_back(l == 1 ? static_cast<char>(p[k]) : '?');
                    if (l != 1) clean = false;
                    k += l;
                }
            } else {
                clean &= RunIconv(cd, in.data() + i, j - i, out, "?",
                                  [](const unsigned char* q, size_t left) {
                                      bool v;
                                      return Utf8Sequence(q, left, v);
                                  });
            }
        }
        if (j < n) {
            clean = false;
            out.push_back('?');
            j += len;
        }
        i = j;
    }
    return clean;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string out;
    Decode(cp932, out);
    return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
    std::string out;
    Encode(utf8, out);
    return out;
}

bool IsValidCp932(std::string_view cp932) {
    std::string out;
    return Decode(cp932, out);
}

bool IsValidUtf8(std::string_view utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        bool valid;
        i += Utf8Sequence(p + i, utf8.size() - i, valid);
        if (!valid) return false;
    }
    return true;
}

bool IsEncodableAsCp932(std::string_view utf8) {
    std::string out;
    return Encode(utf8, out);
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string_view WholeUtf8(std::string_view s) {
    std::size_t start = s.size();
    int back = 0;
    while (start > 0 && back < 4 && (static_cast<unsigned char>(s[start - 1]) & 0xC0) == 0x80) {
        --start;
        ++back;
    }
    if (start == 0) return s;
    const auto lead = static_cast<unsigned char>(s[start - 1]);
    const int need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    return need > back ? s.substr(0, start - 1) : s;
}

}  // namespace pf
