// The address entry of the supplier form's page 2: the match code and its candidates from
// the names and the city, the salutation from its code and the second name line, the
// country from the nation, post code and city from each other through the post-code table
// (the guest file's `zip` helper), and the composed address line. Every rule writes into
// the buffered supplier; nothing is stored before the bar saves.
#include "accounting/s_suppli.h"

#include "engines/accounting/supplier_store.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/post_code_steps.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace accounting {

using engines::accounting::supplier_store;
using xbase::s;

forms::page_item s_suppli::address_rows()
{
    using namespace forms;
    const auto line = [](page_item a, page_item b) { return row(QString(), {std::move(a).stretch(1), std::move(b).stretch(1)}); };
    const auto list = [](const char* field) { return forms::text(QString::fromLatin1(field)).as<list_box>(); };
    const auto t = [](const char* field) { return forms::text(QString::fromLatin1(field)); };
    const auto p = [](const char* field) { return picker(QString::fromLatin1(field)); };
    // the nation, country, line code and state are passed over by the tab key
    const auto no_tab = [](QWidget* w) { w->setFocusPolicy(Qt::ClickFocus); };
    const auto bank = [this](page_item i) {
        return std::move(i).gate([this] { return bank_right_; }).refreshed([this] { mask_bank_data(); });
    };
    std::vector<std::vector<page_item>> left{
        {label(s("suppli")), t("suppli").into(i_suppli).width(100)},
        {label(s("name1")), t("name1").into(i_name1).valid([this] { name_left("name1"); })},
        {label(s("name2")), t("name2").into(i_name2).valid([this] { name_left("name2"); })},
        {label(s("street")), t("street")},
        {label(s("city")), line(list("zip").into(i_zip).entered([this] { zip_entered(); }).valid([this] { zip_left(); }),
                                list("city").into(i_city).entered([this] { city_entered(); }).valid([this] { city_left(); }))},
        {label(s("state")), p("state").into(i_state).then(no_tab).valid([this] { one_line(); })},
        {label(s("nation1")), p("nation1").into(i_nation1).then(no_tab).valid([this] { nation1_left(); })},
        {label(s("country")), t("country").into(i_country).then(no_tab).valid([this] {
             keep_country();
             one_line();
         })},
        {label(s("zip_city_c")), p("zip_city_c").into(i_zip_city_c).then(no_tab).valid([this] { one_line(); }).refreshed([this] { one_line(); })},
        {label(s("zip_city")), t("zip_city").into(i_zip_city)},
        {label(s("salutation")),
         row(QString(), {forms::text(s("salutation"))
                             .unbound()
                             .as([](const QString& name, QWidget* parent) -> QWidget* {
                                 return new list_box(name, parent, QString(), forms::bound_combo::pick::on_leaving,
                                                     forms::bound_combo::entry::picked);
                             })
                             .into(i_salutation)
                             .fixed_width(28)
                             .valid([this] { salutation_left(); }),
                         t("salutation").named(s("i_salut2")).into(i_salut2).stretch(1)})},
        {label(s("match1")), list("match1").into(i_match1).entered([this] { match1_entered(); }).valid([this] { match1_left(); })},
        {label(s("match2")), p("match2")},
    };
    std::vector<std::vector<page_item>> right{
        {label(s("phone")), t("phone")},
        {label(s("phone2")), t("phone2")},
        {label(s("fax")), t("fax")},
        {label(s("email")), t("email")},
        {label(s("bank")), bank(t("bank"))},
        {label(s("bankcode")), bank(p("bankcode"))},
        {label(s("account")), bank(t("account").into(i_account))},
        {label(s("accountn")), bank(t("accountn"))},
        {label(s("jbtext1")), t("jbtext1")},
        {label(s("autopay")), p("autopay")},
        {label(s("duedays")), t("duedays").width(60)},
    };
    return columns(stack({keys({s("org"), s("firm")}), forms::grid(std::move(left))}), forms::grid(std::move(right)));
}

// --- match code and salutation -------------------------------------------------------------

void s_suppli::name_left(const char* field)
{
    // the first name line filled in sets a blank match code
    if (!text("match1").trimmed().isEmpty())
        return;
    const QString m = supplier_store::match_default(text(field));
    if (!m.isEmpty() && put("match1", m) && i_match1)
        i_match1->refresh();
}

void s_suppli::match1_entered()
{
    const QString shown = i_match1->currentText();
    i_match1->clear_list();
    for (const QString& c : supplier_store::match_candidates(text("name1"), text("name2"), text("city")))
        i_match1->addItem(c, QStringList{c});
    i_match1->setEditText(shown);
}

void s_suppli::match1_left()
{
    // a typed match code is stored as typed
    put("match1", i_match1->currentText());
    i_match1->refresh();
}

void s_suppli::fill_salutations()
{
    if (!i_salutation)
        return;
    const bool was = i_salutation->blockSignals(true);
    i_salutation->clear();
    i_salutation->addItem(QString(), QStringList{});
    for (bool more = nelv1.code_list(s("SR"), s("salutation")); more; more = nelv1.code_list(s("NR"), s("salutation"))) {
        const QString code = xbase::rtrim(nelv1.c_code().text(s("code")));
        const QString descript = xbase::rtrim(nelv1.code_descript(s("salutation"), xbase::value(code)));
        i_salutation->addItem(code + s("  ") + descript, QStringList{code, descript});
    }
    i_salutation->setCurrentIndex(0);
    i_salutation->blockSignals(was);
}

void s_suppli::salutation_left()
{
    const QStringList row = i_salutation->itemData(i_salutation->currentIndex()).toStringList();
    if (row.isEmpty() || row.value(0) == xbase::rtrim(text("salutation")))
        return;
    const QString code = row.value(0);
    QString abbr;
    if (nelv1.code(s("salutation"), xbase::value(code)) && nelv1.readcode_d())
        abbr = nelv1.c_code_d().text(s("abbr"));
    const QString built = supplier_store::salutation(row.value(1), abbr, text("name2"));
    if (xbase::rtrim(text("salutation")) != built && put("salutation", built) && i_salut2)
        i_salut2->refresh();
}

// --- nation and country ------------------------------------------------------------------

void s_suppli::nation1_left()
{
    const QString nation = text("nation1");
    if (nation != nation1_shown_) {
        nation1_shown_ = nation;
        const QString d = nelv1.code_descript(s("nation1"), xbase::value(nation));
        if (put("country", supplier_store::country_of(nation, framework::g().inst.g_home, d)) && i_country)
            i_country->refresh();
    }
    one_line();
}

void s_suppli::keep_country()
{
    // a foreign nation with a name gives the country; a typed one stays only otherwise
    const QString nation = text("nation1");
    if (!editing() || nation.trimmed().isEmpty() || session().padded(s("s_suppli"), s("nation1"), nation) == session().padded(s("s_suppli"), s("nation1"), framework::g().inst.g_home))
        return;
    const QString d = nelv1.code_descript(s("nation1"), xbase::value(nation)).trimmed();
    if (d.isEmpty())
        return;
    if (put("country", d.toUpper()) && i_country)
        i_country->refresh();
}

void s_suppli::one_line()
{
    if (!editing() || !i_zip_city_c || !i_zip_city)
        return;
    const QString code = i_zip_city_c->value().text().trimmed();
    if (code.isEmpty() || !nelv1.code(s("zip_city_c"), xbase::value(code)))
        return;
    if (code == u"99") {
        i_zip_city->setEnabled(true);
        return;
    }
    const auto line = supplier_store::address_line(code, i_nation1->value().text(), framework::g().inst.g_home,
                                                   i_zip->currentText(), i_city->currentText(), i_state->value().text());
    if (!line)
        return;
    i_zip_city->setEnabled(false);
    if (put("zip_city", *line))
        i_zip_city->refresh();
}

void s_suppli::reset_address()
{
    if (i_city && i_zip && i_state)
        post_codes().reset();
    nation1_shown_ = text("nation1");
    if (i_salutation && i_salutation->count() == 0)
        fill_salutations();
    if (i_match1)
        i_match1->clear_list();
    if (editing()) {
        keep_country();
        one_line();
    } else if (i_zip_city) {
        i_zip_city->setEnabled(false);
    }
}

// --- post code and city --------------------------------------------------------------------

forms::post_code_steps& s_suppli::post_codes()
{
    if (!post_codes_) {
        post_codes_ = std::make_unique<forms::post_code_steps>(Zip1, *i_zip, *i_city, *i_state, [this] { return i_nation1->value().text(); },
                                                               No_Zip_City_Computation);
        post_codes_->zip_from_row = supplier_store::zip_from_city_row;
    }
    return *post_codes_;
}

void s_suppli::city_entered() { post_codes().city_entered(); }

void s_suppli::zip_entered() { post_codes().zip_entered(); }

void s_suppli::zip_left()
{
    post_codes().zip_left();
    one_line();
}

void s_suppli::city_left()
{
    post_codes().city_left();
    // the city gives a blank match code, unless the house takes it from elsewhere
    if (text("match1").trimmed().isEmpty() && supplier_store::city_sets_match(house_field_matchdef())) {
        const QString m = supplier_store::match_default(text("city"));
        if (!m.isEmpty() && put("match1", m) && i_match1)
            i_match1->refresh();
    }
    one_line();
}

QString s_suppli::house_field_matchdef() const
{
    db::cursor* f = cursor(s("s_firm"));
    return f && f->on_row() && f->field_index(s("matchdef")) >= 0 ? f->text(s("matchdef")) : QString();
}

}  // namespace accounting
