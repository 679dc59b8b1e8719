#include "articles/cash_link_forms.h"

#include <exception>
#include <memory>
#include <span>

#include "articles/s_pos.h"
#include "articles/w_article.h"
#include "desk_api/reser_pool.h"
#include "desk_api/widgets/blacklist_alert.h"
#include "engines/prices/cash_program.h"
#include "engines/reservation/walkin_import.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

namespace articles {

namespace {

// An import ended by an unexpected error: the run log has it and the clerk is told.
void tell_failure(const std::exception& e)
{
    const QString text = QStringLiteral("Kassenschnittstelle/POS: Walk In\n") + QString::fromUtf8(e.what());
    framework::run_log::write(QStringLiteral("a_pos"), text);
    forms::messages::tell(QStringLiteral("Nelv - Bitte melden / Please notify"), text, forms::notice_icon::warning, nullptr,
                          QStringLiteral("a_pos"));
}

// The walk-in import of every cash point: a form that is never shown. It works in a data
// session of its own with the programs' rules; an unexpected error ends the import, not the
// program. A database another desk holds past the busy wait is no fault of the import: the
// step that ran it is abandoned and told as every desk step meeting it is ("Data in use"),
// and the documents wait for the next import.
void run_walkin_import()
{
    auto inst = nelvform::installation();
    if (!inst)
        return;
    db::session_options o;
    o.triggers = framework::session_rules();
    db::session s(inst, o);
    engines::reservation::walkin_import imp(s, engines::prices::cash_program_for(inst->root()), framework::g());
    imp.tell = [](const QString& caption, const QString& text) {
        forms::messages::tell(caption, text, forms::notice_icon::warning, nullptr, QStringLiteral("a_pos"));
    };
    // the blacklist's hits in the alert window; where no window may open they go to the log
    if (!forms::messages::unattended())
        imp.blacklist_alert = [](const QString& text) { desk_api::show_blacklist_alert(text); };
    try {
        imp.run();
    } catch (const db::error& e) {
        if (e.code() == db::errc::busy || e.code() == db::errc::locked)
            throw;
        tell_failure(e);
    } catch (const std::exception& e) {
        tell_failure(e);
    }
}

// The walk-in import as a form for macros and other forms: it runs while it is made and is
// never shown (its window holds nothing).
class a_pos : public nelvform {
public:
    a_pos() : nelvform(QStringLiteral("a_pos")) { lorgfirm = false; }
};

}  // namespace

void register_cash_link_forms()
{
    using forms::form_registry;
    form_registry::add_started<s_pos>(QStringLiteral("s_pos"));
    form_registry::add_started<w_article>(QStringLiteral("w_article"));
    form_registry::add_form(
        QStringLiteral("a_pos"),
        [](std::span<const xbase::value>) -> nelvform* {
            auto f = std::make_unique<a_pos>();
            f->start();
            run_walkin_import();
            return f.release();
        },
        [](QMdiArea*) { run_walkin_import(); });
    // a reservation form reused while "readpos" is "YY" takes the cash points' new documents
    // first, when the installation's default house is linked
    desk_api::reser_pool::as_reser().import_pos = [] {
        if (framework::g().run.g_old1.left(1) == QLatin1String("1"))
            run_walkin_import();
    };
}

}  // namespace articles
