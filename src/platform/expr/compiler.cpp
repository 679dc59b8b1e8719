/*
 * Turns a syntax tree into a tree of nodes that can be run. compile() works from the leaves up,
 * replaces operators over constants with their results where it can, and hands calls to call(),
 * which gives nodes of their own to functions that need an argument unevaluated or by name. At run
 * time eval() pulls values from the child nodes and reaches variables, calls, nested programs and
 * accounting through the frame. Nodes hold names and calls as numbers obtained from p_, so a tree
 * belongs to the program it was compiled into.
 */
#include "platform/expr/compiler.h"

#include <array>

#include "platform/expr/expr.h"
#include "platform/expr/frame.h"
#include "platform/expr/operators.h"

namespace expr {

using xbase::value;

namespace {

// The one node here that reports itself constant; all folding in compile() and call() rests on
// that.
class constant_node final : public node {
public:
    constant_node(value v, int position) : node(position), v_(std::move(v)) {}
    value eval(frame&) const override { return v_; }
    bool is_constant() const override { return true; }
    const value& get() const { return v_; }

private:
    value v_;
};

// The cast is unchecked, so is_constant() must have been true for n.
const value& constant_of(const node& n) { return static_cast<const constant_node&>(n).get(); }

class name_node final : public node {
public:
    name_node(int name, int position) : node(position), name_(name) {}
    value eval(frame& f) const override { return f.read(name_, position()); }
    int name() const { return name_; }

private:
    int name_;
};


// The row is evaluated before the column. A missing column is passed on as 0, which array::index()
// reads as a plain index into a one-dimensional array or a linear one into a two-dimensional
// array: with 3 columns, index 4 is the element at (2, 1).
class index_node final : public node {
public:
    index_node(int name, node_ptr row, node_ptr column, int position)
        : node(position), name_(name), row_(std::move(row)), column_(std::move(column)) {}
    value eval(frame& f) const override
    {
        const int r = operators::array_index(row_->eval(f), position());
        const int c = column_ ? operators::array_index(column_->eval(f), position()) : 0;
        return f.element(name_, r, c, position());
    }

private:
    int name_;
    node_ptr row_, column_;
};

class call_node final : public node {
public:
    call_node(int call, std::vector<node_ptr> args, int position)
        : node(position), call_(call), args_(std::move(args)) {}
    value eval(frame& f) const override
    {
        const size_t n = args_.size();
        frame::holding held(f);  // arguments count against the memory bound until the call ends
        // Arguments are evaluated from left to right in both branches. Up to four fit a buffer on
        // the stack, which spares the vector's allocation. The span handed to call() points into
        // this local storage, so it is gone once eval() returns.
        if (n <= 4) {
            std::array<value, 4> buf;
            for (size_t i = 0; i < n; ++i)
                held.add(buf[i] = args_[i]->eval(f));
            return f.call(call_, std::span<const value>(buf.data(), n), position());
        }
        std::vector<value> buf;
        buf.reserve(n);
        for (const node_ptr& a : args_)
            held.add(buf.emplace_back(a->eval(f)));
        return f.call(call_, buf, position());
    }

private:
    int call_;
    std::vector<node_ptr> args_;
};

class arithmetic_node final : public node {
public:
    arithmetic_node(operators::op o, node_ptr l, node_ptr r, int position)
        : node(position), o_(o), l_(std::move(l)), r_(std::move(r)) {}
    value eval(frame& f) const override
    {
        // The left side gets a statement of its own because C++ leaves the order of two arguments
        // of one call open.
        const value a = l_->eval(f);
        if (!a.is_text())
            return operators::arithmetic(o_, a, r_->eval(f), position());
        frame::holding held(f);  // the left text counts against the memory bound meanwhile
        held.add(a);
        value r = operators::arithmetic(o_, a, r_->eval(f), position());
        // The charge follows the length of the text built: a result of 1500 characters costs 1500.
        if (r.is_text())
            f.work(r.text().size());
        return r;
    }

private:
    operators::op o_;
    node_ptr l_, r_;
};

class compare_node final : public node {
public:
    compare_node(operators::op o, node_ptr l, node_ptr r, int position)
        : node(position), o_(o), l_(std::move(l)), r_(std::move(r)) {}
    value eval(frame& f) const override
    {
        const value a = l_->eval(f);
        // Only a text on the left is held and charged; other values go straight to the comparison.
        if (!a.is_text())
            return operators::compare(o_, a, r_->eval(f), f.settings(), position());
        frame::holding held(f);
        held.add(a);
        const value b = r_->eval(f);
        if (a.is_text() && b.is_text()) {
            // "=" with exact off reads no further than the right side; the others may read both
            const bool prefix = (o_ == operators::op::eq || o_ == operators::op::ne) && !f.settings().exact;
            // Comparing 1000 characters with 3 charges 3 in the prefix case and 1003 otherwise.
            f.work(prefix ? b.text().size() : a.text().size() + b.text().size());
        }
        return operators::compare(o_, a, b, f.settings(), position());
    }

private:
    operators::op o_;
    node_ptr l_, r_;
};

class logical_node final : public node {
public:
    logical_node(bool is_and, node_ptr l, node_ptr r, int position)
        : node(position), and_(is_and), l_(std::move(l)), r_(std::move(r)) {}
    value eval(frame& f) const override
    {
        // The left type is checked before the short circuit, the right one only if that side is
        // evaluated: .F. AND "x" gives .F., while .T. AND "x" is a mismatch.
        const value a = l_->eval(f);
        if (!a.is_null() && !a.is_logical())
            operators::mismatch(position());
        // short circuit: .F. AND x, .T. OR x do not evaluate x
        if (a.is_logical() && a.logical() != and_)
            return a;
        const value b = r_->eval(f);
        if (!b.is_null() && !b.is_logical())
            operators::mismatch(position());
        if (a.is_null()) {
            if (b.is_logical() && b.logical() != and_)
                return b;  // .NULL. AND .F. is .F., .NULL. OR .T. is .T.
            return value::null();
        }
        // The left side is neutral by now (.T. for AND, .F. for OR), so the right side, null
        // included, is the result.
        return b;
    }

private:
    bool and_;
    node_ptr l_, r_;
};

class unary_node final : public node {
public:
    enum class kind { negate, plus, logical_not };
    unary_node(kind k, node_ptr a, int position) : node(position), k_(k), a_(std::move(a)) {}
    value eval(frame& f) const override { return apply(k_, a_->eval(f), position()); }
    // Static, so that compile() can fold a constant operand without building a unary_node first.
    static value apply(kind k, const value& v, int position)
    {
        switch (k) {
        case kind::negate: return operators::negate(v, position);
        case kind::logical_not: return operators::logical_not(v, position);
        case kind::plus:
            // Plus leaves the value as it is but still rejects what is neither a number nor null.
            if (!v.is_null() && !v.is_numeric())
                operators::mismatch(position);
            return v;
        }
        return v;
    }

private:
    kind k_;
    node_ptr a_;
};

class iif_node final : public node {
public:
    iif_node(node_ptr c, node_ptr a, node_ptr b, int position)
        : node(position), c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
    value eval(frame& f) const override
    {
        // Just the chosen branch is evaluated, so the other may hold an expression that would
        // fail, such as a division by the zero being tested for.
        return operators::truth(c_->eval(f), position()) ? a_->eval(f) : b_->eval(f);
    }

private:
    node_ptr c_, a_, b_;
};

class icase_node final : public node {
public:
    icase_node(std::vector<node_ptr> args, int position) : node(position), args_(std::move(args)) {}
    value eval(frame& f) const override
    {
        // Arguments are pairs of condition and value, and a single one left over is the default.
        // With 5 arguments, 0 and 2 are tested and 4 is the default; with 4 arguments and no true
        // condition the result is null. Conditions after the first true one are not evaluated.
        size_t i = 0;
        for (; i + 1 < args_.size(); i += 2)
            if (operators::truth(args_[i]->eval(f), position()))
                return args_[i + 1]->eval(f);
        if (i < args_.size())
            return args_[i]->eval(f);  // the otherwise value
        return value::null();
    }

private:
    std::vector<node_ptr> args_;
};

class vartype_node final : public node {
public:
    vartype_node(node_ptr a, int name, int position) : node(position), a_(std::move(a)), name_(name) {}
    value eval(frame& f) const override
    {
        // Asked before the argument is evaluated, so an undefined name gives "U" without being
        // read. A negative name_ means the argument was not a plain name.
        if (name_ >= 0 && !f.defined(name_))
            return value(QStringLiteral("U"));
        return value(type_letter(a_->eval(f)));
    }

private:
    node_ptr a_;
    int name_;
};

// The text TYPE() and EVALUATE() compile when run: a text, where the context lets them.
QString dynamic_text(frame& f, const node& a, const char* function, int position)
{
    const value t = a.eval(f);
    if (!t.is_text())
        throw runtime_error(QStringLiteral("%1() takes a text").arg(QLatin1String(function)), position);
    // The switch is read when the function runs, not when it is compiled: a program with a
    // disabled TYPE() or EVALUATE() compiles and fails only if it reaches the call.
    if (!f.ctx().type_function())
        throw runtime_error(QStringLiteral("%1() is not enabled here").arg(QLatin1String(function)), position);
    return t.text();
}

class type_node final : public node {
public:
    type_node(node_ptr a, int position) : node(position), a_(std::move(a)) {}
    value eval(frame& f) const override
    {
        // Kept outside the try block: an argument that fails or is no text, or a context that
        // forbids the function, is an error of the calling program and must not turn into "U".
        const QString text = dynamic_text(f, *a_, "TYPE", position());
        try {
            // p is a named local so that the compiled text lives as long as its nested run.
            const program p = f.compile_dynamic(text, program::mode::expression);
            return value(type_letter(f.run_nested(p)));
        } catch (const syntax_error&) {
            return value(QStringLiteral("U"));
        } catch (const runtime_error&) {
            // With a limit of 1000 steps, an error at step 1000 still becomes "U", while one at
            // 1001 is passed on.
            if (f.steps() > f.ctx().step_limit())
                throw;  // the bound stops the run, TYPE() does not hide it
            return value(QStringLiteral("U"));
        } catch (const xbase::type_error&) {
            return value(QStringLiteral("U"));
        } catch (const xbase::numeric_error&) {
            return value(QStringLiteral("U"));
        }
    }

private:
    node_ptr a_;
};

class evaluate_node final : public node {
public:
    evaluate_node(node_ptr a, int position) : node(position), a_(std::move(a)) {}
    value eval(frame& f) const override
    {
        // Errors in evaluating the argument itself arise outside the try block and keep their own
        // position. Inside it, a syntax error becomes a runtime_error, because the calling program
        // is already running.
        const QString text = dynamic_text(f, *a_, "EVALUATE", position());
        try {
            return f.run_nested(f.compile_dynamic(text, program::mode::expression));
        } catch (const syntax_error& e) {
            throw runtime_error(QStringLiteral("Syntax error in evaluated text: %1").arg(e.message()), position());
        } catch (const runtime_error& e) {
            throw runtime_error(e.message(), position());  // offsets of the evaluated text mean nothing in the source
        }
    }

private:
    node_ptr a_;
};

class alen_node final : public node {
public:
    alen_node(int name, node_ptr which, int position) : node(position), name_(name), which_(std::move(which)) {}
    value eval(frame& f) const override
    {
        const array* a = f.find_array(name_);
        if (!a)
            throw runtime_error(QStringLiteral("'%1' is not an array").arg(f.program_data().names[name_].text.toUpper()), position());
        // 0, also used when there is no second argument, asks for the number of elements. An array
        // of 3 rows and 4 columns gives 12 for 0, 3 for 1 and 4 for 2; a one-dimensional array
        // gives 0 for 2.
        int which = 0;
        if (which_) {
            const value w = which_->eval(f);
            if (!w.is_numeric())
                throw runtime_error(QStringLiteral("ALEN() takes a number as its second argument"), position());
            which = static_cast<int>(w.number().to_int());
        }
        if (which == 1)
            return value(xbase::decimal(a->rows()));
        if (which == 2)
            return value(xbase::decimal(a->columns()));
        return value(xbase::decimal(a->size()));
    }

private:
    int name_;
    node_ptr which_;
};

class macro_node final : public node {
public:
    macro_node(QString text, int text_start, int position)
        : node(position), text_(std::move(text)), text_start_(text_start) {}
    value eval(frame& f) const override
    {
        // The text is handed over again on each evaluation and no result is kept, so the
        // expression may differ from one run to the next.
        return f.run_substituted(text_, text_start_, position(), program::mode::expression);
    }

private:
    QString text_;
    int text_start_;
};

// Accepts the full name or an abbreviation of at least four letters, whatever the case. "eval"
// matches "evaluate" and "ica" does not match "icase"; "iif" is shorter than four letters and
// passes only because it is complete.
bool special_name(const QString& name, const char* full)
{
    const QLatin1String f(full);
    if (name.size() < 4 && name.size() != f.size())
        return false;
    return name.size() <= f.size() && f.startsWith(name, Qt::CaseInsensitive);
}

// compile() deals with AND and OR before it calls this.
operators::op binary_op(const QString& t)
{
    using o = operators::op;
    if (t == u"+") return o::add;
    if (t == u"-") return o::sub;
    if (t == u"*") return o::mul;
    if (t == u"/") return o::div;
    if (t == u"%") return o::mod;
    if (t == u"^") return o::pow;
    if (t == u"=") return o::eq;
    if (t == u"==") return o::exact_eq;
    if (t == u"<>") return o::ne;
    if (t == u"<") return o::lt;
    if (t == u">") return o::gt;
    if (t == u"<=") return o::le;
    if (t == u">=") return o::ge;
    // Whatever is not listed above counts as the contains operator, so a new operator needs its
    // own line before this one.
    return o::contains;
}

}  // namespace

// Searches the whole subtree depth first and stops at the first macro, so a macro deep inside an
// argument or index counts too.
bool compiler::contains_macro(const syntax_node& n)
{
    if (n.k == syntax_node::kind::macro)
        return true;
    for (const auto& a : n.args)
        if (contains_macro(*a))
            return true;
    return false;
}

// Wraps a whole text in one node without parsing it here, which leaves all its syntax errors to
// the run.
node_ptr compiler::macro_expression(const QString& text, int text_start, int position)
{
    return std::make_unique<macro_node>(text, text_start, position);
}

// Recursive: operands are compiled before the node that uses them, so a folded operand can make
// its parent constant as well. The tree must have the operands its kind needs, because args[0] and
// args[1] are read unchecked for operators and args[0] for an index.
node_ptr compiler::compile(const syntax_node& n)
{
    switch (n.k) {
    case syntax_node::kind::literal:
        return std::make_unique<constant_node>(n.value, n.position);
    case syntax_node::kind::macro:
        // Rebuilds the macro as a text with its closing dot. That text begins in the source where
        // the node does, hence the same position twice.
        return std::make_unique<macro_node>(u'&' + n.text + u'.', n.position, n.position);
    case syntax_node::kind::name:
        return std::make_unique<name_node>(p_.name_index(n.name), n.position);
    case syntax_node::kind::index: {
        // The error points at the first index too many: in a[1, 2, 3] that is the 3.
        if (n.args.size() > 2)
            throw syntax_error(n.args[2]->position, QStringLiteral("']' after at most two indexes"), QStringLiteral(","));
        return std::make_unique<index_node>(p_.name_index(n.name), compile(*n.args[0]),
                                            n.args.size() > 1 ? compile(*n.args[1]) : nullptr, n.position);
    }
    case syntax_node::kind::call:
        return call(n);
    case syntax_node::kind::unary: {
        // Any operator text other than "-" and "+" is taken as the logical not.
        unary_node::kind k = n.text == u"-" ? unary_node::kind::negate
                           : n.text == u"+" ? unary_node::kind::plus
                                            : unary_node::kind::logical_not;
        node_ptr a = compile(*n.args[0]);
        if (a->is_constant()) {
            // A failure while folding is dropped on purpose: the ordinary node is built instead
            // and the error appears when, and only if, the expression is run.
            try {
                return std::make_unique<constant_node>(unary_node::apply(k, constant_of(*a), n.position), n.position);
            } catch (const std::exception&) {
            }
        }
        return std::make_unique<unary_node>(k, std::move(a), n.position);
    }
    case syntax_node::kind::binary: {
        // Operators over constants are computed once, here; comparisons of texts wait for
        // the run, whose settings (SET EXACT) decide them; failures (division by zero) too.
        node_ptr l = compile(*n.args[0]);
        node_ptr r = compile(*n.args[1]);
        const int pos = n.position;  // errors point at the start of the failing operation
        const bool constants = l->is_constant() && r->is_constant();
        if (n.text == u"AND" || n.text == u"OR") {
            const bool is_and = n.text == u"AND";
            // Folded only if both sides are logical. A null or a value of another type is left to
            // logical_node, which has the rules for null and reports a mismatch with its position.
            if (constants) {
                const value& a = constant_of(*l);
                const value& b = constant_of(*r);
                if (a.is_logical() && b.is_logical())
                    return std::make_unique<constant_node>(value(is_and ? a.logical() && b.logical() : a.logical() || b.logical()),
                                                           n.position);
            }
            return std::make_unique<logical_node>(is_and, std::move(l), std::move(r), pos);
        }
        const operators::op o = binary_op(n.text);
        const bool arithmetic = o == operators::op::add || o == operators::op::sub || o == operators::op::mul
            || o == operators::op::div || o == operators::op::mod || o == operators::op::pow;
        if (constants) {
            const value& a = constant_of(*l);
            const value& b = constant_of(*r);
            // In 2 + 3 * 4 the right operand has already been folded to 12, so this step leaves a
            // single constant 14. In x + 2 * 3 only the right side becomes a constant, 6, and an
            // arithmetic_node remains.
            try {
                if (arithmetic)
                    return std::make_unique<constant_node>(operators::arithmetic(o, a, b, pos), n.position);
                // The run's settings are unknown here and defaults() takes their place, so
                // foldable() may accept only operands whose comparison does not depend on them.
                if (operators::foldable(o, a, b))
                    return std::make_unique<constant_node>(
                        operators::compare(o, a, b, xbase::settings::defaults(), pos), n.position);
            } catch (const std::exception&) {
            }
        }
        if (arithmetic)
            return std::make_unique<arithmetic_node>(o, std::move(l), std::move(r), pos);
        return std::make_unique<compare_node>(o, std::move(l), std::move(r), pos);
    }
    }
    // Each case above returns or throws, so only a kind without a case gets here.
    throw syntax_error(n.position, QStringLiteral("an expression"));
}

// The special functions are tried before the general call because call_node evaluates all its
// arguments first, which would defeat IIF() and ICASE() and lose the names that VARTYPE() and
// ALEN() need.
node_ptr compiler::call(const syntax_node& n)
{
    const QString& name = n.text;
    // A dot marks a method such as obj.type(), which must not be mistaken for the special function
    // of the same name.
    const bool plain = !name.contains(u'.');
    auto args = [&](size_t from = 0) {
        std::vector<node_ptr> v;
        for (size_t i = from; i < n.args.size(); ++i)
            v.push_back(compile(*n.args[i]));
        return v;
    };
    auto count = [&](size_t lo, size_t hi) {
        // The error is placed on the last character of the call: one that starts at 10 and is 8
        // long reports 17.
        if (n.args.size() < lo || n.args.size() > hi)
            throw syntax_error(n.position + n.length - 1,
                               lo == hi ? QStringLiteral("%1 argument(s) to %2()").arg(lo).arg(name.toUpper())
                                        : QStringLiteral("%1 to %2 arguments to %3()").arg(lo).arg(hi).arg(name.toUpper()),
                               QStringLiteral(")"));
    };
    if (plain) {
        if (special_name(name, "iif")) {
            count(3, 3);
            // All three arguments are compiled before the condition is looked at, so a syntax
            // error in a branch that is then dropped is still reported. A constant null condition
            // selects the third argument, like .F.; a constant of another type is left to the run.
            node_ptr c = compile(*n.args[0]);
            node_ptr a = compile(*n.args[1]);
            node_ptr b = compile(*n.args[2]);
            if (c->is_constant() && (constant_of(*c).is_logical() || constant_of(*c).is_null()))
                return constant_of(*c).is_logical() && constant_of(*c).logical() ? std::move(a) : std::move(b);
            return std::make_unique<iif_node>(std::move(c), std::move(a), std::move(b), n.position);
        }
        if (special_name(name, "icase")) {
            if (n.args.empty())
                count(1, 1000);
            return std::make_unique<icase_node>(args(), n.position);
        }
        if (special_name(name, "type")) {
            count(1, 2);
            return std::make_unique<type_node>(compile(*n.args[0]), n.position);
        }
        if (special_name(name, "evaluate")) {
            count(1, 1);
            return std::make_unique<evaluate_node>(compile(*n.args[0]), n.position);
        }
        if (special_name(name, "vartype")) {
            count(1, 2);
            const syntax_node& a = *n.args[0];
            // The name is kept beside the compiled argument so that the node can ask whether it is
            // defined; -1 turns that question off for other expressions.
            const int nm = a.k == syntax_node::kind::name ? p_.name_index(a.name) : -1;
            return std::make_unique<vartype_node>(compile(a), nm, n.position);
        }
        if (special_name(name, "alen")) {
            count(1, 2);
            const syntax_node& a = *n.args[0];
            // The array is passed by its name, since evaluating it would yield one value and not
            // the array.
            if (a.k != syntax_node::kind::name)
                throw syntax_error(a.position, QStringLiteral("the name of an array"), QString());
            return std::make_unique<alen_node>(p_.name_index(a.name), n.args.size() > 1 ? compile(*n.args[1]) : nullptr,
                                               n.position);
        }
    }
    // Methods and all remaining functions end here. count() is not applied to them, so this step
    // does not judge their number of arguments.
    return std::make_unique<call_node>(p_.call_index(n.name), args(), n.position);
}


}  // namespace expr
