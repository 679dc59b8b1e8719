/*
 * Carries the steps that dialogs working on one log share. A derived dialog creates the controls,
 * calls show_start when it opens, then ready before the work and run around it. The engine is
 * looked up by log number each time and no pointer to it is stored.
 */
#include "admin/log_dialog.h"

#include <QScreen>

#include "admin/va_parts.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"

using namespace engines::admin;

namespace admin {

log_dialog::log_dialog(const QString& form, int log, QWidget* parent) : nelvform(form, parent), log_(log)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Enter is Go's (the button is made by the dialog of each kind)
    set_dialog_keys({.enter = [this] {
        // Tested at each key press, because cmdGo is still null while this constructor runs.
        if (cmdGo && cmdGo->isEnabled())
            cmdGo->click();
    }});
}

void log_dialog::show_start(nelvtextbox& from)
{
    if (varnak* v = engine_of(log_)) {
        i_logname->set_value(xbase::value(v->LogLocation()));
        const auto first = v->first_time(session());
        // A log without a first time gives an empty datetime, which ready() refuses until the user
        // enters one.
        from.set_value(xbase::value(first ? *first : xbase::datetime()));
    }
    if (const QScreen* sc = screen())
        move(sc->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

varnak* log_dialog::ready(nelvtextbox& when, const QString& message)
{
    varnak* v = engine_of(log_);
    const xbase::value time = when.value();
    // A missing engine ends in the same message and the same nullptr as an empty time.
    if (v && time.is_datetime() && !time.as_datetime().empty())
        return v;
    forms::messages::tell(varnak::cMsgBoxTitle, message, forms::notice_icon::critical, this, form_name());
    when.setFocus();
    return nullptr;
}

void log_dialog::run(varnak& v, const std::function<void()>& work)
{
    // Created at the first run and reused after that; the dialog is its parent and frees it.
    if (!thermo_)
        thermo_ = new varnakthermo(this);
    thermo_->start();
    // Set before the work starts, since the engine may ask its questions during it.
    v.set_asker(va_asker(this, thermo_));
    work();
    thermo_->hide();
    if (v.ErrorState()) {
        // Cleared before closing, so that the engine does not carry this error into its next use.
        v.lError = false;
        close();
        return;
    }
    cmdCancel->setFocus();
}

}  // namespace admin
