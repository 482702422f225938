// The outside alert window's half that keeps the alert control's symbol lists and the trade
// engine's CSymbolListSet in step. User-interface thread only.
#include <algorithm>
#include <initializer_list>
#include <memory>

#include "alerts/ActiveXAlerts.h"
#include "alerts/SymbolListDlg.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/Frame.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/PositionList.h"
#include "trading/SymbolListSet.h"
#include "trading/TradeEngine.h"

namespace {

// Bounds on what a control may report, so a faulty one cannot keep the window busy.
constexpr int kMaxLists = 1000;
constexpr int32_t kMaxSymbolsPerList = 10000;

// The text a list holds for a symbol: futures with a leading '/'.
std::string ListText(const std::string& symbol, int32_t kind) { return kind == 2 ? "/" + symbol : symbol; }

bool HasEntry(const CSymbolList& list, const std::string& text) {
    return list.FindFirst([&](const CSymbolListEntry& e) { return e.symbol == text; }) != nullptr;
}

CSymbolList* FindListById(CSymbolListSet& set, int32_t id) {
    for (const auto& list : set.Lists())
        if (list->GetListId() == id) return list.get();
    return nullptr;
}

// The lowest id from 1 up that `used` does not hold; it joins `used`.
int32_t TakeFreeId(std::vector<int32_t>& used) {
    int32_t id = 1;
    while (std::find(used.begin(), used.end(), id) != used.end()) ++id;
    used.push_back(id);
    return id;
}

}  // namespace

CAlertSymbolListDispatch CActiveXAlerts::ListObject(int32_t listId, bool required) {
    CAlertSessionDispatch session = alertControl_.GetSession();
    CAlertSymbolListDispatch list = session.IsValid() ? session.GetList(listId) : CAlertSymbolListDispatch();
    if (!list.IsValid() && required)
        throw CDispatchException("the control gave no object for list " + std::to_string(listId));
    return list;
}

std::vector<int32_t> CActiveXAlerts::UsedListIds() {
    std::vector<int32_t> used;
    if (symbolLists_ != nullptr)
        for (const auto& list : symbolLists_->Lists()) used.push_back(list->GetListId());
    // Lists the control holds and the set does not know must keep their ids too.
    if (listCollection_.IsValid())
        Guarded("listing the lists", [&] {
            listCollection_.Reset();
            for (int i = 0; i < kMaxLists; ++i) {
                CAlertSymbolListDispatch item = listCollection_.GetNext();
                if (!item.IsValid()) break;
                used.push_back(item.GetId());
            }
        });
    return used;
}

// ---------------------------------------------------------------- reading the control's lists

void CActiveXAlerts::OnListsChanged() {
    if (listsRequested_ != 1 || symbolLists_ == nullptr) return;
    bool changed = false;
    if (!Guarded("lists changed", [&] { changed = listCollection_.GetChanged(); }) || !changed) return;
    // The kind's registry lock is not held while the control is called; the set is only ever
    // touched on this thread.
    if (GetWindowRegistry(WindowKind::TradeIdeasAlerts).OpenCount() > 0 && symbolLists_->GetLoaded() == 0) {
        ReadListCollection(listCollection_);
        symbolLists_->SetLoaded(1);
        const bool requested = RequestNextList();
        for (const char* name : {kLongList, kShortList, kRecentList}) EnsureList(name);
        // Nothing to wait for: the position lists are filled now rather than at the next log-in.
        if (!requested) EndListReading();
    }
    Guarded("lists changed", [&] { listCollection_.SetChanged(false); });
}

void CActiveXAlerts::ReadListCollection(CAlertListCollectionDispatch& collection) {
    if (symbolLists_ == nullptr || !collection.IsValid()) return;
    Guarded("reading the lists", [&] {
        if (!collection.GetChanged()) return;
        collection.Reset();
        for (int i = 0; i < kMaxLists; ++i) {
            CAlertSymbolListDispatch item = collection.GetNext();
            if (!item.IsValid()) break;
            const std::string name = item.GetName();   // cut by the set
            const int32_t id = item.GetId();
            symbolLists_->AddList(name, id)->SetLoaded(0);
        }
    });
}

bool CActiveXAlerts::RequestNextList() {
    if (symbolLists_ == nullptr) return false;
    for (;;) {
        CSymbolList* next = nullptr;
        for (const auto& list : symbolLists_->Lists())
            if (list->GetLoaded() == 0) {
                next = list.get();
                break;
            }
        if (next == nullptr) {
            symbolLists_->SetAllRead(1);
            return false;
        }
        pendingListId_ = next->GetListId();
        if (Guarded("requesting symbols", [&] {
                currentList_ = ListObject(pendingListId_);
                currentList_.RequestSymbols();
            }))
            return true;
        // A list the control does not answer for is not asked again.
        next->SetLoaded(1);
    }
}

void CActiveXAlerts::OnListContents() {
    if (listsRequested_ != 1 || symbolLists_ == nullptr) return;
    CSymbolList* list = FindListById(*symbolLists_, pendingListId_);
    if (list == nullptr) return;
    list->SetLoaded(1);
    std::vector<std::string> symbols;
    bool read = false;
    Guarded("reading symbols", [&] {
        if (currentList_.GetSymbolsBusy() || !currentList_.GetSymbolsReady()) return;
        const int32_t n = std::min(currentList_.GetCount(), kMaxSymbolsPerList);
        for (int32_t i = 0; i < n; ++i) symbols.emplace_back(CutListText(currentList_.GetSymbolAt(i)));
        read = true;
    });
    // Unanswered: a later event 15 finds the same pending list and reads it then.
    if (!read) return;
    for (std::string& s : symbols) list->Append(CSymbolListEntry{std::move(s), 0});
    if (!RequestNextList()) EndListReading();
}

void CActiveXAlerts::EndListReading() {
    listsRequested_ = 0;
    currentList_.Release();
    RebuildPositionLists();
}

void CActiveXAlerts::EnsureList(const std::string& name) {
    if (symbolLists_ == nullptr || symbolLists_->FindFirst(name) != nullptr) return;
    // A free id, so that no list the control holds is renamed.
    std::vector<int32_t> used = UsedListIds();
    const int32_t id = TakeFreeId(used);
    // Made here and empty: nothing to read from the control.
    symbolLists_->AddList(name, id)->SetLoaded(1);
    Guarded("creating a list", [&] {
        CAlertSymbolListDispatch list = ListObject(id);
        list.SetName(name);
        list.CommitList();
    });
}

// ---------------------------------------------------------------- positions and links

void CActiveXAlerts::AddSymbolToList(const std::string& symbol, int32_t kind, char side) {
    if (symbolLists_ == nullptr || symbol.empty()) return;
    const std::string text = ListText(symbol, kind);
    const char* name = side == 'L' ? kLongList : side == 'S' ? kShortList : kRecentList;
    CSymbolList* list = symbolLists_->FindFirst(name);
    if (list == nullptr || HasEntry(*list, text)) return;
    list->Append(CSymbolListEntry{text, kind});
    const int32_t id = list->GetListId();
    Guarded("adding a symbol", [&] {
        if (CAlertSymbolListDispatch obj = ListObject(id, false); obj.IsValid()) obj.AddSymbol(text);
    });
}

void CActiveXAlerts::RemoveSymbolFromList(const std::string& symbol, int32_t kind, char side) {
    if (symbolLists_ == nullptr || (side != 'L' && side != 'S')) return;
    const std::string text = ListText(symbol, kind);
    CSymbolList* list = symbolLists_->FindFirst(side == 'L' ? kLongList : kShortList);
    if (list == nullptr || !list->RemoveFirst([&](const CSymbolListEntry& e) { return e.symbol == text; })) return;
    const int32_t id = list->GetListId();
    Guarded("removing a symbol", [&] {
        if (CAlertSymbolListDispatch obj = ListObject(id, false); obj.IsValid()) obj.RemoveSymbol(text);
    });
}

void CActiveXAlerts::RebuildPositionLists() {
    if (symbolLists_ == nullptr || g_TradeEngine == nullptr) return;
    const auto rebuild = [this](const char* name, std::initializer_list<std::shared_ptr<CPositionList>> stocks,
                                const std::shared_ptr<CPositionList>& futures) {
        CSymbolList* list = symbolLists_->FindFirst(name);
        if (list == nullptr) return;
        list->RemoveAll();
        CAlertSymbolListDispatch obj;
        Guarded("clearing a list", [&] {
            obj = ListObject(list->GetListId(), false);
            if (obj.IsValid()) obj.Clear();
        });
        const auto add = [&](const std::string& text) {
            // A symbol held both cash and on margin is listed once.
            if (HasEntry(*list, text)) return;
            list->Append(CSymbolListEntry{text, 0});
            if (obj.IsValid()) Guarded("adding a symbol", [&] { obj.AddSymbol(text); });
        };
        // Each position list is copied under its own lock, one at a time.
        const auto walk = [&](const std::shared_ptr<CPositionList>& positions, const char* prefix) {
            if (!positions) return;
            for (const std::string& key : positions->Symbols())
                if (key.size() > 2 && key.compare(0, 2, "US") == 0) add(prefix + key.substr(2));
        };
        for (const auto& positions : stocks) walk(positions, "");
        walk(futures, "/");
    };
    rebuild(kLongList, {g_TradeEngine->GetStockCashLongs(), g_TradeEngine->GetStockMarginLongs()},
            g_TradeEngine->GetFuturesLongs());
    rebuild(kShortList, {g_TradeEngine->GetStockShorts()}, g_TradeEngine->GetFuturesShorts());
}

// ---------------------------------------------------------------- the symbol list dialog

void CActiveXAlerts::OnEditSymbolList() {
    if (symbolLists_ == nullptr) return;
    CSymbolListDlg dlg(GetParentFrame());
    dlg.SetLists(*symbolLists_);
    if (dlg.DoModal() == pf::IDOK && !TakeDialogLists(dlg.Lists()))
        pf::MessageBox(this, kListsNotSavedText, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
    dlg.Lists().RemoveAll();
}

bool CActiveXAlerts::TakeDialogLists(const CSymbolListSet& edited) {
    if (symbolLists_ == nullptr) return false;
    // The new lists go in first, under ids no list holds, numbered in the dialog's order; the
    // old ones go only once every new one is in place.
    std::vector<int32_t> used = UsedListIds();
    std::vector<int32_t> ids;
    const bool written = Guarded("writing the lists", [&] {
        for (const auto& list : edited.Lists()) {
            const int32_t id = TakeFreeId(used);
            ids.push_back(id);
            CAlertSymbolListDispatch obj = ListObject(id);
            obj.SetName(list->GetName());
            obj.CommitList();
            for (const auto& entry : list->Items()) ListObject(id).AddSymbol(entry->symbol);
        }
    });
    if (!written) {
        // Whatever of the new lists got in goes again; the old lists and the set stay.
        for (const int32_t id : ids) Guarded("undoing a list", [&] { ListObject(id).Delete(); });
        return false;
    }
    for (const auto& old : symbolLists_->Lists()) {
        const int32_t id = old->GetListId();
        Guarded("deleting an old list", [&] { ListObject(id).Delete(); });
    }
    symbolLists_->RemoveAll();
    for (size_t i = 0; i < ids.size(); ++i) {
        const CSymbolList& src = *edited.At(static_cast<int>(i));
        CSymbolList* copy = symbolLists_->AddList(src.GetName(), ids[i]);
        copy->SetLoaded(1);
        for (const auto& entry : src.Items()) copy->Append(*entry);
    }
    // The set now holds what the user approved: nothing is read from the control any more.
    symbolLists_->SetLoaded(1);
    symbolLists_->SetAllRead(1);
    if (listsRequested_ != 0) EndListReading();
    return true;
}
