/*
 * Reads and writes the settings document of a data window. OnOpenDocument reads the file's bytes
 * and hands them to LoadFromBytes, and falls back to emptied contents on failure; WriteToFile
 * stores the bytes of StoreToBytes. The font helpers define a fixed field order with the face name
 * in code page 932, which the store and load sides must share.
 */
#include "shell/controls/DataWindowDoc.h"

#include <cstring>
#include <exception>

#include "platform/base/Codepage.h"
#include "platform/base/File.h"

namespace {

// Bytes 0xA1 to 0xDF lie between the two ranges because they are single-byte half-width katakana.
bool IsCp932LeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

pf::LogFont DefaultDataWindowFont() {
    pf::LogFont lf;
    lf.height = -12;
    lf.width = 0;
    lf.escapement = 0;
    lf.orientation = 0;
    lf.weight = 400;
    lf.italic = 0;
    lf.underline = 0;
    lf.strikeOut = 0;
    lf.charSet = 128;
    lf.outPrecision = 3;
    lf.clipPrecision = 2;
    lf.quality = 1;
    lf.pitchAndFamily = 50;
    lf.faceName = "ＭＳ Ｐゴシック";
    return lf;
}

void StoreDocFont(pf::Archive& ar, const pf::LogFont& lf) {
    // Cut at a character boundary so the terminator always fits and no half character remains.
    const std::string cp = pf::Utf8ToCp932(lf.faceName);
    size_t n = 0;
    while (n < cp.size()) {
        const size_t len = IsCp932LeadByte(static_cast<uint8_t>(cp[n])) ? 2 : 1;
        // With kDocFaceBytes - 2 bytes taken, a one-byte character still fits but a two-byte one
        // would use the terminator's place, so the name ends before it.
        if (n + len > kDocFaceBytes - 1) break;
        n += len;
    }
    char face[kDocFaceBytes] = {};
    std::memcpy(face, cp.data(), n);

    // The casts fix these fields at four bytes in the file. A change of order or width here needs
    // the same change in LoadDocFont, and files already written would no longer match.
    ar << lf.charSet << lf.clipPrecision << static_cast<int32_t>(lf.escapement);
    ar.Write(face, kDocFaceBytes);
    ar << static_cast<int32_t>(lf.height) << lf.italic << static_cast<int32_t>(lf.orientation)
       << lf.outPrecision << lf.pitchAndFamily << lf.quality << lf.strikeOut << lf.underline
       << static_cast<int32_t>(lf.weight) << static_cast<int32_t>(lf.width);
}

void LoadDocFont(pf::Archive& ar, pf::LogFont& lf) {
    // Read as int32_t to match the stored width, then copied to the LogFont members.
    int32_t escapement = 0, height = 0, orientation = 0, weight = 0, width = 0;
    char face[kDocFaceBytes] = {};
    ar >> lf.charSet >> lf.clipPrecision >> escapement;
    ar.Read(face, kDocFaceBytes);
    ar >> height >> lf.italic >> orientation >> lf.outPrecision >> lf.pitchAndFamily >> lf.quality
       >> lf.strikeOut >> lf.underline >> weight >> width;
    lf.escapement = escapement;
    lf.height = height;
    lf.orientation = orientation;
    lf.weight = weight;
    lf.width = width;
    // Up to the first terminator; a field filled to the end has none.
    const void* nul = std::memchr(face, 0, kDocFaceBytes);
    const size_t n = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - face) : kDocFaceBytes;
    lf.faceName = pf::Cp932ToUtf8(std::string_view(face, n));
}

// Succeeds only if read consumes every byte. The kind carries its own article: "a list" with 3
// bytes left gives "not a list document: data after the settings (3 bytes)". On false, read may
// already have filled part of its target, so the caller has to discard that.
bool ReadWholeDocument(std::span<const uint8_t> bytes, std::string_view kind,
                       const std::function<void(pf::Archive&)>& read, std::string* error) {
    try {
        pf::Archive ar = pf::Archive::ForLoading(bytes);
        read(ar);
        if (!ar.AtEnd())
            throw pf::ArchiveError("not " + std::string(kind) + " document: data after the settings (" +
                                   std::to_string(ar.Remaining()) + " bytes)");
        return true;
    } catch (const std::exception& e) {   // ArchiveError, or an allocation the file asked for
        if (error != nullptr) *error = e.what();
        return false;
    }
}

bool CDataWindowDoc::OnOpenDocument(const std::string& path) {
    m_strLastError.clear();
    std::string err;
    auto bytes = pf::ReadFileBytes(path, &err);
    // The old contents go even when the file could not be read. The path stays empty unless
    // loading succeeds, and m_bDefaultsWhenRefused decides whether a refused file still counts as
    // opened.
    DeleteContents();
    m_strFilePath.clear();
    if (!bytes) {
        m_strLastError = err.empty() ? "cannot read " + path : err;
        SetModifiedFlag(false);
        ReportSaveLoadException(path, nullptr, false);
        return m_bDefaultsWhenRefused;
    }
    if (!LoadFromBytes(*bytes, &err)) {
        // Refused as a whole: the window starts from its defaults.
        m_strLastError = err;
        // Drops whatever a load that failed midway left behind.
        DeleteContents();
        SetModifiedFlag(false);
        ReportSaveLoadException(path, nullptr, false);
        return m_bDefaultsWhenRefused;
    }
    m_strFilePath = path;
    SetModifiedFlag(false);
    return true;
}

bool CDataWindowDoc::WriteToFile(const std::string& path) const {
    // StoreToBytes finishes before the write begins, so an exception while storing leaves the file
    // untouched.
    return static_cast<bool>(pf::WriteFileAtomic(path, StoreToBytes()));
}
