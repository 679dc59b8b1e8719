#include "engines/sync/configured_selection.h"

#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/binding.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/os/clock.h"

namespace engines::sync {

namespace {
const xbase::value null_value;
}

configured_expression::configured_expression(const QString& text, const xbase::settings& set)
{
    const QString source = text.trimmed();
    if (source.isEmpty())
        return;
    configured_ = true;
    eval_ = std::make_unique<expr::context>(set);
    eval_->set_clock([] { return os::clock::now(); });
    eval_->add_resolver([this](const expr::name_ref& nr) -> expr::binding_ptr {
        // a field by its bare name or behind the name of its table: the current row's alone
        const QString field = nr.parts.last();
        return expr::make_binding([this, field] { return current_ ? (*current_)(field) : null_value; });
    });
    try {
        program_ = std::make_unique<expr::program>(expr::program::compile_expression(source));
    } catch (const expr::syntax_error& e) {
        problem_ = source + QStringLiteral(": ") + e.message();
    } catch (const std::exception& e) {
        problem_ = source + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
}

configured_expression::~configured_expression() = default;

std::optional<xbase::value> configured_expression::value(const row& r)
{
    if (!program_)
        return std::nullopt;
    current_ = &r;
    std::optional<xbase::value> out;
    try {
        out = program_->run(*eval_);
    } catch (const expr::runtime_error& e) {
        problem_ = program_->source() + QStringLiteral(": ") + e.message();
    } catch (const std::exception& e) {
        problem_ = program_->source() + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    current_ = nullptr;
    return out;
}

bool configured_expression::met(const row& r)
{
    if (!configured_)
        return true;
    const std::optional<xbase::value> v = value(r);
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
