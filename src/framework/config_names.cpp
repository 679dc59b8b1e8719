/*
 * Turns names found in configuration text into read-only bindings. A resolver answers a name it
 * knows with a binding and any other with null; the binding then fetches the value afresh at each
 * get(). Neither kind copies a value: the bindings refer to the globals or the session they were
 * made for.
 */
#include "framework/config_names.h"

#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/runtime_error.h"

namespace framework {

namespace {

class field_binding : public expr::binding {
public:
    field_binding(db::session& s, QString alias, QString field)
        : s_(s), alias_(std::move(alias)), field_(std::move(field)) {}
    xbase::value get() override
    {
        db::cursor* c = alias_.isEmpty() ? s_.selected() : s_.find(alias_);
        // The alias was open when the name was resolved but may have been closed since, so the
        // cursor is looked up again here.
        if (!c)
            throw expr::runtime_error(QStringLiteral("alias '%1' is not open").arg(alias_));
        // With no current record the field still yields a blank from its own definition, so an
        // expression keeps the type it expects.
        if (c->eof() || c->bof())
            return c->def().field(c->field_index(field_)).blank();
        return c->get(field_);
    }

private:
    db::session& s_;
    QString alias_;
    QString field_;
};

class global_binding : public expr::binding {
public:
    global_binding(const globals& state, QString name) : state_(state), name_(std::move(name)) {}
    xbase::value get() override { return state_.value_of(name_); }

private:
    const globals& state_;
    QString name_;
};

}  // namespace

expr::resolver globals_resolver(const globals& state)
{
    const globals* const st = &state;
    return [st](const expr::name_ref& n) -> expr::binding_ptr {
        // A global whose value is null counts as unknown and ends in nullptr, as does a name of
        // two parts.
        if (n.parts.size() == 1 && n.parts.front().startsWith(QLatin1String("g_")) && !st->value_of(n.parts.front()).is_null())
            return std::make_shared<global_binding>(*st, n.parts.front());
        return nullptr;
    };
}

expr::resolver globals_resolver() { return globals_resolver(g()); }

expr::resolver fields_resolver(db::session& s)
{
    db::session* session = &s;
    return [session](const expr::name_ref& n) -> expr::binding_ptr {
        if (n.parts.size() == 2) {
            db::cursor* c = session->find(n.parts[0]);
            if (c && c->field_index(n.parts[1]) >= 0)
                return std::make_shared<field_binding>(*session, n.parts[0], n.parts[1]);
        } else if (n.parts.size() == 1) {
            // The empty alias given to the binding means whichever cursor is selected when the
            // value is read, not the one selected now.
            db::cursor* c = session->selected();
            if (c && c->field_index(n.parts[0]) >= 0)
                return std::make_shared<field_binding>(*session, QString(), n.parts[0]);
        }
        return nullptr;
    };
}

}  // namespace framework
