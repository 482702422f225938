/*
 * Turns script source into a Program tree by recursive descent, or into a list of compile errors.
 * Parse tokenizes the text and hands the tokens to a Parser, whose Run loops over top-level
 * statements and procedures. Statement methods call the expression ladder, which starts at
 * ParseExpr and goes down one method per precedence level to ParsePrimary. They share one token
 * cursor and the name sets and counters of the current scope. A syntax error travels as a thrown
 * ParseError to the nearest statement loop, which records it and resumes on the next line; a
 * Program is handed out only if no error was recorded.
 */
#include "platform/script/Parser.h"

#include <algorithm>
#include <initializer_list>

#include "platform/script/Lexer.h"

namespace pf::script {

namespace {

// Thrown by Fail and caught in Run and ParseBlock, the two loops that can resume after a bad
// statement.
struct ParseError {
    int number;
    int line, col;
};
// Unrelated to ParseError on purpose of control flow: the handlers in ParseBlock let it through,
// so it unwinds all nested blocks up to Run and ends the parse.
struct TooManyErrors {};

// Words that Ident refuses as names, in lower case to match Token::lower. Words with a meaning in
// one place only, such as "step", "error", "resume" and "explicit", are absent and so remain
// usable as names.
const std::set<std::string>& Reserved() {
    static const std::set<std::string> k = {
        "and", "byref", "byval", "call", "case", "class", "const", "dim", "do", "each", "else",
        "elseif", "empty", "end", "eqv", "erase", "exit", "false", "for", "function", "goto",
        "if", "imp", "in", "is", "let", "loop", "me", "mod", "new", "next", "not", "nothing",
        "null", "on", "option", "or", "preserve", "private", "public", "redim", "rem",
        "select", "set", "sub", "then", "to", "true", "until", "wend", "while", "with", "xor"};
    return k;
}

// Serves a single parse: Run moves the program and the errors out of the object. The token list
// must end with a Tok::End token, because Next stays on the last token and the loops stop only
// when they see End.
class Parser {
public:
    Parser(std::vector<Token> toks, int maxDepth, size_t maxErrors)
        : t_(std::move(toks)), maxDepth_(maxDepth), maxHeight_(maxDepth * 4), maxErrors_(maxErrors) {}

    ParseResult Run() {
        prog_ = std::make_unique<Program>();
        try {
            bool first = true;
            while (true) {
                SkipSeparators();
                if (Cur().kind == Tok::End) break;
                try {
                    if (IsKw("option")) {
                        Next();
                        ExpectKw("explicit", err::SyntaxError);
                        // Option Explicit counts only ahead of the first parsed statement or
                        // procedure; first drops to false once one has been parsed.
                        if (!first) Fail(err::SyntaxError);
                        prog_->optionExplicit = true;
                    } else if (IsProcStart()) {
                        ParseProc();
                    } else {
                        auto s = ParseStatement();
                        if (s) prog_->top.push_back(std::move(s));
                    }
                    // Set before ExpectEos, so a statement followed by stray text still counts as
                    // the first one.
                    first = false;
                    ExpectEos();
                } catch (const ParseError& e) {
                    Record(e);
                    Recover();
                }
            }
        } catch (const TooManyErrors&) {
        }
        ParseResult r;
        r.errors = std::move(errors_);
        // A tree with errors has gaps where statements were dropped, so callers get a null program
        // instead of a partial one.
        if (r.errors.empty()) r.program = std::move(prog_);
        return r;
    }

private:
    // ---- tokens ------------------------------------------------------------------------
    const Token& Cur() const { return t_[pos_]; }
    // Looks ahead without moving; past the end it yields the last token instead of reading outside
    // the list.
    const Token& At(size_t k) const { return t_[std::min(pos_ + k, t_.size() - 1)]; }
    void Next() {
        if (pos_ + 1 < t_.size()) ++pos_;
    }
    bool Is(Tok k) const { return Cur().kind == k; }
    // Keywords arrive as ordinary Ident tokens, so kw must be given in lower case to match.
    bool IsKw(const char* kw) const { return Cur().kind == Tok::Ident && Cur().lower == kw; }
    bool AcceptKw(const char* kw) {
        if (!IsKw(kw)) return false;
        Next();
        return true;
    }
    void ExpectKw(const char* kw, int number) {
        if (!AcceptKw(kw)) Fail(number);
    }
    void Expect(Tok k, int number) {
        if (!Is(k)) Fail(number);
        Next();
    }
    [[noreturn]] void Fail(int number) { Fail(number, Cur()); }
    [[noreturn]] void Fail(int number, const Token& at) {
        // For a token the lexer marked as bad, its own error number is more exact than what the
        // parser expected at that place, so it wins.
        if (at.kind == Tok::Error) number = at.number;
        throw ParseError{number, at.line, at.col};
    }
    // Else ends a statement only inside a single-line If, as in "If a Then x = 1 Else x = 2".
    // Elsewhere it has to start its own statement.
    bool AtEos() const {
        return Is(Tok::Newline) || Is(Tok::Colon) || Is(Tok::End) || (singleLine_ > 0 && IsKw("else"));
    }
    // Checks without consuming: the separator stays for the calling loop, and an Else stays for
    // ParseIf.
    void ExpectEos() {
        if (!AtEos()) Fail(err::ExpectedEndOfStatement);
    }
    void SkipSeparators() {
        while (Is(Tok::Newline) || Is(Tok::Colon)) Next();
    }
    void Record(const ParseError& e) {
        ScriptError se;
        se.kind = ErrorKind::Compile;
        se.number = e.number;
        se.description = ErrorText(e.number);
        se.source = "VBScript compilation error";
        se.line = e.line;
        se.column = e.col;
        errors_.push_back(std::move(se));
        // The check follows the push, so the error that reaches the limit is still part of the
        // list.
        if (errors_.size() >= maxErrors_) throw TooManyErrors{};
    }
    // Skips to the line end and not just to a colon, so the rest of a broken line adds no
    // follow-up errors. It stops on the newline, which the caller's SkipSeparators then consumes.
    void Recover() {
        while (!Is(Tok::Newline) && !Is(Tok::End)) Next();
    }

    // Counts nested calls for as long as it lives, so deeply nested source ends in a TooComplex
    // error before it can use up the stack in the methods that hold a guard.
    struct DepthGuard {
        DepthGuard(Parser& p) : p(p) {
            if (++p.depth_ > p.maxDepth_) {
                // The destructor doesn't run when the constructor throws, so the count has to be
                // taken back here.
                --p.depth_;
                p.Fail(err::TooComplex);
            }
        }
        ~DepthGuard() { --p.depth_; }
        Parser& p;
    };

    // Consumes a name and returns it in lower case. Callers that need the source spelling must
    // copy Cur().text first, since the cursor has moved on afterwards.
    std::string Ident(int number = err::ExpectedIdentifier) {
        if (!Is(Tok::Ident) || Reserved().count(Cur().lower)) Fail(number);
        std::string s = Cur().lower;
        Next();
        return s;
    }

    // ---- scopes ------------------------------------------------------------------------
    std::set<std::string>& Declared() { return proc_ ? procNames_ : globalNames_; }
    void Declare(const std::string& name, const Token& at) {
        // Variables, constants and procedures at script level share globalNames_, so a Dim that
        // repeats a Sub's name fails here too. The error points at the name, not at the cursor.
        if (!Declared().insert(name).second) Fail(err::NameRedefined, at);
    }

    // ---- expressions -------------------------------------------------------------------
    ExprPtr Node(Expr::Kind k, const Token& at) {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->line = at.line;
        e->col = at.col;
        return e;
    }
    // Sets a node's height from its children, so it must run after they are attached. Loops build
    // chains such as 1 + 1 + 1 without recursion, and DepthGuard never sees them; each operator
    // still adds a level to the tree, and this limit, four times maxDepth, stops it. With maxDepth
    // 100 a tree may be 400 high.
    void SetHeight(Expr& e, const Token& at) {
        int h = 0;
        if (e.a) h = std::max(h, e.a->depth);
        if (e.b) h = std::max(h, e.b->depth);
        for (auto& x : e.args) h = std::max(h, x->depth);
        e.depth = h + 1;
        if (e.depth > maxHeight_) Fail(err::TooComplex, at);
    }
    ExprPtr Bin(BinOp op, ExprPtr l, ExprPtr r, const Token& at) {
        auto e = Node(Expr::Binary, at);
        e->op = op;
        e->a = std::move(l);
        e->b = std::move(r);
        SetHeight(*e, at);
        return e;
    }
    ExprPtr Un(Expr::UnaryOp op, ExprPtr x, const Token& at) {
        auto e = Node(Expr::Unary, at);
        e->uop = op;
        e->a = std::move(x);
        SetHeight(*e, at);
        return e;
    }

    // Entry to the precedence ladder. Each level parses its operands with the next tighter level
    // and loops on its own operators, so equal operators group to the left and "a Or b And c"
    // becomes a Or (b And c). The loosest operator, Imp, comes first.
    ExprPtr ParseExpr() {
        DepthGuard g(*this);
        return ParseImp();
    }
    ExprPtr ParseImp() {
        auto l = ParseEqv();
        while (IsKw("imp")) { Token at = Cur(); Next(); l = Bin(BinOp::Imp, std::move(l), ParseEqv(), at); }
        return l;
    }
    ExprPtr ParseEqv() {
        auto l = ParseXor();
        while (IsKw("eqv")) { Token at = Cur(); Next(); l = Bin(BinOp::Eqv, std::move(l), ParseXor(), at); }
        return l;
    }
    ExprPtr ParseXor() {
        auto l = ParseOr();
        while (IsKw("xor")) { Token at = Cur(); Next(); l = Bin(BinOp::Xor, std::move(l), ParseOr(), at); }
        return l;
    }
    ExprPtr ParseOr() {
        auto l = ParseAnd();
        while (IsKw("or")) { Token at = Cur(); Next(); l = Bin(BinOp::Or, std::move(l), ParseAnd(), at); }
        return l;
    }
    ExprPtr ParseAnd() {
        auto l = ParseNot();
        while (IsKw("and")) { Token at = Cur(); Next(); l = Bin(BinOp::And, std::move(l), ParseNot(), at); }
        return l;
    }
    // Not stands above the comparisons, so "Not a = b" means Not (a = b). It calls itself for "Not
    // Not a", hence the guard.
    ExprPtr ParseNot() {
        if (IsKw("not")) {
            DepthGuard g(*this);
            Token at = Cur();
            Next();
            return Un(Expr::LogicalNot, ParseNot(), at);
        }
        return ParseCompare();
    }
    // Only identifies the operator and leaves the token in place; callers do the Next. op is
    // written only when the result is true.
    bool CompareOp(BinOp& op) const {
        switch (Cur().kind) {
        case Tok::Eq: op = BinOp::Eq; return true;
        case Tok::Ne: op = BinOp::Ne; return true;
        case Tok::Lt: op = BinOp::Lt; return true;
        case Tok::Gt: op = BinOp::Gt; return true;
        case Tok::Le: op = BinOp::Le; return true;
        case Tok::Ge: op = BinOp::Ge; return true;
        default:
            if (IsKw("is")) { op = BinOp::Is; return true; }
            return false;
        }
    }
    // Comparisons chain to the left: "a = b = c" compares the result of a = b with c. In a
    // statement the first "=" is already taken by ParseAssignOrCall as the assignment.
    ExprPtr ParseCompare() {
        auto l = ParseConcat();
        BinOp op;
        while (CompareOp(op)) { Token at = Cur(); Next(); l = Bin(op, std::move(l), ParseConcat(), at); }
        return l;
    }
    ExprPtr ParseConcat() {
        auto l = ParseAdd();
        while (Is(Tok::Amp)) { Token at = Cur(); Next(); l = Bin(BinOp::Concat, std::move(l), ParseAdd(), at); }
        return l;
    }
    ExprPtr ParseAdd() {
        auto l = ParseMod();
        while (Is(Tok::Plus) || Is(Tok::Minus)) {
            Token at = Cur();
            BinOp op = Is(Tok::Plus) ? BinOp::Add : BinOp::Sub;
            Next();
            l = Bin(op, std::move(l), ParseMod(), at);
        }
        return l;
    }
    ExprPtr ParseMod() {
        auto l = ParseIntDiv();
        while (IsKw("mod")) { Token at = Cur(); Next(); l = Bin(BinOp::Mod, std::move(l), ParseIntDiv(), at); }
        return l;
    }
    ExprPtr ParseIntDiv() {
        auto l = ParseMul();
        while (Is(Tok::Backslash)) { Token at = Cur(); Next(); l = Bin(BinOp::IntDiv, std::move(l), ParseMul(), at); }
        return l;
    }
    ExprPtr ParseMul() {
        auto l = ParseUnary();
        while (Is(Tok::Star) || Is(Tok::Slash)) {
            Token at = Cur();
            BinOp op = Is(Tok::Star) ? BinOp::Mul : BinOp::Div;
            Next();
            l = Bin(op, std::move(l), ParseUnary(), at);
        }
        return l;
    }
    // The sign applies to a whole power, so -2 ^ 2 is -(2 ^ 2) = -4.
    ExprPtr ParseUnary() {
        if (Is(Tok::Minus) || Is(Tok::Plus)) {
            DepthGuard g(*this);
            Token at = Cur();
            auto op = Is(Tok::Minus) ? Expr::Neg : Expr::Plus;
            Next();
            return Un(op, ParseUnary(), at);
        }
        return ParsePow();
    }
    // Powers group to the left: 2 ^ 3 ^ 2 is 8 ^ 2 = 64.
    ExprPtr ParsePow() {
        auto l = ParsePrimary();
        while (Is(Tok::Caret)) {
            Token at = Cur();
            Next();
            l = Bin(BinOp::Pow, std::move(l), ParsePowOperand(), at);
        }
        return l;
    }
    // Allows a sign right after "^", as in 2 ^ -1. The sign takes just the next primary, so 2 ^ -1
    // ^ 2 is (2 ^ -1) ^ 2 = 0.25.
    ExprPtr ParsePowOperand() {
        if (Is(Tok::Minus) || Is(Tok::Plus)) {
            DepthGuard g(*this);
            Token at = Cur();
            auto op = Is(Tok::Minus) ? Expr::Neg : Expr::Plus;
            Next();
            return Un(op, ParsePowOperand(), at);
        }
        return ParsePrimary();
    }
    // An argument left out ("f(1, , 3)"): the callee sees Empty and uses its default.
    ExprPtr Omitted() { return Node(Expr::Literal, Cur()); }
    ExprPtr Literal(Value v, const Token& at) {
        auto e = Node(Expr::Literal, at);
        e->literal = std::move(v);
        Next();
        return e;
    }
    ExprPtr ParsePrimary() {
        // A reference is enough here because the token list doesn't change during the parse;
        // moving the cursor leaves it valid.
        const Token& at = Cur();
        switch (at.kind) {
        case Tok::Number: case Tok::String: case Tok::Date: return Literal(at.value, at);
        case Tok::LParen: {
            Token start = at;
            Next();
            // Parentheses keep a node of their own instead of vanishing into the tree, so "(x)"
            // stays distinct from "x" as an argument.
            auto e = Node(Expr::Paren, start);
            e->a = ParseExpr();
            Expect(Tok::RParen, err::ExpectedRParen);
            SetHeight(*e, start);
            return e;
        }
        case Tok::Ident:
            // These words are in Reserved as well, so they have to be matched before the check
            // that refuses reserved words.
            if (at.lower == "true") return Literal(Value::Bool(true), at);
            if (at.lower == "false") return Literal(Value::Bool(false), at);
            if (at.lower == "empty") return Literal(Value(), at);
            if (at.lower == "null") return Literal(Value::Null(), at);
            if (at.lower == "nothing") return Literal(Value::Nothing(), at);
            if (Reserved().count(at.lower)) Fail(err::ExpectedExpression);
            return ParseChain(nullptr);
        default:
            Fail(err::ExpectedExpression);
        }
    }

    // Name, then any of .member and (args). lastParen receives the token index of the final
    // argument list's "(" when the chain ends with one, else 0.
    ExprPtr ParseChain(size_t* lastParen) {
        Token at = Cur();
        auto e = Node(Expr::Name, at);
        e->spelled = at.text;
        e->name = Ident(err::ExpectedStatement);
        // Zero can stand for "no list" because a chain begins with a name, so its parenthesis is
        // never the first token.
        if (lastParen) *lastParen = 0;
        while (true) {
            if (Is(Tok::Dot)) {
                Token dot = Cur();
                Next();
                // Any word may follow a dot, reserved ones included: "obj.end" is a valid member,
                // so Ident isn't used here.
                if (!Is(Tok::Ident)) Fail(err::ExpectedIdentifier);
                auto m = Node(Expr::Member, Cur());
                m->name = Cur().lower;
                m->spelled = Cur().text;
                m->a = std::move(e);
                Next();
                SetHeight(*m, dot);
                e = std::move(m);
                // A member after the list means the chain no longer ends with it: "a(1).b" leaves
                // 0, "a.b(1)" leaves the index of the parenthesis.
                if (lastParen) *lastParen = 0;
            } else if (Is(Tok::LParen)) {
                Token lp = Cur();
                size_t lpPos = pos_;
                Next();
                auto c = Node(Expr::Call, lp);
                c->a = std::move(e);
                if (!Is(Tok::RParen)) {
                    while (true) {
                        // An empty place between commas, or before the closing parenthesis, still
                        // counts as an argument: f(1,) has two and f(,2) has two, while f() has
                        // none.
                        c->args.push_back(Is(Tok::Comma) || Is(Tok::RParen) ? Omitted() : ParseExpr());
                        if (!Is(Tok::Comma)) break;
                        Next();
                    }
                }
                Expect(Tok::RParen, err::ExpectedRParen);
                SetHeight(*c, lp);
                e = std::move(c);
                if (lastParen) *lastParen = lpPos;
            } else {
                break;
            }
        }
        return e;
    }

    // ---- statements --------------------------------------------------------------------
    template <class T> std::unique_ptr<T> Make(const Token& at) {
        auto s = std::make_unique<T>();
        s->line = at.line;
        s->col = at.col;
        return s;
    }

    // Looks one token past Public or Private to tell a procedure from a variable or constant. Only
    // Run asks, so procedures are accepted at script level and nowhere deeper.
    bool IsProcStart() const {
        if (IsKw("sub") || IsKw("function")) return true;
        if ((IsKw("public") || IsKw("private")) && At(1).kind == Tok::Ident &&
            (At(1).lower == "sub" || At(1).lower == "function"))
            return true;
        return false;
    }

    // Parses statements until one of the terminator keywords starts a statement, or the end.
    Block ParseBlock(std::initializer_list<const char*> terminators) {
        DepthGuard g(*this);
        int saved = singleLine_;
        // A block opened inside a single-line If has its own lines, where Else must not end a
        // statement. The old count returns on each exit, exceptions included.
        singleLine_ = 0;
        struct Restore { int& n; int v; ~Restore() { n = v; } } restore{singleLine_, saved};
        Block b;
        while (true) {
            SkipSeparators();
            // A missing terminator isn't reported here. The terminator is left unread as well, so
            // the caller checks for it and raises the error that fits its statement.
            if (Is(Tok::End)) return b;
            for (const char* t : terminators)
                if (IsKw(t)) return b;
            try {
                auto s = ParseStatement();
                if (s) b.push_back(std::move(s));
                ExpectEos();
            } catch (const ParseError& e) {
                // Handling the error inside the block keeps the enclosing statement open, so its
                // closing keyword still finds its partner.
                Record(e);
                Recover();
            }
        }
    }

    // Statements of a single-line If: up to the line end or Else.
    Block ParseInline() {
        Block b;
        while (true) {
            while (Is(Tok::Colon)) Next();
            // Else is left to ParseIf. In "If a Then If b Then x Else y" the inner ParseIf sees it
            // first, so it belongs to the inner If.
            if (Is(Tok::Newline) || Is(Tok::End) || IsKw("else")) return b;
            auto s = ParseStatement();
            if (s) b.push_back(std::move(s));
            ExpectEos();
        }
    }

    StmtPtr ParseStatement() {
        // Copied, because the branches below move the cursor and then use this token for the
        // statement's position; k refers into the copy.
        const Token at = Cur();
        if (at.kind != Tok::Ident) Fail(err::ExpectedStatement);
        const std::string& k = at.lower;
        if (k == "dim") { Next(); return ParseDim(at); }
        if (k == "public" || k == "private") {
            // Public and Private are refused inside a procedure, where proc_ is set.
            if (proc_) Fail(err::SyntaxError);
            Next();
            if (IsKw("const")) { Next(); return ParseConst(at); }
            return ParseDim(at);
        }
        if (k == "redim") return ParseReDim();
        if (k == "const") { Next(); return ParseConst(at); }
        if (k == "if") return ParseIf();
        if (k == "select") return ParseSelect();
        if (k == "for") return ParseFor();
        if (k == "do") return ParseDo();
        if (k == "while") return ParseWhile();
        if (k == "exit") return ParseExit();
        if (k == "on") return ParseOnError();
        if (k == "call") return ParseCall();
        if (k == "erase") {
            Next();
            auto s = Make<EraseStmt>(at);
            s->spelled = Cur().text;
            s->name = Ident();
            return s;
        }
        if (k == "set" || k == "let") {
            Next();
            return ParseAssignOrCall(k == "set");
        }
        if (k == "sub" || k == "function") Fail(err::SyntaxError);  // nested procedure
        // Reached by words that can't open a statement here, such as a Loop or Next without its
        // beginning.
        if (Reserved().count(k)) Fail(err::ExpectedStatement);
        return ParseAssignOrCall(false);
    }

    StmtPtr ParseDim(const Token& at) {
        auto s = Make<DimStmt>(at);
        while (true) {
            Token nameTok = Cur();
            DimItem item;
            item.spelled = Cur().text;
            item.name = Ident();
            if (Is(Tok::LParen)) {
                Next();
                item.isArray = true;
                if (!Is(Tok::RParen)) {
                    while (true) {
                        // Bounds must be whole-number literals. A minus sign is a token of its
                        // own, so "Dim a(-1)" fails here, and so does a literal of a non-integer
                        // type. "Dim a()" skips the loop and has no bounds.
                        if (!Is(Tok::Number) || (Cur().value.Type() != VarType::Integer &&
                                                 Cur().value.Type() != VarType::Long))
                            Fail(err::ExpectedInteger);
                        item.bounds.push_back(Cur().value.Type() == VarType::Integer
                                                  ? Cur().value.AsInt() : Cur().value.AsLong());
                        Next();
                        if (!Is(Tok::Comma)) break;
                        Next();
                    }
                    if (item.bounds.size() > 60) Fail(err::SyntaxError);
                }
                Expect(Tok::RParen, err::ExpectedRParen);
            }
            Declare(item.name, nameTok);
            // The scope's list gets its own entry while the statement keeps the original. Because
            // it goes to the procedure or program and not to the block, a Dim nested inside an If
            // is listed for the whole scope. exprs is left out, as Dim doesn't fill it.
            DimItem copy;
            copy.name = item.name;
            copy.spelled = item.spelled;
            copy.isArray = item.isArray;
            copy.bounds = item.bounds;
            (proc_ ? proc_->locals : prog_->globals).push_back(std::move(copy));
            s->items.push_back(std::move(item));
            if (!Is(Tok::Comma)) break;
            Next();
        }
        return s;
    }

    // Sizes are full expressions, unlike in Dim, and at least one is required. The name isn't
    // declared here, so it may repeat one that a Dim introduced.
    StmtPtr ParseReDim() {
        auto s = Make<ReDimStmt>(Cur());
        Next();
        if (AcceptKw("preserve")) s->preserve = true;
        while (true) {
            DimItem item;
            item.spelled = Cur().text;
            item.name = Ident();
            Expect(Tok::LParen, err::ExpectedLParen);
            while (true) {
                item.exprs.push_back(ParseExpr());
                if (!Is(Tok::Comma)) break;
                Next();
            }
            if (item.exprs.size() > 60) Fail(err::SyntaxError);
            Expect(Tok::RParen, err::ExpectedRParen);
            s->items.push_back(std::move(item));
            if (!Is(Tok::Comma)) break;
            Next();
        }
        return s;
    }

    StmtPtr ParseConst(const Token& at) {
        auto s = Make<ConstStmt>(at);
        while (true) {
            Token nameTok = Cur();
            std::string name = Ident();
            Expect(Tok::Eq, err::ExpectedEquals);
            auto value = ParseExpr();
            // Declared after the value has parsed, so a faulty expression leaves the name free.
            Declare(name, nameTok);
            (proc_ ? proc_->constNames : prog_->constNames).insert(name);
            s->items.emplace_back(name, std::move(value));
            if (!Is(Tok::Comma)) break;
            Next();
        }
        return s;
    }

    StmtPtr ParseIf() {
        auto s = Make<IfStmt>(Cur());
        Next();
        auto cond = ParseExpr();
        ExpectKw("then", err::ExpectedThen);
        // Text after Then on the same line decides for the single-line form, which has no End If.
        // Even a colon counts, as in "If a Then : x = 1".
        if (!Is(Tok::Newline) && !Is(Tok::End)) {
            ++singleLine_;
            struct Restore { int& n; ~Restore() { --n; } } restore{singleLine_};
            Block body = ParseInline();
            s->branches.emplace_back(std::move(cond), std::move(body));
            if (AcceptKw("else")) s->elseBlock = ParseInline();
            return s;
        }
        // Stops at any End, and the loop below then insists on "End If". Branches are kept in
        // source order.
        Block body = ParseBlock({"elseif", "else", "end"});
        s->branches.emplace_back(std::move(cond), std::move(body));
        while (true) {
            if (AcceptKw("elseif")) {
                auto c = ParseExpr();
                ExpectKw("then", err::ExpectedThen);
                ExpectEos();
                Block b = ParseBlock({"elseif", "else", "end"});
                s->branches.emplace_back(std::move(c), std::move(b));
            } else if (AcceptKw("else")) {
                s->elseBlock = ParseBlock({"elseif", "else", "end"});
                // The block also stops at another Else or ElseIf, which is an error here because
                // Else must be the last part.
                if (!IsKw("end")) Fail(err::ExpectedEnd);
            } else if (AcceptKw("end")) {
                ExpectKw("if", err::ExpectedIf);
                return s;
            } else {
                Fail(err::ExpectedEnd);
            }
        }
    }

    StmtPtr ParseSelect() {
        auto s = Make<SelectStmt>(Cur());
        Next();
        ExpectKw("case", err::ExpectedCase);
        s->test = ParseExpr();
        ExpectEos();
        while (true) {
            SkipSeparators();
            if (AcceptKw("end")) {
                ExpectKw("select", err::ExpectedSelect);
                return s;
            }
            if (Is(Tok::End)) Fail(err::ExpectedEnd);
            if (!AcceptKw("case")) Fail(err::ExpectedCase);
            if (AcceptKw("else")) {
                if (s->hasElse) Fail(err::SyntaxError);
                s->hasElse = true;
                ExpectEos();
                s->elseBlock = ParseBlock({"case", "end"});
                continue;
            }
            // Case Else has to come last, so after it only End Select may follow; a second Case
            // Else was caught just above.
            if (s->hasElse) Fail(err::ExpectedEnd);
            std::vector<CaseItem> items;
            while (true) {
                // "Case 1, 3 To 5, Is > 10" gives three items: a single value, a range with both a
                // and b set, and a comparison with its operator in op.
                CaseItem item;
                if (AcceptKw("is")) {
                    item.kind = CaseItem::Is;
                    // CompareOp also accepts the Is operator, which has no place in a Case test.
                    // It doesn't move the cursor, so Next follows.
                    if (!CompareOp(item.op) || item.op == BinOp::Is) Fail(err::SyntaxError);
                    Next();
                    item.a = ParseExpr();
                } else {
                    item.a = ParseExpr();
                    if (AcceptKw("to")) {
                        item.kind = CaseItem::Range;
                        item.b = ParseExpr();
                    }
                }
                items.push_back(std::move(item));
                if (!Is(Tok::Comma)) break;
                Next();
            }
            ExpectEos();
            Block body = ParseBlock({"case", "end"});
            s->cases.emplace_back(std::move(items), std::move(body));
        }
    }

    StmtPtr ParseFor() {
        Token at = Cur();
        Next();
        if (AcceptKw("each")) {
            auto s = Make<ForEachStmt>(at);
            s->spelled = Cur().text;
            s->var = Ident();
            ExpectKw("in", err::ExpectedIn);
            s->collection = ParseExpr();
            ExpectEos();
            // Open while the body parses, so that ParseExit accepts Exit For there.
            ++forDepth_;
            s->body = ParseBlock({"next"});
            --forDepth_;
            ExpectKw("next", err::ExpectedNext);
            if (Is(Tok::Ident) && !Reserved().count(Cur().lower)) Next();
            return s;
        }
        auto s = Make<ForStmt>(at);
        s->spelled = Cur().text;
        s->var = Ident();
        // Only a plain variable can count, so "For a(1) = ..." and "For a.b = ..." get their own
        // error instead of a missing equals sign.
        if (Is(Tok::LParen) || Is(Tok::Dot)) Fail(err::InvalidForVariable);
        Expect(Tok::Eq, err::ExpectedEquals);
        s->from = ParseExpr();
        ExpectKw("to", err::ExpectedTo);
        s->to = ParseExpr();
        // "step" isn't an operator, so the limit expression ends in front of it.
        if (AcceptKw("step")) s->step = ParseExpr();
        ExpectEos();
        ++forDepth_;
        s->body = ParseBlock({"next"});
        --forDepth_;
        ExpectKw("next", err::ExpectedNext);
        if (Is(Tok::Ident) && !Reserved().count(Cur().lower)) Next();
        return s;
    }

    StmtPtr ParseDo() {
        auto s = Make<DoStmt>(Cur());
        Next();
        if (IsKw("while") || IsKw("until")) {
            s->pre = IsKw("while") ? DoStmt::While : DoStmt::Until;
            Next();
            s->preCond = ParseExpr();
        }
        if (!Is(Tok::Newline) && !Is(Tok::Colon) && !Is(Tok::End))
            Fail(err::ExpectedWhileUntilEos);
        ++doDepth_;
        s->body = ParseBlock({"loop"});
        --doDepth_;
        ExpectKw("loop", err::ExpectedLoop);
        if (IsKw("while") || IsKw("until")) {
            // The condition may stand at the top or at the bottom, not both. With neither, pre and
            // post stay None.
            if (s->pre != DoStmt::None) Fail(err::ExpectedEndOfStatement);
            s->post = IsKw("while") ? DoStmt::While : DoStmt::Until;
            Next();
            s->postCond = ParseExpr();
        }
        return s;
    }

    // Builds a DoStmt with a leading condition but the kind Stmt::While. doDepth_ isn't raised, so
    // a While loop alone doesn't make Exit Do valid.
    StmtPtr ParseWhile() {
        auto s = std::make_unique<DoStmt>(Stmt::While);
        s->line = Cur().line;
        s->col = Cur().col;
        Next();
        s->pre = DoStmt::While;
        s->preCond = ParseExpr();
        ExpectEos();
        s->body = ParseBlock({"wend"});
        ExpectKw("wend", err::ExpectedWend);
        return s;
    }

    StmtPtr ParseExit() {
        Token at = Cur();
        auto s = Make<ExitStmt>(at);
        Next();
        if (AcceptKw("for")) {
            // Tests for some enclosing For, not the innermost loop, so Exit For is valid inside a
            // Do that sits in a For. The error points at the Exit word.
            if (!forDepth_) Fail(err::InvalidExit, at);
            s->what = ExitStmt::For;
        } else if (AcceptKw("do")) {
            if (!doDepth_) Fail(err::InvalidExit, at);
            s->what = ExitStmt::Do;
        } else if (AcceptKw("sub")) {
            // The word must match the procedure's kind: Exit Sub fails inside a function and at
            // script level.
            if (!proc_ || proc_->isFunction) Fail(err::InvalidExit, at);
            s->what = ExitStmt::Sub;
        } else if (AcceptKw("function")) {
            if (!proc_ || !proc_->isFunction) Fail(err::InvalidExit, at);
            s->what = ExitStmt::Function;
        } else {
            Fail(err::InvalidExit);
        }
        return s;
    }

    StmtPtr ParseOnError() {
        auto s = Make<OnErrorStmt>(Cur());
        Next();
        ExpectKw("error", err::SyntaxError);
        if (AcceptKw("resume")) {
            ExpectKw("next", err::SyntaxError);
            s->resumeNext = true;
        } else if (AcceptKw("goto")) {
            // The literal 0 is the one target accepted after GoTo; labels aren't.
            if (!Is(Tok::Number) || Cur().value.Type() != VarType::Integer || Cur().value.AsInt() != 0)
                Fail(err::SyntaxError);
            Next();
        } else {
            Fail(err::SyntaxError);
        }
        return s;
    }

    // A call or indexed assignment needs a name or a member in front of its argument list; this
    // refuses forms such as a(1)(2).
    static bool Callable(const Expr& e) { return e.kind == Expr::Name || e.kind == Expr::Member; }

    StmtPtr ParseCall() {
        auto s = Make<CallStmt>(Cur());
        Next();
        Token at = Cur();
        auto target = ParseChain(nullptr);
        // With Call, a trailing list is the argument list itself and may hold several items. They
        // aren't wrapped in Paren as ParseAssignOrCall does for "Foo(x)".
        if (target->kind == Expr::Call) {
            if (!Callable(*target->a)) Fail(err::SyntaxError, at);
            s->args = std::move(target->args);
            s->target = std::move(target->a);
        } else {
            s->target = std::move(target);
        }
        return s;
    }

    // Statements that begin with a name differ only in what follows it. The chain is parsed first;
    // then "=" means an assignment, the end of the statement a call as it stands, and anything
    // else a call with unparenthesized arguments.
    StmtPtr ParseAssignOrCall(bool isSet) {
        Token at = Cur();
        size_t lastParen = 0;
        auto target = ParseChain(&lastParen);
        if (Is(Tok::Eq)) {
            Next();
            auto s = std::make_unique<AssignStmt>(isSet ? Stmt::Set : Stmt::Assign);
            s->line = at.line;
            s->col = at.col;
            if (target->kind == Expr::Call && !Callable(*target->a)) Fail(err::SyntaxError, at);
            s->target = std::move(target);
            s->value = ParseExpr();
            return s;
        }
        if (isSet) Fail(err::ExpectedEquals);
        auto s = Make<CallStmt>(at);
        if (AtEos()) {
            if (target->kind == Expr::Call) {
                // "Foo(x)" calls Foo with x passed by value; "Foo(x, y)" is refused.
                if (target->args.size() > 1) Fail(err::ParenthesesOnSubCall, at);
                if (!Callable(*target->a)) Fail(err::SyntaxError, at);
                if (target->args.size() == 1) {
                    auto p = Node(Expr::Paren, at);
                    p->a = std::move(target->args[0]);
                    // The new Paren adds a level above an already measured argument, so its height
                    // must be set and checked again.
                    SetHeight(*p, at);
                    s->args.push_back(std::move(p));
                }
                s->target = std::move(target->a);
            } else {
                s->target = std::move(target);
            }
            return s;
        }
        if (target->kind == Expr::Call && lastParen) {
            // "Foo (1) + 2, 3": the parenthesis opened the first argument.
            pos_ = lastParen;
            target = std::move(target->a);
        }
        if (!Callable(*target)) Fail(err::ExpectedEndOfStatement);
        s->target = std::move(target);
        while (true) {
            s->args.push_back(Is(Tok::Comma) ? Omitted() : ParseExpr());
            if (!Is(Tok::Comma)) break;
            Next();
        }
        return s;
    }

    // Parses the header while proc_ is still null, so names go into the sets directly instead of
    // through Declare. Only then does proc_ switch the body to the procedure's own scope.
    void ParseProc() {
        AcceptKw("public") || AcceptKw("private");
        auto p = std::make_unique<Proc>();
        p->isFunction = IsKw("function");
        p->line = Cur().line;
        Next();
        Token nameTok = Cur();
        p->spelled = Cur().text;
        p->name = Ident();
        if (!globalNames_.insert(p->name).second) Fail(err::NameRedefined, nameTok);
        // One set serves the procedures in turn, so the previous one's names must be cleared
        // first.
        procNames_.clear();
        procNames_.insert(p->name);  // its parameters and locals may not take its name
        if (Is(Tok::LParen)) {
            Next();
            if (!Is(Tok::RParen)) {
                while (true) {
                    Param prm;
                    if (AcceptKw("byval")) prm.byRef = false;
                    else AcceptKw("byref");
                    Token pt = Cur();
                    prm.spelled = Cur().text;
                    prm.name = Ident();
                    if (Is(Tok::LParen)) {
                        Next();
                        Expect(Tok::RParen, err::ExpectedRParen);
                        prm.isArray = true;
                    }
                    // Parameters share the set with locals, so a Dim in the body can't repeat a
                    // parameter's name.
                    if (!procNames_.insert(prm.name).second) Fail(err::NameRedefined, pt);
                    p->params.push_back(std::move(prm));
                    if (!Is(Tok::Comma)) break;
                    Next();
                }
            }
            Expect(Tok::RParen, err::ExpectedRParen);
        }
        ExpectEos();
        proc_ = p.get();
        // Clears proc_ on each way out. A pointer left behind after a failed closing line would
        // refer to a destroyed Proc and send script-level names into its scope.
        struct Reset { Proc*& p; ~Reset() { p = nullptr; } } reset{proc_};
        p->body = ParseBlock({"end"});
        ExpectKw("end", err::ExpectedEnd);
        ExpectKw(p->isFunction ? "function" : "sub",
                 p->isFunction ? err::ExpectedFunction : err::ExpectedSub);
        std::string key = p->name;
        prog_->procs[key] = std::move(p);
    }

    std::vector<Token> t_;
    size_t pos_ = 0;
    int depth_ = 0;
    int maxDepth_, maxHeight_;
    size_t maxErrors_;
    // Number of single-line Ifs around the cursor within the current block.
    int singleLine_ = 0;
    // Counters, not flags, since loops nest; ParseExit reads them.
    int forDepth_ = 0, doDepth_ = 0;
    // The procedure whose body is being parsed, owned by ParseProc; null at script level and
    // throughout a header.
    Proc* proc_ = nullptr;
    std::unique_ptr<Program> prog_;
    std::vector<ScriptError> errors_;
    std::set<std::string> globalNames_, procNames_;
};

}  // namespace

// maxDepth must be at least 1, as ParseExpr alone takes one level and with 0 each expression would
// fail as too complex.
ParseResult Parse(std::string_view source, int maxDepth, size_t maxErrors) {
    if (maxErrors == 0) maxErrors = 1;
    return Parser(Tokenize(source), maxDepth, maxErrors).Run();
}

}  // namespace pf::script
