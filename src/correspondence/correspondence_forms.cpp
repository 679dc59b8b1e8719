#include "correspondence/correspondence_forms.h"

#include "correspondence/m_letter.h"
#include "correspondence/m_mail.h"
#include "correspondence/m_reminder.h"
#include "correspondence/m_tripadv.h"
#include "correspondence/s_inquiry.h"
#include "correspondence/s_spool.h"
#include "correspondence/s_text.h"
#include "framework/forms/form_registry.h"
#include "framework/house_key.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace correspondence {

namespace {

QString text_arg(std::span<const xbase::value> args, size_t i)
{
    return i < args.size() && args[i].is_text() ? args[i].text() : QString();
}

}  // namespace

void register_forms()
{
    using forms::form_registry;
    // m_letter: house org, house firm, identity, number, addressee, letter, contact person
    form_registry::add_form(QStringLiteral("m_letter"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new m_letter({text_arg(args, 0), text_arg(args, 1), text_arg(args, 2), text_arg(args, 3), text_arg(args, 4),
                                text_arg(args, 5), text_arg(args, 6)});
        f->start();
        f->open_letter();
        return f;
    });
    // m_reminder: the due-date list's row values and its handle
    form_registry::add_form(QStringLiteral("m_reminder"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new m_reminder(args);
        f->start();
        return f;
    });
    // m_mail: house org, house firm, the record's identifier, its type letter ("R" without one);
    // a record that is not found opens nothing
    form_registry::add_form(QStringLiteral("m_mail"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new m_mail(text_arg(args, 0), text_arg(args, 1), text_arg(args, 2), text_arg(args, 3));
        f->start();
        if (!f->open_answer()) {
            delete f;
            return nullptr;
        }
        return f;
    });
    // m_remind_m: the multi-house list's row; its tables work in the installation of the row's
    // house for as long as the dialog is open
    form_registry::add_form(QStringLiteral("m_remind_m"), [](std::span<const xbase::value> args) -> nelvform* {
        const std::vector<xbase::value> values = m_reminder::from_house_list(args);
        auto* f = new m_reminder(values, nullptr, QStringLiteral("m_remind_m"));
        f->work_in_house_folder(f->form_house().key());
        f->start();
        return f;
    });
    // s_text: house org, house firm, the caller's handle for pasting (all optional)
    form_registry::add_form(QStringLiteral("s_text"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new s_text(args.size() > 2 ? args[2] : xbase::value());
        f->start();
        // the caller's house, as the house button switches to it
        const QString org = f->session().padded(QStringLiteral("s_firm"), QStringLiteral("org"), text_arg(args, 0));
        const QString firm = f->session().padded(QStringLiteral("s_firm"), QStringLiteral("firm"), text_arg(args, 1));
        if (!org.trimmed().isEmpty() && framework::house_key(org, firm).key() != f->form_house().key()) {
            f->work_in_house_folder(framework::house_key(org, firm).key());
            f->corg = org;
            f->cfirm = firm;
            f->nelv1.set_house(org, firm);
            f->position_house_row();
            f->refresh_form();
        }
        return f;
    });
    // s_inquiry: no parameters; every request opens a new one
    form_registry::add_started<s_inquiry>(QStringLiteral("s_inquiry"));
    // m_tripadv: no parameters; nothing opens once the house has chosen
    form_registry::add_form(QStringLiteral("m_tripadv"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new m_tripadv();
        f->start();
        if (!f->offered()) {
            delete f;
            return nullptr;
        }
        return f;
    });
    form_registry::add_started<s_spool>(QStringLiteral("s_spool"));
}

}  // namespace correspondence
