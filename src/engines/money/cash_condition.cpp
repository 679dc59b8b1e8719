/*
 * Compiles a configured expression once and evaluates it against the rows two cursors stand on, or
 * translates it into an SQL condition. Both ways resolve fields through source_of(), so a name
 * means the same field in each. The caller positions the cursors first and then asks met().
 */
#include "engines/money/cash_condition.h"

#include "framework/config_names.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/binding.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/os/clock.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

namespace {

using xbase::s;

}  // namespace

QString cash_condition::of(nelv& n)
{
    return n.code(s("germany"), xbase::value(s("bar2"))) ? n.control().trimmed() : QString();
}

namespace {

// What a name of the expression reads: the line's field (bare or s_journal.<field>) or the
// head's (s_jhead.<field>); nullptr for any other name.
db::cursor* source_of(const expr::name_ref& nr, db::cursor* lines, db::cursor* heads, QString& field)
{
    db::cursor* c = nullptr;
    if (nr.parts.size() == 1) {
        c = lines;
        field = nr.parts[0];
    } else if (nr.parts.size() == 2 && nr.parts[0].compare(s("s_journal"), Qt::CaseInsensitive) == 0) {
        c = lines;
        field = nr.parts[1];
    } else if (nr.parts.size() == 2 && nr.parts[0].compare(s("s_jhead"), Qt::CaseInsensitive) == 0) {
        c = heads;
        field = nr.parts[1];
    }
    // A name that is no field of the chosen cursor gives nullptr, so a bare name can still be
    // found among the globals. `field` may be filled even then; use it only with a non-null
    // result.
    return c && c->field_index(field) >= 0 ? c : nullptr;
}

}  // namespace

cash_condition::cash_condition(db::session& ss, const QString& expression, db::cursor& line, db::cursor& head,
                               const framework::globals& state)
    : expression_(expression.trimmed()), settings_(ss.settings()), line_(&line), head_(&head)
{
    // Leaves eval_ and program_ null, the state that empty(), met() and sql() treat as "no line is
    // cash".
    if (expression_.isEmpty())
        return;
    // A plain text search: a mention inside a string literal counts too.
    reads_head_ = expression.contains(s("s_jhead"), Qt::CaseInsensitive);
    eval_ = std::make_unique<expr::context>(ss.settings());
    eval_->set_clock([] { return os::clock::now(); });
    db::cursor* const lines = &line;
    db::cursor* const heads = &head;
    eval_->add_resolver([lines, heads](const expr::name_ref& nr) -> expr::binding_ptr {
        QString field;
        db::cursor* c = source_of(nr, lines, heads, field);
        if (!c)
            return nullptr;
        // The field is read at evaluation, not here, so one compiled program serves every row the
        // cursors move to.
        return expr::make_binding([c, field] { return c->get(field); });
    });
    eval_->add_resolver(framework::globals_resolver(state));
    program_ = std::make_unique<expr::program>(expr::program::compile_expression(expression));
}

std::optional<db::sql_condition> cash_condition::sql(const QString& line_alias, const QString& head_alias) const
{
    if (!program_)
        return db::sql_condition{s("FALSE"), {}};
    return db::condition_sql(
        expression_,
        [&](const expr::name_ref& nr) -> std::optional<db::sql_column> {
            QString field;
            db::cursor* c = source_of(nr, line_, head_, field);
            // Globals end here as well, since they have no column in the statement.
            if (!c)
                return std::nullopt;
            // The column name comes from the cursor's definition, not from the spelling in the
            // expression.
            const db::field_def& f = c->def().field(c->field_index(field));
            return db::sql_column{(c == line_ ? line_alias : head_alias) + u'.' + f.name, f};
        },
        settings_);
}

// Defined here because the unique_ptr members need the complete types of context and program.
cash_condition::~cash_condition() = default;

// The null test comes first, as eval_ is null too without an expression.
bool cash_condition::met() const { return program_ && program_->run(*eval_).logical(); }

}  // namespace engines::money
