// The basket window's other ways of filling a basket: an exit basket from the open positions,
// a CSV file read into a new basket, and the shown basket written as a CSV file.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "baskets/BasketCsv.h"
#include "baskets/Baskets.h"
#include "net/ServerFrame.h"
#include "platform/base/File.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/controls/TickerNameDlg.h"
#include "trading/BasketStore.h"
#include "trading/TradeEngine.h"

namespace {

constexpr const char* kCsvFilter = "Text Files (*.csv)|*.csv|All Files (*.*)|*.*||";

// A position turned into an exit line.
struct PositionRow {
    std::string key;
    int quantity = 0;
    int kind = 0;
};

// Adds every position of the list to the rows: to the row of the same kind and key when there
// is one (cash and margin longs of one symbol make one line), else as a new row.
void CollectPositions(const std::shared_ptr<CPositionList>& list, int kind, std::vector<PositionRow>& rows) {
    if (!list) return;
    for (const CPosition& p : list->Snapshot()) {
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const PositionRow& r) { return r.kind == kind && r.key == p.symbol; });
        if (it != rows.end()) it->quantity += p.quantity;
        else rows.push_back({p.symbol, p.quantity, kind});
    }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The string's "%d" or "%s" filled with `value` (appended when the text has none).
std::string Fill(uint32_t id, std::string_view marker, const std::string& value) {
    std::string text = pf::LoadString(id);
    const size_t at = text.find(marker);
    if (at != std::string::npos) text.replace(at, marker.size(), value);
    else text += value;
    return text;
}

// Why a typed basket name cannot be used; empty when it can (an empty name ends the import as
// Cancel does).
std::string NameRefusal(const std::string& name) {
    switch (CBaskets::CheckBasketName(name)) {
        case CBaskets::NameCheck::Reserved: return pf::LoadString(IDS_BK_NAME_RESERVED);
        case CBaskets::NameCheck::BadCharacter: return pf::LoadString(IDS_BK_NAME_CHARACTER);
        case CBaskets::NameCheck::TooLong: return pf::LoadString(IDS_BK_NAME_TOO_LONG);
        case CBaskets::NameCheck::Empty:
        case CBaskets::NameCheck::Ok: break;
    }
    return {};
}

}  // namespace

bool CBaskets::AppendToShownBasket(const CBasketLine& line) {
    CSymbolArrayMap* store = Store();
    if (store == nullptr) return false;
    const std::string& shown = ShownName();
    int index = -1;
    store->WithBaskets([&](CSymbolArrayMap::Map& map) {
        auto it = map.find(shown);
        if (it == map.end()) return;
        it->second->Append(std::make_unique<CBasketLine>(line));
        index = it->second->Count() - 1;
    });
    if (index < 0) return false;
    const int row = m_Grid.InsertItem(m_Grid.GetItemCount(), std::to_string(index + 1));
    if (row >= 0) m_Grid.ShowLine(row, line);
    const std::string_view key(line.symbol);
    if (!key.empty()) SubscribeSymbol(key, KindOfLine(line));
    return true;
}

// ---- position import ----------------------------------------------------------------------------

void CBaskets::OnImportPositions() {
    pf::ComboBox* list = ImportList();
    if (list == nullptr || g_TradeEngine == nullptr) return;
    const int sel = list->GetCurSel();
    if (sel < 0) return;
    const std::string choice = list->GetLBText(sel);
    const bool longs = choice == "LONG POSITION" || choice == "ALL POSITION";
    const bool shorts = choice == "SHORT POSITION" || choice == "ALL POSITION";
    if (!longs && !shorts) return;
    const std::string name = choice == "LONG POSITION" ? "Exit Long" : choice == "SHORT POSITION" ? "Exit Short" : "Exit All";

    // The exit basket is refilled, never added to: emptied first, then shown empty.
    const std::vector<std::string> listed = ListedNames();
    if (std::find(listed.begin(), listed.end(), name) != listed.end()) {
        ClearBasket(name);
        if (!SelectBasketByName(name)) return;
    } else if (!AddBasket(name)) {
        return;
    }

    CTradeEngine& engine = *g_TradeEngine;
    if (longs) {
        std::vector<PositionRow> rows;
        CollectPositions(engine.GetStockCashLongs(), kStock, rows);
        CollectPositions(engine.GetStockMarginLongs(), kStock, rows);
        CollectPositions(engine.GetOptionCashLongs(), kOption, rows);
        CollectPositions(engine.GetOptionMarginLongs(), kOption, rows);
        CollectPositions(engine.GetFuturesLongs(), kFutures, rows);
        for (const PositionRow& r : rows)
            AddPositionLine(r.key, r.quantity, r.kind, 'S', r.kind == kOption ? "CL" : "");
    }
    if (shorts) {
        const std::pair<std::shared_ptr<CPositionList>, int> lists[] = {
            {engine.GetStockShorts(), kStock}, {engine.GetOptionShorts(), kOption}, {engine.GetFuturesShorts(), kFutures}};
        for (const auto& [positions, kind] : lists) {
            if (!positions) continue;
            for (const CPosition& p : positions->Snapshot())
                AddPositionLine(p.symbol, p.quantity, kind, 'B', kind == kOption ? "CL" : "");
        }
    }
    SaveBasketsToServer();
}

void CBaskets::AddPositionLine(std::string_view key, int quantity, int kind, char side, std::string_view openClose) {
    // A closed position has nothing to exit; a key the server's frame would cut apart is not
    // made into a line.
    if (key.empty() || quantity <= 0 || !IsSafeFieldText(key)) return;
    CBasketLine line;
    line.symbolType = kind == kOption ? 'O' : kind == kFutures ? 'F' : 'S';
    line.side = side;
    CBasketLine::SetText(line.symbol, key);
    CBasketLine::SetText(line.openClose, kind == kOption ? openClose : std::string_view{});
    CBasketLine::SetText(line.route, kind == kStock ? "ARCA" : "");
    line.quantity = quantity;
    line.reserveQuantity = quantity;
    AppendToShownBasket(line);
}

// ---- CSV ----------------------------------------------------------------------------------------

void CBaskets::OnExportCsv() {
    CSymbolArrayMap* store = Store();
    if (store == nullptr || m_Grid.GetItemCount() == 0) return;
    pf::FileDialog dlg(false, "csv", {}, pf::OFN_HIDEREADONLY | pf::OFN_OVERWRITEPROMPT, kCsvFilter, this);
    if (dlg.DoModal() != pf::IDOK) return;
    const std::string path = dlg.GetPathName();
    if (path.empty()) return;

    // A copy of the lines is taken under the lock; the file is written after it is released.
    const auto lines = store->Lines(ShownName());
    if (!lines) return;
    std::string content = BasketCsvHeader();
    int left = 0;
    for (size_t i = 0; i < lines->size(); ++i) {
        const CBasketLine& line = (*lines)[i];
        std::vector<std::string> cells = CBasketListCtrl::RowTexts(line, static_cast<int>(i));
        cells.resize(CBasketListCtrl::kColSource + 1);
        cells.erase(cells.begin());   // "No." is not written
        if (auto record = ComposeBasketCsvRecord(line.symbolType, cells)) content += *record;
        else ++left;
    }
    // Written aside and renamed: a failed write leaves an older file as it was.
    pf::WriteOptions options;
    options.privateToUser = false;
    if (const pf::IoResult written = pf::WriteFileAtomic(path, content, options); !written) {
        pf::MessageBox(this, Fill(IDS_BASKET_CSV_WRITE_FAILED, "%s", written.error), pf::GetAppTitle(),
                       pf::MB_OK | pf::MB_ICONERROR);
        return;
    }
    if (left > 0)
        pf::MessageBox(this, Fill(IDS_BASKET_CSV_NOT_WRITTEN, "%d", std::to_string(left)), pf::GetAppTitle(),
                       pf::MB_OK | pf::MB_ICONEXCLAMATION);
}

void CBaskets::OnImportCsv() {
    CSymbolArrayMap* store = Store();
    if (store == nullptr) return;
    pf::FileDialog open(true, "csv", {}, pf::OFN_HIDEREADONLY | pf::OFN_FILEMUSTEXIST, kCsvFilter, this);
    if (open.DoModal() != pf::IDOK) return;
    const std::string path = open.GetPathName();
    if (path.empty()) return;
    const std::optional<std::string> text = pf::ReadFileText(path);
    if (!text) return;

    CTickerNameDlg ask(this);
    ask.m_strCaption = "Basket Name";
    ask.m_strPrompt = "Enter the new basket name:";
    ask.m_nMaxChars = static_cast<int>(kMaxNameChars);
    ask.m_check = NameRefusal;
    if (ask.DoModal() != pf::IDOK) return;
    const std::string name = ask.m_strName;
    const std::vector<std::string> names = store->Names();
    if (std::any_of(names.begin(), names.end(), [&](const std::string& n) { return EqualNoCase(n, name); })) {
        pf::MessageBox(this, name + pf::LoadString(IDS_NAME_IN_USE), pf::GetAppTitle(), pf::MB_OK | pf::MB_ICONERROR);
        return;
    }
    // The records go into the new basket only: without it nothing is read.
    if (!AddBasket(name) || ShownName() != name) return;

    int skipped = 0;
    for (std::string_view record : BasketCsvRecordLines(*text))
        if (!AddCsvLine(SplitBasketCsvRecord(record))) ++skipped;
    // The server's copy follows at once, not with the next change.
    SaveBasketsToServer();
    if (skipped > 0)
        pf::MessageBox(this, Fill(IDS_BASKET_CSV_SKIPPED, "%d", std::to_string(skipped)), pf::GetAppTitle(),
                       pf::MB_OK | pf::MB_ICONEXCLAMATION);
}

bool CBaskets::AddCsvLine(const std::vector<std::string>& fields) {
    const BasketCsvRead read = ReadBasketCsvRecord(fields);
    if (read.refusal != BasketCsvRefusal::None) return false;
    return AppendToShownBasket(read.line);
}
