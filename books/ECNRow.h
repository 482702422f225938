#pragma once
// CECNRow: one entry of a book held in memory (the stock box's merged ECN books, the price rows
// of the futures ladders). Never written to a file: serialising stores and reads nothing.
#include <cstdint>
#include <string_view>

#include "platform/archive/Archive.h"

class CECNRow : public pf::Object {
    PF_DECLARE_SERIAL(CECNRow)
public:
    static constexpr std::size_t kReferenceSize = 20;   // with the terminating zero

    CECNRow() = default;
    ~CECNRow() override = default;

    void Serialize(pf::Archive& ar) override;

    // The reference is cut to 19 characters.
    void SetReference(std::string_view reference);
    std::string_view GetReference() const { return m_reference; }

    int32_t m_shares = 0;
    double m_price = 0.0;
    char m_reference[kReferenceSize] = {};
    int32_t m_index = -1;   // the holder's position for the entry; -1 none
};
