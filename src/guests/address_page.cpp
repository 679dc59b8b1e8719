#include "guests/address_page.h"

#include <algorithm>

#include <QHeaderView>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include "engines/guests/guest_rules.h"
#include "framework/forms/combo_list_target.h"
#include "framework/forms/drawing_held.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvingridchild.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "guests/guest_services.h"
#include "guests/m_pca.h"
#include "guests/s_guest.h"
#include "guests/salutation_list.h"
#include "platform/db/cursor.h"
#include "platform/db/key_range.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/soundex.h"

using namespace engines::guests;

namespace guests {

namespace {

// The guest's ccname holds the street's building, floor and door one after the other.
constexpr int street_building = 10, street_floor = 4, street_door = 4;

enum box_kind { k_name1, k_lastname, k_firstname, k_city };

constexpr int max_duplicates = 500;

QString rtrim(const QString& s) { return xbase::rtrim(s); }

}  // namespace

xbase::value birth_box::value() const
{
    xbase::value v = forms::hooked<nelvtextbox>::value();
    if (!v.is_date() || v.as_date().empty())
        return v;
    // a typed year of two digits: no run of four digits in the text
    static const QRegularExpression four(QStringLiteral("\\d{4}"));
    if (four.match(text()).hasMatch())
        return v;
    // A date set into the box (not typed) comes back whole, whatever its text shows.
    if (v.as_date() != xbase::ctod(text(), framework::settings().values))
        return v;
    const xbase::date d = v.as_date();
    const int year = birth_century_year(d.year() % 100, os::clock::today());
    return xbase::value(xbase::date::from_ymd(year, d.month(), d.day()));
}

address_page::address_page(s_guest& form, QWidget* host)
    : forms::form_page(form, host, QString::fromLatin1(page_class)), Zip1(form.session()), guests_(form)
{
    search_timer_ = new QTimer(this);
    search_timer_->setSingleShot(true);
    search_timer_->setInterval(search_pause_ms);
    connect(search_timer_, &QTimer::timeout, this, [this] {
        // never within a save (a question it asks runs the event loop)
        if (guests_.session().transaction_level() > 0)
            search_timer_->start();
        else
            search_duplicates();
    });
    build();
    mode_from_house();
}

void address_page::start_page()
{
    show();
    refresh_page();
}

void address_page::build()
{
    using namespace forms;
    // the hidden house keys, the address left, the possible duplicates right
    form_builder(guests_, nullptr, QStringLiteral("s_guest"))
        .place(*this, row(QString(), {keys({QStringLiteral("org"), QStringLiteral("firm")}), address().stretch(3), duplicates().stretch(2)}));
    i_guest->alignright = 10;  // right-aligned in its 10 characters
    i_name2->focus = true;
    // reached by the mouse only: they follow from the region and the address format
    for (QWidget* w : {static_cast<QWidget*>(i_nation1), static_cast<QWidget*>(i_country), static_cast<QWidget*>(i_state),
                       static_cast<QWidget*>(i_zip_city_c)})
        w->setFocusPolicy(Qt::ClickFocus);
    i_match2->installEventFilter(this);
}

// The address: a prompt and its input (or two side by side) per row, what leaving each box
// does beyond storing its value with it.
forms::page_item address_page::address()
{
    using namespace forms;
    const auto line = [](page_item a, page_item b) { return row(QString(), {std::move(a).stretch(1), std::move(b).stretch(1)}); };
    // an editable list the page fills, bound like a text box
    const auto list = [](const char* field) { return forms::text(QString::fromLatin1(field)).as<list_box>(); };
    const auto t = [](const char* field) { return forms::text(QString::fromLatin1(field)); };
    const auto p = [](const char* field) { return picker(QString::fromLatin1(field)).no_description(); };
    std::vector<std::vector<page_item>> rows{
        {label(QStringLiteral("guest")), t("guest").into(i_guest)},
        {label(QStringLiteral("name1")), t("name1").into(i_name1).valid([this] {
             match_rule(k_name1);
             blacklist_check();
         })},
        {label(QStringLiteral("name2")), t("lastname").named(QStringLiteral("i_name2")).into(i_name2).valid([this] {
             full_name();
             match_rule(k_lastname);
             search_soon();
             blacklist_check();
         })},
        {label(QStringLiteral("firstname")), t("firstname").into(i_firstname).valid([this] {
             full_name();
             match_rule(k_firstname);
             search_soon();
             blacklist_check();
         })},
        {label(QStringLiteral("name3")), t("name3").into(i_name3).valid([this] { blacklist_check(); })},
        {label(QStringLiteral("street")), t("street").into(i_street).valid([this] {
             street_left();
             blacklist_check();
         })},
        // number, building, floor and door: the building, floor and door are parts of ccname
        {space(0), row(QString(), {t("ccexpire").named(QStringLiteral("i_streetnum")).into(i_streetnum),
                                   t("streetbld").unbound().into(i_streetbld).valid([this] { slice_left(i_streetbld, 0, street_building); }),
                                   t("streetfl").unbound().into(i_streetfl).valid([this] { slice_left(i_streetfl, street_building, street_floor); }),
                                   t("streetdo").unbound().into(i_streetdo).valid([this] { slice_left(i_streetdo, street_building + street_floor, street_door); })})},
        {label(QStringLiteral("nation2")), line(p("nation2").into(i_nation2).valid([this] { nation2_left(); }),
                                                p("nation1").into(i_nation1).valid([this] { nation1_left(text("nation1") != nation1_shown_); }))},
        {label(QStringLiteral("country")), t("country").into(i_country).valid([this] {
             keep_country();
             one_line();
         })},
        {label(QStringLiteral("city")), line(list("zip").into(i_zip).entered([this] { zip_entered(); }).valid([this] { zip_left(); }),
                                             list("city").into(i_city).entered([this] { city_entered(); }).valid([this] { city_left(); }))},
        {label(QStringLiteral("state")), line(p("state").into(i_state).valid([this] { one_line(); }),
                                              p("zip_city_c").into(i_zip_city_c).valid([this] { one_line(); }))},
        {label(QStringLiteral("zip_city")), t("zip_city").into(i_zip_city)},
        {label(QStringLiteral("language")), p("language").into(i_language).valid([this] { language_left(); })},
        // the salutation's code picks the salutation line i_salut2 writes
        {label(QStringLiteral("salutation")),
         line(forms::text(QStringLiteral("salutation"))
                  .unbound()
                  .as([](const QString& name, QWidget* parent) -> QWidget* {
                      return new list_box(name, parent, QString(), bound_combo::pick::on_leaving, bound_combo::entry::picked);
                  })
                  .into(i_salutation)
                  .valid([this] { salutation_left(); }),
              t("salutation").named(QStringLiteral("i_salut2")).into(i_salut2).valid([this] { fill_salutations(); }))},
        {label(QStringLiteral("salut1")), t("salut1").into(i_salut1)},
        {label(QStringLiteral("match1")), list("match1").into(i_match1).entered([this] { match1_entered(); }).valid([this] { match1_left(); })},
        {label(QStringLiteral("match2")), t("match2").into(i_match2).valid([this] { match2_left(); })},
        {label(QStringLiteral("guestcode")), p("guestcode").into(i_guestcode)},
        {label(QStringLiteral("phone")), t("phone").into(i_phone)},
        {label(QStringLiteral("phone2")), t("phone2").into(i_phone2)},
        {label(QStringLiteral("fax")), t("fax").into(i_fax)},
        {label(QStringLiteral("email")), t("email").into(i_email).valid([this] { blacklist_check(); })},
        {label(QStringLiteral("user01")), p("user01").into(i_user01)},
        {label(QStringLiteral("user02")), p("user02").into(i_user02)},
        {label(QStringLiteral("birth")), t("birth").as<birth_box>().into(i_birth)},
    };
    // the rows at the top, the room below them
    std::vector<int> stretch(rows.size() + 1, 0);
    stretch.back() = 1;
    return grid(std::move(rows)).row_stretch(std::move(stretch)).margins(9, 9, 9, 9);
}

// The possible duplicates: by sound or by match code, a double click takes one, a right
// click pastes it.
forms::page_item address_page::duplicates()
{
    using namespace forms;
    return stack({widget([this](QWidget* parent) -> QWidget* {
                      Nelvoptiongroup1 = new nelvoptiongroup(QStringLiteral("Nelvoptiongroup1"), 2, parent, {}, Qt::Horizontal);
                      for (int k = 1; k <= 2; ++k)
                          if (QRadioButton* b = Nelvoptiongroup1->button(k))
                              connect(b, &QRadioButton::clicked, this, [this, k] { set_exact(k == 2); });
                      return Nelvoptiongroup1;
                  }),
                  widget([this](QWidget* parent) -> QWidget* { return duplicate_list(*parent); }).stretch(1)})
        .margins(9, 9, 9, 9);
}

nelvgridbase* address_page::duplicate_list(QWidget& parent)
{
    const QString layout = QStringLiteral(
        "table w_guest\n"
        "field firstname C 40\nfield lastname C 40\nfield name3 C 40\nfield guest C 10\nfield street C 40\n"
        "field zip C 8\nfield city C 25\nfield note C 40\nfield phone C 25\nfield sortkey C 2\nfield match1 C 30\n");
    guests_.session().create_work(QStringLiteral("w_guest"), db::table_def::parse(layout, QStringLiteral("hqvar")));
    grid1 = new nelvgridbase(QStringLiteral("grid1"), QStringLiteral("w_guest"), &parent);
    grid1->add(QStringLiteral("guest"), QStringLiteral("w_guest.guest"), 70);
    grid1->add(QStringLiteral("lastname"), QStringLiteral("w_guest.lastname"), 110);
    grid1->add(QStringLiteral("firstname"), QStringLiteral("w_guest.firstname"), 90);
    grid1->add(QStringLiteral("street2"), QStringLiteral("w_guest.street"), 110);
    grid1->add(QStringLiteral("zip"), QStringLiteral("w_guest.zip"), 50);
    grid1->add(QStringLiteral("city"), QStringLiteral("w_guest.city"), 90);
    grid1->add(QStringLiteral("note"), QStringLiteral("w_guest.note"), 90);
    grid1->add(QStringLiteral("phone"), QStringLiteral("w_guest.phone"), 80);
    grid1->horizontalHeader()->hide();
    grid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { choose_duplicate(i.row(), false); });
    connect(grid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = grid1->indexAt(p);
        if (i.isValid())
            choose_duplicate(i.row(), true);
    });
    return grid1;
}

// --- the record -------------------------------------------------------------------------

db::cursor& address_page::g() const { return guests_.session().at(QStringLiteral("s_guest")); }

QString address_page::text(const char* field) const
{
    db::cursor& c = g();
    return c.eof() ? QString() : c.text(QString::fromLatin1(field));
}

bool address_page::put(const char* field, const QString& value)
{
    db::cursor& c = g();
    if (c.eof() || !editing())
        return false;
    const QString f = QString::fromLatin1(field);
    const int width = c.def().field(c.index_of(f)).width;
    const QString v = width > 0 ? xbase::padr(value.left(width), width) : value;
    if (c.text(f) == v)
        return false;
    c.replace(f, xbase::value(v));
    return true;
}

// --- refresh ----------------------------------------------------------------------------

void address_page::refresh_page()
{
    i_streetbld->show_value(xbase::value(text("ccname").mid(0, 10).trimmed()));
    i_streetfl->show_value(xbase::value(text("ccname").mid(10, 4).trimmed()));
    i_streetdo->show_value(xbase::value(text("ccname").mid(14, 4).trimmed()));
    post_codes().reset(text("zip"), text("city"));
    nation1_shown_ = text("nation1");
    nation2_shown_ = text("nation2");
    if (editing()) {
        keep_country();
        one_line();
    }
    const QString lang = text("language").trimmed().isEmpty() ? framework::g().inst.g_language : text("language");
    if (lang != salutation_language_ || i_salutation->count() == 0)
        fill_salutations();
    i_match1->clear_list();
    search_soon();
    apply_edit_lock();
}

void address_page::apply_edit_lock()
{
    const bool code = editing() && i_zip_city_c->value().text().trimmed() == QLatin1String("99");
    if (editing())
        i_zip_city->setEnabled(code || !QStringList{"01", "02", "03", "04", "05"}.contains(text("zip_city_c").trimmed()));
    if (!guests_.edit_locked())
        return;
    forms::walk_controls(this, [&](forms::form_control& c) {
        if (forms::is_input_control(c) && !c.keyfield)
            c.widget()->setEnabled(false);
        return true;
    });
}

// --- names and match codes ----------------------------------------------------------------

void address_page::full_name()
{
    put("name2", engines::guests::full_name(text("firstname"), text("lastname"), 40));
}

void address_page::match_rule(int box)
{
    if (!text("match1").trimmed().isEmpty())
        return;
    const auto m = match_from_box(static_cast<name_box>(box), guests_.house_field("matchdef"), framework::g().inst.g_org,
                                  text("name1"), text("lastname"), text("firstname"), i_city->currentText());
    if (m && put("match1", *m))
        i_match1->refresh();
}

void address_page::match1_entered()
{
    const QString shown = i_match1->currentText();
    i_match1->clear_list();
    for (const QString& s : match_suggestions(text("name1"), text("name2"), text("city"), text("lastname"), text("firstname")))
        i_match1->addItem(s, QStringList{s});
    i_match1->setEditText(shown);
}

void address_page::match1_left()
{
    put("match1", i_match1->currentText().toUpper());
    i_match1->refresh();
    if (exact && !text("match1").trimmed().isEmpty())
        search_soon();
}

void address_page::street_left()
{
    if (guests_.house_field("match2st") != QLatin1String("S"))
        return;
    if (put("match2", text("street").toUpper()))
        i_match2->refresh();
}

void address_page::match2_left()
{
    if (guests_.house_field("match2st") == QLatin1String("S")) {
        put("match2", text("street").toUpper());
        i_match2->refresh();
        return;  // the street's own check covers it
    }
    blacklist_check();
}

void address_page::slice_left(nelvtextbox* box, int from, int width)
{
    QString cc = xbase::padr(text("ccname"), street_building + street_floor + street_door);
    const QString part = xbase::padr(box->value().text().trimmed().left(width), width);
    cc.replace(from, width, part);
    put("ccname", cc);
}

void address_page::blacklist_check()
{
    const QString key = blacklist_key(text("name1"), text("name2"), text("name3"), text("city"), text("email"),
                                      text("street"), text("zip"), text("match2"));
    if (key.isEmpty() || key == lastkey)
        return;
    if (const blacklist_hook& f = blacklist(); f)
        f(guests_, key);
    lastkey = key;
}

// --- salutation ---------------------------------------------------------------------------

void address_page::fill_salutations()
{
    QString lang = text("language");
    if (lang.trimmed().isEmpty())
        lang = framework::g().inst.g_language;
    salutation_language_ = lang;
    fill_salutation_list(guests_.nelv1, *i_salutation, lang);
}

void address_page::language_left()
{
    fill_salutations();
}

void address_page::salutation_left()
{
    const auto made = compose_salutation(guests_.nelv1, i_salutation->itemData(i_salutation->currentIndex()).toStringList(),
                                         salutation_language_, text("name2"), text("name3"), text("firstname"), text("lastname"));
    if (!made)
        return;
    if (made->salut1) {
        put("salut1", *made->salut1);
        i_salut1->refresh();
    }
    if (rtrim(text("salutation")) != made->salutation) {
        put("salutation", made->salutation);
        i_salut2->refresh();
    }
}

// --- nation and country --------------------------------------------------------------------

void address_page::nation2_left()
{
    if (text("nation2") == nation2_shown_)
        return;
    nation2_shown_ = text("nation2");
    if (editing()) {
        nelv& n = guests_.nelv1;
        QString code = QStringLiteral("   ");
        if (n.code(QStringLiteral("nation2"), xbase::value(text("nation2"))))
            code = n.control().left(3);
        put("nation1", code);
        i_nation1->refresh();
        nation1_left(true);
        keep_country();
    }
    one_line();
}

void address_page::nation1_left(bool changed)
{
    nation1_shown_ = text("nation1");
    if (changed) {
        const QString nation = text("nation1");
        QString country;
        if (nation != guests_.session().padded(QStringLiteral("s_guest"), QStringLiteral("nation1"), framework::g().inst.g_home))
            country = guests_.nelv1.code_descript(QStringLiteral("nation1"), xbase::value(nation), framework::g().inst.g_language)
                          .trimmed()
                          .toUpper();
        put("country", country);
        i_country->refresh();
    }
    one_line();
}

void address_page::keep_country()
{
    const QString nation = text("nation1");
    if (nation.trimmed().isEmpty() || nation == guests_.session().padded(QStringLiteral("s_guest"), QStringLiteral("nation1"), framework::g().inst.g_home))
        return;
    const QString d = guests_.nelv1.code_descript(QStringLiteral("nation1"), xbase::value(nation), framework::g().inst.g_language).trimmed();
    if (d.isEmpty())
        return;
    if (put("country", d.toUpper()))
        i_country->refresh();
}

void address_page::one_line()
{
    if (!editing())
        return;
    const QString code = text("zip_city_c").trimmed();
    if (code.isEmpty() || !guests_.nelv1.code(QStringLiteral("zip_city_c"), xbase::value(code)))
        return;
    i_zip_city->setEnabled(code == QLatin1String("99") && !guests_.edit_locked());
    const auto line = one_line_address(code, i_nation1->value().text(), framework::g().inst.g_home, i_zip->currentText(),
                                       i_city->currentText(), i_state->value().text());
    if (line && put("zip_city", *line))
        i_zip_city->refresh();
}

// --- post code and city --------------------------------------------------------------------

forms::post_code_steps& address_page::post_codes()
{
    if (!post_codes_) {
        // looked up from their start; the boxes a typed lookup does not set are cleared
        forms::post_code_steps::options o;
        o.exact = false;
        o.clear = true;
        o.no_codes_clears = false;
        o.zip_row_fills_always = true;
        post_codes_ = std::make_unique<forms::post_code_steps>(Zip1, *i_zip, *i_city, *i_state, [this] { return i_nation1->value().text(); },
                                                               No_Zip_City_Computation, o);
        post_codes_->zip_from_row = keep_inward_part;
        post_codes_->before_zip_lookup = [this] { post_code_service(); };
    }
    return *post_codes_;
}

void address_page::city_entered() { post_codes().city_entered(); }

void address_page::zip_entered() { post_codes().zip_entered(); }

void address_page::city_left()
{
    post_codes().city_left();
    put("city", i_city->currentText());
    match_rule(k_city);
    one_line();
    blacklist_check();
}

void address_page::zip_left()
{
    post_codes().zip_left();
    put("zip", i_zip->currentText());
    one_line();
    search_soon();
    blacklist_check();
}

bool address_page::post_code_service()
{
    nelv& n = guests_.nelv1;
    const QString nation = n.code(QStringLiteral("pca"), xbase::value(QStringLiteral("pcanation1"))) ? n.control().left(3) : QString();
    const bool on = n.code(QStringLiteral("pca"), xbase::value(QStringLiteral("pcaon"))) && n.control().trimmed().startsWith(u'Y');
    if (nation.trimmed().isEmpty() || i_nation1->value().text().trimmed().isEmpty() ||
        i_nation1->value().text().trimmed() != nation.trimmed() || !on)
        return false;
    const QString code = i_zip->currentText().trimmed();
    if (code.isEmpty()) {
        forms::messages::tell(QStringLiteral("ATTENTION!"), QStringLiteral("Please enter Post Code for searching in Post Service!"),
                              forms::notice_icon::critical, &guests_);
        return false;
    }
    const std::optional<pca_address> a = m_pca::lookup(guests_, code);
    if (!a)
        return false;
    // Filling runs the boxes' own rules; the guard keeps them from asking the service again.
    const bool guard = No_Zip_City_Computation;
    forms::input(*i_street, xbase::value(a->field(QStringLiteral("Line1")).trimmed().left(40)));
    put("user11", a->field(QStringLiteral("Line2")).trimmed().left(40));
    QStringList rest;
    for (const char* f : {"Line3", "Line4", "Line5"})
        if (const QString t = a->field(QString::fromLatin1(f)).trimmed(); !t.isEmpty())
            rest << t;
    put("user12", rest.join(u' ').left(40));
    No_Zip_City_Computation = true;
    i_zip->setEditText(a->field(QStringLiteral("Postcode")).trimmed());
    put("zip", i_zip->currentText());
    forms::input(*i_city, xbase::value(a->field(QStringLiteral("PostTown")).trimmed().left(25)));
    forms::input(*i_state, xbase::value(a->field(QStringLiteral("County")).trimmed().left(25)));
    No_Zip_City_Computation = guard;
    post_codes().zip_set(i_zip->currentText());
    return true;
}

// --- duplicate list -------------------------------------------------------------------------

void address_page::mode_from_house()
{
    const bool by_match = !guests_.house_field("searchg").trimmed().isEmpty();
    exact = by_match;
    Nelvoptiongroup1->set_value(xbase::value(by_match ? 2 : 1));
}

void address_page::set_exact(bool on)
{
    exact = on;
    search_duplicates();
}

void address_page::search_soon()
{
    search_timer_->start();
}

bool address_page::search_pending() const
{
    return search_timer_->isActive();
}

int address_page::duplicate_count() const
{
    if (search_timer_->isActive())
        const_cast<address_page*>(this)->search_duplicates();
    db::cursor* w = guests_.session().find(QStringLiteral("w_guest"));
    return w ? int(w->reccount()) : 0;
}

void address_page::search_duplicates()
{
    search_timer_->stop();
    // Only the list changes: the page's other widgets are not made to paint again (turning
    // a widget's updates back on asks every widget under it to paint). A search that fails
    // (a database another desk holds) leaves the list as it was, drawn.
    const forms::drawing_held frozen(*grid1);
    std::vector<std::vector<xbase::value>> rows;
    bool more = false;
    db::cursor& cur = g();
    if (guests_.session().find(QStringLiteral("s_guest1")) && !cur.eof() && guests_.house_field("searchg") != QLatin1String("N")) {
        const QString org = cur.text(QStringLiteral("org")), firm = cur.text(QStringLiteral("firm"));
        const QString own = cur.text(QStringLiteral("guest"));
        // each field of the guest's row made a text once
        const QString last = text("lastname"), own_first = text("firstname"), first = own_first.trimmed(), zip = rtrim(text("zip"));
        const QString match = rtrim(text("match1"));
        const QString search = (match.isEmpty() ? rtrim(last) : match).toUpper();
        const bool sound = !exact || search.isEmpty();
        // The search walks a cursor of its own for each order, whose range and condition stay
        // set between searches: set again in the same shape, they keep their statements and
        // only their values are bound anew (the form's other readers of the guest file never
        // meet them).
        db::cursor* look = guests_.duplicate_lookup(sound);
        // A first name of three or more characters is part of the sought key (its Soundex
        // code follows the last name's in the tag), a shorter one narrows the range in code.
        const bool first_by_sound = sound && first.size() > 2;
        // With both codes sought the post code follows them in the tag: the range is the
        // guests of that post code, read from the index, however many share the codes.
        // The prefix: the house, a blank master (no guest's contact), then the codes.
        const QString prefix = look->key_of({org, firm, xbase::value(QString())}) +
                               (sound ? xbase::soundex(last) + (first_by_sound ? xbase::soundex(first) + zip : QString()) : search);
        struct cand {
            std::vector<xbase::value> row;
            QString order;
        };
        std::vector<cand> found;
        // The range is the index's own: the walk reads only the fields the tag covers (the
        // house and the master are no covered fields, each would cost a read of the row).
        // The post code's beginning is a term of the same statements: a match code's run
        // of other post codes is passed over by the index, not read row by row.
        look->set_scope(prefix, prefix);
        look->set_prefix_condition(QStringLiteral("zip"), zip);
        // the fields by their places, found once for the table's definition
        const db::table_def& def = look->def();
        if (found_.def != &def || found_.match1 < 0 || found_.match1 >= def.field_count() || def.field(found_.match1).name != u"match1") {
            const auto at = [&](const char* name) { return look->index_of(QString::fromLatin1(name)); };
            found_ = {&def, at("guest"), at("firstname"), at("lastname"), at("zip"), at("name3"),
                      at("street"), at("city"), at("note"), at("phone"), at("match1")};
        }
        const int f_guest = found_.guest, f_first = found_.first, f_last = found_.last, f_zip = found_.zip,
                  f_name3 = found_.name3, f_street = found_.street, f_city = found_.city, f_note = found_.note,
                  f_phone = found_.phone, f_match1 = found_.match1;
        const QString own_first8 = own_first.left(8), last8 = last.left(8);
        // The walk reads its range in batches, each a statement of its own: under one read of
        // the guest file they lock the file once and see one state of it.
        const db::read_transaction reading(guests_.session(), look->def().database());
        db::walk_scope(*look);
        while (!look->eof()) {
            const QString& cf = look->get_text(f_first);
            bool ok = !look->text_equals(f_guest, own);
            if (ok && sound && !first.isEmpty() && !first_by_sound)
                ok = cf.trimmed().startsWith(first, Qt::CaseInsensitive);
            if (ok) {
                if (int(found.size()) == max_duplicates) {
                    more = true;
                    break;
                }
                const QString first_text = cf;
                const QString cl = look->get_text(f_last);
                const QString sort = sound ? QString(cl.left(8).compare(last8, Qt::CaseInsensitive) == 0 ? u' ' : u'X') +
                                                 QString(first_text.left(8) == own_first8 ? u' ' : u'X')
                                           : QString();
                cand c;
                c.row = {look->get(f_first), look->get(f_last), look->get(f_name3), look->get(f_guest),
                         look->get(f_street), look->get(f_zip), look->get(f_city), look->get(f_note),
                         look->get(f_phone), xbase::value(sort),
                         // the sound order's index does not carry the match code
                         sound ? xbase::value(QString()) : look->get(f_match1)};
                c.order = sound ? sort + cl + first_text : look->get_text(f_match1) + first_text;
                found.push_back(std::move(c));
            }
            look->skip(1);
        }
        std::stable_sort(found.begin(), found.end(), [](const cand& a, const cand& b) { return a.order < b.order; });
        rows.reserve(found.size());
        for (cand& c : found) {
            // the further name line stands for the first name where it is filled
            if (!c.row[2].text().trimmed().isEmpty())
                c.row[0] = xbase::value(guests_.session().padded(QStringLiteral("s_guest"), QStringLiteral("name1"), c.row[2].text()));
            rows.push_back(std::move(c.row));
        }
    }
    // A search that finds the rows the list shows (mostly none) leaves the work list and the
    // grid as they stand, while the table holds them as given and the list stands where the
    // fill left it. At the end of the list its place is no row (the record number there
    // would be a count of the table's rows).
    db::cursor& w = guests_.session().at(QStringLiteral("w_guest"));
    const auto place = [&w] { return w.eof() ? 0 : w.recno(); };
    const bool kept = listed_.fill != 0 && w.holds_fill(listed_.fill) && w.eof() == listed_.eof && place() == listed_.recno
                      && more == more_ && rows == listed_.rows;
    if (kept)
        return;
    listed_.fill = 0;
    w.refill(rows);
    listed_ = {w.fill_number(), place(), w.eof(), std::move(rows)};
    more_ = more;
    grid1->setToolTip(more_ ? guests_.nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgmore"))
                                  ? rtrim(guests_.nelv1.c_label().text(QStringLiteral("errorm")))
                                  : QString()
                            : QString());
    grid1->refresh_grid();
}

void address_page::choose_duplicate(int row, bool right_click)
{
    if (search_timer_->isActive())
        search_duplicates();
    db::cursor& w = guests_.session().at(QStringLiteral("w_guest"));
    if (row < 0 || !w.go_top() || (row > 0 && !w.skip(row)) || w.eof())
        return;
    const QString guest = w.text(QStringLiteral("guest"));
    nelvbtns& bar = *guests_.bar;
    if (bar.editmode()) {
        bar.cmdedit_click(!right_click || !bar.addmode());
        if (bar.editmode())
            return;  // the user kept the new guest
    }
    db::cursor& c = g();
    c.seek_fields({guests_.corg, guests_.cfirm, guest}, db::seek_mode::exact);
    bar.leave_ends();
    bar.navrefresh();
    if (right_click && guests_.paste_enabled())
        guests_.paste();
}

bool address_page::eventFilter(QObject* o, QEvent* e)
{
    if (o == i_match2 && e->type() == QEvent::MouseButtonDblClick && framework::g().inst.g_org.trimmed() == QLatin1String("XEP")) {
        if (crm_form* f = crm())
            f->open(i_match2->text());
        return true;
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace guests
