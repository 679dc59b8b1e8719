/*
 * Compiles a script into a tree of statement objects and defines what they do when run.
 * statement() looks at the first tokens of a line and picks a method, which parses the line with
 * ps_, turns expressions into nodes with c_ and calls block() for nested bodies. At run time
 * exec() returns a flow: a block stops at the first one that is not next and hands it up, loops
 * consume EXIT and LOOP, and RETURN travels to the top with its value in the frame. Names become
 * indexes into the tables of p_ while compiling.
 */
#include "platform/expr/script_compiler.h"

#include <optional>

#include "platform/expr/frame.h"
#include "platform/expr/lexer.h"
#include "platform/expr/operators.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"

namespace expr {

using xbase::value;
using flow = statement::flow;

namespace {

// Row, column and dimension values pass here. The limit of 1,000,000,000 either way is checked
// before the conversion, so the cast to int cannot overflow.
int whole_number(const value& v, int position, const char* what)
{
    if (!v.is_numeric())
        throw runtime_error(QStringLiteral("%1 must be a number").arg(QLatin1String(what)), position);
    const xbase::decimal& d = v.number();
    if (d < xbase::decimal(-1'000'000'000) || d > xbase::decimal(1'000'000'000))
        throw runtime_error(QStringLiteral("%1 out of range").arg(QLatin1String(what)), position);
    return static_cast<int>(d.to_int());
}

// The row and column of an array element or of an array's dimensions (column 0: one
// dimension).
std::pair<int, int> row_and_column(frame& f, const node_ptr& row, const node_ptr& column, int position, const char* what)
{
    const int r = whole_number(row->eval(f), position, what);
    const int c = column ? whole_number(column->eval(f), position, what) : 0;
    return {r, c};
}

// Where an assignment, STORE or FOR puts its value.
struct lvalue {
    int name = -1;
    node_ptr row, column;  // element of an array when row is set
    int position = 0;

    void assign(frame& f, value v) const
    {
        if (!row) {
            f.assign(name, std::move(v), position);
            return;
        }
        // The value has been computed by now, so in "a(i) = f()" the call comes first and i is
        // read after it.
        const auto [r, c] = row_and_column(f, row, column, position, "An array index");
        f.assign_element(name, r, c, std::move(v), position);
    }
};

// What a loop's statement returns once its body ran: EXIT ends the loop and the run goes on
// after it, RETURN ends the program; nothing while the loop goes on (LOOP or the body's end).
std::optional<flow> loop_end(flow r)
{
    if (r == flow::exit)
        return flow::next;
    if (r == flow::ret)
        return r;
    return std::nullopt;
}

// Runs its statements in order and counts a step for each before it runs. The first result other
// than next ends the block and goes up unchanged, which is how EXIT and LOOP inside an IF reach
// the loop around it.
class block_statement final : public statement {
public:
    explicit block_statement(int position) : statement(position) {}
    flow exec(frame& f) const override
    {
        for (const statement_ptr& s : items) {
            f.step(s->position());
            const flow r = s->exec(f);
            if (r != flow::next)
                return r;
        }
        return flow::next;
    }
    std::vector<statement_ptr> items;
};

class assign_statement final : public statement {
public:
    assign_statement(lvalue target, node_ptr e, int position)
        : statement(position), target_(std::move(target)), e_(std::move(e)) {}
    flow exec(frame& f) const override
    {
        target_.assign(f, e_->eval(f));
        return flow::next;
    }

private:
    lvalue target_;
    node_ptr e_;
};

// The expression is evaluated once and the targets are set from left to right, so "STORE f() TO a,
// b" calls f one time.
class store_statement final : public statement {
public:
    store_statement(node_ptr e, std::vector<lvalue> targets, int position)
        : statement(position), e_(std::move(e)), targets_(std::move(targets)) {}
    flow exec(frame& f) const override
    {
        const value v = e_->eval(f);
        for (const lvalue& t : targets_)
            t.assign(f, v);
        return flow::next;
    }

private:
    node_ptr e_;
    std::vector<lvalue> targets_;
};

class expression_statement final : public statement {
public:
    expression_statement(node_ptr e, int position) : statement(position), e_(std::move(e)) {}
    flow exec(frame& f) const override
    {
        e_->eval(f);
        return flow::next;
    }

private:
    node_ptr e_;
};

class do_statement final : public statement {
public:
    do_statement(int call, std::vector<node_ptr> args, int position)
        : statement(position), call_(call), args_(std::move(args)) {}
    flow exec(frame& f) const override
    {
        std::vector<value> a;
        // Room for all arguments up front keeps the vector from moving its elements, so the
        // references handed to held stay valid while later arguments are evaluated.
        a.reserve(args_.size());
        // Declared after the vector, so it ends before the values do.
        frame::holding held(f);
        for (const node_ptr& n : args_)
            held.add(a.emplace_back(n->eval(f)));
        f.call(call_, a, position());
        return flow::next;
    }

private:
    int call_;
    std::vector<node_ptr> args_;
};

class if_statement final : public statement {
public:
    if_statement(node_ptr c, statement_ptr then, statement_ptr otherwise, int position)
        : statement(position), c_(std::move(c)), then_(std::move(then)), else_(std::move(otherwise)) {}
    flow exec(frame& f) const override
    {
        if (operators::truth(c_->eval(f), position()))
            return then_->exec(f);
        return else_ ? else_->exec(f) : flow::next;
    }

private:
    node_ptr c_;
    statement_ptr then_, else_;
};

// Tests the conditions in order and runs the body of the first true one; later conditions are not
// evaluated. Each test counts a step, so a match in the third CASE costs three steps before its
// body starts.
class case_statement final : public statement {
public:
    explicit case_statement(int position) : statement(position) {}
    flow exec(frame& f) const override
    {
        for (const auto& [c, body] : cases) {
            f.step(c->position());
            if (operators::truth(c->eval(f), c->position()))
                return body->exec(f);
        }
        return otherwise ? otherwise->exec(f) : flow::next;
    }
    std::vector<std::pair<node_ptr, statement_ptr>> cases;
    statement_ptr otherwise;
};

// Counts a step before each test, so the step bound also covers a loop with an empty body. Three
// full rounds take four steps here, the last one for the test that fails.
class while_statement final : public statement {
public:
    while_statement(node_ptr c, statement_ptr body, int position)
        : statement(position), c_(std::move(c)), body_(std::move(body)) {}
    flow exec(frame& f) const override
    {
        for (;;) {
            f.step(position());
            if (!operators::truth(c_->eval(f), position()))
                return flow::next;
            if (const std::optional<flow> end = loop_end(body_->exec(f)))
                return *end;
        }
    }

private:
    node_ptr c_;
    statement_ptr body_;
};

// The bounds and the step are evaluated once, before the counter is set; the counter itself is
// read back from its variable in each round, so the body may change it. "FOR i = 1 TO 3" runs with
// 1, 2 and 3 and leaves i at 4; "FOR i = 5 TO 1" sets i to 5 and skips the body.
class for_statement final : public statement {
public:
    for_statement(lvalue var, int var_name, node_ptr from, node_ptr to, node_ptr step, statement_ptr body, int position)
        : statement(position), var_(std::move(var)), name_(var_name), from_(std::move(from)), to_(std::move(to)),
          step_(std::move(step)), body_(std::move(body)) {}
    flow exec(frame& f) const override
    {
        const value start = from_->eval(f);
        const value end = to_->eval(f);
        const value inc = step_ ? step_->eval(f) : value(xbase::decimal(1));
        if (!start.is_numeric() || !end.is_numeric() || !inc.is_numeric())
            throw runtime_error(QStringLiteral("FOR takes numbers"), position());
        // A step of 0 counts as upward, so with the counter at or below the end the loop goes on
        // until the body or the step bound ends it.
        const bool down = inc.number().sign() < 0;
        var_.assign(f, start);
        for (;;) {
            f.step(position());
            const value i = f.read(name_, position());
            if (!i.is_numeric())
                throw runtime_error(QStringLiteral("The FOR counter must stay a number"), position());
            if (down ? i.number() < end.number() : i.number() > end.number())
                return flow::next;
            if (const std::optional<flow> end = loop_end(body_->exec(f)))
                return *end;
            // LOOP lands here too, since loop_end() gives nothing for it, so the counter still
            // advances.
            var_.assign(f, operators::arithmetic(operators::op::add, f.read(name_, position()), inc, position()));
        }
    }

private:
    lvalue var_;
    int name_;
    node_ptr from_, to_, step_;
    statement_ptr body_;
};

// EXIT or LOOP. statement() builds it inside loops only, so there is a loop to take the result.
class jump_statement final : public statement {
public:
    jump_statement(flow f, int position) : statement(position), f_(f) {}
    flow exec(frame&) const override { return f_; }

private:
    flow f_;
};

// Leaves the value in the frame and returns ret, which blocks and loops pass up until
// program::run() reads f.result. A bare RETURN gives .T.
class return_statement final : public statement {
public:
    return_statement(node_ptr e, int position) : statement(position), e_(std::move(e)) {}
    flow exec(frame& f) const override
    {
        f.result = e_ ? e_->eval(f) : value(true);
        return flow::ret;
    }

private:
    node_ptr e_;
};

// Serves LOCAL, PRIVATE and PUBLIC as well as DIMENSION and DECLARE; the last two skip declare()
// and just set dimensions. For "LOCAL a(3)" the name is declared first, so it has its scope before
// its dimensions are set.
class declare_statement final : public statement {
public:
    declare_statement(frame::declaration d, bool dimension_only, std::vector<declared_name> items, int position)
        : statement(position), d_(d), dimension_only_(dimension_only), items_(std::move(items)) {}
    flow exec(frame& f) const override
    {
        for (const declared_name& x : items_) {
            if (!dimension_only_)
                f.declare(x.name, d_, x.position);
            if (x.rows) {
                const auto [r, c] = row_and_column(f, x.rows, x.columns, x.position, "An array dimension");
                f.dimension(x.name, r, c, x.position);
            }
        }
        return flow::next;
    }

private:
    frame::declaration d_;
    bool dimension_only_;
    std::vector<declared_name> items_;
};

// Hands its line to the frame to be run as a script. The line was not parsed when the program was
// compiled, so its syntax errors appear when it runs.
class macro_statement final : public statement {
public:
    // the text is the statement's line, which begins at `position`
    macro_statement(QString text, int position) : statement(position), text_(std::move(text)) {}
    flow exec(frame& f) const override
    {
        f.run_substituted(text_, position(), position(), program::mode::script);
        return flow::next;
    }

private:
    QString text_;
};

}  // namespace

// ps_ keeps a reference to t_ and not a copy, so t_ must exist first and must not change
// afterwards; both use the same token indexes.
script_compiler::script_compiler(QStringView text, detail::program_data& p)
    : src_(text), p_(p), t_(lexer(text, true).tokens()), ps_(t_), c_(p)
{
}

// Accepts a keyword in any case and cut to four letters or more: "ENDI" and "endif" both match
// "endif", "END" does not. Keywords shorter than four letters, such as IF or FOR, must be
// complete.
bool script_compiler::keyword(const token& t, const char* full)
{
    if (t.k != token::kind::identifier)
        return false;
    const QLatin1String f(full);
    const qsizetype n = t.text.size();
    if (n < 4 && n != f.size())
        return false;
    return n <= f.size() && f.startsWith(t.text, Qt::CaseInsensitive);
}

// Source text of the tokens from `from` up to but not including `to`, with the spacing between
// them as written. An empty range gives an empty string before t_[to - 1] is read.
QString script_compiler::source_span(size_t from, size_t to) const
{
    if (to <= from)
        return {};
    const int a = t_[from].position;
    const int b = t_[to - 1].end_position();
    return src_.mid(a, b - a).toString();
}

statement_ptr script_compiler::compile()
{
    auto body = block({}, nullptr);
    if (ps_.current().k != token::kind::end)
        ps_.fail(QStringLiteral("a statement"));
    return body;
}

bool script_compiler::at_any(std::initializer_list<const char*> words) const
{
    for (const char* w : words)
        if (keyword(ps_.current(), w))
            return true;
    return false;
}

// Compiles statements up to one of the enders and leaves the ender as the current token, for the
// caller to check and consume. Where the text ends first, expected_end is reported as missing;
// null marks the outermost block, for which that end is the normal one.
statement_ptr script_compiler::block(std::initializer_list<const char*> enders, const char* expected_end)
{
    auto b = std::make_unique<block_statement>(ps_.current().position);
    struct nesting {
        int& n;
        ~nesting() { --n; }
    } guard{++blocks_};
    // The outermost block counts as one, so 99 structures may be nested in it. The limit bounds
    // the recursion through statement().
    if (blocks_ > 100)
        ps_.fail(QStringLiteral("fewer nested control structures"));
    for (;;) {
        const token& t = ps_.current();
        if (t.k == token::kind::end) {
            if (expected_end)
                ps_.fail(QLatin1String(expected_end));
            return b;
        }
        // a variable named like an ender can still be assigned: "next = 1"
        if (at_any(enders) && !ps_.peek().is_op(u"="))
            return b;
        b->items.push_back(statement());
    }
}

void script_compiler::end_of_statement()
{
    if (!ps_.at_statement_end())
        ps_.fail(QStringLiteral("the end of the statement"));
    ps_.advance();
}

void script_compiler::skip_rest_of_line()
{
    while (!ps_.at_statement_end())
        ps_.advance();
    ps_.advance();
}

// The item runs at least once and again after each comma, so an empty list and a trailing comma
// both end in the item's own error.
void script_compiler::comma_list(const std::function<void()>& item)
{
    for (;;) {
        item();
        if (!ps_.current().is_op(u","))
            break;
        ps_.advance();
    }
}

// The caller has checked that there are one or two arguments. With one, column stays null, which
// row_and_column() turns into 0.
void script_compiler::indexes(const syntax_node& d, node_ptr& row, node_ptr& column)
{
    row = c_.compile(*d.args[0]);
    if (d.args.size() > 1)
        column = c_.compile(*d.args[1]);
}

statement_ptr script_compiler::loop_body(std::initializer_list<const char*> enders, const char* expected_end)
{
    // Raised while the body is compiled, so that statement() accepts EXIT and LOOP there, also
    // inside nested IF blocks.
    ++loops_;
    statement_ptr body = block(enders, expected_end);
    --loops_;
    skip_rest_of_line();  // the loop's end and whatever follows it on the line
    return body;
}

bool script_compiler::at_line_end(size_t i) const
{
    return t_[i].k == token::kind::eol || t_[i].k == token::kind::end;
}

size_t script_compiler::line_end() const
{
    size_t to = ps_.index();
    while (!at_line_end(to))
        ++to;
    return to;
}

bool script_compiler::line_has_macro() const
{
    for (size_t i = ps_.index(); !at_line_end(i); ++i)
        if (t_[i].k == token::kind::macro)
            return true;
    return false;
}

// Takes the tokens from `from` to before `to` as text to be compiled at run time, and moves the
// parser to `to` as if they had been parsed. The caller goes on from there, at a stop word or the
// end of the line.
node_ptr script_compiler::macro_expression(size_t from, size_t to)
{
    if (to == from)
        ps_.fail(QStringLiteral("an expression"));
    ps_.set_index(to);
    return c_.macro_expression(source_span(from, to), t_[from].position, t_[from].position);
}

// A macro on the rest of the line turns all of that rest into text. Otherwise one expression is
// parsed, and the end_of_statement() that the callers run next refuses anything left over.
node_ptr script_compiler::expression_to_end_of_line()
{
    if (line_has_macro())
        return macro_expression(ps_.index(), line_end());
    return c_.compile(*ps_.expression());
}

// Looks ahead for a stop word outside brackets to find where a macro expression would end. In "FOR
// i = &a TO &b" the first call finds "&a" and stops at TO, the second takes "&b" to the end of the
// line. The stop word itself is left for the caller.
node_ptr script_compiler::expression_until(std::initializer_list<const char*> stop_words)
{
    const size_t from = ps_.index();
    size_t to = from;
    int depth = 0;
    bool macro = false;
    for (; !at_line_end(to); ++to) {
        const token& t = t_[to];
        if (t.is_op(u"(") || t.is_op(u"["))
            ++depth;
        else if (t.is_op(u")") || t.is_op(u"]"))
            --depth;
        if (depth == 0 && t.k == token::kind::identifier) {
            bool stop = false;
            for (const char* w : stop_words)
                stop = stop || parser::is_word(t, w);
            if (stop)
                break;
        }
        macro = macro || t.k == token::kind::macro;
    }
    if (macro)
        return macro_expression(from, to);
    // Without a macro the end found by the scan is not needed: a stop word is no operator, so the
    // parser halts before it.
    return c_.compile(*ps_.expression());
}

// The order of the tests matters. "name =" comes before the keywords, so a variable may be called
// store or next. Keywords come before line_has_macro(), so "STORE &x TO y" has just its expression
// substituted, while "f(&x)" becomes a macro statement as a whole.
statement_ptr script_compiler::statement()
{
    const token& t = ps_.current();
    if (t.k == token::kind::macro)
        return macro_statement();
    if (t.k != token::kind::identifier)
        ps_.fail(QStringLiteral("a statement"));
    if (ps_.peek().is_op(u"="))
        return assignment();
    if (keyword(t, "if"))
        return if_statement();
    if (keyword(t, "do")) {
        if (keyword(ps_.peek(), "case"))
            return case_statement();
        if (keyword(ps_.peek(), "while"))
            return while_statement();
        return do_statement();
    }
    if (keyword(t, "for"))
        return for_statement();
    if (keyword(t, "exit") || keyword(t, "loop")) {
        if (loops_ == 0)
            throw syntax_error(t.position, QStringLiteral("%1 inside a loop").arg(t.text.toUpper()), t.text);
        const flow f = keyword(t, "exit") ? flow::exit : flow::loop;
        const int pos = t.position;
        ps_.advance();
        end_of_statement();
        return std::make_unique<jump_statement>(f, pos);
    }
    if (keyword(t, "return"))
        return return_statement();
    if (keyword(t, "local"))
        return declare_statement(0);
    if (keyword(t, "private"))
        return declare_statement(1);
    if (keyword(t, "public"))
        return declare_statement(2);
    if (keyword(t, "dimension") || keyword(t, "declare"))
        return dimension_statement();
    if (keyword(t, "store"))
        return store_statement();
    // Enders reach this point when they do not belong to the open block, such as ENDDO inside an
    // IF; without this test they would be taken for the start of an assignment.
    for (const char* misplaced : {"else", "endif", "endcase", "case", "otherwise", "enddo", "endfor", "next"})
        if (keyword(t, misplaced))
            throw syntax_error(t.position, QStringLiteral("a statement"), t.text);
    if (line_has_macro())
        return macro_statement();
    return assignment();
}

// name = expression, or a call of a procedure or method as a statement.
statement_ptr script_compiler::assignment()
{
    const int pos = ps_.current().position;
    // The parser cannot tell a(1) as an element from a(1) as a call, so the node's kind is judged
    // after looking for "=".
    auto d = ps_.designator();
    if (ps_.current().is_op(u"=")) {
        ps_.advance();
        lvalue target;
        target.position = d->position;
        if (d->k == syntax_node::kind::name) {
            target.name = p_.name_index(d->name);
        } else if (d->k == syntax_node::kind::index || (d->k == syntax_node::kind::call && d->name.parts.size() == 1)) {
            if (d->args.empty() || d->args.size() > 2)
                throw syntax_error(d->position, QStringLiteral("one or two array indexes"), d->text);
            target.name = p_.name_index(d->name);
            indexes(*d, target.row, target.column);
        } else {
            throw syntax_error(d->position, QStringLiteral("a variable, an array element or a property"), d->text);
        }
        node_ptr e = expression_to_end_of_line();
        end_of_statement();
        return std::make_unique<assign_statement>(std::move(target), std::move(e), pos);
    }
    if (d->k == syntax_node::kind::call) {
        node_ptr e = c_.compile(*d);
        end_of_statement();
        return std::make_unique<expression_statement>(std::move(e), pos);
    }
    ps_.fail(QStringLiteral("'=' or '('"));
}

statement_ptr script_compiler::if_statement()
{
    const int pos = ps_.current().position;
    ps_.advance();
    node_ptr c = expression_to_end_of_line();
    end_of_statement();
    // Nested IFs consume their own ELSE and ENDIF, so the ender found here belongs to this IF.
    statement_ptr then = block({"else", "endif"}, "ENDIF");
    statement_ptr otherwise;
    if (keyword(ps_.current(), "else")) {
        skip_rest_of_line();
        otherwise = block({"endif"}, "ENDIF");
    }
    skip_rest_of_line();  // ENDIF and whatever follows it on the line
    // Qualified, since the plain name would mean this member function; the same holds for the
    // other statement classes that share a method's name.
    return std::make_unique<expr::if_statement>(std::move(c), std::move(then), std::move(otherwise), pos);
}

// A CASE body ends at the next CASE, OTHERWISE or ENDCASE and leaves that word for the next round.
// After OTHERWISE, statement() refuses a further CASE as misplaced, so OTHERWISE comes last. No
// statement may stand between DO CASE and the first CASE.
statement_ptr script_compiler::case_statement()
{
    auto s = std::make_unique<expr::case_statement>(ps_.current().position);
    ps_.advance();
    ps_.advance();
    end_of_statement();
    for (;;) {
        if (keyword(ps_.current(), "case")) {
            ps_.advance();
            node_ptr c = expression_to_end_of_line();
            end_of_statement();
            s->cases.emplace_back(std::move(c), block({"case", "otherwise", "endcase"}, "ENDCASE"));
            continue;
        }
        if (keyword(ps_.current(), "otherwise")) {
            skip_rest_of_line();
            s->otherwise = block({"endcase"}, "ENDCASE");
            if (keyword(ps_.current(), "case") || keyword(ps_.current(), "otherwise"))
                ps_.fail(QStringLiteral("ENDCASE"));
            continue;
        }
        if (keyword(ps_.current(), "endcase")) {
            skip_rest_of_line();
            return s;
        }
        ps_.fail(QStringLiteral("CASE, OTHERWISE or ENDCASE"));
    }
}

statement_ptr script_compiler::while_statement()
{
    const int pos = ps_.current().position;
    ps_.advance();
    ps_.advance();
    node_ptr c = expression_to_end_of_line();
    end_of_statement();
    statement_ptr body = loop_body({"enddo"}, "ENDDO");
    return std::make_unique<expr::while_statement>(std::move(c), std::move(body), pos);
}

// DO name [WITH arguments]: a registered procedure.
statement_ptr script_compiler::do_statement()
{
    const int pos = ps_.current().position;
    ps_.advance();
    if (ps_.current().k != token::kind::identifier)
        ps_.fail(QStringLiteral("the name of a procedure, CASE or WHILE"));
    name_ref name;
    name.parts.push_back(ps_.current().text.toLower());
    ps_.advance();
    while (ps_.current().is_op(u".") && ps_.peek().k == token::kind::identifier) {
        ps_.advance();
        name.parts.push_back(ps_.current().text.toLower());
        ps_.advance();
    }
    std::vector<node_ptr> args;
    if (keyword(ps_.current(), "with")) {
        ps_.advance();
        comma_list([&] { args.push_back(c_.compile(*ps_.expression())); });
    }
    end_of_statement();
    return std::make_unique<expr::do_statement>(p_.call_index(name), std::move(args), pos);
}

statement_ptr script_compiler::for_statement()
{
    const int pos = ps_.current().position;
    ps_.advance();
    if (parser::is_word(ps_.current(), "each"))
        throw syntax_error(ps_.current().position, QStringLiteral("a counter variable (FOR EACH is not offered)"), ps_.current().text);
    if (ps_.current().k != token::kind::identifier)
        ps_.fail(QStringLiteral("a counter variable"));
    auto d = ps_.designator();
    // An element such as a(1) is refused as a counter, so var has no row and can be read back by
    // its name index alone.
    if (d->k != syntax_node::kind::name)
        throw syntax_error(d->position, QStringLiteral("a counter variable"), d->text);
    lvalue var;
    var.name = p_.name_index(d->name);
    var.position = d->position;
    const int name = var.name;
    ps_.expect_op(u"=", QStringLiteral("'='"));
    node_ptr from = expression_until({"to"});
    if (!parser::is_word(ps_.current(), "to"))
        ps_.fail(QStringLiteral("TO"));
    ps_.advance();
    node_ptr to = expression_until({"step"});
    // Stays null without STEP, and the loop then counts by 1.
    node_ptr step;
    if (parser::is_word(ps_.current(), "step")) {
        ps_.advance();
        step = expression_to_end_of_line();
    }
    end_of_statement();
    statement_ptr body = loop_body({"endfor", "next"}, "ENDFOR");
    return std::make_unique<expr::for_statement>(std::move(var), name, std::move(from), std::move(to), std::move(step),
                                                 std::move(body), pos);
}

// The names of LOCAL, PRIVATE, PUBLIC, DIMENSION and DECLARE: name [(rows[, columns])]
// [AS type [OF library]], ...; only arrays with their dimensions where `arrays_only`.
std::vector<declared_name> script_compiler::declared_names(bool arrays_only)
{
    std::vector<declared_name> items;
    comma_list([&] {
        if (ps_.current().k != token::kind::identifier)
            ps_.fail(arrays_only ? QStringLiteral("an array name") : QStringLiteral("a variable name"));
        auto d = ps_.designator();
        declared_name x{-1, nullptr, nullptr, d->position};
        const bool one_part = d->name.parts.size() == 1;
        // a(3) parses as a call and a[3] as an index; both mean an array here.
        if ((d->k == syntax_node::kind::call || d->k == syntax_node::kind::index) && one_part && !d->args.empty()
            && d->args.size() <= 2) {
            x.name = p_.name_index(d->name);
            indexes(*d, x.rows, x.columns);
        } else if (!arrays_only && d->k == syntax_node::kind::name && one_part) {
            x.name = p_.name_index(d->name);
        } else {
            throw syntax_error(d->position,
                               arrays_only ? QStringLiteral("an array with its dimensions, as a(10) or a(3,2)")
                                           : QStringLiteral("a variable name"),
                               d->text);
        }
        items.push_back(std::move(x));
        if (parser::is_word(ps_.current(), "as")) {  // a type declaration changes nothing here
            // Stops at a comma, so in "LOCAL n AS Integer, s" the name s is still read.
            while (!ps_.at_statement_end() && !ps_.current().is_op(u","))
                ps_.advance();
        }
    });
    return items;
}

// LOCAL / PRIVATE / PUBLIC [ARRAY] names
statement_ptr script_compiler::declare_statement(int kind)
{
    const int pos = ps_.current().position;
    ps_.advance();
    if (parser::is_word(ps_.current(), "array"))
        ps_.advance();
    std::vector<declared_name> items = declared_names(false);
    end_of_statement();
    // kind is 0 for LOCAL, 1 for PRIVATE and 2 for PUBLIC, as statement() passes it.
    const frame::declaration d = kind == 0 ? frame::declaration::local
                               : kind == 1 ? frame::declaration::private_
                                           : frame::declaration::public_;
    return std::make_unique<expr::declare_statement>(d, false, std::move(items), pos);
}

statement_ptr script_compiler::dimension_statement()
{
    const int pos = ps_.current().position;
    ps_.advance();
    std::vector<declared_name> items = declared_names(true);
    end_of_statement();
    // With dimension_only set the declaration kind is not used; private_ merely fills the
    // argument.
    return std::make_unique<expr::declare_statement>(frame::declaration::private_, true, std::move(items), pos);
}

// STORE expression TO name, name ...
statement_ptr script_compiler::store_statement()
{
    const int pos = ps_.current().position;
    ps_.advance();
    node_ptr e = expression_until({"to"});
    if (!parser::is_word(ps_.current(), "to"))
        ps_.fail(QStringLiteral("TO"));
    ps_.advance();
    std::vector<lvalue> targets;
    comma_list([&] {
        if (ps_.current().k != token::kind::identifier)
            ps_.fail(QStringLiteral("a variable name"));
        auto d = ps_.designator();
        lvalue t;
        t.position = d->position;
        t.name = p_.name_index(d->name);
        // A property such as a.b is a plain target; with an index, the name must have one part.
        if (d->k == syntax_node::kind::index || d->k == syntax_node::kind::call) {
            if (d->args.empty() || d->args.size() > 2 || d->name.parts.size() != 1)
                throw syntax_error(d->position, QStringLiteral("a variable or an array element"), d->text);
            indexes(*d, t.row, t.column);
        }
        targets.push_back(std::move(t));
    });
    end_of_statement();
    return std::make_unique<expr::store_statement>(std::move(e), std::move(targets), pos);
}

statement_ptr script_compiler::return_statement()
{
    const int pos = ps_.current().position;
    ps_.advance();
    node_ptr e;
    if (!ps_.at_statement_end())
        e = expression_to_end_of_line();
    end_of_statement();
    return std::make_unique<expr::return_statement>(std::move(e), pos);
}

// Keeps the whole line as text, from its first token up to the line end. The index is moved to
// that end first, so that end_of_statement() steps over the line break and the next statement
// starts on a new line.
statement_ptr script_compiler::macro_statement()
{
    const size_t from = ps_.index();
    const size_t to = line_end();
    ps_.set_index(to);
    const QString text = source_span(from, to);
    end_of_statement();
    return std::make_unique<expr::macro_statement>(text, t_[from].position);
}

}  // namespace expr
