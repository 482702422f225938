/*
 * Holds the factories of each window kind, turns them into document templates and opens windows
 * through those templates. Factories come first, through SetWindowKindFactories;
 * RegisterWindowKindTemplates then adds a template for each ready kind, and the open functions
 * find it again by its document name. The slots behind this are shared static state without a
 * lock. The template class also adjusts how strongly a kind claims a file, for kinds that share an
 * extension or accept an older one.
 */
#include "shell/controls/WindowKinds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <mutex>

#include "platform/base/File.h"
#include "platform/ui/Resource.h"
#include "shell/controls/DataWindowDoc.h"

namespace {

// has caches whether the factories suffice for a template; templateAdded keeps a repeated
// registration from adding a second one.
struct KindSlot {
    WindowKindFactories factories;
    bool has = false;
    bool templateAdded = false;
};

// Built on the first call, so code running during static initialisation can already supply
// factories.
std::array<KindSlot, kWindowKindCount>& Slots() {
    static std::array<KindSlot, kWindowKindCount> slots;
    return slots;
}

KindSlot& SlotOf(WindowKind kind) { return Slots()[static_cast<size_t>(kind)]; }

// Document strings registered here live as long as the string table.
std::mutex g_docStringMu;
// A deque leaves stored strings in place when another is appended; a growing vector would move
// them.
std::deque<std::string>& DocStringStore() {
    static std::deque<std::string> store;
    return store;
}

void EnsureDocString(WindowKind kind) {
    const unsigned id = GetWindowKindInfo(kind).resourceId;
    std::string existing;
    // A string already found for the id wins; one is built only when there is none.
    if (pf::LoadString(id, existing)) return;
    std::lock_guard<std::mutex> guard(g_docStringMu);
    DocStringStore().push_back(MakeWindowKindDocString(kind));
    // Made from the stored string, not from a temporary that would end with the statement.
    const pf::StringEntry entry{id, DocStringStore().back()};
    pf::RegisterStrings(std::span<const pf::StringEntry>(&entry, 1));
}

// A kind's template that also takes files of an older extension of the kind ("ファイル > 開く").
// Where two kinds write the same extension, each claims only the files its document reads.
class WindowKindTemplate : public pf::MultiDocTemplate {
public:
    WindowKindTemplate(pf::UINT id, pf::DocFactory doc, pf::FrameFactory frame, pf::ViewFactory view,
                       const char* otherExtension, bool yieldsOpen, bool sharesExtension)
        : pf::MultiDocTemplate(id, std::move(doc), std::move(frame), std::move(view)),
          other_(otherExtension),
          yieldsOpen_(yieldsOpen),
          sharesExtension_(sharesExtension) {}
    // Corrects the base class's answer in a fixed order. A yielding kind is lowered first, without
    // reading the file; a sharing kind keeps its native claim only if the file loads; last, a
    // foreign match is raised to native if the path ends in the older extension. Other answers
    // pass through unchanged.
    Confidence MatchDocType(const std::string& path, pf::Document** match) override {
        const Confidence c = pf::MultiDocTemplate::MatchDocType(path, match);
        if (c == yesAttemptNative && yieldsOpen_) return yesAttemptForeign;
        if (c == yesAttemptNative && sharesExtension_) return ReadsFile(path) ? c : maybeAttemptNative;
        if (c != yesAttemptForeign || other_ == nullptr) return c;
        const std::string_view ext(other_);
        // Keeps the index below from going under zero for a path shorter than the extension.
        if (path.size() < ext.size()) return c;
        for (size_t i = 0; i < ext.size(); ++i) {
            // Only the path is lower-cased, so other_ must be given in lower case: "a.CHV" matches
            // ".chv".
            const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(path[path.size() - ext.size() + i])));
            if (a != ext[i]) return c;
        }
        return yesAttemptNative;
    }

private:
    // Whether a document of this kind takes the file's bytes; a document that cannot say is
    // taken at its word.
    bool ReadsFile(const std::string& path) const {
        // A throwaway document does the trial load, so no open window is touched. A file that
        // cannot be read counts as not taken.
        const std::unique_ptr<pf::Document> doc = doc_ ? doc_() : nullptr;
        auto* reader = dynamic_cast<CDataWindowDoc*>(doc.get());
        if (reader == nullptr) return true;
        const auto bytes = pf::ReadFileBytes(path);
        return bytes && reader->LoadFromBytes(*bytes);
    }

    const char* other_;
    const bool yieldsOpen_;
    const bool sharesExtension_;
};

// New tick charts are ".cht"; the template of the first layouts named them ".chv".
const char* OtherExtension(WindowKind kind) { return kind == WindowKind::ChartTickView ? ".chv" : nullptr; }

// "ファイル > 開く" of an ".ale" file opens the triggered-alerts window, also for the setup
// window's files (layouts still reopen each kind's own).
bool YieldsFileOpen(WindowKind kind) { return kind == WindowKind::AlertSetupView; }

// Another kind claims files of this kind's extension (".tra": the trade manager and the
// outside alert window; ".exc": the two exchange-rate windows).
bool SharesExtension(WindowKind kind) {
    // For TradeManager the loop reaches TradeIdeasAlerts, also ".tra", and answers true. Alerts
    // gets false, because AlertSetupView, the other ".ale" kind, yields and is skipped; Alerts
    // thus claims such files without a trial load.
    const std::string_view ext = GetWindowKindInfo(kind).extension;
    for (int i = 0; i < kWindowKindCount; ++i) {
        const auto other = static_cast<WindowKind>(i);
        if (other == kind || YieldsFileOpen(other)) continue;
        const std::string_view otherExt = GetWindowKindInfo(other).extension;
        // The equal sizes make the three-iterator std::equal stay within otherExt.
        if (otherExt.size() == ext.size() &&
            std::equal(ext.begin(), ext.end(), otherExt.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
    }
    return false;
}

}  // namespace

// Registration walks only this list, so a kind left out of it would never get a template, even
// with its factories supplied.
const std::vector<WindowKind>& WindowKindTemplateOrder() {
    using K = WindowKind;
    static const std::vector<WindowKind> order = {
        K::TradeIdeasAlerts, K::ExchangeRateConverter, K::ExchangeRateTable, K::Euronext,
        K::VWAPCalculation,  K::OptionOrderBox,        K::Bullet,            K::FuturesDome,
        K::ADAP,             K::NYSE,                  K::ConnectionStatus,  K::Baskets,
        K::InfoBarView,      K::ChartCompareView,      K::ChartTickView,     K::AlertSetupView,
        K::INCA,             K::Position,              K::ARCA,              K::Alerts,
        K::News,             K::Chart,                 K::TimeOfSale,        K::Axe,
        K::AccountManager,   K::TradeManager,          K::TopList,           K::ISLD,
        K::LSE,              K::MutualFunds,           K::Futures,           K::Forex,
        K::Options,          K::Xetra,                 K::HKE,               K::TSE,
        K::Stocks,           K::Ticker,                K::MarketView,
    };
    return order;
}

void SetWindowKindFactories(WindowKind kind, WindowKindFactories factories) {
    KindSlot& s = SlotOf(kind);
    s.factories = std::move(factories);
    // Document, view and at least one of the two frames are required. Replacing factories leaves
    // templateAdded alone, so a template already registered keeps the copies it was built with.
    s.has = static_cast<bool>(s.factories.document) && static_cast<bool>(s.factories.view) &&
            (static_cast<bool>(s.factories.mdiFrame) || static_cast<bool>(s.factories.floatingFrame));
}

bool HasWindowKindFactories(WindowKind kind) { return SlotOf(kind).has; }

void ClearWindowKindFactories() {
    // Resets the slots only. Templates already in the document manager stay there, and the kinds
    // can be registered again.
    for (KindSlot& s : Slots()) s = KindSlot{};
}

// For Chart the fields are: empty, "Chart", "Chart", "Chart Files (*.cha)", ".cha",
// "Chart.Document" and "Chart Document". The leading line break makes the first one empty.
std::string MakeWindowKindDocString(WindowKind kind) {
    const WindowKindInfo& k = GetWindowKindInfo(kind);
    const std::string name = k.kindName;
    const std::string ext = k.extension;
    return "\n" + name + "\n" + name + "\n" + name + " Files (*" + ext + ")\n" + ext + "\n" + name +
           ".Document\n" + name + " Document";
}

int RegisterWindowKindTemplates(bool floatingWindows) {
    pf::DocManager* manager = pf::GetDocManager();
    // Nothing has been marked as added at this point, so the call can be repeated once there is a
    // manager.
    if (manager == nullptr) return 0;
    int added = 0;
    for (WindowKind kind : WindowKindTemplateOrder()) {
        KindSlot& s = SlotOf(kind);
        // Makes the function repeatable: a later call picks up only kinds whose factories arrived
        // since, and returns the count of those.
        if (!s.has || s.templateAdded) continue;
        // Done before the template is built, so that the document string for its resource id is
        // there to be found.
        EnsureDocString(kind);
        pf::FrameFactory frame = s.factories.mdiFrame;
        // The floating frame is taken when it is wanted and present, or when there is no MDI
        // frame. The has test above guarantees that one of the two is set.
        if ((floatingWindows && s.factories.floatingFrame) || !frame) frame = s.factories.floatingFrame;
        manager->AddDocTemplate(std::make_unique<WindowKindTemplate>(GetWindowKindInfo(kind).resourceId,
                                                                     s.factories.document, std::move(frame),
                                                                     s.factories.view, OtherExtension(kind),
                                                                     YieldsFileOpen(kind), SharesExtension(kind)));
        s.templateAdded = true;
        ++added;
    }
    return added;
}

// Returns a plain pointer; the template stays owned by the manager's list.
pf::DocTemplate* FindWindowKindTemplate(std::string_view kindName) {
    pf::DocManager* manager = pf::GetDocManager();
    if (manager == nullptr) return nullptr;
    for (const auto& t : manager->GetTemplates()) {
        std::string name;
        if (t->GetDocString(name, pf::docName) && name == kindName) return t.get();
    }
    return nullptr;
}

int OpenNewWindow(std::string_view kindName) {
    pf::DocTemplate* t = FindWindowKindTemplate(kindName);
    if (t == nullptr) return 0;
    // The empty path asks for a new document. The 1 returned means the template was found; the
    // outcome of this call is not part of it.
    t->OpenDocumentFile(std::string(), true);
    return 1;
}

int OpenWindowOfKind(std::string_view kindName) { return OpenNewWindow(kindName); }

int OpenWindowFile(std::string_view kindName, const std::string& path) {
    pf::DocTemplate* t = FindWindowKindTemplate(kindName);
    if (t == nullptr) return 0;
    // A layout's window opens even when its document is refused: from its defaults.
    t->OpenDocumentFile(path, true);
    return 1;
}

int OpenWindowWithinLimit(WindowKind kind) {
    // The registry's count is tested before anything is created, so a kind at its limit gets no
    // document or frame at all.
    if (!GetWindowRegistry(kind).CanOpen()) return 0;
    return OpenNewWindow(GetWindowKindInfo(kind).kindName);
}
