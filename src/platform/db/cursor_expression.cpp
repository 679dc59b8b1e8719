/*
 * Compiles the text once in the constructor, then runs the kept program at each eval against a
 * context whose resolver binds names to cursor fields. The cursor is held by plain pointer, so it
 * must outlive the expression. Syntax errors and other standard exceptions leave as errc::value
 * under the cursor's alias.
 */
#include "platform/db/cursor_expression.h"

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/expr/expr.h"

namespace db {

struct cursor_expression::impl {
    cursor* c;
    expr::context ctx;
    expr::program prog;
    impl(cursor& cur) : c(&cur), ctx(cur.owner().settings()) {}
};

cursor_expression::cursor_expression(cursor& c, const QString& text) : d_(std::make_unique<impl>(c))
{
    cursor* self = &c;
    d_->ctx.add_resolver([self](const expr::name_ref& n) -> expr::binding_ptr {
        cursor* target = nullptr;
        QString field;
        if (n.parts.size() == 1) {
            target = self;
            field = n.parts[0];
        } else if (n.parts.size() == 2) {
            if (n.parts[0].compare(self->alias(), Qt::CaseInsensitive) == 0)
                target = self;
            else
                target = self->owner().find(n.parts[0]);
            field = n.parts[1];
        }
        // Also reached by a name of three or more parts, which sets no target.
        if (!target)
            return nullptr;
        int i = target->field_index(field);
        if (i < 0)
            return nullptr;
        // The binding keeps the cursor and field index, not a value: each read takes the record
        // current then, and an assignment goes through replace.
        return expr::make_binding([target, i]() { return target->get(i); },
                                  [target, i](const xbase::value& v) { target->replace(i, v); });
    });
    try {
        d_->prog = expr::program::compile_expression(text);
    } catch (const expr::syntax_error& e) {
        throw error(errc::value, c.alias(), {}, QStringLiteral("%1: %2").arg(text, e.message()));
    }
}

cursor_expression::~cursor_expression() = default;

xbase::value cursor_expression::eval()
{
    try {
        return d_->prog.run(d_->ctx);
    } catch (const error&) {
        // Caught first so that a db error keeps its own code and table.
        throw;
    } catch (const std::exception& e) {
        throw error(errc::value, d_->c->alias(), {},
                    QStringLiteral("%1: %2").arg(d_->prog.source(), QString::fromUtf8(e.what())));
    }
}

bool cursor_expression::test()
{
    xbase::value v = eval();
    return v.is_logical() && v.logical();
}

}  // namespace db
