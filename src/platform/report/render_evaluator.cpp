/*
 * Keeps one expression context for a whole rendering and evaluates the layouts' expressions in it.
 * A resolver ties names to data: a one-part name goes to the driving cursor, a two-part name to
 * the session cursor with that alias. compile turns text into a program, and run or test evaluates
 * it against the rows, page number and row count current at that moment. Failures they catch leave
 * as render_error with the place and the expression's text.
 */
#include "platform/report/render_evaluator.h"

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/expr/context.h"
#include "platform/report/render_error.h"

namespace report {

namespace {

// A field read on a cursor standing at its end (a relation that found nothing) gives the
// field's blank value, as a report prints an empty column.
xbase::value field_value(db::cursor& c, int i)
{
    if (c.eof() || c.bof())
        return c.def().field(i).blank();
    return c.get(i);
}

}  // namespace

// The request is held by reference, so it must outlive the evaluator, and so must the session that
// the bindings read.
render_evaluator::render_evaluator(const render_request& request)
    : request_(request),
      ctx_(std::make_unique<expr::context>(request.session ? request.session->settings()
                                                           : xbase::settings::defaults()))
{
    if (request_.clock)
        ctx_->set_clock(request_.clock);
    for (const auto& [name, v] : request_.variables)
        ctx_->set_variable(name, v);
    // Pointers to the context's own variables are kept, so that set_page_number and set_row_count
    // write straight into them without a lookup by name.
    pageno_ = &ctx_->variable(QStringLiteral("_pageno"));
    *pageno_ = xbase::value(0);
    rows_ = &ctx_->variable(QStringLiteral("_rows"));
    *rows_ = xbase::value(xbase::decimal(0));

    // a layout printing an object's name alone gets the name (as `w_this` prints the form)
    for (auto it = request_.objects.cbegin(); it != request_.objects.cend(); ++it)
        objects_.add(it.key(), it.value());
    objects_.install(*ctx_);
    ctx_->add_resolver([this](const expr::name_ref& n) -> expr::binding_ptr {
        if (n.parts.size() == 1) {
            db::cursor* c = driver_;
            // Without a driver, or when the driver has no such field, the resolver returns null
            // and leaves the name unbound.
            int i = c ? c->field_index(n.parts[0]) : -1;
            if (i < 0)
                return nullptr;
            // Bound to whatever cursor drives the detail when the expression runs.
            const QString field = n.parts[0];
            return expr::make_binding([this, field] {
                db::cursor* d = driver_;
                // The index is looked up again on each read, since another driver may hold the
                // field at a different position.
                int k = d ? d->field_index(field) : -1;
                if (k < 0)
                    throw expr::runtime_error(QStringLiteral("unknown field %1").arg(field));
                return field_value(*d, k);
            });
        }
        if (n.parts.size() != 2 || !request_.session)
            return nullptr;
        db::cursor* c = request_.session->find(n.parts[0]);
        if (!c)
            return nullptr;
        const int i = c->field_index(n.parts[1]);
        if (i < 0)
            return nullptr;
        // By alias on every read: a query result re-made under the same alias is a new cursor.
        db::session* s = request_.session;
        const QString alias = n.parts[0];
        return expr::make_binding([s, alias, i] {
            db::cursor* cur = s->find(alias);
            if (!cur)
                throw expr::runtime_error(QStringLiteral("%1 is not open").arg(alias));
            return field_value(*cur, i);
        });
    });
}

render_evaluator::~render_evaluator() = default;

expr::program render_evaluator::compile(const QString& text, const QString& where) const
{
    // Blank text becomes an empty program, which run answers with a default value and test with
    // true.
    if (text.trimmed().isEmpty())
        return {};
    try {
        return expr::program::compile_expression(text);
    } catch (const expr::syntax_error& e) {
        throw render_error(QStringLiteral("%1: %2 (%3)").arg(where, e.message(), text));
    }
}

xbase::value render_evaluator::run(const expr::program& p, const QString& where)
{
    if (p.empty())
        return {};
    try {
        return p.run(*ctx_);
    } catch (const db::error& e) {
        throw render_error(QStringLiteral("%1: %2 (%3)").arg(where, e.message(), p.source()));
    } catch (const render_error&) {
        // A render_error already names its place, so it passes unchanged instead of getting a
        // second prefix.
        throw;
    } catch (const std::exception& e) {
        throw render_error(QStringLiteral("%1: %2 (%3)").arg(where, QString::fromUtf8(e.what()), p.source()));
    }
}

bool render_evaluator::test(const expr::program& p, const QString& where)
{
    if (p.empty())
        return true;
    const xbase::value v = run(p, where);
    // A result that is not logical, such as a number or a text, counts as false and raises no
    // error.
    return v.is_logical() && v.logical();
}

void render_evaluator::set_driver(db::cursor* c)
{
    driver_ = c;
    // A bare name bound under the former driver may mean something else under the new one, so
    // names must be resolved afresh.
    ctx_->clear_bindings();
}

void render_evaluator::set_page_number(int n)
{
    *pageno_ = xbase::value(n);
}

void render_evaluator::set_row_count(long long n)
{
    *rows_ = xbase::value(xbase::decimal(n));
}

const xbase::settings& render_evaluator::settings() const
{
    return ctx_->settings();
}

}  // namespace report
