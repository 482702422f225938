#pragma once
// The stored description of one study of a chart: its kind, six parameter entries, and, for
// a record that stands for a pane, the studies drawn in it and the overlays drawn over it.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/archive/Archive.h"

class CChartPara : public pf::Object {
    PF_DECLARE_SERIAL(CChartPara)
public:
    static constexpr int kEntries = 6;
    static constexpr size_t kNameSize = 64;         // including the NUL
    static constexpr size_t kDisplayNameSize = 68;  // including the NUL

    // Children are shared-owned: a record read from an archive may meet the same child
    // through a back-reference, and a pane may keep a child alive while it draws.
    using Children = std::vector<std::shared_ptr<CChartPara>>;

    CChartPara();
    explicit CChartPara(int kind);
    // Values without children; the pane weight and flag start fresh.
    CChartPara(const CChartPara& other);
    CChartPara& operator=(const CChartPara&) = delete;
    ~CChartPara() override;

    void Serialize(pf::Archive& ar) override;

    // Deep copy: the values, a copy of every child (without grandchildren), pane weight, flag.
    void CopyFrom(const CChartPara& source);

    void ApplyKindDefaults();
    void SetIntParams(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);
    void SetDoubleParams(double a, double b, double c, double d, double e, double f);
    void SetColors(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f);

    // The study's caption ("RSI(14)", ...); empty for overlays and grouping records.
    const char* GetDisplayName();

    // Children.
    const Children& GetStudies() const { return m_studies; }
    const Children& GetOverlays() const { return m_overlays; }
    void AddStudy(std::shared_ptr<CChartPara> study);
    void AddOverlay(std::shared_ptr<CChartPara> overlay);
    // The first child of the same kind whose six ints and six doubles equal the probe's.
    void RemoveStudy(const CChartPara& probe);
    void RemoveOverlay(const CChartPara& probe);
    void RemoveStudyAt(size_t index);
    void RemoveOverlayAt(size_t index);
    void ClearStudies();
    void ClearOverlays();

    // Values. An entry index outside 0..5 reads 0 and writes nothing.
    uint32_t GetId() const { return m_id; }
    void SetId(uint32_t id) { m_id = id; }
    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    int32_t GetEnabled(int i) const { return InRange(i) ? m_enabled[i] : 0; }
    bool IsEnabled(int i) const { return GetEnabled(i) != 0; }
    void SetEnabled(int i, int32_t v) { if (InRange(i)) m_enabled[i] = v; }
    int32_t GetIntParam(int i) const { return InRange(i) ? m_intParams[i] : 0; }
    void SetIntParam(int i, int32_t v) { if (InRange(i)) m_intParams[i] = v; }
    double GetDoubleParam(int i) const { return InRange(i) ? m_doubleParams[i] : 0.0; }
    void SetDoubleParam(int i, double v) { if (InRange(i)) m_doubleParams[i] = v; }
    uint32_t GetColor(int i) const { return InRange(i) ? m_colors[i] : 0; }
    void SetColor(int i, uint32_t v) { if (InRange(i)) m_colors[i] = v; }
    int32_t GetLineWidth() const { return m_lineWidth; }
    void SetLineWidth(int32_t v) { m_lineWidth = v; }
    const char* GetName() const { return m_name.data(); }
    void SetName(std::string_view name);  // cut to 63 bytes
    int32_t GetCompareFlag() const { return m_compareFlag; }
    void SetCompareFlag(int32_t v) { m_compareFlag = v; }
    int32_t GetShown() const { return m_shown; }
    void SetShown(int32_t v) { m_shown = v; }
    double GetPaneWeight() const { return m_paneWeight; }
    void SetPaneWeight(double v) { m_paneWeight = v; }
    int32_t GetFlag() const { return m_flag; }
    void SetFlag(int32_t v) { m_flag = v; }

private:
    static bool InRange(int i) { return i >= 0 && i < kEntries; }
    void CopyValues(const CChartPara& other);
    static Children CopyChildren(const Children& from);
    static bool Matches(const CChartPara& a, const CChartPara& probe);
    static void RemoveMatching(Children& list, const CChartPara& probe);
    void SetDisplayName(const char* text);

    uint32_t m_id = 0;
    int32_t m_kind = 0;
    std::array<int32_t, kEntries> m_enabled{};
    std::array<int32_t, kEntries> m_intParams{};
    std::array<double, kEntries> m_doubleParams{};
    std::array<uint32_t, kEntries> m_colors{};
    int32_t m_lineWidth = 3;
    std::array<char, kNameSize> m_name{};
    int32_t m_compareFlag = 0;
    int32_t m_shown = 1;
    Children m_studies;
    Children m_overlays;
    std::array<char, kDisplayNameSize> m_displayName{};
    double m_paneWeight = 1.0;
    int32_t m_flag = 1;
    bool m_attached = false;  // already some record's child (while loading)
    // The two framework arrays the children are stored through; kept with the record so
    // each has an address of its own for as long as an archive may refer to it.
    std::shared_ptr<pf::Object> m_storeArrays[2];
};
