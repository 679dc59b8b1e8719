/*
 * Fills and reads the organisation and house boxes of windows that choose their own house.
 * start_boxes sets both up for the user, change_organisation refills the house box after another
 * organisation is picked, and choose makes the picked house the form's. The listed houses come
 * from a session opened just for the list, while choose looks the house up through the form's own
 * cursor, after the form has moved to the house's folder.
 */
#include "framework/forms/house_pickers.h"

#include <QComboBox>
#include <QLabel>

#include "framework/forms/combo_list_target.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace forms {

QString house_pickers::start_org()
{
    const framework::globals& g = framework::g();
    return (g.user.g_userorg.trimmed().isEmpty() ? framework::house_key::program() : framework::house_key::user()).org();
}

QString house_pickers::start_firm()
{
    const framework::globals& g = framework::g();
    // The user's organisation, not the firm, is tested here as in start_org, so both parts come
    // from the same house and never mix the user's with the program's.
    return (g.user.g_userorg.trimmed().isEmpty() ? framework::house_key::program() : framework::house_key::user()).firm();
}

void house_pickers::fill_organisations(nelv& n, QComboBox& box, const QString& org)
{
    // Such a window has no house row of the framework, yet what it reads for the house it
    // picks (texts, rules, counters) comes from that house's configuration pool.
    n.set_house_scoped(true);
    n.init();
    box.clear();
    combo_list_target t(box);
    n.combobox(QStringLiteral("org"), t);
    int at = -1;
    for (int i = 0; i < box.count(); ++i)
        if (framework::house_key(box.itemData(i).toString(), QString()).org() == org)
            at = i;
    if (at < 0) {
        // An organisation missing from the list is appended with its code as text, so the box does
        // not show a different one.
        box.addItem(org.trimmed(), org);
        at = box.count() - 1;
    }
    box.setCurrentIndex(at);
    box.setEnabled(!framework::g().user.g_r_firm);
}

std::vector<std::pair<QString, QString>> house_pickers::own_houses(const QString& org)
{
    std::vector<std::pair<QString, QString>> out;
    // This session is separate from the form's, which may have moved to another installation, and
    // closes on return; the rows are therefore copied out as strings.
    db::session own(nelvform::installation());
    db::cursor& f = own.open(QStringLiteral("s_firm"), QStringLiteral("s_firm_own"));
    f.set_order(QStringLiteral("lkey"));
    const QString o = f.padded(QStringLiteral("org"), org);
    const QString limit = framework::g().user.g_limitfirm;
    // Only the organisation part of the key is given, so the scan runs over all its houses. The
    // user's limit is tested on the full key, "001002" for "001" and "002".
    f.scan_key({xbase::value(o)}, [&](db::cursor& c) {
        const QString firm = c.text(QStringLiteral("firm"));
        if (framework::house_access::allowed(limit, o + firm))
            out.emplace_back(firm, xbase::rtrim(c.text(QStringLiteral("descript"))));
        return true;
    });
    return out;
}

QString house_pickers::code_of(const QComboBox& box)
{
    const int i = box.currentIndex();
    // With no entry current the index is -1, which gives an empty code.
    return i < 0 ? QString() : box.itemData(i).toString();
}

void house_pickers::fill_houses(QComboBox& box, const QString& org, const QString& keep)
{
    box.clear();
    for (const auto& [code, descript] : own_houses(org))
        box.addItem(code.trimmed() + QStringLiteral(" - ") + descript, code);
    // findData answers -1 for a house that is not listed, for instance one outside the user's
    // limit, and the box then shows none.
    box.setCurrentIndex(box.findData(framework::house_key(org, keep).firm()));
}

QString house_pickers::start_boxes(nelv& n, QComboBox& org, QComboBox& firm, QLabel& d_org)
{
    const QString o = start_org();
    fill_organisations(n, org, o);
    d_org.setText(n.code_descript(QStringLiteral("org"), xbase::value(o)).trimmed());
    fill_houses(firm, o, start_firm());
    // a user bound to one house switches neither
    const bool may_switch = !framework::g().user.g_r_firm;
    org.setEnabled(may_switch);
    firm.setEnabled(may_switch);
    return o;
}

void house_pickers::change_organisation(nelv& n, QComboBox& firm, QLabel& d_org, QString& corg, const QString& org)
{
    // The organisation is brought to its three-character form first, because the name and the
    // house list below are looked up with it.
    corg = framework::house_key(org, {}).org();
    d_org.setText(n.code_descript(QStringLiteral("org"), xbase::value(corg)).trimmed());
    fill_houses(firm, corg, QString());
    // A combo box can make its first added item current by itself, so the selection is cleared
    // explicitly and the user has to choose a house.
    firm.setCurrentIndex(-1);
}

std::vector<std::vector<page_item>> house_pickers::rows(QComboBox*& org, QComboBox*& firm, QLabel*& d_org, QLabel*& d_firm,
                                                        std::vector<std::vector<page_item>> more)
{
    const auto box = [](const char* name, QComboBox*& out) {
        // The inner function keeps `name` as a bare pointer, so the text must outlive the rows;
        // the calls below pass literals.
        return widget([name](QWidget* p) -> QWidget* {
                   auto* b = new QComboBox(p);
                   b->setObjectName(QString::fromLatin1(name));
                   b->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                   return b;
               })
            .into(out);
    };
    const auto description = [](const char* name, QLabel*& out) {
        return widget([name](QWidget* p) -> QWidget* {
                   auto* l = new QLabel(p);
                   l->setObjectName(QString::fromLatin1(name));
                   // Names come from data, so text that looks like markup is shown as it stands.
                   l->setTextFormat(Qt::PlainText);
                   return l;
               })
            .min_width(160)
            .into(out);
    };
    std::vector<std::vector<page_item>> out{{label(QStringLiteral("org")), box("i_org", org), description("d_org", d_org)},
                                            {label(QStringLiteral("firm")), box("i_firm", firm), description("d_firm", d_firm)}};
    // `more` is the function's own copy, so its rows can be moved out.
    for (auto& r : more)
        out.push_back(std::move(r));
    return out;
}

bool house_pickers::choose(nelvform& form, const QString& firm, QLabel& d_firm)
{
    // The order of steps matters: the firm is set before form_house is asked for the key, and the
    // tables are moved before s_firm is fetched, so that the seek runs in the table now in use.
    form.cfirm = framework::house_key({}, firm).firm();
    const QString house = form.form_house().key();
    if (!form.cfirm.trimmed().isEmpty())
        form.work_in_house_folder(house);
    db::cursor* f = form.cursor(QStringLiteral("s_firm"));
    // A blank firm is never sought; it counts as not found and empties the name.
    const bool found = f && !form.cfirm.trimmed().isEmpty() && f->seek(house, db::seek_mode::exact) && f->found();
    d_firm.setText(found ? xbase::rtrim(f->text(QStringLiteral("descript"))) : QString());
    // The house is passed on even when it was not found, so nelv1 stays in step with the form's
    // corg and cfirm.
    form.nelv1.set_house(form.corg, form.cfirm);
    return found;
}

void house_pickers::warn_remote_house(QWidget* owner, const QString& source)
{
    question q;
    q.source = source;
    q.caption = QStringLiteral("Error: Remote database selected");
    q.message = QStringLiteral("Please select local or central Organization/Hostel");
    q.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    q.code = QStringLiteral("2");
    q.icon = notice_icon::warning;
    messages::ask(q, owner);
}

}  // namespace forms
