// Statement execution, name resolution and calls.
#include "platform/script/Interpreter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>
#include <stdexcept>

#include "platform/script/Parser.h"

namespace pf::script {

namespace {

// Cap on arrays held inside arrays. SizeOf recurses one level for each nested array, so the cap
// also bounds that recursion.
constexpr int kMaxArrayNesting = 32;
constexpr const char* kRuntimeSource = "VBScript runtime error";

}  // namespace

// The Err object: Number (its default), Description, Source, Clear and Raise.
class ErrObject : public Object {
public:
    std::string TypeName() const override { return "ErrObject"; }
    // Names are compared in lower case, so callers must lower them first.
    bool HasMember(std::string_view n) const override {
        return n == "number" || n == "description" || n == "source" || n == "clear" ||
               n == "raise" || n == "helpfile" || n == "helpcontext";
    }
    bool HasDefault() const override { return true; }
    Value Default() override { return Value::Long(number); }

    // Clear and Raise are handled before the access kind is looked at; what remains is a property
    // write, then a property read. Arguments left Empty in Raise are treated as not given.
    Value Invoke(std::string_view n, InvokeKind kind, std::vector<Value>& args) override {
        if (n == "clear") {
            if (!args.empty() || kind == InvokeKind::Put) Throw(err::WrongArgs, "Err.Clear");
            Clear();
            return {};
        }
        if (n == "raise") {
            if (args.empty() || args.size() > 5 || kind == InvokeKind::Put)
                Throw(err::WrongArgs, "Err.Raise");
            int32_t num = ToLong(args[0]);
            // Zero stands for "no error" after Clear, so it cannot be raised.
            if (num == 0) Throw(err::InvalidCall);
            ScriptException e(num);
            if (args.size() > 1 && !args[1].IsEmpty()) e.source = ToU8(ToStr(args[1]));
            if (args.size() > 2 && !args[2].IsEmpty()) e.description = ToU8(ToStr(args[2]));
            // The exception has no line yet. ExecBlock fills in the line of the statement that
            // raised it and, under On Error Resume Next, stores it back into this object through
            // Set.
            throw e;
        }
        // Writing Number or Description changes what a later read gives but raises nothing. Writes
        // to the two help members are accepted and dropped; they read back as an empty string and
        // 0.
        if (kind == InvokeKind::Put) {
            if (args.size() != 1) Throw(err::WrongArgs);
            const Value& v = args[0];
            if (n == "number") number = ToLong(v);
            else if (n == "description") description = ToStr(v);
            else if (n == "source") source = ToStr(v);
            else if (n == "helpfile" || n == "helpcontext") {}
            else Throw(err::NotSupported, std::string(n));
            return {};
        }
        if (!args.empty()) Throw(err::WrongArgs);
        if (n == "number") return Value::Long(number);
        if (n == "description") return Value::Str(description);
        if (n == "source") return Value::Str(source);
        if (n == "helpfile") return Value::Str(u"");
        if (n == "helpcontext") return Value::Long(0);
        Throw(err::NotSupported, std::string(n));
    }

    void Clear() {
        number = 0;
        description.clear();
        source.clear();
    }
    // Fills the same defaults as MakeError, so the script's Err and the host's ScriptError agree
    // on description and source. The detail is not carried over: Err.Description gives "Variable
    // is undefined" without the name.
    void Set(const ScriptException& e) {
        number = e.number;
        description = ToU16(e.description.empty() ? ErrorText(e.number) : e.description);
        source = ToU16(e.source.empty() ? kRuntimeSource : e.source);
    }

    int32_t number = 0;
    std::u16string description, source;
};

// How one argument reaches its parameter. With ref set, the parameter aliases the caller's
// variable; with elemVar set, it aliases value here, which CallProc copies back afterwards;
// otherwise value is moved into the parameter. The vector of bindings must therefore outlive the
// call to Invoke.
struct Interpreter::ArgBinding {
    Value value;                 // by value, or the copy-in of an array element
    Value* ref = nullptr;        // a variable passed by reference
    Var* elemVar = nullptr;      // an array element passed by reference: written back
    std::vector<int32_t> subs;
};

Interpreter::Interpreter() : err_(std::make_shared<ErrObject>()) {}
Interpreter::~Interpreter() = default;

// Local time as a day number with the time of day as fraction, so 18:00 adds 64800 / 86400 = 0.75.
// A clock set by the host takes the place of the system time.
double Interpreter::Now() const {
    if (clock) return clock();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    return DateSerial(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}

// ---- loading and running ------------------------------------------------------------

std::vector<ScriptError> Interpreter::Compile(std::string_view source) const {
    // Parses without touching the loaded program or its variables, so it can be used to check a
    // text while another is loaded.
    ParseResult r = Parse(source, limits.maxNesting);
    // Attach the text of each error's line.
    std::vector<std::string_view> lines;
    size_t start = 0;
    // The loop runs one past the end so that a last line without a break is still added. CR, LF
    // and CR LF each end one line: for "a\r\nb" the CR at 1 pushes "a", the LF at 2 is skipped and
    // the next line starts at 3.
    for (size_t i = 0; i <= source.size(); ++i) {
        if (i == source.size() || source[i] == '\n' || source[i] == '\r') {
            lines.push_back(source.substr(start, i - start));
            if (i < source.size() && source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // Error lines are 1-based and are checked against the list, so an error outside it keeps an
    // empty lineText.
    for (ScriptError& e : r.errors)
        if (e.line >= 1 && static_cast<size_t>(e.line) <= lines.size())
            e.lineText = std::string(lines[static_cast<size_t>(e.line) - 1]);
    return r.errors;
}

// The old program and its variables are dropped before the new text is parsed. After a failed load
// there is no program, so Run and Call return false and HasProcedure finds nothing.
bool Interpreter::Load(std::string_view source) {
    if (running_) return false;  // a callback may not replace the program it runs in
    prog_.reset();
    globals_.clear();
    globalsReady_ = false;
    lastError.reset();
    ParseResult r = Parse(source, limits.maxNesting);
    // Kept for MakeError, which cuts the failing line out of it after a runtime error.
    source_ = std::string(source);
    if (!r.errors.empty()) {
        auto errors = Compile(source);  // same errors, with their line texts
        lastError = errors.empty() ? r.errors.front() : errors.front();
        if (site) site->OnError(*lastError);
        return false;
    }
    prog_ = std::move(r.program);
    return true;
}

bool Interpreter::HasProcedure(std::string_view name) const {
    return prog_ && prog_->procs.count(Lower8(name));
}

// Returns Empty for an unknown name, so the caller cannot tell a missing variable from one that
// was not given a value.
Value Interpreter::GetGlobal(std::string_view name) const {
    auto it = globals_.find(Lower8(name));
    if (it == globals_.end()) return {};
    return it->second.ref ? *it->second.ref : it->second.v;
}

// Resets what belongs to one run: counters, memory estimate, frames and Err. Global variables are
// left alone, so a Call after Run sees what the script stored. Clearing cancel here means that a
// cancel request counts only once the run has begun.
void Interpreter::Begin() {
    cancel.store(false);
    lastError.reset();
    steps = 0;
    start_ = std::chrono::steady_clock::now();
    char probe;
    // The address of a local marks where this run's stack use starts; CheckStack measures the
    // distance from it. That makes the budget independent of how deep the host already was.
    stackBase_ = reinterpret_cast<uintptr_t>(&probe);
    liveAtMeasure_ = 0;
    pending_ = 0;
    tempBytes_ = 0;
    topFrame_ = Frame{};
    // The bottom frame has no procedure, which is how FindVar and CreateVar know to work on the
    // globals.
    frames_.assign(1, &topFrame_);
    err_->Clear();
    running_ = true;
}

// Bounds are highest subscripts, not counts: Dim a(4) makes 5 elements and Dim a(2, 3) makes 3 * 4
// = 12. Empty bounds, as in Dim a(), give an array of no elements that ReDim may size later
// because fixed stays false.
void Interpreter::MakeDimmed(Var& var, const DimItem& d) {
    if (!d.isArray) return;
    std::vector<int32_t> ub = d.bounds;
    size_t n = ub.empty() ? 0 : 1;
    for (int32_t u : ub) {
        if (u < 0) Throw(err::SubscriptRange, d.spelled);
        n *= static_cast<size_t>(u) + 1;
        // Checked after each dimension, before the next multiplication, so a huge product is
        // stopped early and before memory is asked for.
        CheckArray(n);
    }
    Charge(n * sizeof(Value));
    auto a = Array::Make(std::move(ub));
    a->fixed = !d.bounds.empty();
    var.v = Value::Arr(std::move(a));
}

void Interpreter::InitGlobals() {
    // Load clears the flag, so the arrays are set up once per loaded program. A second Run or a
    // later Call keeps their contents.
    if (globalsReady_) return;
    globalsReady_ = true;
    for (const DimItem& d : prog_->globals) MakeDimmed(globals_[d.name], d);
}

ScriptError Interpreter::MakeError(const ScriptException& e) const {
    ScriptError se;
    se.kind = e.stopped ? ErrorKind::Stopped : ErrorKind::Runtime;
    se.number = e.number;
    se.description = e.description.empty() ? ErrorText(e.number) : e.description;
    se.detail = e.detail;
    se.source = e.source.empty() ? kRuntimeSource : e.source;
    // A line of -1 means that no statement was running when the error arose, for example an
    // unknown procedure name in Call. The host then gets 0 and no line text.
    se.line = e.line < 0 ? 0 : e.line;
    se.column = e.column < 0 ? 0 : e.column;
    if (se.line > 0) {
        size_t line = 1, start = 0;
        for (size_t i = 0; i < source_.size() && line < static_cast<size_t>(se.line); ++i) {
            // In a CR LF pair the CR is passed over and the LF counts, so the pair is one line
            // break; a lone CR counts by itself. This must agree with the splitting in Compile.
            if (source_[i] == '\n' || (source_[i] == '\r' && (i + 1 >= source_.size() || source_[i + 1] != '\n'))) {
                ++line;
                start = i + 1;
            }
        }
        size_t end = source_.find_first_of("\r\n", start);
        se.lineText = source_.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return se;
}

// The common end of Run and Call: null means success. The running flag and frames are reset before
// the site is told, so they no longer describe the failed run while OnError executes.
bool Interpreter::Finish(const ScriptException* e) {
    running_ = false;
    frames_.clear();
    if (!e) return true;
    lastError = MakeError(*e);
    if (site) site->OnError(*lastError);
    return false;
}

// Runs body and turns whatever escapes into a result from Finish. ScriptException comes first
// because it is also a std::exception. Failed allocations are reported as stopped with error 7;
// since ExecBlock catches ScriptException alone, they reach this point even under On Error Resume
// Next. Other exceptions become error 51.
#define KV_SCRIPT_GUARDED(body)                                                   \
    try {                                                                         \
        body;                                                                     \
    } catch (ScriptException & e) {                                               \
        return Finish(&e);                                                        \
    } catch (const std::bad_alloc&) {                                             \
        ScriptException e(err::OutOfMemory);                                      \
        e.stopped = true;                                                         \
        return Finish(&e);                                                        \
    } catch (const std::length_error&) {                                          \
        ScriptException e(err::OutOfMemory);                                      \
        e.stopped = true;                                                         \
        return Finish(&e);                                                        \
    } catch (const std::exception& ex) {                                          \
        ScriptException e(51, ex.what());                                         \
        return Finish(&e);                                                        \
    }

// Returns false without calling the site when nothing is loaded or a run is already active, as
// when a host callback tries to start the script again. lastError is untouched in that case.
bool Interpreter::Run() {
    if (!prog_) return false;
    if (running_) return false;
    Begin();
    KV_SCRIPT_GUARDED({
        InitGlobals();
        ExecBlock(prog_->top);
    });
    return Finish(nullptr);
}

// Calls one procedure without running the top-level code, so globals set there have their values
// only if Run came first. By-reference parameters alias the caller's args, which hold the changed
// values afterwards. result is written on success alone.
bool Interpreter::Call(std::string_view name, std::vector<Value>& args, Value* result) {
    if (!prog_ || running_) return false;
    Begin();
    KV_SCRIPT_GUARDED({
        InitGlobals();
        auto it = prog_->procs.find(Lower8(name));
        if (it == prog_->procs.end()) Throw(err::SubNotDefined, std::string(name));
        const Proc& p = *it->second;
        if (args.size() != p.params.size()) Throw(err::WrongArgs, p.spelled);
        std::vector<ArgBinding> bound(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            if (p.params[i].byRef) bound[i].ref = &args[i];
            else bound[i].value = CopyForStore(args[i]);
        }
        Value r = Invoke(p, bound);
        if (result) *result = std::move(r);
    });
    return Finish(nullptr);
}

#undef KV_SCRIPT_GUARDED

// ---- budgets ------------------------------------------------------------------------

void Interpreter::Stop(int number, const std::string& why) {
    // The stopped flag makes ExecBlock rethrow instead of resuming, so a script cannot carry on
    // past a spent budget. Throw, in contrast, raises errors the script may handle.
    ScriptException e(number, why);
    e.stopped = true;
    throw e;
}

// Called for statements, loop rounds and procedure calls, so even a loop with an empty body uses
// up steps. A limit of 0 switches off the step or time check.
void Interpreter::Tick() {
    // Only this thread writes the counter: a plain load and store, no locked increment.
    uint64_t n = steps.load(std::memory_order_relaxed) + 1;
    steps.store(n, std::memory_order_relaxed);
    if (limits.maxSteps && n > limits.maxSteps) Stop(err::Stopped, "step budget exhausted");
    // The cancel flag and the clock are looked at once in 256 steps, at 256, 512 and so on, to
    // keep the common path cheap. One long built-in or host call is not interrupted in between.
    if ((n & 255) == 0) {
        if (cancel.load(std::memory_order_relaxed)) Stop(err::Stopped, "cancelled");
        if (limits.maxTime.count() > 0 &&
            std::chrono::steady_clock::now() - start_ > limits.maxTime)
            Stop(err::Stopped, "time budget exhausted");
    }
}

void Interpreter::CheckStack() {
    char probe;
    uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
    // The distance is taken in whichever direction is positive, so it works for stacks growing up
    // or down.
    uintptr_t used = here > stackBase_ ? here - stackBase_ : stackBase_ - here;
    if (used > limits.maxStackBytes) Stop(err::OutOfStack, "");
}

void Interpreter::CheckString(size_t length) {
    // Thrown, not stopped: a script may handle a string that is too long and go on. CheckArray and
    // the memory checks end the run.
    if (length > limits.maxStringLength) Throw(err::OutOfStringSpace);
}

void Interpreter::CheckArray(size_t elements) {
    if (elements > limits.maxArrayElements) Stop(err::OutOfMemory, "");
}

namespace {

// Strings count by capacity, the memory they hold, not by length. Arrays are walked element by
// element and into nested arrays, so the cost grows with the data.
size_t SizeOf(const Value& v) {
    size_t n = sizeof(Value);
    if (v.IsString()) n += v.AsStr().capacity() * sizeof(char16_t);
    else if (v.IsArray() && v.AsArr())
        for (const Value& e : v.AsArr()->data) n += SizeOf(e);
    return n;
}

}  // namespace

size_t Interpreter::Measure() const {
    size_t n = 0;
    auto walk = [&](const std::unordered_map<std::string, Var>& m) {
        // A by-reference variable adds nothing for its value, because that storage belongs to
        // another variable. Each entry gets a flat 64 bytes on top of its name.
        for (const auto& [k, var] : m) n += k.size() + 64 + (var.ref ? 0 : SizeOf(var.v));
    };
    walk(globals_);
    for (const Frame* f : frames_) walk(f->locals);
    return n;
}

// Variables are measured only when the running estimate passes the cap, so the cost stays
// proportional to what is allocated.
void Interpreter::Charge(size_t bytes) {
    // Call this before allocating. With a cap of 1000, 600 measured and 300 pending, a charge of
    // 200 gives 1100 and forces a measurement. If that finds 500 live because values were freed,
    // 500 + 200 fits and the run goes on; at 900 it stops.
    pending_ += bytes;
    if (liveAtMeasure_ + pending_ + tempBytes_ <= limits.maxMemory) return;
    liveAtMeasure_ = Measure();
    pending_ = bytes;  // the allocation in progress
    if (liveAtMeasure_ + tempBytes_ + bytes > limits.maxMemory) Stop(err::OutOfMemory, "");
}

void Interpreter::CheckMemory() {
    if (liveAtMeasure_ + pending_ + tempBytes_ <= limits.maxMemory) return;
    // Unlike in Charge, nothing is about to be allocated here, so pending drops to 0 after
    // measuring.
    liveAtMeasure_ = Measure();
    pending_ = 0;
    if (liveAtMeasure_ + tempBytes_ > limits.maxMemory) Stop(err::OutOfMemory, "");
}

// Counts strings an expression keeps while it evaluates more; released when it goes.
struct Interpreter::TempHold {
    // Strings held in C++ locals are in no frame, so Measure cannot see them; tempBytes_ makes up
    // for that. The destructor gives the bytes back when an exception passes too. Copying is off
    // because two holders would subtract the same bytes twice.
    explicit TempHold(Interpreter& in) : in(in) {}
    ~TempHold() { in.tempBytes_ -= bytes; }
    TempHold(const TempHold&) = delete;
    TempHold& operator=(const TempHold&) = delete;
    void Add(const Value& v) {
        if (!v.IsString()) return;
        size_t b = v.AsStr().size() * sizeof(char16_t);
        bytes += b;
        in.tempBytes_ += b;
        // Checked after the bytes are recorded. If this throws, the destructor still subtracts
        // exactly what was added.
        in.CheckMemory();
    }
    void Release() {
        in.tempBytes_ -= bytes;
        // Zeroed so that the destructor does not subtract the bytes a second time.
        bytes = 0;
    }
    Interpreter& in;
    size_t bytes = 0;
};

// ---- variables ----------------------------------------------------------------------

Var* Interpreter::FindVar(const std::string& name) {
    Frame& f = Top();
    if (f.proc) {
        auto it = f.locals.find(name);
        if (it != f.locals.end()) return &it->second;
    }
    auto it = globals_.find(name);
    return it != globals_.end() ? &it->second : nullptr;
}

Var& Interpreter::CreateVar(const std::string& name) {
    Frame& f = Top();
    return f.proc ? f.locals[name] : globals_[name];
}

// Shared ownership keeps the object alive even if a callback removes the named item.
ObjectPtr Interpreter::GlobalMemberOwner(const std::string& name) {
    // Searched in the order of globalItems, so when two objects have a member of the same name the
    // earlier one gets it.
    for (const std::string& g : globalItems) {
        auto it = items.find(g);
        if (it != items.end() && it->second.obj && it->second.obj->HasMember(name))
            return it->second.obj;
    }
    return nullptr;
}

// The variable an assignment or a loop writes: found, or created where the language allows.
Var& Interpreter::LValueVar(const std::string& name, const std::string& spelled) {
    if (Var* v = FindVar(name)) {
        if (v->isConst) Throw(err::IllegalAssignment, spelled);
        return *v;
    }
    // These names cannot become variables just by being assigned to. A function's own name passes
    // while it runs, because Invoke puts a result variable under that name in its locals and
    // FindVar finds it first.
    if (prog_->procs.count(name) || items.count(name) || BuiltinConstants().count(name) ||
        name == "err")
        Throw(err::IllegalAssignment, spelled);
    if (prog_->optionExplicit) Throw(err::Undefined, spelled);
    return CreateVar(name);
}

// The cost is charged before the copy is made, so going over the cap stops the run before the
// memory is used. slot must not be something the charge could invalidate; measuring only reads
// variables.
void Interpreter::StoreValue(Value& slot, const Value& v) {
    if (v.IsString()) Charge(v.AsStr().size() * sizeof(char16_t) + sizeof(Value));
    else if (v.IsArray()) Charge(SizeOf(v));
    slot = CopyForStore(v);
}

// ---- statements ---------------------------------------------------------------------

Flow Interpreter::ExecBlock(const Block& b) {
    for (const StmtPtr& sp : b) {
        const Stmt& s = *sp;
        Flow f;
        // The try block wraps one statement at a time, so after a handled error the innermost
        // block goes on with its next statement. An error in an If condition belongs to the If
        // itself, so the whole If is passed over.
        try {
            Tick();
            f = Exec(s);
        } catch (ScriptException& e) {
            // The innermost block sets the position first, and outer blocks leave it alone. An
            // error in a called procedure is thus reported at its own line, not at the call.
            if (e.line < 0) {
                e.line = s.line;
                e.column = s.col;
            }
            // By now the failed callee's frame has been popped, so this asks the procedure that
            // owns this block. An error leaving a procedure without Resume Next can therefore be
            // handled by its caller, which goes on after the call.
            if (!e.stopped && Top().resumeNext) {
                err_->Set(e);
                continue;
            }
            throw;
        }
        // An Exit leaves the remaining statements and is handed up until a matching loop or Invoke
        // takes it.
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

Flow Interpreter::Exec(const Stmt& s) {
    CheckStack();
    switch (s.kind) {
    // Arrays from Dim are made by InitGlobals or Invoke before the first statement runs, so there
    // is nothing to do when execution gets here.
    case Stmt::Dim:
    case Stmt::Nop:
        return Flow::Normal;
    case Stmt::ReDim:
        ExecReDim(static_cast<const ReDimStmt&>(s));
        return Flow::Normal;
    case Stmt::Const: {
        for (const auto& [name, expr] : static_cast<const ConstStmt&>(s).items) {
            Value v = Eval(*expr);
            if (v.IsObject() && v.AsObj()) Throw(err::IllegalAssignment, name);
            // CreateVar, not FindVar: a Const inside a procedure makes a local that hides a global
            // of the same name. isConst is set last, after the value is in place.
            Var& var = CreateVar(name);
            StoreValue(var.v, v);
            var.ref = nullptr;
            var.isConst = true;
        }
        return Flow::Normal;
    }
    case Stmt::Assign:
    case Stmt::Set: {
        const auto& a = static_cast<const AssignStmt&>(s);
        Value v = Eval(*a.value);
        if (s.kind == Stmt::Set) {
            // Set needs an object on the right and keeps it as an object; a plain assignment takes
            // its default value. So Set x = Err stores the object and x = Err stores its Number.
            if (!v.IsObject()) Throw(err::ObjectRequired, a.value->spelled);
        } else if (v.IsObject()) {
            v = Deref(v);
        }
        Assign(*a.target, std::move(v));
        return Flow::Normal;
    }
    case Stmt::Call:
        ExecCall(static_cast<const CallStmt&>(s));
        return Flow::Normal;
    case Stmt::If: {
        const auto& i = static_cast<const IfStmt&>(s);
        for (const auto& [cond, block] : i.branches)
            if (Truth(Eval(*cond))) return ExecBlock(block);
        return ExecBlock(i.elseBlock);
    }
    case Stmt::Select:
        return ExecSelect(static_cast<const SelectStmt&>(s));
    case Stmt::For:
        return ExecFor(static_cast<const ForStmt&>(s));
    case Stmt::ForEach:
        return ExecForEach(static_cast<const ForEachStmt&>(s));
    case Stmt::Do:
    case Stmt::While:
        return ExecDo(static_cast<const DoStmt&>(s));
    case Stmt::Exit:
        // Each value travels up through the enclosing blocks. A For loop passes on ExitDo and a Do
        // loop passes on ExitFor, so the exit reaches the nearest loop of its own kind.
        switch (static_cast<const ExitStmt&>(s).what) {
        case ExitStmt::For: return Flow::ExitFor;
        case ExitStmt::Do: return Flow::ExitDo;
        default: return Flow::ExitProc;
        }
    case Stmt::OnError:
        // The setting lives in the current frame: a called procedure starts with it off, and it
        // ends when the procedure returns. Either form of the statement also clears Err.
        Top().resumeNext = static_cast<const OnErrorStmt&>(s).resumeNext;
        err_->Clear();
        return Flow::Normal;
    case Stmt::Erase: {
        const auto& e = static_cast<const EraseStmt&>(s);
        Var* v = FindVar(e.name);
        if (!v) {
            if (prog_->optionExplicit) Throw(err::Undefined, e.spelled);
            Throw(err::TypeMismatch, e.spelled);
        }
        Value& val = v->Get();
        if (!val.IsArray()) Throw(err::TypeMismatch, e.spelled);
        Array& arr = *val.AsArr();
        // A fixed array keeps its size and has its elements emptied; a dynamic one is replaced by
        // an array with no dimensions, which needs ReDim before use.
        if (arr.fixed) {
            for (Value& x : arr.data) x = Value();
        } else {
            val = Value::Arr(std::make_shared<Array>());
        }
        return Flow::Normal;
    }
    }
    return Flow::Normal;
}

void Interpreter::ExecReDim(const ReDimStmt& s) {
    for (const DimItem& d : s.items) {
        std::vector<int32_t> ub;
        size_t n = 1;
        for (const ExprPtr& x : d.exprs) {
            int32_t u = ToLong(Eval(*x));
            // -1 is allowed and means no elements: converted to size_t and increased by one it
            // wraps to 0, so the product is 0. Anything lower is refused.
            if (u < -1) Throw(err::SubscriptRange, d.spelled);
            ub.push_back(u);
            n *= static_cast<size_t>(u) + 1;
            CheckArray(n);
        }
        Var* var = FindVar(d.name);
        if (!var) {
            if (prog_->procs.count(d.name) || items.count(d.name)) Throw(err::IllegalAssignment, d.spelled);
            var = &CreateVar(d.name);
        }
        if (var->isConst) Throw(err::IllegalAssignment, d.spelled);
        Value& val = var->Get();
        // Arrays declared with bounds cannot be resized. An array from ReDim does not get the
        // fixed mark here, so it can be resized again.
        if (val.IsArray() && val.AsArr()->fixed) Throw(err::ArrayFixed, d.spelled);
        Charge(n * sizeof(Value));
        auto fresh = Array::Make(ub);
        if (s.preserve && val.IsArray() && !val.AsArr()->ubounds.empty()) {
            const Array& old = *val.AsArr();
            // Preserve may change the last bound alone; a different number of dimensions or any
            // other changed bound is refused. Elements are then copied by flat position: from (2,
            // 3) to (2, 5) that is 12 of 18, and to (2, 1) it is 6.
            if (old.ubounds.size() != ub.size()) Throw(err::SubscriptRange, d.spelled);
            for (size_t i = 0; i + 1 < ub.size(); ++i)
                if (old.ubounds[i] != ub[i]) Throw(err::SubscriptRange, d.spelled);
            size_t keep = std::min(old.data.size(), fresh->data.size());
            for (size_t i = 0; i < keep; ++i) fresh->data[i] = old.data[i];
            fresh->depth = old.depth;
        }
        // The old array stays in place until the new one is complete, so an error above leaves the
        // variable as it was.
        val = Value::Arr(std::move(fresh));
    }
}

Flow Interpreter::ExecFor(const ForStmt& s) {
    // Start, end and step are evaluated once, before the variable is touched, so the body cannot
    // move the limit or change the direction.
    Value from = Deref(Eval(*s.from));
    Value to = Deref(Eval(*s.to));
    Value step = s.step ? Deref(Eval(*s.step)) : Value::Int(1);
    for (const Value* v : {&from, &to, &step}) {
        if (v->IsNull()) Throw(err::InvalidNull);
        ToDouble(*v);  // non-numeric bounds: Type mismatch
    }
    double limit = ToDouble(to);
    // A step of 0 counts as upward, so such a loop ends through Exit, a change to the variable in
    // the body, an error or a budget.
    bool up = ToDouble(step) >= 0;
    Var& var = LValueVar(s.var, s.spelled);
    // A string start becomes a number, since adding a string step to a string would join the two:
    // "1" and "1" would give "11".
    var.Get() = from.IsString() ? Value::Double(ToDouble(from)) : from;
    while (true) {
        Tick();
        // The variable is read again each round, so changes made by the body count. For i = 1 To 3
        // runs with 1, 2 and 3, then stops with i left at 4.
        double cur = ToDouble(Deref(var.Get()));
        if (up ? cur > limit : cur < limit) break;
        Flow f = ExecBlock(s.body);
        if (f == Flow::ExitFor) break;
        if (f != Flow::Normal) return f;
        var.Get() = Binary(BinOp::Add, var.Get(), step);
    }
    return Flow::Normal;
}

Flow Interpreter::ExecForEach(const ForEachStmt& s) {
    Value coll = Eval(*s.collection);
    if (!coll.IsArray()) Throw(err::NotCollection, s.collection->spelled);
    // Holding the array itself keeps it alive if the body erases or resizes the variable it came
    // from; the loop then goes on over the old one.
    ArrayPtr arr = coll.AsArr();
    Var& var = LValueVar(s.var, s.spelled);
    for (size_t i = 0; i < arr->data.size(); ++i) {
        Tick();
        // The loop variable gets the element through StoreValue, so assigning to the variable in
        // the body does not write to the array.
        StoreValue(var.Get(), arr->data[i]);
        Flow f = ExecBlock(s.body);
        if (f == Flow::ExitFor) break;
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

Flow Interpreter::ExecDo(const DoStmt& s) {
    while (true) {
        Tick();
        if (s.pre != DoStmt::None) {
            bool c = Truth(Eval(*s.preCond));
            if (s.pre == DoStmt::While ? !c : c) break;
        }
        Flow f = ExecBlock(s.body);
        // While loops share this code but do not take Exit Do: there it is passed on to the Do
        // loop around them.
        if (f == Flow::ExitDo && s.kind == Stmt::Do) break;
        if (f != Flow::Normal) return f;
        if (s.post != DoStmt::None) {
            bool c = Truth(Eval(*s.postCond));
            if (s.post == DoStmt::While ? !c : c) break;
        }
    }
    return Flow::Normal;
}

Flow Interpreter::ExecSelect(const SelectStmt& s) {
    Value test = Eval(*s.test);
    // The tested string lives only in this local while the cases and the chosen block run, so it
    // is counted as temporary memory until the statement ends.
    TempHold hold(*this);
    hold.Add(test);
    // Cases are tried in order, and their expressions are evaluated only until one matches. A Null
    // comparison does not match in the value and range forms.
    for (const auto& [items, block] : s.cases) {
        for (const CaseItem& item : items) {
            bool match = false;
            if (item.kind == CaseItem::Value) {
                Value c = Compare(test, Eval(*item.a));
                match = !c.IsNull() && c.AsInt() == 0;
            } else if (item.kind == CaseItem::Range) {
                Value lo = Compare(test, Eval(*item.a));
                Value hi = Compare(test, Eval(*item.b));
                // For Case 1 To 5 and a test of 3, the first comparison is positive and the second
                // negative, so it matches. Both ends are included, because a result of 0 passes on
                // either side.
                match = !lo.IsNull() && !hi.IsNull() && lo.AsInt() >= 0 && hi.AsInt() <= 0;
            } else {
                match = Truth(Binary(item.op, test, Eval(*item.a)));
            }
            if (match) return ExecBlock(block);
        }
    }
    if (s.hasElse) return ExecBlock(s.elseBlock);
    return Flow::Normal;
}

void Interpreter::ExecCall(const CallStmt& s) {
    const Expr& t = *s.target;
    if (t.kind == Expr::Member) {
        ObjectPtr obj = EvalObject(*t.a);
        std::vector<Value> args = EvalArgs(s.args);
        obj->Invoke(t.name, InvokeKind::Method, args);
        return;
    }
    // While a function runs, its name is also its result variable, and without this check a
    // recursive call statement would be taken for using that variable and fail with Type mismatch.
    bool self = Top().proc && Top().proc->name == t.name;  // a procedure calling itself
    if (!self && FindVar(t.name)) Throw(err::TypeMismatch, t.spelled);
    // Lookup goes from the script's procedures to members of global items to built-ins, so a
    // script can define a Sub with a built-in's name and get its own.
    if (auto it = prog_->procs.find(t.name); it != prog_->procs.end()) {
        CallProc(*it->second, s.args);
        return;
    }
    if (ObjectPtr owner = GlobalMemberOwner(t.name)) {
        std::vector<Value> args = EvalArgs(s.args);
        owner->Invoke(t.name, InvokeKind::Method, args);
        return;
    }
    if (auto it = Builtins().find(t.name); it != Builtins().end()) {
        std::vector<Value> args = EvalArgs(s.args);
        CallBuiltin(t.spelled, it->second, args);
        return;
    }
    // The error depends on Option Explicit: an unknown name is an undefined variable with it and a
    // missing procedure without it. A named item is known, so it gives the second error either
    // way.
    if (prog_->optionExplicit && !items.count(t.name)) Throw(err::Undefined, t.spelled);
    Throw(err::SubNotDefined, t.spelled);
}

void Interpreter::Assign(const Expr& target, Value v) {
    if (target.kind == Expr::Name) {
        // A global item's member is written only if the script has no variable or procedure of
        // that name.
        if (!FindVar(target.name) && !prog_->procs.count(target.name)) {
            if (ObjectPtr owner = GlobalMemberOwner(target.name)) {
                std::vector<Value> args{std::move(v)};
                owner->Invoke(target.name, InvokeKind::Put, args);
                return;
            }
        }
        Var& var = LValueVar(target.name, target.spelled);
        // A fixed array cannot be replaced as a whole; its elements are assigned through the
        // subscripted form below.
        if (var.Get().IsArray() && var.Get().AsArr()->fixed) Throw(err::ArrayFixed, target.spelled);
        StoreValue(var.Get(), v);
        return;
    }
    if (target.kind == Expr::Member) {
        ObjectPtr obj = EvalObject(*target.a);
        std::vector<Value> args{std::move(v)};
        obj->Invoke(target.name, InvokeKind::Put, args);
        return;
    }
    if (target.kind == Expr::Call && target.a->kind == Expr::Member) {
        const Expr& m = *target.a;
        ObjectPtr obj = EvalObject(*m.a);
        std::vector<Value> args = EvalArgs(target.args);
        // The new value goes after the subscripts, so obj.Item(2) = 7 passes 2, then 7.
        args.push_back(std::move(v));
        obj->Invoke(m.name, InvokeKind::Put, args);
        return;
    }
    if (target.kind == Expr::Call && target.a->kind == Expr::Name) {
        const Expr& n = *target.a;
        // Subscripts are evaluated before the variable is looked up, since they may call
        // procedures that create or change variables. The right-hand side was evaluated earlier
        // still, in Exec.
        std::vector<Value> subsV = EvalArgs(target.args);
        if (Var* var = FindVar(n.name)) {
            if (var->isConst) Throw(err::IllegalAssignment, n.spelled);
            Value& cont = var->Get();
            if (!cont.IsArray()) Throw(err::TypeMismatch, n.spelled);
            std::vector<int32_t> subs;
            for (const Value& x : subsV) subs.push_back(ToLong(x));
            Array& arr = *cont.AsArr();
            arr.Index(subs);  // out of range: fail before copying anything
            if (v.IsArray()) {
                // An array is one level deeper than the deepest array stored in it so far. The
                // depth rises here and is not lowered when a nested array is overwritten, so it is
                // an upper bound.
                int d = v.AsArr()->depth + 1;
                if (d > kMaxArrayNesting) Stop(err::OutOfMemory, "");
                arr.depth = std::max(arr.depth, d);
            }
            // The store may measure memory; the element is found again afterwards.
            Value copy;
            StoreValue(copy, v);
            Value& cont2 = var->Get();
            if (!cont2.IsArray()) Throw(err::TypeMismatch, n.spelled);
            cont2.AsArr()->data.at(cont2.AsArr()->Index(subs)) = std::move(copy);
            return;
        }
        if (!prog_->procs.count(n.name)) {
            if (ObjectPtr owner = GlobalMemberOwner(n.name)) {
                subsV.push_back(std::move(v));
                owner->Invoke(n.name, InvokeKind::Put, subsV);
                return;
            }
        }
        if (prog_->optionExplicit) Throw(err::Undefined, n.spelled);
        Throw(err::TypeMismatch, n.spelled);
    }
    Throw(err::IllegalAssignment);
}

// ---- expressions --------------------------------------------------------------------

std::vector<Value> Interpreter::EvalArgs(const std::vector<ExprPtr>& args) {
    std::vector<Value> out;
    out.reserve(args.size());
    TempHold hold(*this);
    for (const ExprPtr& a : args) {
        out.push_back(Eval(*a));
        hold.Add(out.back());
    }
    return out;
}

ObjectPtr Interpreter::EvalObject(const Expr& e) {
    Value v = Eval(e);
    // Covers both a value that is not an object and an object variable holding nothing, so callers
    // may use the pointer without a check.
    if (!v.IsObject() || !v.AsObj()) Throw(err::ObjectRequired, e.spelled);
    return v.AsObj();
}

Value Interpreter::Eval(const Expr& e) {
    // Nested expressions recurse here, so stack use is checked on entry, before a deep one can run
    // past the limit.
    CheckStack();
    switch (e.kind) {
    case Expr::Literal:
        return e.literal;
    case Expr::Paren:
        return Eval(*e.a);
    case Expr::Name:
        return EvalName(e);
    case Expr::Member: {
        ObjectPtr obj = EvalObject(*e.a);
        std::vector<Value> none;
        return obj->Invoke(e.name, InvokeKind::Get, none);
    }
    case Expr::Call:
        return EvalCall(e);
    case Expr::Unary: {
        Value v = Eval(*e.a);
        if (e.uop == Expr::Neg) return Negate(v);
        if (e.uop == Expr::LogicalNot) return Not(v);
        v = Deref(v);
        // Unary plus returns the value itself without turning it into a number; arrays are
        // refused.
        if (v.IsArray()) Throw(err::TypeMismatch);
        return v;
    }
    case Expr::Binary: {
        // Both sides are evaluated before the operator is looked at, so And and Or do not skip the
        // right side. The left value is held as temporary memory because the right side may run a
        // whole procedure.
        Value a = Eval(*e.a);
        TempHold hold(*this);
        hold.Add(a);
        Value b = Eval(*e.b);
        if (e.op == BinOp::Concat) {
            // A side that is not a string is estimated at 32 characters: "abc" & 5 is checked as
            // 35 characters and charged 70 bytes. The real length is checked again once the result
            // exists.
            size_t la = a.IsString() ? a.AsStr().size() : 32;
            size_t lb = b.IsString() ? b.AsStr().size() : 32;
            CheckString(la + lb);
            Charge((la + lb) * sizeof(char16_t));
            Value r = Binary(e.op, a, b);
            if (r.IsString()) CheckString(r.AsStr().size());
            return r;
        }
        // Adding two strings joins them, so it needs the same length and memory checks as &.
        if (e.op == BinOp::Add && a.IsString() && b.IsString()) {
            CheckString(a.AsStr().size() + b.AsStr().size());
            Charge((a.AsStr().size() + b.AsStr().size()) * sizeof(char16_t));
        }
        return Binary(e.op, a, b);
    }
    }
    return {};
}

Value Interpreter::EvalName(const Expr& e) {
    const std::string& n = e.name;
    // Variables come first, so inside a function its bare name reads the result so far and does
    // not call it again. Elsewhere the name of a procedure calls it without arguments, which fails
    // if it takes parameters.
    if (Var* v = FindVar(n)) return v->Get();
    if (auto c = BuiltinConstants().find(n); c != BuiltinConstants().end()) return c->second;
    if (auto it = prog_->procs.find(n); it != prog_->procs.end())
        return CallProc(*it->second, {});
    if (n == "err") return Value::Obj(err_);
    if (auto it = items.find(n); it != items.end()) return Value::Obj(it->second.obj);
    if (ObjectPtr owner = GlobalMemberOwner(n)) {
        std::vector<Value> none;
        return owner->Invoke(n, InvokeKind::Get, none);
    }
    if (auto it = Builtins().find(n); it != Builtins().end()) {
        std::vector<Value> none;
        return CallBuiltin(e.spelled, it->second, none);
    }
    if (prog_->optionExplicit) Throw(err::Undefined, e.spelled);
    // Without Option Explicit an unknown name reads as Empty. Reading does not create the
    // variable.
    return {};
}

Value Interpreter::Index(const Value& container, const std::vector<Value>& args, const std::string& name) {
    if (!container.IsArray()) Throw(err::TypeMismatch, name);
    std::vector<int32_t> subs;
    subs.reserve(args.size());
    for (const Value& x : args) subs.push_back(ToLong(x));
    const Array& arr = *container.AsArr();
    return arr.data[arr.Index(subs)];
}

Value Interpreter::EvalCall(const Expr& e) {
    const Expr& callee = *e.a;
    if (callee.kind == Expr::Member) {
        ObjectPtr obj = EvalObject(*callee.a);
        std::vector<Value> args = EvalArgs(e.args);
        return obj->Invoke(callee.name, InvokeKind::Get, args);
    }
    // Handles subscripts on a computed value, such as f(1)(2): the inner call runs first and must
    // give an array.
    if (callee.kind != Expr::Name) {
        Value c = Eval(callee);
        return Index(c, EvalArgs(e.args), callee.spelled);
    }
    const std::string& n = callee.name;
    // With parentheses, a function's own name means recursion, not a subscript of its result
    // variable. Assign has no such rule, so f(0) = 1 inside f writes to an array held as the
    // result.
    bool self = Top().proc && Top().proc->isFunction && Top().proc->name == n;  // recursion
    if (Var* v = self ? nullptr : FindVar(n)) {
        Value c = v->Get();  // a copy keeps the array alive while the subscripts run
        return Index(c, EvalArgs(e.args), callee.spelled);
    }
    if (auto it = prog_->procs.find(n); it != prog_->procs.end()) return CallProc(*it->second, e.args);
    if (ObjectPtr owner = GlobalMemberOwner(n)) {
        std::vector<Value> args = EvalArgs(e.args);
        return owner->Invoke(n, InvokeKind::Get, args);
    }
    if (auto it = Builtins().find(n); it != Builtins().end()) {
        std::vector<Value> args = EvalArgs(e.args);
        return CallBuiltin(callee.spelled, it->second, args);
    }
    if (prog_->optionExplicit) Throw(err::Undefined, callee.spelled);
    Throw(err::TypeMismatch, callee.spelled);
}

Value Interpreter::CallBuiltin(const std::string& name, const Builtin& b, std::vector<Value>& args) {
    if (static_cast<int>(args.size()) < b.minArgs || static_cast<int>(args.size()) > b.maxArgs)
        Throw(err::WrongArgs, name);
    Value r = b.fn(*this, args);
    // A built-in may return a string much longer than its arguments, so the length is checked on
    // the result.
    if (r.IsString()) CheckString(r.AsStr().size());
    return r;
}

// Binds arguments in order. A plain name for a by-reference parameter passes the variable, an
// element of an array variable is copied in and back, and other expressions go by value. Extra
// parentheses, as in f((x)), therefore protect x from being changed.
Value Interpreter::CallProc(const Proc& p, const std::vector<ExprPtr>& args) {
    if (args.size() != p.params.size()) Throw(err::WrongArgs, p.spelled);
    std::vector<ArgBinding> bound(args.size());
    TempHold hold(*this);
    for (size_t i = 0; i < args.size(); ++i) {
        const Expr& a = *args[i];
        ArgBinding& b = bound[i];
        if (p.params[i].byRef && a.kind == Expr::Name) {
            Var* v = FindVar(a.name);
            if (!v && !prog_->optionExplicit && !prog_->procs.count(a.name) && !items.count(a.name) &&
                !BuiltinConstants().count(a.name) && !Builtins().count(a.name) && a.name != "err" &&
                !GlobalMemberOwner(a.name))
                v = &CreateVar(a.name);  // an implicit variable the callee may fill
            // A constant falls through to the by-value path below, so the callee gets a copy it
            // may change.
            if (v && !v->isConst) {
                b.ref = &v->Get();
                continue;
            }
        } else if (p.params[i].byRef && a.kind == Expr::Call && a.a->kind == Expr::Name) {
            Var* v = FindVar(a.a->name);
            // If the name is not an array variable, a(2) is an ordinary call or lookup and Eval
            // handles it below.
            if (v && !v->isConst && v->Get().IsArray()) {
                std::vector<Value> subsV = EvalArgs(a.args);
                for (const Value& x : subsV) b.subs.push_back(ToLong(x));
                const Array& arr = *v->Get().AsArr();
                // The copy, not the element, is what the callee works on. For Inc a(2) the
                // subscripts are fixed now, so the result returns to a(2) even if the callee
                // changes the variable used as subscript.
                b.value = CopyForStore(arr.data[arr.Index(b.subs)]);
                b.elemVar = v;
                continue;
            }
        }
        Value val = Eval(a);
        StoreValue(b.value, val);
        hold.Add(b.value);
    }
    hold.Release();  // the values move into the callee's frame, which Measure counts
    // If the callee fails, the copying back below is not reached: array elements keep their old
    // values, while variables passed by reference keep what was already written.
    Value r = Invoke(p, bound);
    // Array elements passed by reference get their new values back, if still there.
    for (ArgBinding& b : bound) {
        if (!b.elemVar) continue;
        Value& cont = b.elemVar->Get();
        if (!cont.IsArray()) continue;
        Array& arr = *cont.AsArr();
        // The callee may have erased or resized the array. The number of dimensions and each
        // subscript are checked again, and a value whose place is gone is dropped without an
        // error.
        if (b.subs.size() != arr.ubounds.size()) continue;
        bool inRange = true;
        for (size_t k = 0; k < b.subs.size(); ++k)
            if (b.subs[k] < 0 || b.subs[k] > arr.ubounds[k]) inRange = false;
        if (!inRange) continue;
        // A result that would nest too deeply is dropped here and the element stays as it was,
        // whereas a direct assignment in Assign stops the run.
        if (b.value.IsArray() && b.value.AsArr()->depth + 1 > kMaxArrayNesting) continue;
        if (b.value.IsArray()) arr.depth = std::max(arr.depth, b.value.AsArr()->depth + 1);
        arr.data[arr.Index(b.subs)] = std::move(b.value);
    }
    return r;
}

Value Interpreter::Invoke(const Proc& p, std::vector<ArgBinding>& bound) {
    // frames_ holds the bottom frame too, so with a limit of 3 the third nested call sees a size
    // of 3 and passes, and the fourth sees 4 and stops.
    if (static_cast<int>(frames_.size()) > limits.maxCallDepth) Stop(err::OutOfStack, p.spelled);
    CheckStack();
    Tick();
    Frame f;
    f.proc = &p;
    for (size_t i = 0; i < p.params.size(); ++i) {
        Var& v = f.locals[p.params[i].name];
        if (bound[i].ref) v.ref = bound[i].ref;
        else if (bound[i].elemVar) v.ref = &bound[i].value;
        else v.v = std::move(bound[i].value);
    }
    // Creates the result variable as Empty, so a function that does not assign its name returns
    // Empty.
    if (p.isFunction) f.locals[p.name];
    struct Push {
        std::vector<Frame*>& frames;
        Push(std::vector<Frame*>& fr, Frame* f) : frames(fr) { frames.push_back(f); }
        // Declared after f, so the frame leaves the list before f is destroyed, also when an
        // exception passes through. FindVar and Measure thus do not meet a dead frame.
        ~Push() { frames.pop_back(); }
    } push(frames_, &f);
    // Done after the frame is pushed, so arrays already made are counted if a later one forces a
    // measurement.
    for (const DimItem& d : p.locals) MakeDimmed(f.locals[d.name], d);
    // The flow result is dropped: Exit Sub and Exit Function end here and do not affect the
    // caller.
    ExecBlock(p.body);
    if (!p.isFunction) return {};
    Var& r = f.locals[p.name];
    return std::move(r.Get());
}

// ---- random numbers -----------------------------------------------------------------

float Interpreter::Rnd(double arg) {
    // Zero repeats the last number, a negative argument restarts the sequence from a state that
    // depends on the argument alone, and a positive one gives the next number.
    if (arg == 0) return rndLast_;
    if (arg < 0) {
        // Converting a double outside float's range is undefined in C++, so the value is clamped
        // first.
        float f = static_cast<float>(std::clamp(arg, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
        uint32_t bits;
        static_assert(sizeof bits == sizeof f);
        std::memcpy(&bits, &f, sizeof bits);
        // For -1 the float bits are 0xBF800000; adding the top byte 0xBF and keeping 24 bits gives
        // 0x8000BF.
        rndSeed_ = (bits + (bits >> 24)) & 0xFFFFFF;
    }
    rndSeed_ = (rndSeed_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    // The state has 24 bits, which a float holds exactly, so dividing by 2^24 gives at least 0 and
    // less than 1. From state 0 the next one is 0xC39EC3, or 12820163 / 16777216, about 0.764.
    rndLast_ = static_cast<float>(rndSeed_) / 16777216.0f;
    return rndLast_;
}

void Interpreter::Randomize(std::optional<double> seed) {
    // Without a seed, the seconds since midnight are used: a time of 12:00 gives 43200.
    double s = seed ? *seed : (Now() - std::floor(Now())) * 86400.0;
    uint64_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    uint32_t mix = static_cast<uint32_t>(bits >> 32);
    mix ^= mix >> 16;
    // The low byte of the old state survives, so the same seed gives the same sequence only from
    // the same low byte; calling Rnd with a fixed negative number first ensures that. For 43200
    // the high word 0x40E51800 folds to 0x58E5, which becomes the upper 16 bits.
    rndSeed_ = (rndSeed_ & 0xFF) | ((mix & 0xFFFF) << 8);
    rndSeed_ &= 0xFFFFFF;
}

}  // namespace pf::script
