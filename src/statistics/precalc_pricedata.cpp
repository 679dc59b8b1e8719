/*
 * Does its whole work in the start step: it runs the price-data export for the current year, keeps
 * the file name or the error text for the caller, and marks the form to close.
 */
#include "statistics/precalc_pricedata.h"

#include <stdexcept>

#include "engines/prices/price_data.h"
#include "framework/error_handler.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "platform/os/clock.h"
#include "platform/xbase/text_literal.h"

using namespace engines::prices;

namespace statistics {

using xbase::s;

precalc_pricedata* precalc_pricedata::make()
{
    auto* f = new precalc_pricedata();
    f->start();
    return f;
}

precalc_pricedata::precalc_pricedata(QWidget* parent) : nelvform(QStringLiteral("precalc_pricedata"), parent)
{
    lorgfirm = false;
    on_start([this] {
        const framework::globals& g = framework::g();
        // A blank current organisation or firm is replaced by the installation's, each on its own.
        // The first key passed below is the installation's house in either case.
        const QString orgc = g.run.g_orgc.trimmed().isEmpty() ? g.inst.g_org : g.run.g_orgc;
        const QString firmc = g.run.g_firmc.trimmed().isEmpty() ? g.inst.g_firm : g.run.g_firmc;
        try {
            written = price_data::run(session(), framework::program_folder(), framework::house_key(g.inst.g_org, g.inst.g_firm), framework::house_key(orgc, firmc),
                                      os::clock::today().year());
        } catch (const std::exception& e) {
            // Caught here so that the form still reaches the autoclose mark after a failure.
            failed = QString::fromUtf8(e.what());
            forms::messages::tell(s("precalc_pricedata"), failed, forms::notice_icon::warning, nullptr, form_name());
        }
        setProperty("autoclose", true);  // nothing to show
    });
}

}  // namespace statistics
