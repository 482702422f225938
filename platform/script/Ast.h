#pragma once
// The parsed program. Names are kept lower-cased (the language ignores case) next to their
// spelling as written, which error messages show.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/script/Convert.h"
#include "platform/script/Value.h"

namespace pf::script {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    enum Kind { Literal, Name, Member, Call, Unary, Binary, Paren };
    enum UnaryOp { Neg, Plus, LogicalNot };
    Kind kind = Literal;
    int line = 0, col = 0;
    int depth = 1;           // height of this subtree, bounded by the parser
    Value literal;
    std::string name;        // Name / Member: lower-cased
    std::string spelled;     // as written
    ExprPtr a, b;            // Member: a = object; Call: a = callee; Unary: a; Binary: a, b; Paren: a
    std::vector<ExprPtr> args;  // Call
    BinOp op = BinOp::Add;
    UnaryOp uop = Neg;
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct Stmt {
    enum Kind {
        Dim, ReDim, Const, Assign, Set, Call, If, Select, For, ForEach, Do, While, Exit,
        OnError, Erase, Nop,
    };
    explicit Stmt(Kind k) : kind(k) {}
    virtual ~Stmt() = default;
    Kind kind;
    int line = 0, col = 0;
};

struct DimItem {
    std::string name, spelled;
    bool isArray = false;          // "Dim a()" or "Dim a(3)"
    std::vector<int32_t> bounds;   // Dim a(3, 4); empty for a dynamic array
    std::vector<ExprPtr> exprs;    // ReDim a(n, m)
};

struct DimStmt : Stmt {
    DimStmt() : Stmt(Dim) {}
    std::vector<DimItem> items;
};

struct ReDimStmt : Stmt {
    ReDimStmt() : Stmt(ReDim) {}
    bool preserve = false;
    std::vector<DimItem> items;
};

struct ConstStmt : Stmt {
    ConstStmt() : Stmt(Const) {}
    std::vector<std::pair<std::string, ExprPtr>> items;
};

struct AssignStmt : Stmt {
    explicit AssignStmt(Kind k) : Stmt(k) {}
    ExprPtr target, value;
};

struct CallStmt : Stmt {
    CallStmt() : Stmt(Call) {}
    ExprPtr target;             // Name or Member: what is called
    std::vector<ExprPtr> args;  // each may be a Paren (passed by value)
};

struct IfStmt : Stmt {
    IfStmt() : Stmt(If) {}
    std::vector<std::pair<ExprPtr, Block>> branches;
    Block elseBlock;
};

struct CaseItem {
    enum Kind { Value, Range, Is } kind = Value;
    ExprPtr a, b;
    BinOp op = BinOp::Eq;  // Is
};

struct SelectStmt : Stmt {
    SelectStmt() : Stmt(Select) {}
    ExprPtr test;
    std::vector<std::pair<std::vector<CaseItem>, Block>> cases;
    bool hasElse = false;
    Block elseBlock;
};

struct ForStmt : Stmt {
    ForStmt() : Stmt(For) {}
    std::string var, spelled;
    ExprPtr from, to, step;
    Block body;
};

struct ForEachStmt : Stmt {
    ForEachStmt() : Stmt(ForEach) {}
    std::string var, spelled;
    ExprPtr collection;
    Block body;
};

struct DoStmt : Stmt {
    explicit DoStmt(Kind k = Do) : Stmt(k) {}
    enum Cond { None, While, Until };
    Cond pre = None, post = None;
    ExprPtr preCond, postCond;
    Block body;
};

struct ExitStmt : Stmt {
    enum What { For, Do, Sub, Function };
    ExitStmt() : Stmt(Exit) {}
    What what = For;
};

struct OnErrorStmt : Stmt {
    OnErrorStmt() : Stmt(OnError) {}
    bool resumeNext = false;
};

struct EraseStmt : Stmt {
    EraseStmt() : Stmt(Erase) {}
    std::string name, spelled;
};

struct Param {
    std::string name, spelled;
    bool byRef = true;
    bool isArray = false;
};

struct Proc {
    std::string name, spelled;
    bool isFunction = false;
    int line = 0;
    std::vector<Param> params;
    std::vector<DimItem> locals;        // every Dim of the body, created at entry
    std::set<std::string> constNames;
    Block body;
};

struct Program {
    bool optionExplicit = false;
    Block top;
    std::vector<DimItem> globals;       // top-level Dim / Public / Private
    std::set<std::string> constNames;
    std::map<std::string, std::unique_ptr<Proc>> procs;
};

}  // namespace pf::script
