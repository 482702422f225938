/*
 * Forwards the public engine calls to one Interpreter, which holds all the state: site, limits,
 * clock, named items, last error and step count. Named items are kept in a map under lower-case
 * names, with a second list of the keys whose members are global, and the two must change
 * together. Programs are loaded before they are run or called, and failures are read back through
 * LastError. The word lists and MakeDate at the end use no engine state.
 */
#include "platform/script/Engine.h"

#include <algorithm>

#include "platform/script/Interpreter.h"

namespace pf::script {

Engine::Engine() : impl_(std::make_unique<Interpreter>()) {}
// Defined here, where Interpreter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
Engine::~Engine() = default;

void Engine::SetSite(ScriptSite* site) { impl_->site = site; }
void Engine::SetLimits(const Limits& limits) { impl_->limits = limits; }
const Limits& Engine::GetLimits() const { return impl_->limits; }
void Engine::SetClock(std::function<double()> now) { impl_->clock = std::move(now); }

void Engine::AddNamedItem(const std::string& name, ObjectPtr object, bool globalMembers) {
    std::string key = Lower8(name);
    // The map is keyed in lower case while the item keeps the name as given. Adding "Host" after
    // "host" replaces the first object.
    impl_->items[key] = Interpreter::Item{name, std::move(object), globalMembers};
    auto& g = impl_->globalItems;
    // The key is removed first, so it is listed at most once. Adding an item again moves it to the
    // end of the list, or takes it off when globalMembers is now false.
    g.erase(std::remove(g.begin(), g.end(), key), g.end());
    if (globalMembers) g.push_back(key);
}

void Engine::ClearNamedItems() {
    impl_->items.clear();
    impl_->globalItems.clear();
}

std::vector<ScriptError> Engine::Compile(std::string_view source) const { return impl_->Compile(source); }
bool Engine::Load(std::string_view source) { return impl_->Load(source); }
bool Engine::Run() { return impl_->Run(); }
bool Engine::Call(std::string_view name, std::vector<Value>& args, Value* result) {
    return impl_->Call(name, args, result);
}
bool Engine::HasProcedure(std::string_view name) const { return impl_->HasProcedure(name); }
Value Engine::GetGlobal(std::string_view name) const { return impl_->GetGlobal(name); }
// Touches nothing but the atomic flag, which is what lets another thread call it during a run.
void Engine::Cancel() { impl_->cancel.store(true); }
const std::optional<ScriptError>& Engine::LastError() const { return impl_->lastError; }
// Relaxed order is enough for a bare counter; the value says nothing about whether other results
// are visible yet.
uint64_t Engine::StepsUsed() const { return impl_->steps.load(std::memory_order_relaxed); }

// The spaces at both ends let a search for " word " match whole words, the first and last
// included. Each piece of the literal must keep its closing space, or two words would join.
std::string_view KeywordList() {
    return " Call Const Dim Do Loop Erase Exit For To Step Next Each Function If Then Else ElseIF "
           "On Error Resume Option Explicit Private Public Randomize ReDim Rem Select Case Set "
           "Sub End While Wend And Eqv Imp Is Mod Not Or Xor ";
}

std::string_view ConstantList() {
    return " Empty False True Nothing Null vbBlack vbRed vbGreen vbYellow vbBlue vbMagenta vbCyan "
           "vbWhite vbBinaryCompare vbTextCompare vbDatabaseCompare vbGeneralDate vbLongDate "
           "vbShortDate vbLongTime vbShortTime vbSunday vbMonday vbTuesday vbWednesday vbThursday "
           "vbFriday vbSaturday vbFirstJan1 vbFirstFourDays vbFirstFullWeek vbUseSystem "
           "vbUseSystemDayOfWeek vbObjectError vbOKOnly vbOKCancel vbAbortRetryIgnore "
           "vbYesNoCancel vbYesNo vbRetryCancel vbCritical vbQuestion vbExclamation vbInformation "
           "vbDefaultButton1 vbDefaultButton2 vbDefaultButton3 vbDefaultButton4 "
           "vbApplicationModal vbSystemModal vbCr vbCrLf vbFormFeed vbLf vbNewLine vbNullChar "
           "vbNullString vbTab vbVerticalTab vbEmpty vbNull vbInteger vbLong vbSingle vbDouble "
           "vbCurrency vbDate vbString vbObject vbError vbBoolean vbVariant vbDataObject "
           "vbDecimal vbByte vbArray ";
}

std::string_view FunctionList() {
    return " Abs Array Asc Atn CBool CByte CCur CDate CDbl Chr CInt CLng Conversions Cos "
           "CreateObject CSng Date DateAdd DateDiff DatePart DateSerial DateValue Day Derived "
           "Maths Eval Exp Filter FormatCurrency FormatDateTime FormatNumber FormatPercent "
           "GetLocale GetObject GetRef Hex Hour InputBox InStr InStrRev Int, Fixs IsArray IsDate "
           "IsEmpty IsNull IsNumeric IsObject Join LBound LCase Left Len LoadPicture Log LTrim "
           "RTrim Trims Maths Mid Minute Month MonthName Now Oct Replace RGB Right Rnd Round "
           "ScriptEngine ScriptEngineBuildVersion ScriptEngineMajorVersion "
           "ScriptEngineMinorVersion Second SetLocale Sgn Sin Space Split Sqr StrComp String Tan "
           "Time Timer TimeSerial TimeValue TypeName UBound UCase VarType Weekday WeekdayName "
           "Year MsgBox ";
}

// The date goes through DateSerial, so it is normalised and can throw, while the time fields are
// used as given. Noon on 2024-01-01 gives 45292 + 0.5; before day 0 the time is subtracted, as in
// MakeSerial.
double MakeDate(int year, int month, int day, int hour, int minute, int second) {
    double d = DateSerial(year, month, day);
    double t = (hour * 3600 + minute * 60 + second) / 86400.0;
    return d >= 0 ? d + t : d - t;
}

}  // namespace pf::script
