/*
 * Runs a configured notification text as a script against the figures of the current run. set_run
 * stores those figures and must come before run, which otherwise shows the script zero bookings,
 * empty texts and autorun off. Each call of run builds its own context, puts the figures and two
 * functions into it, then compiles and executes the text. Errors end up in the run log and as a
 * false result.
 */
#include "engines/sync/notify_commands.h"

#include "engines/common/user_messages.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/expr/context.h"
#include "platform/expr/exposed_object.h"
#include "platform/expr/program.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/xbase/text_literal.h"

namespace engines::sync {

namespace {

using xbase::s;

QString text_arg(expr::args a, std::size_t i)
{
    // The exception ends the script and is caught in run(), so a wrong argument becomes a log
    // line.
    if (a.size() <= i || !a[i].is_text())
        throw expr::runtime_error(s("a text argument is expected"));
    return a[i].text();
}

}  // namespace

void notify_commands::set_run(int booking_count, const QString& warnings, bool autorun, const QString& house)
{
    booking_count_ = booking_count;
    warnings_ = warnings;
    autorun_ = autorun;
    house_ = house;
}

bool notify_commands::run(const QString& command)
{
    expr::context ctx;
    // the defaults: no macros, no EVALUATE(), the step bound of configuration text
    auto self = std::make_shared<expr::exposed_object>(s("m_internet"));
    self->property_value(s("booking_count"), xbase::value(xbase::decimal(booking_count_)));
    self->property_value(s("warnings"), xbase::value(warnings_));
    self->property_value(s("autorun"), xbase::value(autorun_));
    self->property_value(s("house"), xbase::value(house_));
    ctx.set_variable(s("w_this"), expr::handle_of(self));
    ctx.set_function(s("sendmessage"), [this](expr::args a) -> xbase::value {
        // The recipients "A;B" become two lines. Both arguments are checked before sendmessage is
        // called, so a missing text sends nothing.
        QString to = text_arg(a, 0);
        to.replace(u';', s("\r\n"));
        return xbase::value(engines::common::user_messages::sendmessage(config_, framework::g(), s_, to, false, false, text_arg(a, 1)));
    });
    ctx.set_function(s("runlog"), [](expr::args a) -> xbase::value {
        framework::run_log::write(s("in_msg"), text_arg(a, 0));
        return xbase::value(true);
    });
    try {
        // Compiling and running share one try block, and the type of the exception decides which
        // message is logged.
        expr::program::compile_script(command).run(ctx);
        return true;
    } catch (const expr::syntax_error& e) {
        framework::run_log::write(s("in_msg"), s("Notification command does not compile: ") + QString::fromUtf8(e.what()));
    } catch (const expr::runtime_error& e) {
        framework::run_log::write(s("in_msg"), s("Notification command failed: ") + QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        // Takes the remaining standard exceptions, such as one thrown inside a called function, so
        // that they don't leave run().
        framework::run_log::write(s("in_msg"), s("Notification command failed: ") + QString::fromUtf8(e.what()));
    }
    return false;
}

}  // namespace engines::sync
