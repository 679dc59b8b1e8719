/*
 * Lets the user edit the current s_guest record on the left while the right side lists other
 * guests who resemble it. Leaving a box runs its on_valid rule, which derives further fields and
 * stores them through put(), and put() writes nothing outside edit mode. The *_shown_ members hold
 * the values last seen, so that a rule can tell a change from a mere pass through the box;
 * page_refresh() resets them for the record shown. Changes that affect the search start a one-shot
 * timer, whose search refills the work table w_guest behind the grid. Choosing a row there moves
 * the whole form to that guest.
 */
#include "guests/s_guest2.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include "framework/forms/combo_list_target.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvingridchild.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvprompt.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "guests/guest_rules.h"
#include "guests/guest_services.h"
#include "guests/m_pca.h"
#include "guests/s_guest.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/soundex.h"

namespace guests {

namespace {

const QString src = QStringLiteral("s_guest.");

// match_rule() casts these numbers straight to name_box, so their order has to agree with that
// type.
enum box_kind { k_name1, k_lastname, k_firstname, k_city };

// Upper bound of the duplicate list. Exactly 500 hits are shown as complete; a 501st ends the walk
// and sets more_.
constexpr int max_duplicates = 500;

QString rtrim(const QString& s) { return xbase::rtrim(s); }

}  // namespace

// Gives a birth date typed with a two-digit year its century. Empty values, values that are no
// date, and dates with a four-digit year in the text go back unchanged.
xbase::value birth_box::value() const
{
    xbase::value v = page_textbox::value();
    if (!v.is_date() || v.as_date().empty())
        return v;
    // a typed year of two digits: no run of four digits in the text
    static const QRegularExpression four(QStringLiteral("\\d{4}"));
    // "12.05.1934" holds a run of four digits and is taken as typed; "12.05.34" goes on to the
    // century rule.
    if (four.match(text()).hasMatch())
        return v;
    // A date set into the box (not typed) comes back whole, whatever its text shows.
    if (v.as_date() != xbase::ctod(text(), framework::settings().values))
        return v;
    // Only the last two digits of the parsed year count: 1934 and 2034 both pass 34 on, and
    // birth_century_year() settles the century with today's date. Day and month stay as parsed.
    const xbase::date d = v.as_date();
    const int year = birth_century_year(d.year() % 100, os::clock::today());
    return xbase::value(xbase::date::from_ymd(year, d.month(), d.day()));
}

s_guest2::s_guest2(s_guest& form, QWidget* parent) : QWidget(parent), Zip1(form.session()), form_(form)
{
    setObjectName(QStringLiteral("page"));
    search_timer_ = new QTimer(this);
    // Each start() begins the interval anew, so several boxes left in quick succession end in one
    // search after the last of them.
    search_timer_->setSingleShot(true);
    search_timer_->setInterval(search_pause_ms);
    // While a transaction is open the timer just starts again, so the search is put off by another
    // interval and not lost.
    connect(search_timer_, &QTimer::timeout, this, [this] {
        // never within a save (a question it asks runs the event loop)
        if (form_.session().transaction_level() > 0)
            search_timer_->start();
        else
            search_duplicates();
    });
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(build_left(), 3);
    layout->addWidget(build_right(), 2);
    // Has to follow build_right(), which creates the option group that is set here.
    mode_from_house();
}

// Creates the boxes row by row and then hangs the rules on them. The rules read other boxes as
// well, so they are attached once all of them exist.
QWidget* s_guest2::build_left()
{
    auto* w = new QWidget(this);
    auto* grid = new QGridLayout(w);
    int row = 0;
    // A null field name makes a box without a bound field; page_refresh() and slice_left() then
    // carry its value by hand.
    const auto text_box = [&](const char* name, const char* field) {
        auto* b = new page_textbox(QString::fromLatin1(name), w, field ? src + QString::fromLatin1(field) : QString());
        return b;
    };
    // Puts a prompt in column 0 and the input in column 1 of the next row. A second widget shares
    // column 1 in equal halves.
    const auto add = [&](const char* prompt, QWidget* input, QWidget* beside = nullptr) {
        grid->addWidget(new nelvprompt(QString::fromLatin1(prompt), w), row, 0);
        if (beside) {
            auto* h = new QHBoxLayout;
            h->addWidget(input, 1);
            h->addWidget(beside, 1);
            grid->addLayout(h, row, 1);
        } else {
            grid->addWidget(input, row, 1);
        }
        ++row;
    };
    const auto picker = [&](const char* name) {
        auto* p = new page_picker(QString::fromLatin1(name), w);
        p->alias = QStringLiteral("s_guest");
        return p;
    };

    i_org = text_box("i_org", "org");
    i_firm = text_box("i_firm", "firm");
    i_org->hide();
    i_firm->hide();
    // Both boxes are hidden, yet still carry the key parts. Being key fields also exempts them
    // from the disabling in apply_edit_lock().
    for (page_textbox* k : {i_org, i_firm}) {
        k->keyfield = true;
        k->keylength = 3;
    }
    i_guest = text_box("i_guest", "guest");
    i_guest->keyfield = true;
    i_guest->keylength = 10;
    i_guest->alignright = 10;  // right-aligned in its 10 characters
    add("guest", i_guest);
    i_name1 = text_box("i_name1", "name1");
    add("name1", i_name1);
    i_name2 = text_box("i_name2", "lastname");
    i_name2->focus = true;
    add("name2", i_name2);
    i_firstname = text_box("i_firstname", "firstname");
    add("firstname", i_firstname);
    i_name3 = text_box("i_name3", "name3");
    add("name3", i_name3);
    i_street = text_box("i_street", "street");
    add("street", i_street);
    // This box is bound to ccexpire. The next three have no field of their own and share ccname:
    // characters 0 to 9, 10 to 13 and 14 to 17.
    i_streetnum = text_box("i_streetnum", "ccexpire");
    i_streetbld = text_box("i_streetbld", nullptr);
    i_streetfl = text_box("i_streetfl", nullptr);
    i_streetdo = text_box("i_streetdo", nullptr);
    {
        auto* h = new QHBoxLayout;
        for (QWidget* b : {static_cast<QWidget*>(i_streetnum), static_cast<QWidget*>(i_streetbld),
                           static_cast<QWidget*>(i_streetfl), static_cast<QWidget*>(i_streetdo)})
            h->addWidget(b);
        grid->addLayout(h, row++, 1);
    }
    i_nation2 = picker("i_nation2");
    i_nation1 = picker("i_nation1");
    // ClickFocus takes the box out of the Tab chain, as its value normally follows from nation2; a
    // mouse click still reaches it.
    i_nation1->setFocusPolicy(Qt::ClickFocus);
    add("nation2", i_nation2, i_nation1);
    i_country = text_box("i_country", "country");
    i_country->setFocusPolicy(Qt::ClickFocus);
    add("country", i_country);
    i_zip = new list_box(QStringLiteral("i_zip"), w, src + QStringLiteral("zip"));
    i_zip->width_chars = 8;
    i_city = new list_box(QStringLiteral("i_city"), w, src + QStringLiteral("city"));
    i_city->width_chars = 25;
    add("city", i_zip, i_city);
    i_state = picker("i_state");
    i_state->setFocusPolicy(Qt::ClickFocus);
    i_zip_city_c = picker("i_zip_city_c");
    i_zip_city_c->setFocusPolicy(Qt::ClickFocus);
    add("state", i_state, i_zip_city_c);
    i_zip_city = text_box("i_zip_city", "zip_city");
    add("zip_city", i_zip_city);
    i_language = picker("i_language");
    add("language", i_language);
    // The list is a chooser with no bound field. salutation_left() turns the chosen row into text
    // for the salutation field shown in i_salut2.
    i_salutation = new list_box(QStringLiteral("i_salutation"), w);
    i_salutation->setEditable(false);
    i_salut2 = text_box("i_salut2", "salutation");
    add("salutation", i_salutation, i_salut2);
    i_salut1 = text_box("i_salut1", "salut1");
    add("salut1", i_salut1);
    i_match1 = new list_box(QStringLiteral("i_match1"), w, src + QStringLiteral("match1"));
    i_match1->width_chars = 30;
    add("match1", i_match1);
    i_match2 = text_box("i_match2", "match2");
    // Lets eventFilter() of this page see the double click on the box.
    i_match2->installEventFilter(this);
    add("match2", i_match2);
    i_guestcode = picker("i_guestcode");
    add("guestcode", i_guestcode);
    i_phone = text_box("i_phone", "phone");
    add("phone", i_phone);
    i_phone2 = text_box("i_phone2", "phone2");
    add("phone2", i_phone2);
    i_fax = text_box("i_fax", "fax");
    add("fax", i_fax);
    i_email = text_box("i_email", "email");
    add("email", i_email);
    i_user01 = picker("i_user01");
    add("user01", i_user01);
    i_user02 = picker("i_user02");
    add("user02", i_user02);
    i_birth = new birth_box(QStringLiteral("i_birth"), w, src + QStringLiteral("birth"));
    add("birth", i_birth);
    grid->setRowStretch(row, 1);

    // What leaving each box does, beyond storing its value.
    i_name1->on_valid = [this] { match_rule(k_name1); blacklist_check(); };
    // full_name() comes first because the later checks read name2, which it rebuilds from the
    // first and last name.
    i_name2->on_valid = [this] { full_name(); match_rule(k_lastname); search_soon(); blacklist_check(); };
    i_firstname->on_valid = [this] { full_name(); match_rule(k_firstname); search_soon(); blacklist_check(); };
    i_name3->on_valid = [this] { blacklist_check(); };
    i_street->on_valid = [this] { street_left(); blacklist_check(); };
    i_match2->on_valid = [this] { match2_left(); };
    i_email->on_valid = [this] { blacklist_check(); };
    i_streetbld->on_valid = [this] { slice_left(i_streetbld, 0, 10); };
    i_streetfl->on_valid = [this] { slice_left(i_streetfl, 10, 4); };
    i_streetdo->on_valid = [this] { slice_left(i_streetdo, 14, 4); };
    i_nation2->on_valid = [this] { nation2_left(); };
    // The comparison is made before the call, because nation1_left() overwrites nation1_shown_ at
    // its start.
    i_nation1->on_valid = [this] { nation1_left(text("nation1") != nation1_shown_); };
    i_country->on_valid = [this] { keep_country(); one_line(); };
    i_state->on_valid = [this] { one_line(); };
    i_zip_city_c->on_valid = [this] { one_line(); };
    i_language->on_valid = [this] { language_left(); };
    i_city->entered = [this] { city_entered(); };
    i_city->on_valid = [this] { city_left(); };
    // The entered handlers fill a drop-down list from the other box, and the on_valid handlers act
    // on what was typed or picked.
    i_zip->entered = [this] { zip_entered(); };
    i_zip->on_valid = [this] { zip_left(); };
    i_salutation->on_valid = [this] { salutation_left(); };
    i_salut2->on_valid = [this] { fill_salutations(); };
    i_match1->entered = [this] { match1_entered(); };
    i_match1->on_valid = [this] { match1_left(); };
    return w;
}

// Builds the search mode switch, the work table for the hits and the grid that shows it.
QWidget* s_guest2::build_right()
{
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    Nelvoptiongroup1 = new nelvoptiongroup(QStringLiteral("Nelvoptiongroup1"), 2, w, {}, Qt::Horizontal);
    v->addWidget(Nelvoptiongroup1);
    // Button 2 stands for the search by match code, button 1 for the search by sound.
    for (int k = 1; k <= 2; ++k)
        if (QRadioButton* b = Nelvoptiongroup1->button(k))
            connect(b, &QRadioButton::clicked, this, [this, k] { set_exact(k == 2); });

    // The field order here is the order in which search_duplicates() fills each row. A field added
    // or moved in one place must be added or moved in the other.
    const QString layout = QStringLiteral(
        "table w_guest\n"
        "field firstname C 40\nfield lastname C 40\nfield name3 C 40\nfield guest C 10\nfield street C 40\n"
        "field zip C 8\nfield city C 25\nfield note C 40\nfield phone C 25\nfield sortkey C 2\nfield match1 C 30\n");
    form_.session().create_work(QStringLiteral("w_guest"), db::table_def::parse(layout, QStringLiteral("hqvar")));
    grid1 = new nelvgridbase(QStringLiteral("grid1"), QStringLiteral("w_guest"), w);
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
    // A double click goes to the guest; a right click goes there too and then pastes if the form
    // allows it.
    connect(grid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { choose_duplicate(i.row(), false); });
    connect(grid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = grid1->indexAt(p);
        if (i.isValid())
            choose_duplicate(i.row(), true);
    });
    v->addWidget(grid1, 1);
    return w;
}

// --- the record -------------------------------------------------------------------------

db::cursor& s_guest2::g() const { return form_.session().at(QStringLiteral("s_guest")); }

// Yields an empty string when there is no current record, so rules can run without checking for
// one. Values may carry trailing blanks, hence the trimming by callers.
QString s_guest2::text(const char* field) const
{
    db::cursor& c = g();
    return c.eof() ? QString() : c.text(QString::fromLatin1(field));
}

// Also false while the form has no bar yet.
bool s_guest2::editing() const { return form_.bar && form_.bar->editmode(); }

// Stores a value and reports whether the field changed, which callers use to decide on refreshing
// the box. At end of file or outside edit mode nothing is written and the result is false.
bool s_guest2::put(const char* field, const QString& value)
{
    db::cursor& c = g();
    if (c.eof() || !editing())
        return false;
    const QString f = QString::fromLatin1(field);
    const int width = c.def().field(c.index_of(f)).width;
    // Cutting and padding to the field width makes the comparison below fair: "Ann" equals a
    // stored "Ann" followed by blanks and causes no write. Fields without a width are compared as
    // given.
    const QString v = width > 0 ? xbase::padr(value.left(width), width) : value;
    if (c.text(f) == v)
        return false;
    c.replace(f, xbase::value(v));
    return true;
}

// --- refresh ----------------------------------------------------------------------------

void s_guest2::page_refresh()
{
    // These three boxes have no bound field, so their parts are cut out of ccname here, at the
    // same places where slice_left() writes them.
    i_streetbld->set_value(xbase::value(text("ccname").mid(0, 10).trimmed()));
    i_streetfl->set_value(xbase::value(text("ccname").mid(10, 4).trimmed()));
    i_streetdo->set_value(xbase::value(text("ccname").mid(14, 4).trimmed()));
    for (list_box* b : {i_city, i_zip}) {
        b->clear_list();
        b->set_red(false);
    }
    // From here on the record's values count as seen, so leaving a box without a change starts no
    // lookup.
    city_shown_ = rtrim(text("city"));
    zip_shown_ = rtrim(text("zip"));
    nation1_shown_ = text("nation1");
    nation2_shown_ = text("nation2");
    if (editing()) {
        keep_country();
        one_line();
    }
    const QString lang = text("language").trimmed().isEmpty() ? framework::g().inst.g_language : text("language");
    // The list depends on the language alone, so it is rebuilt when that differs from the last
    // fill. A filled list has at least its blank row, so a count of 0 means it was not yet filled.
    if (lang != salutation_language_ || i_salutation->count() == 0)
        fill_salutations();
    i_match1->clear_list();
    search_soon();
    // Comes last because one_line() may have switched i_zip_city on or off, and the lock has the
    // final word.
    apply_edit_lock();
}

// Sets which boxes accept input for the current mode. The lock is applied after the rule for
// i_zip_city, so it overrides that rule.
void s_guest2::apply_edit_lock()
{
    const bool code = editing() && i_zip_city_c->value().text().trimmed() == QLatin1String("99");
    // Codes 01 to 05 close the address line to typing, while 99 or a code outside that list opens
    // it. For example, "03" disables the box and a blank code leaves it enabled.
    if (editing())
        i_zip_city->setEnabled(code || !QStringList{"01", "02", "03", "04", "05"}.contains(text("zip_city_c").trimmed()));
    if (!form_.edit_locked())
        return;
    // Key fields stay usable under the lock. Nothing in this walk enables a control again.
    forms::walk_controls(this, [&](forms::form_control& c) {
        if (forms::is_input_control(c) && !c.keyfield)
            c.widget()->setEnabled(false);
        return true;
    });
}

// --- names and match codes ----------------------------------------------------------------

void s_guest2::full_name()
{
    // name2 holds the joined name, which the match suggestions, the salutation and the blacklist
    // key all read.
    put("name2", guests::full_name(text("firstname"), text("lastname"), 40));
}

// Proposes a match code when one of the name boxes or the city is left. The house's matchdef
// setting decides whether that box supplies one; no result leaves the field alone.
void s_guest2::match_rule(int box)
{
    // A match code that is already there, typed or derived, is not replaced.
    if (!text("match1").trimmed().isEmpty())
        return;
    const auto m = match_from_box(static_cast<name_box>(box), form_.house_field("matchdef"), framework::g().inst.g_org,
                                  text("name1"), text("lastname"), text("firstname"), i_city->currentText());
    if (m && put("match1", *m))
        i_match1->refresh();
}

// Rebuilds the suggestions on each entry, since the names or the city may have changed since the
// last one.
void s_guest2::match1_entered()
{
    const QString shown = i_match1->currentText();
    i_match1->clear_list();
    for (const QString& s : match_suggestions(text("name1"), text("name2"), text("city"), text("lastname"), text("firstname")))
        i_match1->addItem(s, QStringList{s});
    // Adding the first item to an empty editable combo box can change its edit text, so the text
    // from before is put back.
    i_match1->setEditText(shown);
}

void s_guest2::match1_left()
{
    put("match1", i_match1->currentText().toUpper());
    i_match1->refresh();
    // With the sound mode on, the match code plays no part in the search, so a new search is
    // needed in exact mode alone.
    if (exact && !text("match1").trimmed().isEmpty())
        search_soon();
}

// Where the house setting match2st is "S", match2 is the street in capitals and follows each
// change of the street. Other settings leave match2 to the user.
void s_guest2::street_left()
{
    if (form_.house_field("match2st") != QLatin1String("S"))
        return;
    if (put("match2", text("street").toUpper()))
        i_match2->refresh();
}

// Under the setting "S" whatever was typed into match2 is replaced by the street again, so the two
// cannot drift apart.
void s_guest2::match2_left()
{
    if (form_.house_field("match2st") == QLatin1String("S")) {
        put("match2", text("street").toUpper());
        i_match2->refresh();
        return;  // the street's own check covers it
    }
    blacklist_check();
}

// Writes one box back into its part of ccname and leaves the other parts as they are.
void s_guest2::slice_left(page_textbox* box, int from, int width)
{
    // Padding to 18 characters first gives every part its fixed place even in a short or empty
    // field. A "3" in i_streetfl becomes "3" and three blanks at characters 10 to 13, so the part
    // at 14 does not shift.
    QString cc = xbase::padr(text("ccname"), 18);
    const QString part = xbase::padr(box->value().text().trimmed().left(width), width);
    cc.replace(from, width, part);
    put("ccname", cc);
}

// Hands the guest's identifying fields to the blacklist hook, if one is set. Many boxes call this
// when left, and lastkey keeps the same data from being reported twice in a row.
void s_guest2::blacklist_check()
{
    const QString key = blacklist_key(text("name1"), text("name2"), text("name3"), text("city"), text("email"),
                                      text("street"), text("zip"), text("match2"));
    if (key.isEmpty() || key == lastkey)
        return;
    if (const blacklist_hook& f = blacklist(); f)
        f(form_, key);
    // Remembered even when no hook is set, and stored after the hook has returned.
    lastkey = key;
}

// --- salutation ---------------------------------------------------------------------------

void s_guest2::fill_salutations()
{
    // A guest without a language gets the program's language. The language used is kept for
    // page_refresh() and salutation_left().
    QString lang = text("language");
    if (lang.trimmed().isEmpty())
        lang = framework::g().inst.g_language;
    salutation_language_ = lang;
    // Clearing and refilling moves the current row; blocked signals keep listeners from taking
    // that for a choice by the user.
    const bool was = i_salutation->blockSignals(true);
    i_salutation->clear();
    // The blank first row carries an empty list, which salutation_left() reads as nothing chosen.
    i_salutation->addItem(QString(), QStringList{});
    nelv& n = form_.nelv1;
    // "SR" fetches the first code and "NR" each following one, until the call reports no more.
    for (bool more = n.code_list(QStringLiteral("SR"), QStringLiteral("salutation")); more;
         more = n.code_list(QStringLiteral("NR"), QStringLiteral("salutation"))) {
        const QString code = rtrim(n.c_code().text(QStringLiteral("code")));
        const QString descript = rtrim(n.code_descript(QStringLiteral("salutation"), xbase::value(code), lang));
        // The row data is code, then description; salutation_left() relies on this order.
        i_salutation->addItem(code + QStringLiteral("  ") + descript, QStringList{code, descript});
    }
    i_salutation->setCurrentIndex(0);
    i_salutation->blockSignals(was);
}

void s_guest2::language_left()
{
    fill_salutations();
}

// Builds the salutation text from the chosen row and the guest's names. Without a description for
// the code, the bare code is stored.
void s_guest2::salutation_left()
{
    const QStringList row = i_salutation->itemData(i_salutation->currentIndex()).toStringList();
    if (row.isEmpty())
        return;
    const QString code = row.value(0);
    QString built = code;
    if (!row.value(1).trimmed().isEmpty()) {
        nelv& n = form_.nelv1;
        // code() has to run first: it selects the code for which readcode_d() then reads the entry
        // in the list's language. read_code_d tells whether there was one; if not, the
        // abbreviation stays empty.
        n.code(QStringLiteral("salutation"), xbase::value(code));
        n.readcode_d(salutation_language_);
        const QString abbr = n.read_code_d ? n.c_code_d().text(QStringLiteral("abbr")) : QString();
        built = build_salutation(row.value(1), abbr, text("name2"), text("name3"), text("firstname"), text("lastname"));
        // salut1 is replaced only while name3 is blank; with name3 filled its present text stays.
        if (text("name3").trimmed().isEmpty()) {
            QString s1 = rtrim(n.code_descript(QStringLiteral("salut1"), xbase::value(code), salutation_language_));
            // A single blank clears an earlier salut1 when the code has no text for it.
            if (s1.isEmpty())
                s1 = QStringLiteral(" ");
            put("salut1", s1);
            i_salut1->refresh();
        }
    }
    if (rtrim(text("salutation")) != built) {
        put("salutation", built);
        i_salut2->refresh();
    }
}

// --- nation and country --------------------------------------------------------------------

void s_guest2::nation2_left()
{
    // Passing through the box unchanged must not overwrite a nation1 or country set by hand.
    if (text("nation2") == nation2_shown_)
        return;
    nation2_shown_ = text("nation2");
    if (editing()) {
        nelv& n = form_.nelv1;
        // Three blanks are the default, so a nation2 without a code entry empties nation1 instead
        // of keeping the previous nation. Otherwise the first three characters of the entry's
        // control text are the nation1 code.
        QString code = QStringLiteral("   ");
        if (n.code(QStringLiteral("nation2"), xbase::value(text("nation2"))))
            code = n.control().left(3);
        put("nation1", code);
        i_nation1->refresh();
        // The change is passed as true because the new nation1 was put there by code, and the
        // country has to follow it.
        nation1_left(true);
        keep_country();
    }
    one_line();
}

// Sets the country from nation1 when that changed, then rebuilds the address line in either case.
void s_guest2::nation1_left(bool changed)
{
    nation1_shown_ = text("nation1");
    if (changed) {
        const QString nation = text("nation1");
        QString country;
        // For the home nation the country stays empty and so clears the field. The home code is
        // padded to three characters because the field's text is: "D" has to compare as "D" and
        // two blanks.
        if (nation != xbase::padr(framework::g().inst.g_home, 3))
            country = form_.nelv1.code_descript(QStringLiteral("nation1"), xbase::value(nation), framework::g().inst.g_language)
                          .trimmed()
                          .toUpper();
        put("country", country);
        i_country->refresh();
    }
    one_line();
}

// Restores the country name for a foreign nation, even over text typed into i_country. Unlike
// nation1_left(), it leaves the field alone when the nation is blank, is the home nation or has no
// description.
void s_guest2::keep_country()
{
    const QString nation = text("nation1");
    if (nation.trimmed().isEmpty() || nation == xbase::padr(framework::g().inst.g_home, 3))
        return;
    const QString d = form_.nelv1.code_descript(QStringLiteral("nation1"), xbase::value(nation), framework::g().inst.g_language).trimmed();
    if (d.isEmpty())
        return;
    if (put("country", d.toUpper()))
        i_country->refresh();
}

// Composes the one-line address zip_city according to the format code zip_city_c. A blank or
// unknown code leaves the line as it stands.
void s_guest2::one_line()
{
    if (!editing())
        return;
    const QString code = text("zip_city_c").trimmed();
    if (code.isEmpty() || !form_.nelv1.code(QStringLiteral("zip_city_c"), xbase::value(code)))
        return;
    // Code 99 is the one for which this rule opens the line to typing, unless the form is locked.
    i_zip_city->setEnabled(code == QLatin1String("99") && !form_.edit_locked());
    // Post code, city, state and nation are read from the boxes, not the record, so the line
    // matches what is on the screen. An empty result keeps the present line.
    const auto line = one_line_address(code, i_nation1->value().text(), framework::g().inst.g_home, i_zip->currentText(),
                                       i_city->currentText(), i_state->value().text());
    if (line && put("zip_city", *line))
        i_zip_city->refresh();
}

// --- post code and city --------------------------------------------------------------------

void s_guest2::city_entered()
{
    // Offers the cities for the post code, but only if the list is still empty and there is a post
    // code to look up. No hit marks the post code red.
    if (i_city->count() == 0 && !i_zip->currentText().trimmed().isEmpty()) {
        const QString shown = i_city->currentText();
        if (Zip1.zip2city(i_nation1->value().text(), i_zip->currentText(), false, false, false, true, i_city, i_zip, i_state) == 0)
            i_zip->set_red(true);
        // Filling the list may alter the edit text, so the city shown before is put back.
        i_city->setEditText(shown);
    }
}

void s_guest2::zip_entered()
{
    // One post code can belong to several cities. Picking another of its rows leaves the text
    // equal, so zip_left() compares the row as well.
    zip_row_at_entry_ = i_zip->chosen_row();
    if (i_zip->count() == 0 && !i_city->currentText().trimmed().isEmpty()) {
        const QString shown = i_zip->currentText();
        if (Zip1.city2zip(i_nation1->value().text(), i_city->currentText(), false, false, false, true, i_zip, i_city, i_state) == 0)
            i_city->set_red(true);
        i_zip->setEditText(shown);
    }
}

// Handles three cases: a newly typed city is looked up, a city picked from the list brings its
// post code and state, and an unchanged city with a chosen row fills blanks only. After that the
// city is stored and the dependent rules run.
void s_guest2::city_left()
{
    const QString now = rtrim(i_city->currentText());
    const QStringList row = i_city->chosen_row();
    if (now != city_shown_) {
        i_city->set_red(false);
        if (!No_Zip_City_Computation) {
            // Filling the post code and state below can set off their own rules. The flag keeps
            // those from starting the reverse lookup, which would come back here.
            No_Zip_City_Computation = true;
            if (row.isEmpty() && !now.isEmpty()) {
                // The count of hits decides: none marks the city red, one needs no further choice,
                // and several open the post code list for the user to pick from.
                const int n = Zip1.city2zip(i_nation1->value().text(), now, false, true, true, true, i_zip, i_city, i_state);
                if (n == 0) {
                    i_city->set_red(true);
                    i_city->clear_list();
                } else if (n == 1) {
                    i_city->clear_list();
                } else if (n > 1) {
                    i_zip->setFocus();
                    i_zip->showPopup();
                }
            } else if (!row.isEmpty()) {
                // a row of the city list: city, post code, state
                forms::set(*i_zip, xbase::value(keep_inward_part(i_nation1->value().text(), i_zip->currentText(), row.value(1))));
                forms::confirm(*i_zip);
                i_zip->clear_list();
                // The row's third entry is the state, as both list kinds keep it at index 2.
                forms::input(*i_state, xbase::value(row.value(2)));
            }
            No_Zip_City_Computation = false;
        }
        // Read from the box again, because the lookup was handed i_city and may have changed it.
        city_shown_ = rtrim(i_city->currentText());
    } else if (!No_Zip_City_Computation && !row.isEmpty()) {
        // Here the user's own post code and state win; the row supplies just what is still blank.
        if (i_zip->currentText().trimmed().isEmpty())
            forms::input(*i_zip, xbase::value(row.value(1)));
        if (i_state->value().text().trimmed().isEmpty())
            forms::input(*i_state, xbase::value(row.value(2)));
    }
    // Stored after the lookups so that the record gets the final text, and before
    // blacklist_check(), which reads the field.
    put("city", i_city->currentText());
    match_rule(k_city);
    one_line();
    blacklist_check();
}

// Mirrors city_left() for the post code, with the address service asked first. Its closing steps
// also start a duplicate search, since the post code narrows that search.
void s_guest2::zip_left()
{
    const QString now = rtrim(i_zip->currentText());
    const QStringList row = i_zip->chosen_row();
    // The row counts too: a second city under the same post code leaves the text as it was but is
    // still a new choice.
    if (now != zip_shown_ || row != zip_row_at_entry_) {
        post_code_service();
        i_zip->set_red(false);
        if (!No_Zip_City_Computation) {
            No_Zip_City_Computation = true;
            if (row.isEmpty() && !now.isEmpty()) {
                const int n = Zip1.zip2city(i_nation1->value().text(), now, false, true, true, true, i_city, i_zip, i_state);
                if (n == 0) {
                    i_zip->set_red(true);
                    i_zip->clear_list();
                } else if (n == 1) {
                    i_zip->clear_list();
                } else if (n > 1) {
                    i_city->setFocus();
                    i_city->showPopup();
                }
            } else if (!row.isEmpty()) {
                // a row of the post-code list: post code, city, state
                forms::input(*i_city, xbase::value(row.value(1)));
                i_city->clear_list();
                Zip1.zip2city(i_nation1->value().text(), row.value(0), false, false, false, true, i_city, i_zip, i_state);
                // Set after zip2city(), which is handed i_state as well, so the state of the
                // chosen row is the one that remains.
                forms::input(*i_state, xbase::value(row.value(2)));
            }
            No_Zip_City_Computation = false;
        }
        zip_shown_ = rtrim(i_zip->currentText());
    } else if (!row.isEmpty()) {
        if (i_city->currentText().trimmed().isEmpty())
            forms::input(*i_city, xbase::value(row.value(1)));
        if (i_state->value().text().trimmed().isEmpty())
            forms::input(*i_state, xbase::value(row.value(2)));
    }
    put("zip", i_zip->currentText());
    one_line();
    search_soon();
    blacklist_check();
}

// Fetches an address for the post code and fills street, city and state from it. The result is
// true only when an address was found and filled in.
bool s_guest2::post_code_service()
{
    nelv& n = form_.nelv1;
    // The service has to be switched on with a control text starting with "Y", and the guest's
    // nation has to equal the one configured for it. If either entry is missing, nothing is asked.
    const QString nation = n.code(QStringLiteral("pca"), xbase::value(QStringLiteral("pcanation1"))) ? n.control().left(3) : QString();
    const bool on = n.code(QStringLiteral("pca"), xbase::value(QStringLiteral("pcaon"))) && n.control().trimmed().startsWith(u'Y');
    if (nation.trimmed().isEmpty() || i_nation1->value().text().trimmed().isEmpty() ||
        i_nation1->value().text().trimmed() != nation.trimmed() || !on)
        return false;
    const QString code = i_zip->currentText().trimmed();
    if (code.isEmpty()) {
        forms::messages::tell(QStringLiteral("ATTENTION!"), QStringLiteral("Please enter Post Code for searching in Post Service!"),
                              forms::notice_icon::critical, &form_);
        return false;
    }
    const std::optional<pca_address> a = m_pca::lookup(form_, code);
    if (!a)
        return false;
    // Filling runs the boxes' own rules; the guard keeps them from asking the service again.
    const bool guard = No_Zip_City_Computation;
    // Goes through input() so that the street's own rule runs and match2 can follow. Each text is
    // cut to a fixed length before it is stored.
    forms::input(*i_street, xbase::value(a->field(QStringLiteral("Line1")).trimmed().left(40)));
    put("user11", a->field(QStringLiteral("Line2")).trimmed().left(40));
    QStringList rest;
    // Empty lines are dropped before joining, so "Unit 4", "" and "North Road" give "Unit 4 North
    // Road" without a double blank.
    for (const char* f : {"Line3", "Line4", "Line5"})
        if (const QString t = a->field(QString::fromLatin1(f)).trimmed(); !t.isEmpty())
            rest << t;
    put("user12", rest.join(u' ').left(40));
    No_Zip_City_Computation = true;
    i_zip->setEditText(a->field(QStringLiteral("Postcode")).trimmed());
    // setEditText() alone changes just the box, so the field is written here.
    put("zip", i_zip->currentText());
    forms::input(*i_city, xbase::value(a->field(QStringLiteral("PostTown")).trimmed().left(25)));
    forms::input(*i_state, xbase::value(a->field(QStringLiteral("County")).trimmed().left(25)));
    // Restores the earlier state instead of plain false, so a caller that had raised the flag
    // keeps it raised.
    No_Zip_City_Computation = guard;
    zip_shown_ = rtrim(i_zip->currentText());
    return true;
}

// --- duplicate list -------------------------------------------------------------------------

void s_guest2::mode_from_house()
{
    // Any non-blank searchg starts the page in exact mode. The value "N" also counts here, but
    // search_duplicates() then lists nothing.
    const bool by_match = !form_.house_field("searchg").trimmed().isEmpty();
    exact = by_match;
    Nelvoptiongroup1->set_value(xbase::value(by_match ? 2 : 1));
}

// Searches at once, without the pause, as the click is a finished choice.
void s_guest2::set_exact(bool on)
{
    exact = on;
    search_duplicates();
}

void s_guest2::search_soon()
{
    search_timer_->start();
}

bool s_guest2::search_pending() const
{
    return search_timer_->isActive();
}

// A search still waiting on the timer is run first, so the count belongs to the present data. The
// const_cast is needed because that search changes the page.
int s_guest2::duplicate_count() const
{
    if (search_timer_->isActive())
        const_cast<s_guest2*>(this)->search_duplicates();
    db::cursor* w = form_.session().find(QStringLiteral("w_guest"));
    return w ? int(w->reccount()) : 0;
}

// Finds guests like the current one through an index of the second cursor s_guest1, so the form's
// own record position is not moved. The hits are filtered, sorted in memory and written to w_guest
// in one go.
void s_guest2::search_duplicates()
{
    // This run covers a waiting request too, which would otherwise repeat the same search.
    search_timer_->stop();
    setUpdatesEnabled(false);
    std::vector<std::vector<xbase::value>> rows;
    more_ = false;
    db::cursor& cur = g();
    db::cursor* look = form_.session().find(QStringLiteral("s_guest1"));
    // Without the second cursor, without a current record or with searchg set to "N", rows stays
    // empty and the refill below clears the old list.
    if (look && !cur.eof() && form_.house_field("searchg") != QLatin1String("N")) {
        const QString org = cur.text(QStringLiteral("org")), firm = cur.text(QStringLiteral("firm"));
        const QString own = cur.text(QStringLiteral("guest"));
        const QString last = text("lastname"), first = text("firstname").trimmed(), zip = rtrim(text("zip"));
        // The match code is the sought text, with the last name in its place when it is blank. If
        // both are blank, even exact mode falls back to the sound order.
        QString search = rtrim(text("match1")).isEmpty() ? rtrim(last) : rtrim(text("match1"));
        search = search.toUpper();
        const bool sound = !exact || search.isEmpty();
        db::order_guard keep(look);
        look->set_order(sound ? QStringLiteral("sound") : QStringLiteral("matchdup"));
        // A first name of three or more characters is part of the sought key (its Soundex
        // code follows the last name's in the tag), a shorter one narrows the range in code.
        const bool first_by_sound = sound && first.size() > 2;
        // For "Meyer" and "John" the sound key ends in M600J500 by the usual Soundex coding. With
        // "Jo" it ends in M600, and the walk then compares the start of the first name.
        const QString prefix = org + firm + QString(10, u' ') +
                               (sound ? xbase::soundex(last) + (first_by_sound ? xbase::soundex(first) : QString()) : search);
        struct cand {
            std::vector<xbase::value> row;
            QString order;
        };
        std::vector<cand> found;
        // The range is the index's own: the walk reads only the fields the tag covers (the
        // house and the master are no covered fields, each would cost a read of the row).
        struct scoped {
            // The destructor lifts the scope on the way out. As range is declared after keep, it
            // is destroyed first, so the scope goes before keep is released.
            db::cursor& c;
            QString tag;
            ~scoped() { c.set_scope(QString(), QString(), tag); }
        } range{*look, look->order()};
        look->set_scope(prefix, prefix);
        // the fields by their places, found once for the walk
        const auto at = [&](const char* name) { return look->index_of(QString::fromLatin1(name)); };
        // Looking the places up once saves a search by name for each field of each row.
        const int f_guest = at("guest"), f_first = at("firstname"), f_last = at("lastname"), f_zip = at("zip"),
                  f_name3 = at("name3"), f_street = at("street"), f_city = at("city"), f_note = at("note"),
                  f_phone = at("phone"), f_match1 = at("match1");
        const QString own_first8 = text("firstname").left(8), last8 = last.left(8);
        look->go_top();
        while (!look->eof()) {
            const QString& cf = look->get_text(f_first);
            // Leaves out the guest being edited. A post code given in part is enough: "80" lets
            // "80331" through, and a blank one does not filter.
            bool ok = !look->text_equals(f_guest, own) && (zip.isEmpty() || look->get_text(f_zip).startsWith(zip));
            if (ok && sound && !first.isEmpty() && !first_by_sound)
                ok = cf.trimmed().startsWith(first, Qt::CaseInsensitive);
            if (ok) {
                // Tested only when a further hit is at hand, so more_ means that at least one more
                // row really exists.
                if (int(found.size()) == max_duplicates) {
                    more_ = true;
                    break;
                }
                const QString first_text = cf;
                const QString cl = look->get_text(f_last);
                // Two marks rank the hits, since a blank sorts before "X": both names alike, then
                // last name alike, then first name alike, then neither. The first eight characters
                // count, with case ignored for the last name but not for the first.
                const QString sort = sound ? QString(cl.left(8).compare(last8, Qt::CaseInsensitive) == 0 ? u' ' : u'X') +
                                                 QString(first_text.left(8) == own_first8 ? u' ' : u'X')
                                           : QString();
                cand c;
                // The values stand in the field order of w_guest, with the further name line at
                // index 2 and the first name at index 0.
                c.row = {look->get(f_first), look->get(f_last), look->get(f_name3), look->get(f_guest),
                         look->get(f_street), look->get(f_zip), look->get(f_city), look->get(f_note),
                         look->get(f_phone), xbase::value(sort),
                         // the sound order's index does not carry the match code
                         sound ? xbase::value(QString()) : look->get(f_match1)};
                // In sound mode the marks lead and the names order each group; in exact mode the
                // match code leads, then the first name.
                c.order = sound ? sort + cl + first_text : look->get_text(f_match1) + first_text;
                found.push_back(std::move(c));
            }
            look->skip(1);
        }
        // A stable sort keeps hits with equal keys in index order.
        std::stable_sort(found.begin(), found.end(), [](const cand& a, const cand& b) { return a.order < b.order; });
        rows.reserve(found.size());
        // Done after sorting, so the order still rests on the real first name and not on the text
        // shown in its place.
        for (cand& c : found) {
            // the further name line stands for the first name where it is filled
            if (!c.row[2].text().trimmed().isEmpty())
                c.row[0] = xbase::value(xbase::padr(c.row[2].text(), 40));
            rows.push_back(std::move(c.row));
        }
    }
    // Also runs with no hits, so the grid does not keep those of the previous guest.
    form_.session().at(QStringLiteral("w_guest")).refill(rows);
    // A list cut off at the limit says so in its tooltip, provided the label text can be read;
    // otherwise the tooltip is cleared.
    grid1->setToolTip(more_ ? form_.nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgmore"))
                                  ? rtrim(form_.nelv1.c_label().text(QStringLiteral("errorm")))
                                  : QString()
                            : QString());
    grid1->refresh_grid();
    setUpdatesEnabled(true);
}

// Moves the form to the guest in the given grid row, first ending an edit in progress. With a
// right click the form's paste follows.
void s_guest2::choose_duplicate(int row, bool right_click)
{
    if (search_timer_->isActive())
        search_duplicates();
    db::cursor& w = form_.session().at(QStringLiteral("w_guest"));
    // The grid row is the number of steps from the top of w_guest: row 0 needs no skip, row 2
    // skips twice. A row outside the table ends the call.
    if (row < 0 || !w.go_top() || (row > 0 && !w.skip(row)) || w.eof())
        return;
    // Read before edit mode ends, because a refresh of the page can lead to w_guest being
    // refilled.
    const QString guest = w.text(QStringLiteral("guest"));
    nelvbtns& bar = *form_.bar;
    if (bar.editmode()) {
        // The argument is false in one case alone: a right click while a new guest is being added.
        bar.cmdedit_click(!right_click || !bar.addmode());
        if (bar.editmode())
            return;  // the user kept the new guest
    }
    db::cursor& c = g();
    // The key is organisation, firm and guest number joined, as the form holds the first two.
    c.seek(form_.corg + form_.cfirm + guest, db::seek_mode::exact);
    bar.leave_ends();
    bar.navrefresh();
    // Comes after the move, so the paste acts on the chosen guest.
    if (right_click && form_.paste_enabled())
        form_.paste();
}

// For the organisation "XEP" a double click on match2 opens the CRM form with the text of the box,
// if a form is registered. The event is consumed there in either case; all other events take the
// normal path.
bool s_guest2::eventFilter(QObject* o, QEvent* e)
{
    if (o == i_match2 && e->type() == QEvent::MouseButtonDblClick && framework::g().inst.g_org.trimmed() == QLatin1String("XEP")) {
        if (crm_form* f = crm())
            f->open(i_match2->text());
        return true;
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace guests
