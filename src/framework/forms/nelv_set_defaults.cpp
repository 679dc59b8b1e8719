#include "framework/forms/nelv_set_defaults.h"

#include "framework/forms/form_control.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"

nelv_set_defaults::nelv_set_defaults(nelv& n) : n_(n)
{
    Init();
}

void nelv_set_defaults::Init()
{
    value1_.assign(10, nullptr);
    value_count = 0;
}

void nelv_set_defaults::add_control(forms::form_control& c)
{
    if (value_count == int(value1_.size()))
        value1_.resize(value1_.size() + 10);
    value1_[size_t(value_count++)] = c.widget();
}

void nelv_set_defaults::set_defaults()
{
    for (int i = 0; i < value_count; ++i) {
        QWidget* w = value1_[size_t(i)];
        forms::form_control* c = forms::control_of(w);
        if (!c || !w->isEnabled() || w->isHidden())
            continue;
        const QString field = c->name().mid(2);
        n_.default_value(field, xbase::value(false));  // positions c_check on the field's rule
        if (!n_.read_check)
            continue;
        const xbase::value v = c->kind() == forms::control_kind::combo_box ? xbase::value(c->display_text()) : c->value();
        db::cursor& rule = n_.c_check();
        if (!rule.lock())
            continue;
        try {
            if (v.is_text())
                rule.replace(QStringLiteral("adefault"), v);
            else if (v.is_numeric())
                rule.replace(QStringLiteral("ndefault"), v);
            else if (v.is_logical())
                rule.replace(QStringLiteral("ndefault"), xbase::value(v.logical() ? 1 : 0));
            else if (v.is_date())
                rule.replace(QStringLiteral("ddefault"), xbase::datetime::from_parts(v.as_date()));
            else if (v.is_datetime())
                rule.replace(QStringLiteral("ddefault"), v);
            // Written at once, over what others changed meanwhile.
            rule.save_row(true);
        } catch (const db::error& e) {
            qCWarning(lc_forms) << "default of" << field << "not remembered:" << e.message();
            rule.revert_row();
        }
        rule.unlock();
    }
}
