#include "framework/forms/s_card_zonebox.h"

#include "framework/forms/nelvform.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"

s_card_zonebox::s_card_zonebox(const QString& name, QWidget* parent, const QString& source)
    : nelvcheckbox(name, parent, source)
{
}

void s_card_zonebox::got_focus()
{
    nelvcheckbox::got_focus();
    comment = isChecked() ? QStringLiteral("X") : QString();
}

bool s_card_zonebox::valid()
{
    nelvform* f = form();
    db::cursor* card = f ? f->cursor(QStringLiteral("s_card")) : nullptr;
    const bool open_card = card && card->on_row() && card->get(QStringLiteral("issued")).empty();
    if (open_card && f->property("allow_edit").toBool()) {
        write_source();   // Valid may run before the value reached the row (a grid's cell)
        try {
            card->save_row();
        } catch (const db::error& e) {
            // Not saved (the card changed meanwhile, or the table refused): nothing of the
            // change stays, so the tick shows what the card holds.
            qCWarning(lc_forms) << objectName() << e.what();
            card->revert_row();
            setChecked(comment == QLatin1String("X"));
            return false;
        }
        return nelvcheckbox::valid();
    }
    setChecked(comment == QLatin1String("X"));
    write_source();   // the row holds the tick it had
    return false;
}
