#pragma once
// The outside alert window's document ("TradeIdeasAlerts<n>.tra"): the alert control's two
// configuration strings, the always-on-top flag and the id that ties the window to its link
// records in a layout.
//
// File layout (a framework archive, little-endian): version (int32, written as 2), always on
// top (int32), layout id (int32), then from version 2 the data config and the window config
// (archive strings). A file of version 1 ends after the layout id and opens with the default
// strings; a file whose version is below 1 holds nothing more and opens as a new document.
//
// Reading is all or nothing: a truncated file, bytes after the last field, a version above 2,
// a flag other than 0 or 1, or a string longer than kMaxConfigBytes or holding a control
// character refuses the whole file; the window then starts from the defaults under a new name.
// Writing goes through a temporary file.
//
// While the keep-stored flag is 0 (after the window's opening), a save first reads both strings
// back from the alert control of the window the layout id names.
//
// Threading: the user-interface thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/controls/DataWindowDoc.h"

struct ActiveXAlertsDocData {
    static constexpr int32_t kVersion = 2;
    static constexpr size_t kMaxConfigBytes = 4096;
    static constexpr const char* kDefaultDataConfig = "O=c00000000030_3d_0";
    static constexpr const char* kDefaultWindowConfig = "A,1,40,2,64,3,64,4,64,5,64,6,64";

    std::string dataConfig = kDefaultDataConfig;
    std::string windowConfig = kDefaultWindowConfig;
    int32_t alwaysOnTop = 0;
    int32_t layoutId = -1;

    static void Store(const ActiveXAlertsDocData& d, pf::Archive& ar);
    // Throws pf::ArchiveError on the first damaged value.
    static void Load(ActiveXAlertsDocData& d, pf::Archive& ar);
};

class CActiveXAlertsDoc : public CDataWindowDoc, public ActiveXAlertsDocData {
public:
    CActiveXAlertsDoc();
    ~CActiveXAlertsDoc() override;

    void Serialize(pf::Archive& ar) override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    void DeleteContents() override;

    // While 1 a save writes the strings as they are; while 0 it reads them back from the
    // control first. Not part of the file.
    int32_t keepStoredConfig = 1;
    // Reads the strings back from the control when keepStoredConfig is 0 and the window is
    // there; a control that fails leaves the strings as they were.
    void RefreshConfigs();
};
