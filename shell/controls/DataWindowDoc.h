#pragma once
// What every data window's document shares: the archived LOGFONT (members in the order of
// their names, the face as 32 raw code-page-932 bytes), the default font of the data windows,
// and the all-or-nothing open of a document file.
//
// A derived document gives its file's bytes (StoreToBytes) and reads a whole file's bytes
// (LoadFromBytes, which leaves the document unchanged when it refuses them). OnOpenDocument
// then reads the file, refuses a truncated, damaged or foreign one as a whole (the document
// goes back to its defaults, m_strLastError says why and the refusal is reported), and keeps
// the path of a file it took. The path is not part of the file.
//
// Threading: the user-interface thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/gdi/Objects.h"
#include "platform/ui/doc/Document.h"

// The face name's fixed field in a document: zero-padded, terminator included.
inline constexpr size_t kDocFaceBytes = 32;

// "ＭＳ Ｐゴシック", height -12, weight 400, character set 128, output precision 3, clip
// precision 2, quality 1, pitch and family 0x32.
pf::LogFont DefaultDataWindowFont();

// 14 members: charSet, clipPrecision (bytes), escapement (int32), the face (32 bytes), height
// (int32), italic (byte), orientation (int32), outPrecision, pitchAndFamily, quality,
// strikeOut, underline (bytes), weight, width (int32). A face too long for the field is cut at
// a character boundary so its terminator always fits.
void StoreDocFont(pf::Archive& ar, const pf::LogFont& lf);
// Throws pf::ArchiveError when the bytes run out.
void LoadDocFont(pf::Archive& ar, pf::LogFont& lf);

// Runs of int32 and COLORREFs (as int32), as the documents store column widths, orders and colours.
inline void StoreDocInts(pf::Archive& ar, std::span<const int32_t> v) {
    for (int32_t x : v) ar << x;
}
inline void LoadDocInts(pf::Archive& ar, std::span<int32_t> v) {
    for (int32_t& x : v) ar >> x;
}
inline void StoreDocColour(pf::Archive& ar, pf::COLORREF c) { ar << static_cast<uint32_t>(c); }
inline pf::COLORREF LoadDocColour(pf::Archive& ar) {
    uint32_t v = 0;
    ar >> v;
    return static_cast<pf::COLORREF>(v);
}

// ---- a document's settings record ----
// A document keeps its settings in one record whose Store and Load functions give the file's
// layout; these take the record to and from the file the same way for every document.

// The file's bytes for `d`.
template <class Data>
std::vector<uint8_t> StoreDocRecord(const Data& d, void (*store)(const Data&, pf::Archive&)) {
    pf::Archive ar = pf::Archive::ForStoring();
    store(d, ar);
    return ar.Bytes();
}

// The document's Serialize: loading reads into a copy, so a file that fails half-way changes
// nothing.
template <class Data>
void SerializeDocRecord(pf::Archive& ar, Data& d, void (*store)(const Data&, pf::Archive&),
                        void (*load)(Data&, pf::Archive&)) {
    if (ar.IsStoring()) {
        store(d, ar);
        return;
    }
    Data loaded;
    load(loaded, ar);
    d = std::move(loaded);
}

// Runs `read` over the whole of `bytes`, which must end where it stops; anything left over
// is another format ("not <kind> document: data after the settings (n bytes)"). False, with
// the reason in *error, when the bytes are refused.
bool ReadWholeDocument(std::span<const uint8_t> bytes, std::string_view kind,
                       const std::function<void(pf::Archive&)>& read, std::string* error);

// A whole file's bytes into `d`; `d` is unchanged when they are refused.
template <class Data>
bool LoadDocRecord(std::span<const uint8_t> bytes, std::string_view kind, Data& d,
                   void (*load)(Data&, pf::Archive&), std::string* error) {
    Data loaded;
    if (!ReadWholeDocument(bytes, kind, [&](pf::Archive& ar) { load(loaded, ar); }, error)) return false;
    d = std::move(loaded);
    return true;
}

class CDataWindowDoc : public pf::Document {
public:
    // The file's bytes for the current settings.
    virtual std::vector<uint8_t> StoreToBytes() const = 0;
    // The settings from a whole file's bytes; false (with the reason in *error, and the
    // document unchanged) when the bytes are not a complete document of this kind.
    virtual bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) = 0;

    // Reads the whole file; on success the file path becomes `path`. A refused file leaves
    // the defaults and an empty file path; the result is then false (the framework closes
    // the window), or true when StartsFromDefaultsWhenRefused() (the window opens as a new
    // one, under a new name, and the refused file stays as it is).
    bool OnOpenDocument(const std::string& path) override;
    bool TookOpenedFile() const override { return !m_strFilePath.empty(); }
    void SetStartsFromDefaultsWhenRefused(bool on) { m_bDefaultsWhenRefused = on; }
    bool StartsFromDefaultsWhenRefused() const { return m_bDefaultsWhenRefused; }

    // The path the document was opened from; empty for a new window.
    std::string GetFilePath() const { return m_strFilePath; }
    void SetFilePath(const char* v) { m_strFilePath = v != nullptr ? v : ""; }

    // Writes the document through a temporary file renamed over `path`, so a failed write
    // leaves any old file whole. False when it could not be written.
    bool WriteToFile(const std::string& path) const;

protected:
    std::string m_strFilePath;
    bool m_bDefaultsWhenRefused = false;
};
