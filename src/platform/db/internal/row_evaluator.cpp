/*
 * Compiles expressions into a list of programs and runs one at a time on a row, whose fields the
 * names reach through a pointer set for that run.
 */
#include "platform/db/internal/row_evaluator.h"

#include "platform/db/error.h"
#include "platform/expr/expr.h"

namespace db {

struct row_evaluator::impl {
    const table_def* def;
    expr::context ctx;
    std::vector<expr::program> programs;
    const std::vector<xbase::value>* row = nullptr;
    explicit impl(const table_def& d, const xbase::settings& set) : def(&d), ctx(set) {}
};

row_evaluator::row_evaluator(const table_def& def, const xbase::settings& set)
    : d_(std::make_unique<impl>(def, set))
{
    // The lambdas keep this plain pointer: the impl stays at its heap address and owns the context
    // they go into.
    impl* d = d_.get();
    d->ctx.add_resolver([d](const expr::name_ref& n) -> expr::binding_ptr {
        QString field;
        // For a table named orders, total and ORDERS.total both look up the field total;
        // other.total gives nullptr.
        if (n.parts.size() == 1)
            field = n.parts[0];
        else if (n.parts.size() == 2 && n.parts[0].compare(d->def->name(), Qt::CaseInsensitive) == 0)
            field = n.parts[1];
        else
            return nullptr;
        int i = d->def->field_index(field);
        if (i < 0)
            return nullptr;
        // The index is fixed at binding but the value is read at each call, so a binding can serve
        // later rows.
        return expr::make_binding([d, i]() -> xbase::value {
            if (!d->row)
                return {};
            return (*d->row)[size_t(i)];
        });
    });
}

row_evaluator::~row_evaluator() = default;

int row_evaluator::compile(const QString& expression)
{
    try {
        d_->programs.push_back(expr::program::compile_expression(expression));
    } catch (const expr::syntax_error& e) {
        throw error(errc::schema, d_->def->name(), {}, QStringLiteral("%1: %2").arg(expression, e.message()));
    }
    // The first expression gets 0, the next 1; one that throws takes no id.
    return int(d_->programs.size()) - 1;
}

xbase::value row_evaluator::run(int id, const std::vector<xbase::value>& row)
{
    d_->row = &row;
    try {
        // `id` must come from compile() of this object, as it indexes the list directly.
        xbase::value v = d_->programs[size_t(id)].run(d_->ctx);
        d_->row = nullptr;
        return v;
    } catch (const std::exception& e) {
        d_->row = nullptr;
        throw error(errc::value, d_->def->name(), {},
                    QStringLiteral("%1: %2").arg(d_->programs[size_t(id)].source(), QString::fromUtf8(e.what())));
    }
}

}  // namespace db
