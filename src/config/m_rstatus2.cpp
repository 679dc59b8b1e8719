/*
 * Presets the gender of one room over a range of days. init shows the value stored for the first
 * day, a change of the picker updates the name beside it, and write stores what chosen makes of
 * the picker's text through the day_status engine. No table is bound to the picker, so nothing is
 * stored before write runs.
 */
#include "config/m_rstatus2.h"

#include <QFormLayout>
#include <QHBoxLayout>

#include "engines/availability/day_status.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace config {

namespace {

// The gender list of the field "sex", bound to no table: the dialog reads the choice.
class gender_box : public nelvcombobox {
public:
    using nelvcombobox::nelvcombobox;
    db::cursor* table() const override { return nullptr; }
};

}  // namespace

m_rstatus2::m_rstatus2(const xbase::date& day, const QString& room_code, const QString& orgfirm, QWidget* parent)
    : day_status_dialog(QStringLiteral("m_rstatus2"), day, orgfirm, parent), room(session().padded(QStringLiteral("s_room"), QStringLiteral("room"), room_code))
{
    nelvcombobox* sex = nullptr;
    build_.add_rows(*rows, *this, {forms::picker(QStringLiteral("sex")).unbound().as<gender_box>().into(sex)});
    i_sex = sex;
    // The name label is looked up by its object name, so this has to follow add_rows, which
    // creates it.
    d_sex = findChild<nelvdescript*>(QStringLiteral("d_sex"));
    connect(i_sex, &QComboBox::currentTextChanged, this, [this] { d_sex->set_value(xbase::value(i_sex->description())); });
    set_designed_size(420, 200);
}

void m_rstatus2::init()
{
    day_status_dialog::init();
    const int stored = engines::availability::day_status::gender(session(), framework::house_key(corg, cfirm), room, first_day());
    // Both 0 and 4 show as a blank picker: a stored 2 reads "2", a stored 4 reads empty and is
    // saved as 4 again.
    i_sex->set_value(xbase::value(stored != 0 && stored != 4 ? QString::number(stored) : QString()));
    // Set by hand because currentTextChanged stays silent when the text does not change, for
    // example from blank to blank.
    d_sex->set_value(xbase::value(i_sex->description()));
    i_date2->setFocus();
}

int m_rstatus2::chosen() const
{
    bool number = false;
    const int code = xbase::alltrim(i_sex->currentText()).toInt(&number);
    // "3 " gives 3; an empty text, "x" and "7" all give 4.
    return number && code >= 1 && code <= 6 ? code : 4;
}

void m_rstatus2::write(const xbase::date& first, const xbase::date& last)
{
    engines::availability::day_status::write_gender(session(), framework::house_key(corg, cfirm), room, first, last, chosen(), framework::g().user.g_user);
}

}  // namespace config
