/*
 * Carries typed calls between the alert window and its controls through one untyped Invoke entry.
 * A wrapper method packs its arguments into DispValues and invokes the object; for objects built
 * on the named bases, Invoke picks the virtual method by id and kind and unpacks the arguments,
 * and the wrapper then checks the type of what comes back. A mismatch on either side throws
 * CDispatchException. Controls come from a process-wide class table, read whenever a wrapper's
 * Create runs, so a control wrapper needs a successful Create before its other calls, and sessions
 * and lists are reached from the window control.
 */
#include "alerts/AlertControl.h"

#include <array>
#include <cctype>
#include <mutex>

#include "alerts/StandInAlertControl.h"
#include "platform/ui/Wnd.h"

namespace {

const char* KindName(DispKind kind) {
    switch (kind) {
        case DispKind::Get: return "get";
        case DispKind::Put: return "put";
        case DispKind::Call: return "call";
    }
    return "?";
}

// Types must match exactly, with no conversion: a bool passed where an int32_t is expected throws,
// although C++ would convert it. The reference points into the caller's arguments and lives no
// longer than they do.
template <class T>
const T& Arg(std::span<const DispValue> args, size_t index, const char* what) {
    // The range check comes first because indexing a span past its end is undefined; with no
    // arguments even index 0 throws here.
    if (index >= args.size()) throw CDispatchException(std::string("missing ") + what + " argument");
    const T* v = std::get_if<T>(&args[index]);
    if (v == nullptr) throw CDispatchException(std::string("argument is not a ") + what);
    return *v;
}

// Returns a copy, since the value checked is usually the temporary that a call has just returned.
template <class T>
T Result(const DispValue& v, int dispId) {
    const T* r = std::get_if<T>(&v);
    if (r == nullptr) throw CDispatchException("unexpected result type of member " + std::to_string(dispId));
    return *r;
}

// A result that may be an object or nothing.
DispObject ObjectResult(const DispValue& v, int dispId) {
    // "No object" can arrive as an empty value or as a null DispObject, and both come out as null.
    // Without this line the empty form would throw as a wrong type.
    if (std::holds_alternative<std::monostate>(v)) return nullptr;
    return Result<DispObject>(v, dispId);
}

DispValue CallObject(const DispObject& object, int dispId, DispKind kind, std::span<const DispValue> args) {
    // Turns a call on an empty wrapper into the same exception as a failed call, instead of a null
    // dereference.
    if (!object) throw CDispatchException("no object for member " + std::to_string(dispId));
    return object->Invoke(dispId, kind, args);
}

// The equal-length check keeps b[i] in range. The casts matter because toupper is undefined for
// negative values, which a plain char can hold.
bool SameClassId(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The position here is also the position in ClassTable::registered, so the two arrays must keep
// the same length.
constexpr std::array<std::string_view, 3> kClassIds = {kAlertWindowClassId, kAlertStatusBarClassId,
                                                       kAlertNotifierClassId};

// Hold the lock for every read or write of registered.
struct ClassTable {
    std::mutex lock;
    std::array<AlertControlFactory, 3> registered;   // empty: the stand-in
};

// The table is made on first use, so a class can be registered even during static initialization.
ClassTable& Classes() {
    static ClassTable t;
    return t;
}

int ClassIndex(std::string_view classId) {
    for (size_t i = 0; i < kClassIds.size(); ++i)
        if (SameClassId(classId, kClassIds[i])) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::string DispArgString(std::span<const DispValue> args, size_t index) {
    return Arg<std::string>(args, index, "string");
}
int32_t DispArgInt(std::span<const DispValue> args, size_t index) { return Arg<int32_t>(args, index, "integer"); }
bool DispArgBool(std::span<const DispValue> args, size_t index) { return Arg<bool>(args, index, "boolean"); }

// Never returns, which is why the Invoke methods can end with this call and no return statement.
void ThrowUnknownMember(int dispId, DispKind kind) {
    throw CDispatchException(std::string("no member ") + std::to_string(dispId) + " to " + KindName(kind));
}

// ---- named bases ----

DispValue CAlertSymbolListObject::Invoke(int dispId, DispKind kind, std::span<const DispValue> args) {
    namespace d = alert_dispid;
    using K = DispKind;
    // The kind is part of the match: kName can be read and put but not called, and kAddSymbol read
    // as a property ends in the throw at the bottom. Ids are unique only within one object type; 2
    // is RemoveSymbol here but Reset in the collection.
    if (kind == K::Call) {
        switch (dispId) {
            case d::kAddSymbol: AddSymbol(DispArgString(args, 0)); return {};
            case d::kRemoveSymbol: RemoveSymbol(DispArgString(args, 0)); return {};
            case d::kRequestSymbols: RequestSymbols(); return {};
            case d::kClear: Clear(); return {};
            case d::kCommitList: CommitList(); return {};
            case d::kSymbolAt: return GetSymbolAt(DispArgInt(args, 0));
            case d::kDelete: Delete(); return {};
            default: break;
        }
    } else if (kind == K::Get) {
        switch (dispId) {
            case d::kId: return GetId();
            case d::kName: return GetName();
            case d::kSymbolsReady: return GetSymbolsReady();
            case d::kCount: return GetCount();
            case d::kSymbolsBusy: return GetSymbolsBusy();
            default: break;
        }
    } else if (dispId == d::kName) {
        // Only a put gets this far, and its value is the last argument: index 0 of one, index 1 of
        // two. With no arguments, size() - 1 would wrap around to a huge index, so 0 is used and
        // the helper reports the argument as missing.
        SetName(DispArgString(args, args.empty() ? 0 : args.size() - 1));
        return {};
    }
    ThrowUnknownMember(dispId, kind);
}

DispValue CAlertListCollectionObject::Invoke(int dispId, DispKind kind, std::span<const DispValue> args) {
    namespace d = alert_dispid;
    if (kind == DispKind::Call && dispId == d::kReset) {
        Reset();
        return {};
    }
    // At the end of the lists this returns a null object rather than an empty value; ObjectResult
    // accepts either.
    if (kind == DispKind::Call && dispId == d::kNext) return GetNext();
    if (kind == DispKind::Get && dispId == d::kChanged) return GetChanged();
    if (kind == DispKind::Put && dispId == d::kChanged) {
        SetChanged(DispArgBool(args, args.empty() ? 0 : args.size() - 1));
        return {};
    }
    ThrowUnknownMember(dispId, kind);
}

DispValue CAlertSessionObject::Invoke(int dispId, DispKind kind, std::span<const DispValue> args) {
    namespace d = alert_dispid;
    const size_t last = args.empty() ? 0 : args.size() - 1;
    // User name and password can only be put; a get of either id falls through to the throw.
    if (kind == DispKind::Put && dispId == d::kUserName) {
        SetUserName(DispArgString(args, last));
        return {};
    }
    if (kind == DispKind::Put && dispId == d::kPassword) {
        SetPassword(DispArgString(args, last));
        return {};
    }
    // A property get that takes an argument: the list id, read from index 0.
    if (kind == DispKind::Get && dispId == d::kList) return GetList(DispArgInt(args, 0));
    if (kind == DispKind::Call && dispId == d::kListCollection) return GetListCollection();
    ThrowUnknownMember(dispId, kind);
}

DispValue CAlertWindowControlObject::Invoke(int dispId, DispKind kind, std::span<const DispValue> args) {
    namespace d = alert_dispid;
    const size_t last = args.empty() ? 0 : args.size() - 1;
    if (kind == DispKind::Get) {
        switch (dispId) {
            case d::kDataConfig: return GetDataConfig();
            case d::kWindowConfig: return GetWindowConfig();
            case d::kSession: return GetSession();
            case d::kSelectedSymbol: return GetSelectedSymbol();
            default: break;
        }
    } else if (kind == DispKind::Put) {
        if (dispId == d::kDataConfig) {
            SetDataConfig(DispArgString(args, last));
            return {};
        }
        if (dispId == d::kWindowConfig) {
            SetWindowConfig(DispArgString(args, last));
            return {};
        }
    } else if (dispId == d::kAddMenuItem) {
        // Only a call is left at this point, since the get and put branches took the other kinds.
        // The text comes first, then the command id, in the order the wrapper's AddMenuItem packs
        // them.
        AddMenuItem(DispArgString(args, 0), DispArgInt(args, 1));
        return {};
    }
    ThrowUnknownMember(dispId, kind);
}

// ---- the factory ----

bool RegisterAlertControlClass(std::string_view classId, AlertControlFactory factory) {
    const int i = ClassIndex(classId);
    if (i < 0) return false;
    ClassTable& t = Classes();
    std::lock_guard<std::mutex> g(t.lock);
    // Affects controls made from now on; those already created stay as they are.
    t.registered[static_cast<size_t>(i)] = std::move(factory);
    return true;
}

void ResetAlertControlClasses() {
    ClassTable& t = Classes();
    std::lock_guard<std::mutex> g(t.lock);
    for (auto& f : t.registered) f = nullptr;
}

std::shared_ptr<IAlertControl> CreateAlertControl(std::string_view classId) {
    const int i = ClassIndex(classId);
    if (i < 0) return nullptr;
    // The factory is copied out and run after the lock is released. Run under the lock, a factory
    // that itself registers or creates a control would lock the same non-recursive mutex twice.
    AlertControlFactory factory;
    {
        ClassTable& t = Classes();
        std::lock_guard<std::mutex> g(t.lock);
        factory = t.registered[static_cast<size_t>(i)];
    }
    if (factory) return factory();
    return MakeStandInAlertControl(kClassIds[static_cast<size_t>(i)]);
}

// ---- wrappers ----

namespace d = alert_dispid;

// The one-element array becomes the argument span and only has to live through the call. The
// result is ignored; failure shows only as an exception.
void CAlertSymbolListDispatch::AddSymbol(const std::string& symbol) {
    const DispValue a[] = {symbol};
    CallObject(object_, d::kAddSymbol, DispKind::Call, a);
}
void CAlertSymbolListDispatch::RemoveSymbol(const std::string& symbol) {
    const DispValue a[] = {symbol};
    CallObject(object_, d::kRemoveSymbol, DispKind::Call, a);
}
void CAlertSymbolListDispatch::RequestSymbols() { CallObject(object_, d::kRequestSymbols, DispKind::Call, {}); }
int32_t CAlertSymbolListDispatch::GetId() {
    return Result<int32_t>(CallObject(object_, d::kId, DispKind::Get, {}), d::kId);
}
std::string CAlertSymbolListDispatch::GetName() {
    return Result<std::string>(CallObject(object_, d::kName, DispKind::Get, {}), d::kName);
}
void CAlertSymbolListDispatch::SetName(const std::string& name) {
    const DispValue a[] = {name};
    CallObject(object_, d::kName, DispKind::Put, a);
}
void CAlertSymbolListDispatch::Clear() { CallObject(object_, d::kClear, DispKind::Call, {}); }
void CAlertSymbolListDispatch::CommitList() { CallObject(object_, d::kCommitList, DispKind::Call, {}); }
bool CAlertSymbolListDispatch::GetSymbolsReady() {
    return Result<bool>(CallObject(object_, d::kSymbolsReady, DispKind::Get, {}), d::kSymbolsReady);
}
// The index is passed on unchecked, so the range is for the list object to judge.
std::string CAlertSymbolListDispatch::GetSymbolAt(int32_t index) {
    const DispValue a[] = {index};
    return Result<std::string>(CallObject(object_, d::kSymbolAt, DispKind::Call, a), d::kSymbolAt);
}
int32_t CAlertSymbolListDispatch::GetCount() {
    return Result<int32_t>(CallObject(object_, d::kCount, DispKind::Get, {}), d::kCount);
}
void CAlertSymbolListDispatch::Delete() { CallObject(object_, d::kDelete, DispKind::Call, {}); }
bool CAlertSymbolListDispatch::GetSymbolsBusy() {
    return Result<bool>(CallObject(object_, d::kSymbolsBusy, DispKind::Get, {}), d::kSymbolsBusy);
}

void CAlertListCollectionDispatch::Reset() { CallObject(object_, d::kReset, DispKind::Call, {}); }
// The end of the walk is a wrapper whose IsValid() is false, not an exception. Test it before use,
// because a call on that wrapper throws.
CAlertSymbolListDispatch CAlertListCollectionDispatch::GetNext() {
    return CAlertSymbolListDispatch(ObjectResult(CallObject(object_, d::kNext, DispKind::Call, {}), d::kNext));
}
bool CAlertListCollectionDispatch::GetChanged() {
    return Result<bool>(CallObject(object_, d::kChanged, DispKind::Get, {}), d::kChanged);
}
void CAlertListCollectionDispatch::SetChanged(bool changed) {
    const DispValue a[] = {changed};
    CallObject(object_, d::kChanged, DispKind::Put, a);
}

void CAlertSessionDispatch::SetUserName(const std::string& name) {
    const DispValue a[] = {name};
    CallObject(object_, d::kUserName, DispKind::Put, a);
}
void CAlertSessionDispatch::SetPassword(const std::string& token) {
    const DispValue a[] = {token};
    CallObject(object_, d::kPassword, DispKind::Put, a);
}
// The id goes as an int32_t, the exact type that DispArgInt looks for on the other side.
CAlertSymbolListDispatch CAlertSessionDispatch::GetList(int32_t listId) {
    const DispValue a[] = {listId};
    return CAlertSymbolListDispatch(ObjectResult(CallObject(object_, d::kList, DispKind::Get, a), d::kList));
}
CAlertListCollectionDispatch CAlertSessionDispatch::GetListCollection() {
    return CAlertListCollectionDispatch(
        ObjectResult(CallObject(object_, d::kListCollection, DispKind::Call, {}), d::kListCollection));
}

// Stops the events too, so a control kept alive by a copy of Control() no longer calls the sink.
CAlertControlWrapper::~CAlertControlWrapper() { Destroy(); }

bool CAlertControlWrapper::Create(pf::Wnd* parent, const pf::RECT& rect, pf::UINT id, AlertEventSink sink) {
    // Any earlier control goes first, so after a failed Create the wrapper is empty rather than
    // holding the old one.
    Destroy();
    std::shared_ptr<IAlertControl> made = CreateAlertControl(classId_);
    if (!made || !made->CreateControlWindow(parent, rect, id)) return false;
    // The sink is set only after the window exists, and control_ only after that. Events fired
    // while the window is being made do not reach this sink, and one fired inside Advise would
    // still find IsCreated() false.
    made->Advise(std::move(sink));
    control_ = std::move(made);
    return true;
}

// Unlike Destroy this keeps the control, so GetWindow and further calls still work.
void CAlertControlWrapper::StopEvents() {
    if (control_) control_->Advise(nullptr);
}

void CAlertControlWrapper::Destroy() {
    if (!control_) return;
    // Must come before the release: reset() drops only this wrapper's share, and another holder
    // could keep the control alive and firing.
    control_->Advise(nullptr);
    control_.reset();
}

pf::Wnd* CAlertControlWrapper::GetWindow() const { return control_ ? control_->GetControlWindow() : nullptr; }

DispValue CAlertControlWrapper::Invoke(int dispId, DispKind kind, std::span<const DispValue> args) const {
    // Reached before Create, after a failed Create and after Destroy.
    if (!control_) throw CDispatchException("the control was not created");
    return control_->Invoke(dispId, kind, args);
}

std::string CTradeIdeasWindowX::GetDataConfig() {
    return Result<std::string>(Invoke(d::kDataConfig, DispKind::Get, {}), d::kDataConfig);
}
void CTradeIdeasWindowX::SetDataConfig(const std::string& config) {
    const DispValue a[] = {config};
    Invoke(d::kDataConfig, DispKind::Put, a);
}
std::string CTradeIdeasWindowX::GetWindowConfig() {
    return Result<std::string>(Invoke(d::kWindowConfig, DispKind::Get, {}), d::kWindowConfig);
}
void CTradeIdeasWindowX::SetWindowConfig(const std::string& config) {
    const DispValue a[] = {config};
    Invoke(d::kWindowConfig, DispKind::Put, a);
}
// The returned wrapper shares ownership of the session object, so that object stays alive even if
// this control is destroyed first.
CAlertSessionDispatch CTradeIdeasWindowX::GetSession() {
    return CAlertSessionDispatch(ObjectResult(Invoke(d::kSession, DispKind::Get, {}), d::kSession));
}
std::string CTradeIdeasWindowX::GetSelectedSymbol() {
    return Result<std::string>(Invoke(d::kSelectedSymbol, DispKind::Get, {}), d::kSelectedSymbol);
}
// The order is fixed by the receiving Invoke: for ("Chart", 7) it reads the string at index 0 and
// the integer at index 1, and swapped values would throw as wrong types.
void CTradeIdeasWindowX::AddMenuItem(const std::string& text, int32_t commandId) {
    const DispValue a[] = {text, commandId};
    Invoke(d::kAddMenuItem, DispKind::Call, a);
}
