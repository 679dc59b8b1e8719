/*
 * Keeps a combo box of house codes in step with an organisation shown in another input of the same
 * form. On a refresh the base class shows the field's value, then the list is refilled from s_firm
 * and the house's name looked up. When the focus comes in, the organisation shown is compared with
 * listed_org_, which rebuild alone sets; a difference empties the code before the base class goes
 * on.
 */
#include "framework/forms/house_code_picker.h"

#include <QLineEdit>
#include <QStandardItemModel>

#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace forms {

house_code_picker::house_code_picker(const QString& name, const QString& org_input, QWidget* parent)
    : nelvcombobox(name, parent), org_input_(org_input)
{
    description_box = new QLineEdit(parent);
    // The prefix is swapped: i_poolfirm gives d_poolfirm. A name without i_ gives d_firm.
    description_box->setObjectName(name.startsWith(QStringLiteral("i_")) ? QStringLiteral("d_") + name.mid(2) : QStringLiteral("d_firm"));
    description_box->setReadOnly(true);
    description_box->setFocusPolicy(Qt::NoFocus);
}

QString house_code_picker::shown_org() const
{
    forms::form_control* o = forms::find_control(form(), org_input_);
    // the house's org as s_firm keys it
    return framework::house_key(o ? o->display_text() : QString(), {}).org();
}

QString house_code_picker::house_name(const QString& org, const QString& firm) const
{
    nelvform* f = form();
    if (!f)
        return {};
    QString name;
    // Both parts pass through house_key to get the form s_firm is keyed by. One row is enough, and
    // without a row the name stays empty.
    f->session().read_rows(QStringLiteral("SELECT descript FROM s_firm WHERE org = ? AND firm = ?"),
                           {xbase::value(framework::house_key(org, firm).org()), xbase::value(framework::house_key(org, firm).firm())},
                           [&](const std::vector<xbase::value>& r) {
                               name = xbase::alltrim(r[0].text());
                               return false;
                           });
    return name;
}

void house_code_picker::rebuild()
{
    nelvform* f = form();
    auto* m = qobject_cast<QStandardItemModel*>(model());
    if (!f || !m)
        return;
    // Refilling the model would disturb the text in the box, so it is kept here and put back at
    // the end. Signals are blocked meanwhile, so that no listener takes the refill for a choice by
    // the user.
    const QString shown = currentText();
    listed_org_ = shown_org();
    blockSignals(true);
    m->removeRows(0, m->rowCount());
    f->session().read_rows(QStringLiteral("SELECT firm, descript FROM s_firm WHERE org = ? ORDER BY org, firm"),
                           {xbase::value(listed_org_)}, [&](const std::vector<xbase::value>& r) {
                               // The limit is tested on org and firm together, as "001002" for org
                               // "001" and firm "002". A house left out still returns true, so
                               // that the read goes on to the next one.
                               if (limited && !framework::house_access::allowed(framework::g().user.g_limitfirm, listed_org_ + r[0].text()))
                                   return true;
                               m->appendRow({new QStandardItem(xbase::rtrim(r[0].text())),
                                             new QStandardItem(xbase::alltrim(r[1].text()))});
                               return true;
                           });
    // This comes before setEditText because dropping the current entry clears the edit text. The
    // old code stays visible even when the new list does not hold it.
    setCurrentIndex(-1);
    setEditText(shown);
    blockSignals(false);
}

void house_code_picker::show_description()
{
    description_box->setText(house_name(shown_org(), currentText()));
    description_box->setCursorPosition(0);
}

void house_code_picker::on_refresh()
{
    // This must come first: rebuild keeps and restores whatever text the box shows at that moment.
    nelvcombobox::on_refresh();  // the field's value shown
    rebuild();
    show_description();
}

void house_code_picker::org_changed()
{
    if (shown_org() == listed_org_)
        return;
    set_value(xbase::value(QString()));
    // The row is written only while the control is enabled and stands on a writable row; otherwise
    // just the shown code is emptied.
    if (isEnabled())
        if (db::cursor* c = table(); c && c->on_row() && !c->is_read_only())
            c->replace(field(), xbase::value(QString()));
    rebuild();
    show_description();
}

bool house_code_picker::when()
{
    org_changed();
    return nelvcombobox::when();
}

bool house_code_picker::valid()
{
    const bool ok = nelvcombobox::valid();
    // The name follows the text in the box even when the base class refused it.
    show_description();
    return ok;
}

}  // namespace forms
