#include "guests/guests_forms.h"

#include <QMdiArea>

#include "guests/guest_target.h"

#include "engines/guests/customer_merge.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_object.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "guests/blacklist.h"
#include "guests/m_guest.h"
#include "guests/m_pca.h"
#include "guests/s_black.h"
#include "guests/s_guest.h"
#include "guests/s_guest7.h"
#include "guests/w_black.h"
#include "guests/w_gimport.h"
#include "guests/w_mysql.h"
#include "guests/w_import.h"
#include "guests/w_merge.h"
#include "guests/x_callerid.h"

using namespace engines::guests;

namespace guests {

namespace {

QString text_arg(std::span<const xbase::value> args, size_t i)
{
    return args.size() > i && args[i].is_text() ? args[i].text() : QString();
}

}  // namespace

void register_forms()
{
    // s_guest with (organisation, house): the guest file of that house; with (organisation,
    // house, target box, calling form) the picker that takes a guest into the box named on the
    // calling form (a form object), closing itself when done.
    forms::form_registry::add_form(QStringLiteral("s_guest"), [](std::span<const xbase::value> args) -> nelvform* {
        s_guest::options o;
        o.org = text_arg(args, 0);
        o.firm = text_arg(args, 1);
        if (args.size() > 3 && args[3].is_object())
            if (const auto caller = std::dynamic_pointer_cast<const forms::form_object>(args[3].as_object()); caller && caller->form())
                if (forms::form_control* box = forms::find_control(caller->form(), text_arg(args, 2)))
                    o.target = std::make_shared<control_target>(*caller->form(), *box);
        auto* f = new s_guest(o);
        if (o.target)
            f->setAttribute(Qt::WA_DeleteOnClose);
        f->start();
        return f;
    });
    forms::form_registry::add_form(
        QStringLiteral("m_guest"),
        [](std::span<const xbase::value>) -> nelvform* {
            // its answer is the property "status" once it closed
            auto* f = new m_guest;
            f->start();
            return f;
        },
        [](QMdiArea*) { m_guest::ask(); });
    forms::form_registry::add_form(
        QStringLiteral("s_pca"),
        [](std::span<const xbase::value> args) -> nelvform* {
            auto* f = new m_pca(text_arg(args, 0));
            f->start();
            return f;
        },
        [](QMdiArea*) {});

    // The blacklist: its form, the alert of its check (with the text to show), and the
    // check itself as the one check of the forms that take a guest.
    // w_black: the exchange of blacklist entries and guests, opened without arguments.
    forms::form_registry::add_form(QStringLiteral("w_black"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new w_black;
        f->start();
        return f;
    });
    // w_mysql: the copy of the databases to a MySQL server, opened by name.
    forms::form_registry::add_form(QStringLiteral("w_mysql"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new w_mysql;
        f->start();
        return f;
    });
    // w_gimport: guests from a spreadsheet, opened without arguments.
    forms::form_registry::add_form(QStringLiteral("w_gimport"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new w_gimport;
        f->start();
        return f;
    });
    // w_import: guests of other installations' guest files, opened without arguments.
    forms::form_registry::add_form(QStringLiteral("w_import"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new w_import;
        f->start();
        return f;
    });
    // x_callerid: caller identification on the workstation's telephone line.
    forms::form_registry::add_form(QStringLiteral("x_callerid"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new x_callerid;
        f->start();
        return f;
    });
    // w_merge: the merge of duplicate guests, opened without arguments.
    forms::form_registry::add_form(QStringLiteral("w_merge"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new w_merge;
        f->start();
        // a level that cannot merge is told so, and the window does not open
        if (!may_merge(framework::g().user.g_seclevel)) {
            forms::messages::tell(f->caption(), f->refusal_text(QStringLiteral("level")), forms::notice_icon::warning, nullptr,
                                  f->form_name());
            delete f;
            return nullptr;
        }
        return f;
    });
    forms::form_registry::add_form(QStringLiteral("s_black"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new s_black;
        f->start();
        return f;
    });
    forms::form_registry::add_form(
        QStringLiteral("m_black"),
        [](std::span<const xbase::value> args) -> nelvform* {
            auto* f = new m_black(text_arg(args, 0));
            f->start();
            return f;
        },
        [](QMdiArea*) {});
    install_blacklist_check();

    // The special-prices page, also for the code editors of guest categories and rate
    // codes, which install it by class name.
    forms::form_registry::add_page(QString::fromLatin1(s_guest7::page_class), [](nelvform& form, QWidget* host) -> QWidget* {
        return forms::make_page<s_guest7>(form, host);
    });
}

}  // namespace guests
