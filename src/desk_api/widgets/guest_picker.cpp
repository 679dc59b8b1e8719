/*
 * Connects push buttons to the guest form and resolves a typed name to a guest number. Every
 * opening goes through open(), which builds the arguments from the caller's house and box and
 * leaves the window itself to the kept picker. The two open_new variants then ask the returned
 * form for a new guest or contact through its guest_operations interface. take_by_name() writes
 * the number when exactly one guest matches, and otherwise empties box and field and queues an
 * open().
 */
#include "desk_api/widgets/guest_picker.h"

#include <QPushButton>
#include <QRegularExpression>

#include "desk_api/guest_operations.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/kept_picker.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/date.h"

namespace desk_api::guest_picker {

namespace {

const QString guest_form = QStringLiteral("s_guest");

// Null when the form's bar is of another type, which editing() reads as not editing.
nelvbtns* bar_of(const nelvform& f) { return qobject_cast<nelvbtns*>(f.bar_widget()); }

}  // namespace

void wire(QPushButton& button, std::function<void()> click, std::function<void()> right_click)
{
    button.setEnabled(forms::form_registry::has(guest_form));
    QObject::connect(&button, &QPushButton::clicked, &button, std::move(click));
    button.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&button, &QWidget::customContextMenuRequested, &button, [&button, r = std::move(right_click)](const QPoint&) {
        // The enabled state is read when the menu is requested, so the second action follows the
        // button's current state.
        if (button.isEnabled())
            r();
    });
}

nelvform* kept(const QPushButton& button) { return forms::kept_picker::kept(button); }

bool take_by_name(db::cursor& guests, const QString& house, db::cursor& row, const QString& field, forms::form_control& box,
                  QPushButton& button, nelvform& caller)
{
    // A value that is not text counts as an empty name, and the pattern below accepts empty text
    // as well as digits. Both therefore leave through the same early return.
    const QString name = box.value().is_text() ? box.value().text().trimmed().toUpper() : QString();
    static const QRegularExpression number(QStringLiteral("^\\d*$"));
    if (number.match(name).hasMatch())
        return false;
    const framework::house_key file = framework::house_key::of_key(house);
    QString found;
    int matches = 0;
    {
        db::order_guard keep(guests);
        guests.set_order(QStringLiteral("match1"));
        // the name's first letters: the key text stops inside the match field
        for (guests.seek(guests.key_of({file.org(), file.firm()}) + name); !guests.eof() && matches < 2; guests.skip()) {
            // The walk can run on past the last fitting row, so house and prefix are checked on
            // each row before it counts.
            if (framework::house_key::of_row(guests) != file ||
                !guests.text(QStringLiteral("match1")).toUpper().startsWith(name))
                break;
            found = guests.text(QStringLiteral("guest"));
            ++matches;
        }
    }
    if (matches != 1)
        found.clear();
    // The field gets the number right-aligned to its width, while the box shows it trimmed. An
    // empty result clears both.
    row.replace(field, xbase::value(row.right_aligned(field, found)));
    box.set_value(xbase::value(found.trimmed()));
    if (found.isEmpty()) {
        const QString target = box.name();
        // Queued, so the picker opens from the event loop after this function has returned. The
        // button is the context object: if it is destroyed first, the call is dropped. The caller
        // is held by reference and has to live until then.
        QMetaObject::invokeMethod(
            &button, [&button, &caller, target] { open(button, caller, target); }, Qt::QueuedConnection);
    }
    return true;
}

bool editing(const nelvform& f)
{
    const nelvbtns* bar = bar_of(f);
    return bar && bar->editmode();
}

nelvform* open(QPushButton& button, nelvform& caller, const QString& box)
{
    const auto args = forms::kept_picker::args_for(caller.corgc(), caller.cfirmc(), box, caller);
    return forms::kept_picker::open(button, caller, guest_form, args);
}

void release(QPushButton& button) { forms::kept_picker::release(button, forms::kept_picker::on_release::stay_open); }

nelvform* open_new(QPushButton& button, nelvform& caller, const QString& box)
{
    nelvform* f = open(button, caller, box);
    // The cast gives null both for a failed open and for a form without this interface, so the
    // extra step is simply skipped.
    if (auto* guests = dynamic_cast<guest_operations*>(f))
        guests->add_guest();
    return f;
}

nelvform* open_new_contact(QPushButton& button, nelvform& caller, const QString& box, const QString& master)
{
    nelvform* f = open(button, caller, box);
    if (auto* guests = dynamic_cast<guest_operations*>(f))
        guests->add_contact(master);
    return f;
}

}  // namespace desk_api::guest_picker
