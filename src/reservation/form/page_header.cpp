/*
 * Builds the strip of a reservation page and fills its two name boxes from the reservation head
 * and the house's guest file. refresh() asks guest_names, which stands on the head s_reser and
 * lets read_house_guest find the guest row and hand it to a callback. The controls are made when
 * the page lays out line(), so refresh() must not run before that.
 */
#include "reservation/form/page_header.h"

#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/path.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace reservation {

namespace {


}  // namespace

// Without a current head row all three names stay empty. The match code is set first and gives way
// to the guest's name3 when guest_rco is blank: with match1 "ABC" and name3 "Sales", a blank
// guest_rco shows "Sales", a filled one "ABC". If the guest is not found, the match code remains.
reser_guest_names guest_names(nelvform& form)
{
    reser_guest_names out;
    db::session& s = form.session();
    db::cursor* head = s.find(QStringLiteral("s_reser"));
    if (!head || !head->on_row())
        return out;
    out.name3 = head->text(QStringLiteral("match1")).trimmed();
    read_house_guest(s, head->text(QStringLiteral("guest_r")), [&](const db::cursor& g) {
        out.guestcode = g.text(QStringLiteral("guestcode"));
        const QString name1 = g.text(QStringLiteral("name1")).trimmed();
        out.name = name1.isEmpty() ? g.text(QStringLiteral("name2")).trimmed() : name1;
        const QString name3 = g.text(QStringLiteral("name3")).trimmed();
        if (!name3.isEmpty() && head->text(QStringLiteral("guest_rco")).trimmed().isEmpty())
            out.name3 = name3;
    });
    return out;
}

bool read_house_guest(db::session& s, const QString& number, const std::function<void(const db::cursor&)>& read)
{
    db::cursor* firm = s.find(QStringLiteral("s_firm"));
    db::cursor* guests = s.find(QStringLiteral("s_guest1"));
    if (number.trimmed().isEmpty() || !firm || !guests || !firm->on_row())
        return false;
    // The guard must stand before set_order, as it restores what it found when the function
    // returns; `read` therefore has to take what it needs during the call.
    db::order_guard keep(guests);
    guests->set_order(QStringLiteral("lkey"));
    // The number is right-aligned to 10 characters behind the house key: "4711" becomes six blanks
    // and "4711".
    const QString key = framework::house_key::of_row(*firm, "orgc", "firmc").key() +
                        number.trimmed().rightJustified(10, u' ');
    if (!guests->seek(key, db::seek_mode::exact))
        return false;
    read(*guests);
    return true;
}

forms::form_builder page_builder(nelvform& form) { return forms::form_builder(form, nullptr, QStringLiteral("s_reser"), QStringLiteral("reg")); }

page_header::page_header(nelvform& form, bool navigator) : form_(form), navigator_(navigator) {}

forms::page_item page_header::line()
{
    using namespace forms;
    std::vector<page_item> items{
        // opened only while a key may be typed: never on these pages
        text(QStringLiteral("reg")).width(110).into(i_reg).then([](QWidget* w) { w->setFocusPolicy(Qt::NoFocus); }).refreshed([this] {
            if (refreshed)
                refreshed();
        }),
        make<shown>(QStringLiteral("d_name2")).stretch(2).then([this](QWidget* w) { d_name2 = forms::control_of(w); }),
        make<shown>(QStringLiteral("d_name3")).stretch(2).then([this](QWidget* w) { d_name3 = forms::control_of(w); })};
    // Without the navigator d_count stays null, so users of the header test it first.
    if (navigator_) {
        items.push_back(label(QStringLiteral("path")));
        items.push_back(make<path>(QStringLiteral("d_count")).into(d_count));
    }
    return row(QStringLiteral("reg"), std::move(items));
}

void page_header::refresh()
{
    const reser_guest_names n = guest_names(form_);
    d_name2->set_value(xbase::value(n.name));
    d_name3->set_value(xbase::value(n.name3));
}

}  // namespace reservation
