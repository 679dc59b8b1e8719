/*
 * Lets the guest picker write into a box of another form without keeping that form alive: caller
 * and box are held by QPointer, which turns null when either is destroyed, so the methods test for
 * that first. The picker's questions (alive, accepts_input, position_value) and the final paste
 * share the same tests for the cash input and its entry code. Neighbouring boxes are looked up by
 * name at each call, never stored.
 */
#include "guests/guest_target.h"

#include <QApplication>
#include <QKeyEvent>

#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"

namespace guests {

guest_target::~guest_target() = default;

control_target::control_target(nelvform& caller, forms::form_control& box) : caller_(&caller), box_(box.widget()) {}

bool control_target::alive() const { return caller_ && box_; }

QString control_target::guest_house() const { return caller_ ? caller_->guest_house_key().key() : QString(); }

forms::form_control* control_target::sibling(const QString& name) const
{
    if (!box_ || !box_->parentWidget())
        return nullptr;
    // Only direct children of the box's own parent are searched, so a box of the same name
    // elsewhere on the form is not found.
    for (QObject* o : box_->parentWidget()->children())
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return forms::control_of(o);
    return nullptr;
}

bool control_target::cash_input() const { return box_ && box_->objectName().compare(QLatin1String("f_pos_input"), Qt::CaseInsensitive) == 0; }

bool control_target::cash_code_ok() const
{
    forms::form_control* sort = sibling(QStringLiteral("f_pos_sort"));
    // Without a selector beside the box there is nothing to restrict, so the input counts as
    // allowed; with one, "501" passes and "401" does not.
    if (!sort)
        return true;
    const QString code = sort->display_text();
    return code.startsWith(QLatin1String("50")) || code.startsWith(QLatin1String("60"));
}

bool control_target::accepts_input() const
{
    if (!alive())
        return false;
    // The cash input goes by its entry code and its own enabled state; the bar's edit mode plays
    // no part here.
    if (cash_input())
        return cash_code_ok() && box_->isEnabled();
    auto* bar = qobject_cast<nelvbtns*>(caller_->bar_widget());
    // A form without such a bar has no edit mode to wait for and takes input at once.
    return !bar || bar->editmode();
}

bool control_target::enabled() const { return alive() && box_->isEnabled(); }

QString control_target::position_value() const
{
    if (!alive())
        return {};
    if (cash_input() && sibling(QStringLiteral("f_pos_sort")) && !cash_code_ok())
        return {};
    const xbase::value v = forms::control_of(box_)->value();
    return v.is_text() ? v.text().trimmed() : QString();
}

bool control_target::type(forms::form_control& c, const QString& value)
{
    // The value is set first and then confirmed, so the box's validation sees the new number.
    forms::set(c, xbase::value(value));
    return forms::confirm(c);
}

bool control_target::paste(const QString& guest, const QString& guestma)
{
    if (!alive())
        return false;
    forms::form_control& box = *forms::control_of(box_);
    const QString name = box_->objectName().toLower();
    if (cash_input()) {
        box.set_value(xbase::value(guest));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // sendEvent delivers the key before it returns, so the box has handled the number as if
        // Enter had been pressed by the time paste answers.
        QApplication::sendEvent(box_, &press);
        return true;
    }
    const bool reservation = caller_->form_name().compare(QLatin1String("s_reser"), Qt::CaseInsensitive) == 0;
    const bool contact = !guestma.trimmed().isEmpty();
    if (reservation && (name == u"i_guest_r" || name == u"i_guest_g")) {
        if (!contact)
            return type(box, guest), true;
        // For a contact the main box takes the master and the box beside it the contact: guest 12
        // of master 7 puts 7 into i_guest_r and 12 into i_guest_rco.
        type(box, guestma);
        if (forms::form_control* co = sibling(name + QStringLiteral("co"))) {
            type(*co, guest);
            co->refresh();
        }
        return true;
    }
    if (reservation && (name == u"i_guest_rco" || name == u"i_guest_gco")) {
        // Dropping the last two characters leads from i_guest_rco to i_guest_r. A contact is
        // accepted only if that box already holds its master; an empty master box refuses every
        // guest.
        forms::form_control* master = sibling(name.left(name.size() - 2));
        const xbase::value m = master ? master->value() : xbase::value();
        const QString mtext = m.is_text() ? m.text().trimmed() : QString();
        if (mtext.isEmpty() || mtext != guestma.trimmed())
            return false;
        type(box, guest);
        return true;
    }
    type(box, guest);
    return true;
}

}  // namespace guests
