/*
 * Runs a tabbed parameter dialog in which every page works on its own copies of chart settings.
 * Constructors load the copies, OnInitDialog and DoDataExchange show them, and closing a page's
 * window pulls the controls back through UpdateData and then ReadBack. Text edits and some check
 * boxes travel through DoDataExchange, while colours and combo selections are read in ReadBack, so
 * a page is complete only after both. RunChartParameterSheet writes the table pages' copies into
 * the overlay table once the dialog has ended with OK; the main page's copies stay in the page for
 * the caller.
 */
#include "charts/ChartParaPages.h"

#include <cmath>
#include <tuple>

#include "charts/ChartSymbols.h"
#include "charts/StudyParamText.h"
#include "chartdata/ChartPara.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"

namespace {

constexpr unsigned kSolidColor = 0x80;   // CC_SOLIDCOLOR
// The position in this list is the stored price type and also the combo index, so reordering
// entries would change the meaning of saved settings. Index 3, "Close", is the fallback used by
// ValidPriceType and ReadBack.
constexpr const char* kPriceTypes[] = {"Open", "High", "Low", "Close", "(H+L+C)/3", "(H+L)/2"};
// Position equals the stored spread basis, as with the price types; index 2 is the fallback in
// ValidBasis.
constexpr const char* kSpreadBases[] = {"Ask Price", "Bid Price", "Last Trade Price", "VWAP"};

// An id without a control on the page is skipped, so id lists can be walked without checking each
// entry first.
void ShowItem(pf::Wnd& page, pf::UINT id, bool show) {
    if (pf::Wnd* w = page.GetDlgItem(id)) w->ShowWindow(show ? pf::SW_SHOW : pf::SW_HIDE);
}
void EnableItem(pf::Wnd& page, pf::UINT id, bool enable) {
    if (pf::Wnd* w = page.GetDlgItem(id)) w->EnableWindow(enable);
}
bool Checked(const pf::Dialog& page, pf::UINT id) {
    return page.IsDlgButtonChecked(static_cast<int>(id)) == pf::BST_CHECKED;
}
// Stored as a double but used as a combo index, so fractions are cut: 4.7 gives 4. Values outside
// 0 to 5, such as 5.2 or -1, give 3, and so does NaN, because both comparisons fail for it.
double ValidPriceType(double v) { return v >= 0.0 && v <= 5.0 ? std::trunc(v) : 3.0; }

void Attach(pf::DataExchange* pDX, pf::UINT id, CLineSampleStatic& sample) {
    pf::DDX_Control(pDX, static_cast<int>(id), sample);
}

}  // namespace

// ---- shared ----------------------------------------------------------------------------------

bool CChartParaPageBase::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    // STN_CLICKED is 0, the same code that button clicks and menu commands carry. The lParam test
    // keeps only messages from controls, and SampleOf then rejects ids that are not colour
    // samples, so other clicks still reach the base class.
    if (pf::HIWORD(wParam) == pf::STN_CLICKED && lParam != 0) {
        if (CLineSampleStatic* s = SampleOf(pf::LOWORD(wParam)); s != nullptr && s->GetSafeHwnd()) {
            ChooseSampleColor(*s);
            return true;
        }
    }
    return pf::PropertyPage::OnCommand(wParam, lParam);
}

void CChartParaPageBase::ChooseSampleColor(CLineSampleStatic& sample) {
    // CC_RGBINIT makes the dialog open on the sample's present colour.
    pf::ColorDialog dlg(sample.GetColor(), pf::CC_RGBINIT | kSolidColor, GetSheet());
    // Only the sample control changes here. The page's stored colour follows in ReadBack, so
    // cancelling the sheet drops the choice.
    if (dlg.DoModal() == pf::IDOK) sample.SetColor(dlg.GetColor());
}

void CChartParaPageBase::OnDestroy() {
    // A cancelled sheet's values are dropped by the owner; reading them could only raise a
    // refusal for a text nobody will use.
    const pf::PropertySheet* sheet = GetSheet();
    // The sheet must have ended with something other than OK to count as cancelled. A page without
    // a sheet, or one destroyed while the sheet has not ended, is still read.
    const bool cancelled = sheet != nullptr && sheet->IsEnded() && sheet->GetModalResult() != pf::IDOK;
    // UpdateData must come first, because ReadBack may build on values it has just exchanged, such
    // as the ticker texts of the main page. If the exchange is refused, ReadBack is skipped. Both
    // run before the base call, while the child controls still exist.
    if (!cancelled && UpdateData(true)) ReadBack();
    pf::PropertyPage::OnDestroy();
}

// ---- SMA&EMA ---------------------------------------------------------------------------------

const std::array<CChartParaPageESma::RowIds, 6>& CChartParaPageESma::SmaRows() {
    // Row i belongs to lines[i], to m_smaSamples[i] and to slot i of the table record, so the row
    // order decides which average a control edits. The ids do not form one run (the edits go from
    // 1866 to 1154), hence a table instead of arithmetic.
    static const std::array<RowIds, 6> r = {{{1858, 1866, 1579},
                                            {1859, 1154, 1580},
                                            {1860, 1155, 1581},
                                            {1861, 1156, 1582},
                                            {1862, 1157, 1583},
                                            {1863, 1158, 1584}}};
    return r;
}

const std::array<CChartParaPageESma::RowIds, 6>& CChartParaPageESma::EmaRows() {
    // Same layout as SmaRows; here the check box ids jump from 1865 to 1750.
    static const std::array<RowIds, 6> r = {{{1864, 1867, 1852},
                                            {1865, 1159, 1853},
                                            {1750, 1160, 1854},
                                            {1751, 1161, 1855},
                                            {1752, 1162, 1856},
                                            {1753, 1163, 1857}}};
    return r;
}

namespace {
// Slot i of the record's enabled flags, ints and colours together make line i, and double 0 is the
// price type for the whole group. The price type is taken unchecked; it is brought into range only
// when the page is shown.
CChartParaPageESma::Group GroupFrom(const ChartOverlayDefaults& rec) {
    CChartParaPageESma::Group g;
    for (int i = 0; i < 6; ++i) g.lines[i] = {rec.GetEnabled(i), rec.GetInt(i), rec.GetColor(i)};
    g.priceType = rec.GetDouble(0);
    return g;
}
// Exact mirror of GroupFrom: a slot changed in one must change in the other, or values would move
// between fields on each OK.
void GroupTo(const CChartParaPageESma::Group& g, ChartOverlayDefaults& rec) {
    for (int i = 0; i < 6; ++i) {
        rec.SetEnabled(i, g.lines[i].enabled);
        rec.SetInt(i, g.lines[i].period);
        rec.SetColor(i, g.lines[i].color);
    }
    rec.SetDouble(0, g.priceType);
}
}  // namespace

// The groups are copied by value, so nothing the user does reaches the table before CopyTo.
CChartParaPageESma::CChartParaPageESma(const ChartOverlayTable& table)
    : CChartParaPageBase(IDD), m_sma(GroupFrom(table[kSmaKind])), m_ema(GroupFrom(table[kEmaKind])) {}

void CChartParaPageESma::CopyTo(ChartOverlayTable& table) const {
    GroupTo(m_sma, table[kSmaKind]);
    GroupTo(m_ema, table[kEmaKind]);
}

void CChartParaPageESma::DoDataExchange(pf::DataExchange* pDX) {
    CChartParaPageBase::DoDataExchange(pDX);
    // The exchange only attaches the combos. Their selection is set in OnInitDialog and fetched in
    // ReadBack.
    pf::DDX_Control(pDX, IDC_CPE_SMA_PRICE, m_smaPrice);
    pf::DDX_Control(pDX, IDC_CPE_EMA_PRICE, m_emaPrice);
    for (int i = 0; i < 6; ++i) {
        Attach(pDX, SmaRows()[i].sample, m_smaSamples[i]);
        Attach(pDX, EmaRows()[i].sample, m_emaSamples[i]);
        pf::DDX_Check(pDX, static_cast<int>(SmaRows()[i].check), m_sma.lines[i].enabled);
        pf::DDX_Text(pDX, static_cast<int>(SmaRows()[i].edit), m_sma.lines[i].period);
        // Checks the value that the DDX_Text just above has exchanged, so the two calls must stay
        // together and in this order.
        DDV_StudyParam(pDX, m_sma.lines[i].period);
        pf::DDX_Check(pDX, static_cast<int>(EmaRows()[i].check), m_ema.lines[i].enabled);
        pf::DDX_Text(pDX, static_cast<int>(EmaRows()[i].edit), m_ema.lines[i].period);
        DDV_StudyParam(pDX, m_ema.lines[i].period);
    }
}

bool CChartParaPageESma::OnInitDialog() {
    // The base call sets off the first exchange, which attaches the combos and samples. Filling
    // them earlier would address controls that have no window yet.
    CChartParaPageBase::OnInitDialog();
    // The tuples hold pointers, so although the list itself is a temporary, the loop changes the
    // page's own members.
    for (auto [combo, group, samples] : {std::tuple{&m_smaPrice, &m_sma, &m_smaSamples},
                                         std::tuple{&m_emaPrice, &m_ema, &m_emaSamples}}) {
        combo->ResetContent();
        for (const char* t : kPriceTypes) combo->AddString(t);
        // Corrected in the copy as well as on screen: a stored 7 becomes 3, the combo shows
        // "Close", and 3 is what CopyTo later writes.
        group->priceType = ValidPriceType(group->priceType);
        combo->SetCurSel(static_cast<int>(group->priceType));
        for (int i = 0; i < 6; ++i) (*samples)[i].SetColor(group->lines[i].color);
    }
    return true;
}

CLineSampleStatic* CChartParaPageESma::SampleOf(pf::UINT id) {
    for (int i = 0; i < 6; ++i) {
        if (SmaRows()[i].sample == id) return &m_smaSamples[i];
        if (EmaRows()[i].sample == id) return &m_emaSamples[i];
    }
    return nullptr;
}

// Check boxes and periods were already taken by DoDataExchange, so only price types and colours
// remain. GetCurSel gives -1 when nothing is selected, which ends up as 3.
void CChartParaPageESma::ReadBack() {
    const int sma = m_smaPrice.GetCurSel();
    const int ema = m_emaPrice.GetCurSel();
    m_sma.priceType = sma >= 0 && sma <= 5 ? sma : 3.0;
    m_ema.priceType = ema >= 0 && ema <= 5 ? ema : 3.0;
    for (int i = 0; i < 6; ++i) {
        m_sma.lines[i].color = m_smaSamples[i].GetColor();
        m_ema.lines[i].color = m_emaSamples[i].GetColor();
    }
}

// ---- STRS ------------------------------------------------------------------------------------

const std::array<CChartParaPage121::Row, 6>& CChartParaPage121::Rows() {
    // Each row has its own power of two, so one number can hold any combination of rows. The ids
    // also occur on the CPD page without clashing, since each page looks them up in its own
    // window.
    static const std::array<Row, 6> r = {{{IDC_CPC_DARK_CLOUD, 1, IDC_CPC_SAMPLE1},
                                         {IDC_CPC_DOJI, 2, IDC_CPC_SAMPLE2},
                                         {IDC_CPC_ENGULFING, 4, IDC_CPC_SAMPLE3},
                                         {IDC_CPC_EVENING_STAR, 8, IDC_CPC_SAMPLE4},
                                         {IDC_CPC_HARAMI, 16, IDC_CPC_SAMPLE5},
                                         {IDC_CPC_LONG_BLACK, 32, IDC_CPC_SAMPLE6}}};
    return r;
}

CChartParaPage121::CChartParaPage121(const ChartOverlayTable& table) : CChartParaPageBase(IDD) {
    const ChartOverlayDefaults& rec = table[kKind];
    const double bits = rec.GetDouble(0);
    // Converting a NaN or an out-of-range double to int32_t is undefined behaviour, so the range
    // is tested first and such values mean no signals. A valid 5.0 gives 5, which is bits 1 and 4:
    // rows one and three.
    m_signals = std::isfinite(bits) && std::fabs(bits) < 2147483647.0 ? static_cast<int32_t>(bits) : 0;
    // The last three colours are kept in the record's ints, in reverse order. The casts between
    // signed and unsigned keep all 32 bits, so a colour survives the round trip with CopyTo.
    m_colors = {rec.GetColor(0), rec.GetColor(1), rec.GetColor(2), static_cast<uint32_t>(rec.GetInt(2)),
                static_cast<uint32_t>(rec.GetInt(1)), static_cast<uint32_t>(rec.GetInt(0))};
}

void CChartParaPage121::CopyTo(ChartOverlayTable& table) const {
    ChartOverlayDefaults& rec = table[kKind];
    rec.SetDouble(0, m_signals);
    rec.SetColor(0, m_colors[0]);
    rec.SetColor(1, m_colors[1]);
    rec.SetColor(2, m_colors[2]);
    // Index 3 goes to int 2 and index 5 to int 0, matching the constructor. Changing one side
    // alone would swap the colours of rows four and six.
    rec.SetInt(2, static_cast<int32_t>(m_colors[3]));
    rec.SetInt(1, static_cast<int32_t>(m_colors[4]));
    rec.SetInt(0, static_cast<int32_t>(m_colors[5]));
}

bool CChartParaPage121::OnInitDialog() {
    CChartParaPageBase::OnInitDialog();
    // This page has no DoDataExchange of its own, so the samples are attached with a local
    // exchange object; false selects the direction towards the controls. Attaching comes before
    // SetColor for each sample.
    pf::DataExchange dx(this, false);
    for (int i = 0; i < 6; ++i) {
        Attach(&dx, Rows()[i].sample, m_samples[i]);
        m_samples[i].SetColor(m_colors[i]);
        CheckDlgButton(static_cast<int>(Rows()[i].check), (m_signals & Rows()[i].bit) != 0 ? pf::BST_CHECKED : 0);
    }
    return true;
}

CLineSampleStatic* CChartParaPage121::SampleOf(pf::UINT id) {
    for (int i = 0; i < 6; ++i)
        if (Rows()[i].sample == id) return &m_samples[i];
    return nullptr;
}

void CChartParaPage121::ReadBack() {
    // Starts from zero, so bits that belong to no row disappear once the page has been shown and
    // read back.
    m_signals = 0;
    for (int i = 0; i < 6; ++i) {
        // Adding works like a bitwise OR because no bit occurs twice in Rows: rows one and three
        // checked give 1 + 4 = 5.
        if (Checked(*this, Rows()[i].check)) m_signals += Rows()[i].bit;
        m_colors[i] = m_samples[i].GetColor();
    }
}

// ---- CPD -------------------------------------------------------------------------------------

const std::array<CChartParaPageCPD::Box, 11>& CChartParaPageCPD::Boxes() {
    // Each box takes the lowest bit of its own hex digit. The first eight boxes fill the eight
    // digits of word 0, and the other three continue in word 1. With all boxes of word 0 checked
    // the value is 0x11111111, which still fits a positive int32_t.
    static const std::array<Box, 11> b = {{{IDC_CPC_DARK_CLOUD, 0, 0x00000001},
                                          {IDC_CPC_DOJI, 0, 0x00000010},
                                          {IDC_CPC_ENGULFING, 0, 0x00000100},
                                          {IDC_CPC_EVENING_STAR, 0, 0x00001000},
                                          {IDC_CPC_HARAMI, 0, 0x00010000},
                                          {IDC_CPC_LONG_BLACK, 0, 0x00100000},
                                          {IDC_CPC_LONG_WHITE, 0, 0x01000000},
                                          {IDC_CPC_MORNING_STAR, 0, 0x10000000},
                                          {IDC_CPC_PIERCING, 1, 0x001},
                                          {IDC_CPC_LONG_LEGGED_DOJI, 1, 0x010},
                                          {IDC_CPC_SHOOTING_STAR, 1, 0x100}}};
    return b;
}

CChartParaPageCPD::CChartParaPageCPD(const ChartOverlayTable& table) : CChartParaPageBase(IDD) {
    const ChartOverlayDefaults& rec = table[kKind];
    // Both words are kept whole, including bits without a box, and go back unchanged if the page
    // is never shown.
    m_patterns0 = rec.GetInt(0);
    m_patterns1 = rec.GetInt(1);
    m_colors = {rec.GetColor(0), rec.GetColor(1), rec.GetColor(2)};
}

void CChartParaPageCPD::CopyTo(ChartOverlayTable& table) const {
    ChartOverlayDefaults& rec = table[kKind];
    rec.SetInt(0, m_patterns0);
    rec.SetInt(1, m_patterns1);
    for (int i = 0; i < 3; ++i) rec.SetColor(i, m_colors[i]);
}

bool CChartParaPageCPD::OnInitDialog() {
    CChartParaPageBase::OnInitDialog();
    pf::DataExchange dx(this, false);
    // The order must match SampleOf and m_colors, because the index alone links a sample to its
    // colour.
    const pf::UINT samples[] = {IDC_CPC_SAMPLE1, IDC_CPC_SAMPLE2, IDC_CPC_SAMPLE3};
    for (int i = 0; i < 3; ++i) {
        Attach(&dx, samples[i], m_samples[i]);
        m_samples[i].SetColor(m_colors[i]);
    }
    for (const Box& b : Boxes()) {
        // Tested as unsigned, the type of the masks, so the sign of the stored int plays no part.
        const auto word = static_cast<uint32_t>(b.word == 0 ? m_patterns0 : m_patterns1);
        CheckDlgButton(static_cast<int>(b.check), (word & b.bit) != 0 ? pf::BST_CHECKED : 0);
    }
    return true;
}

CLineSampleStatic* CChartParaPageCPD::SampleOf(pf::UINT id) {
    if (id == IDC_CPC_SAMPLE1) return &m_samples[0];
    if (id == IDC_CPC_SAMPLE2) return &m_samples[1];
    if (id == IDC_CPC_SAMPLE3) return &m_samples[2];
    return nullptr;
}

void CChartParaPageCPD::ReadBack() {
    // Rebuilt from the boxes alone: bits no box stands for are dropped.
    uint32_t words[2] = {0, 0};
    // With the doji and piercing boxes checked, words[0] becomes 0x10 and words[1] becomes 0x1.
    for (const Box& b : Boxes())
        if (Checked(*this, b.check)) words[b.word] |= b.bit;
    m_patterns0 = static_cast<int32_t>(words[0]);
    m_patterns1 = static_cast<int32_t>(words[1]);
    for (int i = 0; i < 3; ++i) m_colors[i] = m_samples[i].GetColor();
}

// ---- Others ----------------------------------------------------------------------------------

namespace {
// These kinds are indexes into the overlay table, used by both the constructor and CopyTo.
constexpr int kBollingerKind = 36;
constexpr int kKeltnerKind = 37;
constexpr int kVwapKind = 57;
// The position here is the index into m_samples: 0 to 2 for the first band, 3 to 5 for the second
// and 6 for the single colour. The "3 + i" steps below depend on this order.
constexpr pf::UINT kBandSamples[7] = {IDC_CPB_BB_COLOR0, IDC_CPB_BB_COLOR1, IDC_CPB_BB_COLOR2, IDC_CPB_KC_COLOR0,
                                      IDC_CPB_KC_COLOR1, IDC_CPB_KC_COLOR2, IDC_CPB_VWAP_COLOR};

CChartParaPageBBKC::Band BandFrom(const ChartOverlayDefaults& rec) {
    // Filled by position, so the order must follow the fields of Band: period, width, colours.
    return {rec.GetInt(0), rec.GetDouble(0), {rec.GetColor(0), rec.GetColor(1), rec.GetColor(2)}};
}
void BandTo(const CChartParaPageBBKC::Band& b, ChartOverlayDefaults& rec) {
    rec.SetInt(0, b.period);
    rec.SetDouble(0, b.width);
    for (int i = 0; i < 3; ++i) rec.SetColor(i, b.colors[i]);
}
}  // namespace

CChartParaPageBBKC::CChartParaPageBBKC(const ChartOverlayTable& table)
    : CChartParaPageBase(IDD),
      m_bollinger(BandFrom(table[kBollingerKind])),
      m_keltner(BandFrom(table[kKeltnerKind])),
      m_vwapColor(table[kVwapKind].GetColor(0)) {}

void CChartParaPageBBKC::CopyTo(ChartOverlayTable& table) const {
    BandTo(m_bollinger, table[kBollingerKind]);
    BandTo(m_keltner, table[kKeltnerKind]);
    // Only colour 0 of this record is edited; its other values stay as they are in the table.
    table[kVwapKind].SetColor(0, m_vwapColor);
}

void CChartParaPageBBKC::DoDataExchange(pf::DataExchange* pDX) {
    CChartParaPageBase::DoDataExchange(pDX);
    // Samples are attached here but coloured in OnInitDialog, after the base call has run this
    // exchange.
    for (int i = 0; i < 7; ++i) Attach(pDX, kBandSamples[i], m_samples[i]);
    pf::DDX_Text(pDX, IDC_CPB_BB_PERIOD, m_bollinger.period);
    // Only the two periods go through DDV_StudyParam; the widths are plain numbers with no further
    // check on this page.
    DDV_StudyParam(pDX, m_bollinger.period);
    pf::DDX_Text(pDX, IDC_CPB_BB_WIDTH, m_bollinger.width);
    pf::DDX_Text(pDX, IDC_CPB_KC_PERIOD, m_keltner.period);
    DDV_StudyParam(pDX, m_keltner.period);
    pf::DDX_Text(pDX, IDC_CPB_KC_WIDTH, m_keltner.width);
}

bool CChartParaPageBBKC::OnInitDialog() {
    CChartParaPageBase::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        m_samples[i].SetColor(m_bollinger.colors[i]);
        m_samples[3 + i].SetColor(m_keltner.colors[i]);
    }
    m_samples[6].SetColor(m_vwapColor);
    return true;
}

CLineSampleStatic* CChartParaPageBBKC::SampleOf(pf::UINT id) {
    for (int i = 0; i < 7; ++i)
        if (kBandSamples[i] == id) return &m_samples[i];
    return nullptr;
}

// Periods and widths are already in the bands when this runs, so only the seven colours are
// fetched.
void CChartParaPageBBKC::ReadBack() {
    for (int i = 0; i < 3; ++i) {
        m_bollinger.colors[i] = m_samples[i].GetColor();
        m_keltner.colors[i] = m_samples[3 + i].GetColor();
    }
    m_vwapColor = m_samples[6].GetColor();
}

// ---- Main ------------------------------------------------------------------------------------

namespace {
// The lists include the labels and group frames, so a whole group can be hidden or disabled at
// once. A control added to a group in the dialog template must be added here too.
constexpr pf::UINT kCompareControls[] = {IDC_CPM_COMPARE_GROUP, IDC_CPM_COMPARE,       IDC_CPM_COMPARE_TICKER_LABEL,
                                         IDC_CPM_COMPARE_SAMPLE, IDC_CPM_COMPARE_MULT_LABEL, IDC_CPM_COMPARE_TICKER,
                                         IDC_CPM_COMPARE_MULT};
constexpr pf::UINT kSpreadControls[] = {IDC_CPM_SPREAD_GROUP,  IDC_CPM_BASIS_LABEL, IDC_CPM_TICKER_A_LABEL,
                                        IDC_CPM_TICKER_B_LABEL, IDC_CPM_MULT_A_LABEL, IDC_CPM_MULT_B_LABEL,
                                        IDC_CPM_BASIS,         IDC_CPM_TICKER_A,    IDC_CPM_TICKER_B,
                                        IDC_CPM_MULT_A,        IDC_CPM_MULT_B};
constexpr pf::UINT kBoxControls[] = {IDC_CPM_BOX_GROUP, IDC_CPM_BOX_LABEL, IDC_CPM_REVERSAL_LABEL, IDC_CPM_BOX_SIZE,
                                     IDC_CPM_REVERSAL};
constexpr int kSpreadDataKind = 3;
constexpr int kPointFigureStyle = 4;
constexpr int kCompareKind = 56;

// Covers stored values out of range as well as the -1 of an empty combo selection.
int32_t ValidBasis(int32_t b) { return b >= 0 && b <= 3 ? b : 2; }

// The limit, box, spread and compare edits are exchanged through these, so that a value is
// only taken where its group is in use.
struct MainEdits {
    // DoDataExchange fills this struct by position, and the six doubles convert into one another
    // silently, so the field order must match that initializer.
    double high = 0, low = 0, box = 0, mult1 = 0, mult2 = 0, compareMult = 0;
    int32_t reversal = 0;
    std::string tickerA, tickerB, compareText;
};
}  // namespace

// The box size is stored twice: m_boxSize follows the user's edits, while m_givenBoxSize keeps the
// starting value, which decides whether 0 may be entered. Tickers and the compared symbol keep
// their defaults until Prepare sets them.
CChartParaPageMain::CChartParaPageMain(const ChartMainSettings& s)
    : CChartParaPageBase(IDD),
      m_reversalAmount(s.reversalAmount),
      m_boxSize(s.boxSize),
      m_spreadBasis(s.spreadBasis),
      m_multiplier1(s.multiplier1),
      m_multiplier2(s.multiplier2),
      m_limitSwitch(s.limitSwitch),
      m_highLimit(s.highLimit),
      m_lowLimit(s.lowLimit),
      m_givenBoxSize(s.boxSize) {}

ChartMainSettings CChartParaPageMain::Settings() const {
    // Returned by position, so the order must follow the fields of ChartMainSettings.
    return {m_reversalAmount, m_boxSize, m_spreadBasis, m_multiplier1, m_multiplier2,
            m_limitSwitch,    m_highLimit, m_lowLimit};
}

void CChartParaPageMain::SetSpreadTickers(std::string_view keyA, int kindA, std::string_view keyB, int kindB) {
    m_tickerAKey = keyA;
    m_tickerAKind = kindA;
    m_tickerBKey = keyB;
    m_tickerBKind = kindB;
    // The edits show a text made from key and kind. ReadBack goes the other way and parses the
    // edited text into both again.
    m_tickerAText = ChartSymbolText(keyA, kindA);
    m_tickerBText = ChartSymbolText(keyB, kindB);
}

// Leaves m_compareOn alone; Prepare switches it on after this call.
void CChartParaPageMain::SetCompare(std::string_view key, int kind, double multiplier, uint32_t color) {
    m_compareKey = key;
    m_compareKind = kind;
    m_compareText = ChartSymbolText(key, kind);
    m_compareMultiplier = multiplier;
    m_compareColor = color;
}

void CChartParaPageMain::Prepare(int dataKind, int chartStyle, std::string_view keyA, int kindA, std::string_view keyB,
                                 int kindB, const CChartPara* compareOverlay) {
    // The box settings and the compare group exclude each other: style 4 keeps the box edits and
    // hides compare, while other styles disable the box edits. The hide and disable flags are only
    // ever set here, never cleared, so a page object should be prepared once.
    if (chartStyle != kPointFigureStyle) DisableBoxSettings();
    else HideCompareGroup();
    // A first key of fewer than two characters counts as no ticker, and the spread group is then
    // hidden even for spread data.
    if (dataKind == kSpreadDataKind && keyA.size() > 1) SetSpreadTickers(keyA, kindA, keyB, kindB);
    else HideSpreadGroup();
    if (dataKind == kSpreadDataKind) {
        HideCompareGroup();
    } else if (compareOverlay != nullptr && compareOverlay->GetKind() == kCompareKind) {
        // The overlay holds the symbol key as its name, the symbol kind as its compare flag and
        // the multiplier as double 0.
        SetCompare(compareOverlay->GetName(), compareOverlay->GetCompareFlag(), compareOverlay->GetDoubleParam(0),
                   compareOverlay->GetColor(0));
        m_compareOn = 1;
    } else {
        // The default symbol text and multiplier stay in place and appear in the edits, ready if
        // the user turns comparison on.
        m_compareOn = 0;
    }
}

void CChartParaPageMain::DoDataExchange(pf::DataExchange* pDX) {
    CChartParaPageBase::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_CPM_BASIS, m_basis);
    pf::DDX_Control(pDX, IDC_CPM_COMPARE_SAMPLE, m_compareSample);

    // The edits work on this local copy, seeded with the current values. When showing, these are
    // what the controls receive; when saving, an edit that is skipped or refused cannot disturb
    // the members.
    MainEdits e{m_highLimit, m_lowLimit, m_boxSize, m_multiplier1, m_multiplier2, m_compareMultiplier,
                m_reversalAmount, m_tickerAText, m_tickerBText, m_compareText};
    const bool save = pDX->m_bSaveAndValidate;
    // Exchanged before the limit edits because its new value decides whether they are read. It
    // goes straight into the member, so it changes even if a later field is refused.
    pf::DDX_Check(pDX, IDC_CPM_LIMIT_SWITCH, m_limitSwitch);
    // With the switch on the limit edits are disabled, and skipping them means leftover text in
    // them cannot keep the sheet from closing.
    if (!save || m_limitSwitch == 0) {
        pf::DDX_Text(pDX, IDC_CPM_HIGH_LIMIT, e.high);
        pf::DDX_Text(pDX, IDC_CPM_LOW_LIMIT, e.low);
    }
    if (!save || m_boxDisabled == 0) {
        // If the chart came with size 0, a typed 0 is accepted; if it came with 1.5, a typed 0 is
        // refused. A negative or non-finite size is refused in both cases.
        pf::DDX_Text(pDX, IDC_CPM_BOX_SIZE, e.box);
        // A box size of 0 or below would never end the column loops; 0 left as given stays
        // "chosen by the chart".
        if (save && m_boxDisabled == 0 && (e.box < 0.0 || (e.box == 0.0 && m_givenBoxSize != 0.0) || !std::isfinite(e.box))) {
            pf::AfxMessageBox(IDS_CHART_BOX_NOT_POSITIVE, pf::MB_ICONSTOP);
            pDX->Fail();
        }
        pf::DDX_Text(pDX, IDC_CPM_REVERSAL, e.reversal);
        // Unlike the box size, the reversal has no automatic value, so 0 is refused whatever was
        // given; 1 is the smallest accepted.
        if (save && m_boxDisabled == 0 && e.reversal <= 0) {
            pf::AfxMessageBox(IDS_CHART_BOX_NOT_POSITIVE, pf::MB_ICONSTOP);
            pDX->Fail();
        }
    }
    if (!save || m_spreadHidden == 0) {
        pf::DDX_Text(pDX, IDC_CPM_TICKER_A, e.tickerA);
        pf::DDV_MaxChars(pDX, e.tickerA, kTickerMax);
        pf::DDX_Text(pDX, IDC_CPM_TICKER_B, e.tickerB);
        pf::DDV_MaxChars(pDX, e.tickerB, kTickerMax);
        pf::DDX_Text(pDX, IDC_CPM_MULT_A, e.mult1);
        pf::DDX_Text(pDX, IDC_CPM_MULT_B, e.mult2);
    }
    if (!save || m_compareHidden == 0) {
        // Read before its edits for the same reason as the limit switch: an unchecked comparison
        // must not be held up by its symbol or multiplier.
        pf::DDX_Check(pDX, IDC_CPM_COMPARE, m_compareOn);
        if (!save || m_compareOn != 0) {
            pf::DDX_Text(pDX, IDC_CPM_COMPARE_TICKER, e.compareText);
            pf::DDV_MaxChars(pDX, e.compareText, kTickerMax);
            pf::DDX_Text(pDX, IDC_CPM_COMPARE_MULT, e.compareMult);
        }
    }
    if (!save) return;

    // Everything validated: take the values of the groups in use.
    if (m_limitSwitch == 0) {
        m_highLimit = e.high;
        m_lowLimit = e.low;
    }
    if (m_boxDisabled == 0) {
        m_boxSize = e.box;
        m_reversalAmount = e.reversal;
    }
    if (m_spreadHidden == 0) {
        m_tickerAText = e.tickerA;
        m_tickerBText = e.tickerB;
        m_multiplier1 = e.mult1;
        m_multiplier2 = e.mult2;
    }
    // With the comparison off the former symbol and multiplier remain, so they can be shown again
    // when it is turned back on.
    if (m_compareHidden == 0 && m_compareOn != 0) {
        m_compareText = e.compareText;
        m_compareMultiplier = e.compareMult;
    }
}

bool CChartParaPageMain::OnInitDialog() {
    // Done even when the spread group is hidden: ReadBack then leaves the basis alone, yet
    // Settings still returns it.
    m_spreadBasis = ValidBasis(m_spreadBasis);
    CChartParaPageBase::OnInitDialog();
    // The hide flags have to be set before the page is created, since this is where the groups are
    // shown or hidden.
    if (m_compareHidden != 0) {
        for (pf::UINT id : kCompareControls) ShowItem(*this, id, false);
    } else {
        m_compareSample.SetColor(m_compareColor);
        ShowCompareState();
    }
    if (m_spreadHidden != 0) {
        for (pf::UINT id : kSpreadControls) ShowItem(*this, id, false);
    } else {
        m_basis.ResetContent();
        for (const char* t : kSpreadBases) m_basis.AddString(t);
        m_basis.SetCurSel(m_spreadBasis);
    }
    // The box group is disabled and not hidden, so its current values stay readable.
    if (m_boxDisabled != 0)
        for (pf::UINT id : kBoxControls) EnableItem(*this, id, false);
    EnableItem(*this, IDC_CPM_HIGH_LIMIT, m_limitSwitch == 0);
    EnableItem(*this, IDC_CPM_LOW_LIMIT, m_limitSwitch == 0);
    return true;
}

void CChartParaPageMain::ShowCompareState() {
    const bool on = m_compareOn != 0;
    EnableItem(*this, IDC_CPM_COMPARE_TICKER, on);
    EnableItem(*this, IDC_CPM_COMPARE_MULT, on);
    // The sample disappears when the comparison is off, and SampleOf then gives null for it, so no
    // colour can be picked.
    ShowItem(*this, IDC_CPM_COMPARE_SAMPLE, on);
}

bool CChartParaPageMain::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    // BN_CLICKED and STN_CLICKED share the value 0, so the two check boxes are picked out by id
    // here, and a click on the colour sample falls through to the base class.
    if (pf::HIWORD(wParam) == pf::BN_CLICKED && lParam != 0) {
        if (pf::LOWORD(wParam) == IDC_CPM_LIMIT_SWITCH) {
            OnLimitSwitch();
            return true;
        }
        if (pf::LOWORD(wParam) == IDC_CPM_COMPARE) {
            OnCompareCheck();
            return true;
        }
    }
    return CChartParaPageBase::OnCommand(wParam, lParam);
}

void CChartParaPageMain::OnLimitSwitch() {
    // The whole page is validated, so a bad entry in another group also ends the call here, with
    // the limit edits still enabled or disabled as before.
    if (!UpdateData(true)) return;   // with the switch off the edits' values became the limits
    EnableItem(*this, IDC_CPM_HIGH_LIMIT, m_limitSwitch == 0);
    EnableItem(*this, IDC_CPM_LOW_LIMIT, m_limitSwitch == 0);
    // Rewrites the edits from the accepted limits: texts 120 and 95 have just become m_highLimit
    // and m_lowLimit and are shown again from there. With the switch on, the limits were not read
    // and the texts are left as they stand.
    if (m_limitSwitch == 0) UpdateData(false);
}

void CChartParaPageMain::OnCompareCheck() {
    if (!UpdateData(true)) {
        // The box is toggled already; the refused value keeps the edits in use.
        return;
    }
    ShowCompareState();
    // Turning the comparison off discards unread typing. If the stored multiplier is 1 and the
    // user types 2 and then unchecks the box, the 2 is skipped by the exchange and this call puts
    // 1 back.
    UpdateData(false);
}

CLineSampleStatic* CChartParaPageMain::SampleOf(pf::UINT id) {
    return id == IDC_CPM_COMPARE_SAMPLE && m_compareOn != 0 ? &m_compareSample : nullptr;
}

void CChartParaPageMain::ReadBack() {
    // Groups that are hidden or switched off keep their keys, kinds and colours. The texts parsed
    // here are current because OnDestroy has run UpdateData just before.
    if (m_spreadHidden == 0) {
        m_spreadBasis = ValidBasis(m_basis.GetCurSel());
        ParseChartSymbol(m_tickerAText, m_tickerAKey, m_tickerAKind);
        ParseChartSymbol(m_tickerBText, m_tickerBKey, m_tickerBKind);
    }
    if (m_compareHidden == 0 && m_compareOn != 0) {
        ParseChartSymbol(m_compareText, m_compareKey, m_compareKind);
        m_compareColor = m_compareSample.GetColor();
    }
}

// ---- the sheet ---------------------------------------------------------------------------------

bool RunChartParameterSheet(ChartOverlayTable& table, CChartParaPageMain* main, pf::Wnd* parent) {
    pf::PropertySheet sheet("Parameter", parent);
    // The pages are locals of this function and the sheet is given their addresses, so they must
    // live until DoModal has returned.
    CChartParaPageESma esma(table);
    CChartParaPage121 strs(table);
    CChartParaPageCPD cpd(table);
    CChartParaPageBBKC others(table);
    // The order of the AddPage calls is the order of the tabs.
    if (main != nullptr) sheet.AddPage(main);
    sheet.AddPage(&esma);
    sheet.AddPage(&strs);
    sheet.AddPage(&cpd);
    sheet.AddPage(&others);
    // Without an Apply button, OK is the only way to commit, so the table never has to be updated
    // while the sheet is open.
    sheet.m_psh.dwFlags |= pf::PSH_NOAPPLYNOW;
    if (sheet.DoModal() != pf::IDOK) return false;
    // The page windows are gone by now and their OnDestroy has filled the copies. The four pages
    // write to different kinds (52 and 53, 39, 38, then 36, 37 and 57), so the order of these
    // calls does not matter. A page that was never opened writes back what its constructor loaded.
    esma.CopyTo(table);
    strs.CopyTo(table);
    cpd.CopyTo(table);
    others.CopyTo(table);
    return true;
}
