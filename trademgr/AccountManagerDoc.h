#pragma once
// CAccountManagerDoc: the account manager's ".acc" file: whether the window stays on top.
//
// File layout: always on top (int32, little-endian); nothing else. A file with bytes missing
// or left over is refused as a whole and the window starts from the default (0).
//
// Threading: the user-interface thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/controls/DataWindowDoc.h"

struct AccountManagerSettings {
    int32_t alwaysOnTop = 0;
};

class CAccountManagerDoc : public CDataWindowDoc {
public:
    CAccountManagerDoc();
    ~CAccountManagerDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    const AccountManagerSettings& Settings() const { return d_; }
    AccountManagerSettings& Settings() { return d_; }

    static void Store(const AccountManagerSettings& d, pf::Archive& ar);
    static void Load(AccountManagerSettings& d, pf::Archive& ar);

private:
    AccountManagerSettings d_;
};
