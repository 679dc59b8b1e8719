#include "engines/sync/configured_selection.h"

#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/binding.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/expr/syntax_node.h"
#include "platform/os/clock.h"

namespace engines::sync {

namespace {
const xbase::value null_value;

// A call of a function that runs a text as an expression, by the evaluator's rule for the
// names of its own functions (four letters or more of the name, or the whole of a shorter one).
bool runs_text(const QString& name)
{
    for (const QLatin1String full : {QLatin1String("evaluate"), QLatin1String("type")})
        if ((name.size() >= 4 || name.size() == full.size()) && name.size() <= full.size() &&
            full.startsWith(name, Qt::CaseInsensitive))
            return true;
    return false;
}

// The names a syntax tree may ask for: its names, its indexed names and its calls (an
// unknown function's name is asked of the resolvers too).
void names_of(const expr::syntax_node& n, QStringList& out, bool& any)
{
    using k = expr::syntax_node::kind;
    if (n.k == k::macro)
        any = true;
    if ((n.k == k::name || n.k == k::index || n.k == k::call) && !n.name.parts.isEmpty()) {
        const QString& field = n.name.parts.last();
        if (!out.contains(field))
            out << field;
        if (n.k == k::call && runs_text(n.text))
            any = true;
    }
    for (const auto& a : n.args)
        names_of(*a, out, any);
}
}  // namespace

// A field by its bare name or behind the name of its table: the current row's alone, by its
// position in the layout when the row is handed over by position.
class configured_expression::field_binding : public expr::binding {
public:
    field_binding(const configured_expression& e, QString field, int at) : e_(e), field_(std::move(field)), at_(at) {}
    xbase::value get() override
    {
        if (e_.values_)
            return at_ < 0 || size_t(at_) >= e_.values_->size() ? null_value : (*e_.values_)[size_t(at_)];
        return e_.current_ ? (*e_.current_)(field_) : null_value;
    }

private:
    const configured_expression& e_;
    const QString field_;
    const int at_;
};

configured_expression::configured_expression(const QString& text, const xbase::settings& set)
{
    const QString source = text.trimmed();
    if (source.isEmpty())
        return;
    configured_ = true;
    eval_ = std::make_unique<expr::context>(set);
    eval_->set_clock([] { return os::clock::now(); });
    eval_->add_resolver([this](const expr::name_ref& nr) -> expr::binding_ptr {
        const QString field = nr.parts.last();
        return std::make_shared<field_binding>(*this, field, int(layout_.indexOf(field)));
    });
    try {
        program_ = std::make_unique<expr::program>(expr::program::compile_expression(source));
    } catch (const expr::syntax_error& e) {
        problem_ = source + QStringLiteral(": ") + e.message();
    } catch (const std::exception& e) {
        problem_ = source + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    if (program_) {
        if (const expr::syntax_node* tree = program_->syntax())
            names_of(*tree, fields_, any_field_);
        else
            any_field_ = true;
    }
}

configured_expression::~configured_expression() = default;

void configured_expression::lay_out(const QStringList& layout)
{
    layout_ = layout;
    if (eval_)
        eval_->clear_bindings();
}

std::optional<xbase::value> configured_expression::run()
{
    std::optional<xbase::value> out;
    try {
        out = program_->run(*eval_);
    } catch (const expr::runtime_error& e) {
        problem_ = program_->source() + QStringLiteral(": ") + e.message();
    } catch (const std::exception& e) {
        problem_ = program_->source() + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    current_ = nullptr;
    values_ = nullptr;
    return out;
}

std::optional<xbase::value> configured_expression::value(const row& r)
{
    if (!program_)
        return std::nullopt;
    current_ = &r;
    return run();
}

std::optional<xbase::value> configured_expression::value(const std::vector<xbase::value>& values)
{
    if (!program_)
        return std::nullopt;
    values_ = &values;
    return run();
}

bool configured_expression::met(const row& r)
{
    if (!configured_)
        return true;
    const std::optional<xbase::value> v = value(r);
    return v && v->is_logical() && v->logical();
}

bool configured_expression::met(const std::vector<xbase::value>& values)
{
    if (!configured_)
        return true;
    const std::optional<xbase::value> v = value(values);
    return v && v->is_logical() && v->logical();
}

std::vector<long long> configured_selection::select(const QString& sql, const std::vector<xbase::value>& params,
                                                    const QString& condition, QString* problem)
{
    db::cursor& c = s_.query(alias_, sql, params);
    configured_expression test(condition, s_.settings());
    const configured_expression::row current = [&c](const QString& field) {
        const int i = c.field_index(field);
        return i < 0 ? xbase::value() : c.get(i);
    };
    std::vector<long long> kept;
    const auto failed = [&] {
        if (problem)
            *problem = test.problem();
        return std::vector<long long>();
    };
    if (test.configured() && !test.compiled())
        return failed();
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip()) {
        if (!test.configured()) {
            kept.push_back(c.recno());
            continue;
        }
        const std::optional<xbase::value> v = test.value(current);
        if (!v)
            return failed();
        if (v->is_logical() && v->logical())
            kept.push_back(c.recno());
    }
    return kept;
}

db::cursor& configured_selection::rows() { return s_.at(alias_); }

QString configured_selection::reser_text_field(const db::session& s, const QString& configured)
{
    const QString name = configured.trimmed().toLower();
    if (name.isEmpty())
        return {};
    const db::table_def* t = s.inst().tables().find(QStringLiteral("s_reser"));
    if (!t)
        return {};
    const int i = t->field_index(name);
    if (i < 0 || t->field(i).type != xbase::kind::text)
        return {};
    return t->field(i).name;
}

}  // namespace engines::sync
