#pragma once
// The outside alert controls and how the outside alert window reaches them.
//
// Three controls sit on the window's form: the alert window control (the alert work, its
// symbol lists and its menu), a status bar control (only placed) and a hidden notifier control
// (fires the two events that drive the reading of the symbol lists). A control is an automation
// object: everything the window asks of it goes through one Invoke entry with a dispatch id, a
// kind (property get, property put or method call) and arguments, and everything it tells the
// window comes back as an event with a dispatch id and arguments. The ids below are the ones a
// plug-in sees; the wrappers at the end of this file are the only callers.
//
// For a plug-in written in C++ the abstract classes CAlertWindowControlObject,
// CAlertSessionObject, CAlertListCollectionObject and CAlertSymbolListObject turn Invoke into
// one named method per dispatch id. The factory makes the controls by class id; it serves our
// own stand-ins (StandInAlertControl.h) unless a class was registered in the process (tests).
// No control is ever loaded from outside the program.
//
// A failed call (an unknown id, a wrong argument or result, a control that refuses) throws
// CDispatchException.
//
// Threading: the user-interface thread only (controls are windows).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/gdi/Types.h"
#include "platform/ui/Types.h"

namespace pf { class Wnd; }

// ---- class ids ----
inline constexpr std::string_view kAlertWindowClassId = "{E940966A-5FEE-47AA-8EDF-324E45D9AFAE}";
inline constexpr std::string_view kAlertStatusBarClassId = "{49AB7098-51E7-41B3-9833-FB5FAE3EAF1F}";
inline constexpr std::string_view kAlertNotifierClassId = "{B3102969-EE90-4B2E-8C71-E052D29758C0}";

// ---- dispatch ids ----
namespace alert_dispid {
// The alert window control.
inline constexpr int kDataConfig = 2;       // get/put string
inline constexpr int kWindowConfig = 10;    // get/put string
inline constexpr int kSession = 18;         // get: the session object
inline constexpr int kSelectedSymbol = 20;  // get: string
inline constexpr int kAddMenuItem = 30;     // call (string text, int32 command id)
// The session object.
inline constexpr int kUserName = 1;         // put string
inline constexpr int kPassword = 2;         // put string
inline constexpr int kList = 3;             // get with (int32 list id): a symbol-list object
inline constexpr int kListCollection = 12;  // call: the collection object
// The list collection.
inline constexpr int kReset = 2;            // call
inline constexpr int kNext = 3;             // call: the next symbol-list object, none at the end
inline constexpr int kChanged = 4;          // get/put bool
// A symbol list.
inline constexpr int kAddSymbol = 1;        // call (string)
inline constexpr int kRemoveSymbol = 2;     // call (string)
inline constexpr int kRequestSymbols = 3;   // call; event 15 follows
inline constexpr int kId = 4;               // get int32
inline constexpr int kName = 6;             // get/put string
inline constexpr int kClear = 7;            // call
inline constexpr int kCommitList = 9;       // call, once right after the name is put
inline constexpr int kSymbolsReady = 10;    // get bool
inline constexpr int kSymbolAt = 11;        // call (int32 index): string
inline constexpr int kCount = 12;           // get int32
inline constexpr int kDelete = 13;          // call
inline constexpr int kSymbolsBusy = 14;     // get bool
// Events of the alert window control.
inline constexpr int kEventSymbolSelected = 50;  // (object, not used)
inline constexpr int kEventObject = 51;          // (object), ignored
inline constexpr int kEventMenuCommand = 52;     // (string text, int32 command id)
// Events of the notifier control.
inline constexpr int kEventListsChanged = 16;    // ()
inline constexpr int kEventListContents = 15;    // ()
}  // namespace alert_dispid

// ---- values ----
enum class DispKind { Get, Put, Call };

class IAlertDispatch;
using DispObject = std::shared_ptr<IAlertDispatch>;
// Empty, a boolean, a 32-bit integer, a string (UTF-8) or an object (null: none).
using DispValue = std::variant<std::monostate, bool, int32_t, std::string, DispObject>;

class CDispatchException : public std::runtime_error {
public:
    explicit CDispatchException(const std::string& what) : std::runtime_error(what) {}
};

// The one entry of every automation object. A put passes its value as the last argument.
class IAlertDispatch {
public:
    virtual ~IAlertDispatch() = default;
    virtual DispValue Invoke(int dispId, DispKind kind, std::span<const DispValue> args) = 0;
};

// Where a control's events go: the event's dispatch id and its arguments.
using AlertEventSink = std::function<void(int dispId, std::span<const DispValue> args)>;

// A control: an automation object with a window on the form and events.
class IAlertControl : public IAlertDispatch {
public:
    // Makes the control's window as a child of `parent` with `id` at `rect`; false when it
    // cannot. The control keeps the window.
    virtual bool CreateControlWindow(pf::Wnd* parent, const pf::RECT& rect, pf::UINT id) = 0;
    virtual pf::Wnd* GetControlWindow() = 0;
    // Events go to `sink` from now on; an empty sink stops them.
    virtual void Advise(AlertEventSink sink) = 0;
};

// Argument helpers for Invoke implementations; each throws CDispatchException when the
// argument is missing or of another type.
std::string DispArgString(std::span<const DispValue> args, size_t index);
int32_t DispArgInt(std::span<const DispValue> args, size_t index);
bool DispArgBool(std::span<const DispValue> args, size_t index);
[[noreturn]] void ThrowUnknownMember(int dispId, DispKind kind);

// ---- named bases for C++ plug-ins (Invoke routes each id to its method) ----

class CAlertSymbolListObject : public IAlertDispatch {
public:
    virtual void AddSymbol(const std::string& symbol) = 0;
    virtual void RemoveSymbol(const std::string& symbol) = 0;
    virtual void RequestSymbols() = 0;
    virtual int32_t GetId() = 0;
    virtual std::string GetName() = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual void Clear() = 0;
    virtual void CommitList() = 0;
    virtual bool GetSymbolsReady() = 0;
    virtual std::string GetSymbolAt(int32_t index) = 0;
    virtual int32_t GetCount() = 0;
    virtual void Delete() = 0;
    virtual bool GetSymbolsBusy() = 0;

    DispValue Invoke(int dispId, DispKind kind, std::span<const DispValue> args) final;
};

class CAlertListCollectionObject : public IAlertDispatch {
public:
    virtual void Reset() = 0;
    // The next symbol-list object; null at the end.
    virtual DispObject GetNext() = 0;
    virtual bool GetChanged() = 0;
    virtual void SetChanged(bool changed) = 0;

    DispValue Invoke(int dispId, DispKind kind, std::span<const DispValue> args) final;
};

class CAlertSessionObject : public IAlertDispatch {
public:
    virtual void SetUserName(const std::string& name) = 0;
    // The window passes a one-way token of the session here, never the password.
    virtual void SetPassword(const std::string& token) = 0;
    // The list of that id, also for an id the control does not hold yet (to be named).
    virtual DispObject GetList(int32_t listId) = 0;
    virtual DispObject GetListCollection() = 0;

    DispValue Invoke(int dispId, DispKind kind, std::span<const DispValue> args) final;
};

class CAlertWindowControlObject : public IAlertControl {
public:
    virtual std::string GetDataConfig() = 0;
    virtual void SetDataConfig(const std::string& config) = 0;
    virtual std::string GetWindowConfig() = 0;
    virtual void SetWindowConfig(const std::string& config) = 0;
    virtual DispObject GetSession() = 0;
    virtual std::string GetSelectedSymbol() = 0;
    // The control fires event 52 with `commandId` when the user picks the entry.
    virtual void AddMenuItem(const std::string& text, int32_t commandId) = 0;

    DispValue Invoke(int dispId, DispKind kind, std::span<const DispValue> args) final;
};

// ---- the factory ----
using AlertControlFactory = std::function<std::shared_ptr<IAlertControl>()>;

// Replaces the maker of one of the three class ids (case ignored); false for any other id.
// An empty factory puts the stand-in back.
bool RegisterAlertControlClass(std::string_view classId, AlertControlFactory factory);
// Every class id back to its stand-in.
void ResetAlertControlClasses();
// A new control of the class; null for an unknown class id or a factory that made none.
std::shared_ptr<IAlertControl> CreateAlertControl(std::string_view classId);

// ---- the window's wrappers ----
// Each holds a control or an object and calls it only through Invoke with the ids above. A
// wrapper without an object throws CDispatchException like a failed call.

class CAlertSymbolListDispatch {
public:
    CAlertSymbolListDispatch() = default;
    explicit CAlertSymbolListDispatch(DispObject object) : object_(std::move(object)) {}
    bool IsValid() const { return object_ != nullptr; }
    void Release() { object_.reset(); }

    void AddSymbol(const std::string& symbol);
    void RemoveSymbol(const std::string& symbol);
    void RequestSymbols();
    int32_t GetId();
    std::string GetName();
    void SetName(const std::string& name);
    void Clear();
    void CommitList();
    bool GetSymbolsReady();
    std::string GetSymbolAt(int32_t index);
    int32_t GetCount();
    void Delete();
    bool GetSymbolsBusy();

private:
    DispObject object_;
};

class CAlertListCollectionDispatch {
public:
    CAlertListCollectionDispatch() = default;
    explicit CAlertListCollectionDispatch(DispObject object) : object_(std::move(object)) {}
    bool IsValid() const { return object_ != nullptr; }
    void Release() { object_.reset(); }

    void Reset();
    // Not valid at the end.
    CAlertSymbolListDispatch GetNext();
    bool GetChanged();
    void SetChanged(bool changed);

private:
    DispObject object_;
};

class CAlertSessionDispatch {
public:
    CAlertSessionDispatch() = default;
    explicit CAlertSessionDispatch(DispObject object) : object_(std::move(object)) {}
    bool IsValid() const { return object_ != nullptr; }

    void SetUserName(const std::string& name);
    void SetPassword(const std::string& token);
    // Not valid when the control gave no object.
    CAlertSymbolListDispatch GetList(int32_t listId);
    CAlertListCollectionDispatch GetListCollection();

private:
    DispObject object_;
};

// A control on the form: made by the factory from its class id, its window created in the
// form's place, its events advised.
class CAlertControlWrapper {
public:
    explicit CAlertControlWrapper(std::string_view classId) : classId_(classId) {}
    virtual ~CAlertControlWrapper();
    CAlertControlWrapper(const CAlertControlWrapper&) = delete;
    CAlertControlWrapper& operator=(const CAlertControlWrapper&) = delete;

    // Makes the control and its window; false when the class has no maker or the window
    // could not be made (the form then shows without the control).
    bool Create(pf::Wnd* parent, const pf::RECT& rect, pf::UINT id, AlertEventSink sink);
    // No more events (the window is closing; the control's window goes with the form).
    void StopEvents();
    // Stops the events and lets the control go.
    void Destroy();
    bool IsCreated() const { return control_ != nullptr; }
    pf::Wnd* GetWindow() const;
    const std::shared_ptr<IAlertControl>& Control() const { return control_; }

protected:
    DispValue Invoke(int dispId, DispKind kind, std::span<const DispValue> args) const;

private:
    std::string_view classId_;
    std::shared_ptr<IAlertControl> control_;
};

class CTradeIdeasWindowX : public CAlertControlWrapper {
public:
    CTradeIdeasWindowX() : CAlertControlWrapper(kAlertWindowClassId) {}
    std::string GetDataConfig();
    void SetDataConfig(const std::string& config);
    std::string GetWindowConfig();
    void SetWindowConfig(const std::string& config);
    // Not valid when the control gave no object.
    CAlertSessionDispatch GetSession();
    std::string GetSelectedSymbol();
    void AddMenuItem(const std::string& text, int32_t commandId);
};

class CStatusBarX : public CAlertControlWrapper {
public:
    CStatusBarX() : CAlertControlWrapper(kAlertStatusBarClassId) {}
};

class CGenericDispatchX : public CAlertControlWrapper {
public:
    CGenericDispatchX() : CAlertControlWrapper(kAlertNotifierClassId) {}
};
