#include "guests/s_guest.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include "engines/guests/guest_exchange.h"
#include "engines/guests/guest_file.h"
#include "engines/guests/guest_numbers.h"
#include "engines/guests/guest_rules.h"
#include "engines/guests/mirror_pull.h"
#include "engines/guests/mirror_push.h"
#include "engines/guests/mysql_mirror.h"
#include "engines/prices/cash_program.h"
#include "engines/prices/cash_record.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/list_print.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/quiet_refresh.h"
#include "framework/forms/select_column.h"
#include "framework/general_procedures.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/run_log.h"
#include "guests/address_page.h"
#include "guests/guest_list.h"
#include "guests/guest_pages.h"
#include "guests/guest_services.h"
#include "guests/guest_target.h"
#include "guests/s_guest7.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/key_range.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using namespace engines::guests;

namespace guests {

namespace {

const QString guests_alias = QStringLiteral("s_guest");
const QString guests_table = QStringLiteral("s_guest");

QString rtrim(const QString& s) { return xbase::rtrim(s); }

bool yes(const QString& s) { return s.trimmed().startsWith(u'Y', Qt::CaseInsensitive); }

}  // namespace

namespace {
// On an exchange directory the form is s_guest_c: its texts and rules are that form's.
QString opening_name()
{
    return framework::g().run.g_custom.trimmed().isEmpty() ? QStringLiteral("s_guest") : QStringLiteral("s_guest_c");
}
}  // namespace

s_guest::s_guest(options o, QWidget* parent) : nelvform(opening_name(), parent), target_(o.target), opts_(o)
{
    if (form_name() == u"s_guest_c") {
        // Only the first form after the exchange tool set the folder works on it. The
        // second view goes with the guests, so that numbers and keys are checked there.
        const QString folder = std::exchange(framework::g().run.g_custom, QString());
        try {
            exchange_ = exchange_store(folder, installation()->tables());
            session().open(QStringLiteral("s_guest"), guests_alias, exchange_).set_order(QStringLiteral("lkey"));
            db::cursor& look = session().open(QStringLiteral("s_guest"), QStringLiteral("s_guest1"), exchange_);
            look.set_order(QStringLiteral("lkey"));
            look.set_buffering(db::buffering::none);
        } catch (const db::error& e) {
            // A directory's file cannot be opened beside a guest file on the server (or is
            // damaged): the form reaches neither, says why and closes.
            exchange_.reset();
            session().remake_work(guests_alias, QStringLiteral("s_guest")).set_order(QStringLiteral("lkey"));
            session().remake_work(QStringLiteral("s_guest1"), QStringLiteral("s_guest")).set_order(QStringLiteral("lkey"));
            exchange_refused_ = e.message();
        }
    } else {
        open_table(QStringLiteral("s_guest"), guests_alias, QStringLiteral("lkey"));
        open_table(QStringLiteral("s_guest"), QStringLiteral("s_guest1"), QStringLiteral("lkey")).set_buffering(db::buffering::none);
    }
    open_table(QStringLiteral("s_guest_st"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_auto"), {}, QStringLiteral("ident2"));
    open_table(QStringLiteral("s_guest_p"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_guest_a"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm1"), QStringLiteral("lkey"));
    session().select(guests_alias);
    forms::set_refresh_asks_nobody(*this);  // its pages' refresh reads and shows
    KeyCheck = QStringLiteral("s_guest1");
    pastemode = target_ != nullptr;

    pages = new nelvpageframe(this);
    forms::form_builder build(*this, pages, guests_alias);
    build_list(build);
    // the address page is made when it is first shown; pages 3 to 8 are the configuration's
    for (int p = 2; p <= 8; ++p)
        build.new_page(QStringLiteral("Page%1").arg(p));
    pages->set_page_maker(2, [this](QWidget* page) { page2_ = forms::make_page<address_page>(*this, page); });
    // pages 3 to 6 and 8: history, card and contacts, bank and terms, user fields, links
    pages->set_page_maker(3, [this](QWidget* page) { later_pages_.emplace_back(forms::make_page<guest_stays_page>(*this, page)); });
    pages->set_page_maker(4, [this](QWidget* page) { later_pages_.emplace_back(forms::make_page<card_page>(*this, page)); });
    pages->set_page_maker(5, [this](QWidget* page) { later_pages_.emplace_back(forms::make_page<bank_page>(*this, page)); });
    pages->set_page_maker(6, [this](QWidget* page) { later_pages_.emplace_back(forms::make_page<user_page>(*this, page)); });
    // page 7: special prices (not on an exchange directory, which holds no prices)
    pages->set_page_maker(7, [this](QWidget* page) {
        if (!exchange_mode())
            later_pages_.emplace_back(forms::make_page<s_guest7>(*this, page));
    });
    pages->set_page_maker(8, [this](QWidget* page) {
        if (!exchange_mode())
            later_pages_.emplace_back(forms::make_page<links_page>(*this, page));
    });
    bar = new nelvbtns(*this);
    bar->alias = guests_alias;
    if (form_name() != u"s_guest_c") {
        // an exchange directory's guest has no documents or stays here: only it is saved
        bar->childalias[0] = QStringLiteral("s_auto");
        bar->childalias[1] = QStringLiteral("s_guest_st");
    }
    build.place(*this, forms::stack({forms::fill(pages), forms::widget(bar)}));
    // the guest's documents and mail, where those forms are registered
    const auto open_with = [this](const QString& form, bool documents) {
        db::cursor& c = *cursor(guests_alias);
        if (c.eof() || !forms::form_registry::has(form))
            return;
        std::vector<xbase::value> args{xbase::value(corg), xbase::value(cfirm)};
        if (documents)
            args.insert(args.end(), {xbase::value(QStringLiteral("GG")), c.get(QStringLiteral("guest")),
                                     xbase::value(QStringLiteral("   ")), xbase::value(QStringLiteral("   "))});
        else
            args.insert(args.end(), {c.get(QStringLiteral("guest")), xbase::value(QStringLiteral("G"))});
        if (nelvform* f = forms::form_registry::make(form, args))
            f->show_form();
    };
    connect(bar->button(QStringLiteral("cmd1")), &QPushButton::clicked, this, [this] { paste(); });
    connect(bar->button(QStringLiteral("cmd2")), &QPushButton::clicked, this, [open_with] { open_with(QStringLiteral("m_auto"), true); });
    connect(bar->button(QStringLiteral("cmd3")), &QPushButton::clicked, this, [open_with] { open_with(QStringLiteral("m_mail"), false); });
    install_hooks();
    if (auto* lp = bar->findChild<list_print*>())
        lp->variables = [this] { return print_variables(); };
    on_close(nullptr, [this] { release_page4_forms(); });
    qApp->installEventFilter(this);
    set_designed_size(900, 620);
}

void s_guest::refresh_later_pages()
{
    // a copy: a page's refresh may make another page
    const std::vector<QPointer<forms::form_page>> made = later_pages_;
    for (const QPointer<forms::form_page>& p : made)
        if (p)
            p->refresh_page();
}

QString s_guest::step_databases() const
{
    // The list and the address page show the guest's row, its duplicates and the texts of
    // the configuration; the later pages' grids (stays, reservations) fill when their page
    // is shown and the pages' own refresh runs after the step's read. A guest file of an
    // exchange directory lies outside the installation's files.
    const int page = active_page();
    const db::cursor* guest = cursor(guests_alias);
    if (exchange_ || !guest || (page != forms::list_page && page != 2))
        return {};
    return QStringLiteral("hqfix,") + guest->def().database();
}

db::cursor* s_guest::duplicate_lookup(bool sound)
{
    db::cursor* look = cursor(QStringLiteral("s_guest1"));
    if (!look)
        return nullptr;
    const QString by_sound = QStringLiteral("s_guest_ds"), by_match = QStringLiteral("s_guest_dm");
    if (db::cursor* kept = session().find(sound ? by_sound : by_match))
        return kept;
    // Both made at the first search, whichever order it takes (the page switches between
    // them), on the file the lookup reads: an exchange directory's, or the work table that
    // stands for a directory that could not be opened. The form's selected cursor stays.
    db::cursor* selected = session().selected();
    for (const QString& alias : {by_sound, by_match}) {
        db::cursor& c = exchange_         ? session().open(QStringLiteral("s_guest"), alias, exchange_)
                        : look->is_work() ? session().remake_work(alias, QStringLiteral("s_guest"))
                                          : session().open(QStringLiteral("s_guest"), alias, db::buffering::none);
        c.set_buffering(db::buffering::none);
        c.set_order(alias == by_sound ? QStringLiteral("sound") : QStringLiteral("matchdup"));
    }
    if (selected)
        session().select(*selected);
    return session().find(sound ? by_sound : by_match);
}

s_guest* s_guest::open_picker(nelvform& caller, forms::form_control& box, const QString& org, const QString& firm)
{
    return open_picker(std::make_shared<control_target>(caller, box), org, firm);
}

s_guest* s_guest::open_picker(std::shared_ptr<guest_target> target, const QString& org, const QString& firm)
{
    options o;
    o.org = org;
    o.firm = firm;
    o.target = std::move(target);
    auto* f = new s_guest(o);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->start();
    f->show_form();
    return f;
}

s_guest::~s_guest()
{
    qApp->removeEventFilter(this);
    release_page4_forms();
    // the package database closes with the form's data session
}

void s_guest::build_list(forms::form_builder& build)
{
    build.page(QStringLiteral("Page1"), forms::stack({forms::widget([this](QWidget* list) -> QWidget* {
                   auto* guests = new guest_list(QStringLiteral("NelvGrid1"), guests_alias, list);
                   grid = guests;
                   list_columns(*guests);
                   return guests;
               })}));
}

void s_guest::list_columns(guest_list& guests)
{
    forms::add_select_column(*this, guests);
    struct column {
        const char* field;
        const char* tag;
        bool upper;
        int width;
    };
    static const column columns[] = {
        {"guest", "lkey", false, 80},   {"match1", "match1", true, 150}, {"match2", "match2", true, 100},
        {"nation1", "nation1", true, 40}, {"zip", "zip", false, 60},     {"note", nullptr, false, 100},
        {"city", nullptr, false, 110},  {"name2", nullptr, false, 160},  {"name3", nullptr, false, 100},
        {"street", "street", true, 140}, {"email", "email", false, 140}, {"country", nullptr, false, 80},
        {"user01", nullptr, false, 50}, {"user02", nullptr, false, 50},  {"user", nullptr, false, 60},
        {"cdate", nullptr, false, 90},  {"wdate", nullptr, false, 90},
    };
    int n = 1;
    for (const column& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        nelvingrid& cell = guests.add(QStringLiteral("Column%1").arg(++n), guests_alias + u'.' + field, c.width);
        if (c.tag) {
            cell.lInGridActive = true;
            cell.cOrderTag = QString::fromLatin1(c.tag);
            cell.upper = c.upper;
        }
        if (field == u"note") {
            cell.dynamic_fore_color = [] { return QColor(Qt::red); };
            guests.show_in_red(n - 1);
        }
    }
}

void s_guest::show_page(int n) { pages->set_active_page(n); }

// --- load and init ----------------------------------------------------------------------

void s_guest::load()
{
    nelvform::load();
    const auto& r = framework::g().run;
    const auto& u = framework::g().user;
    // the guest file of the installation, then the one of the user's own house
    if (!r.g_orgc.trimmed().isEmpty()) {
        corg = r.g_orgc;
        cfirm = r.g_firmc;
    }
    if (!u.g_userorgc.trimmed().isEmpty()) {
        corg = u.g_userorgc;
        cfirm = u.g_userfirmc;
    }
    nelv1.set_house(corg, cfirm);
    position_house_row();
}

void s_guest::init()
{
    if (!exchange_refused_.isEmpty()) {
        nelvform::init();
        forms::messages::tell(QStringLiteral("Nelv - Data Environment"), exchange_refused_, forms::notice_icon::warning, this);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (!opts_.org.trimmed().isEmpty() && bar->cmdFirm)
        bar->cmdFirm->switch_to(session().padded(QStringLiteral("s_firm"), QStringLiteral("org"), opts_.org) +
                                    session().padded(QStringLiteral("s_firm"), QStringLiteral("firm"), opts_.firm),
                                true);
    // what an earlier save could not send goes first, then what the others wrote comes in
    if (guest_mirror* m = engines::guests::mirror(); m && !exchange_mode() && !framework::g().inst.g_mysql.trimmed().isEmpty())
        mirror_push(session(), *m).retry(*cursor(QStringLiteral("s_guest_st")));
    pull_mirror();
    position_on_target();
    nelvform::init();
    guesthist = framework::general_settings::text(session(), QStringLiteral("guesthist")).left(1).toUpper();
    if (guesthist.isEmpty())
        guesthist = QStringLiteral("N");
    const xbase::value start = nelv1.default_value(QStringLiteral("cardstart"), xbase::value(xbase::decimal(0)));
    const int code = start.is_numeric() ? int(start.number().to_int()) : 0;
    cardreaderstart = code == 0 ? 254 : code;
    const xbase::value shift = nelv1.default_value(QStringLiteral("cardstarta"), xbase::value(xbase::decimal(0)));
    cardreaderstarta = shift.is_numeric() ? int(shift.number().to_int()) : 0;
}

bool s_guest::pull_mirror()
{
    guest_mirror* m = engines::guests::mirror();
    if (exchange_mode() || !m || framework::g().inst.g_mysql.trimmed().isEmpty())
        return false;
    db::cursor& g = *cursor(guests_alias);
    db::cursor& st = *cursor(QStringLiteral("s_guest_st"));
    const bool pulled = mirror_pull(session(), nelv1, framework::g(), *m, corg, cfirm, g, st, form_name(), [&] {
        session().select(g);
        return bar->updaterows();
    });
    // the house's first guest in the list's order, whatever key that order has
    g.seek(framework::house_key(corg, cfirm).key());
    st.set_order(QStringLiteral("lkey"));
    st.seek_fields({corg, cfirm});
    return pulled;
}

void s_guest::position_on_target()
{
    if (!target_)
        return;
    const QString value = target_->position_value();
    if (value.isEmpty() || cursor(guests_alias)->order() != u"lkey")
        return;
    if (seek_guest(value))
        show_page<address_page>();
}

bool s_guest::seek_guest(const QString& guest)
{
    db::cursor& c = *cursor(guests_alias);
    // sought by its key, then shown in the order the list stands in
    db::order_guard keep(&c, c.order());
    c.set_order(QStringLiteral("lkey"));
    const int width = session().width_of(guests_table, QStringLiteral("guest"));
    const QString number = guest.trimmed().rightJustified(width, u' ').right(width);
    const bool found = c.seek_fields({corg, cfirm, number}, db::seek_mode::exact);
    if (!found)
        c.seek_fields({corg, cfirm});
    keep.restore();
    bar->navrefresh();
    return found;
}

QString s_guest::house_field(const char* field) const
{
    db::cursor* f = cursor(QStringLiteral("s_firm"));
    if (!f || f->eof())
        return {};
    return f->text(QString::fromLatin1(field)).trimmed();
}

bool s_guest::edit_locked() const
{
    db::cursor* c = cursor(guests_alias);
    if (!c || c->eof())
        return false;  // no guest, or the form's tables are gone already
    return c->logical(QStringLiteral("editlock"));
}

// --- the bar's hooks --------------------------------------------------------------------

void s_guest::install_hooks()
{
    auto& h = bar->hooks;
    h.filldefault = [this] {
        db::cursor& c = *cursor(guests_alias);
        if (c.text(QStringLiteral("language")).trimmed().isEmpty())
            c.replace(QStringLiteral("language"), xbase::value(framework::g().inst.g_language));
    };
    h.checkall = [this] { checkall(); };
    h.uniquekey = [this] { uniquekey(); };
    h.children = [this] { children(); };
    h.afterupdaterows = [this](const QString& mode) { after_save(mode); };
    h.allowed = [this](const QString& what) { return what != u"D" || deletion_allowed(); };
    h.delete_rows = [this] { delete_rows(); };
    h.buttonrefresh = [this] { buttons(); };
    h.navrefreshadd = [this] {
        if (page2_)
            page2_->refresh_page();
        refresh_later_pages();
    };
    h.addchildbefore = [this](const QString& mode) {
        was_adding_ = mode != u"E";
        if (mode == u"C") {
            copyguestnumber();
            // a copy starts a log of its own
            cursor(guests_alias)->replace(QStringLiteral("history"), xbase::value::memo(QString()));
        }
        membership_service* m = membership();
        if (m && (mode == u"A" || mode == u"E") && membership_active(nelv1) && !edit_locked())
            m->show_dialog(*this, mode == u"E" ? cursor(guests_alias)->text(QStringLiteral("match2")) : QString());
    };
}

void s_guest::checkall()
{
    db::cursor& c = *cursor(guests_alias);
    // a number drawn for a save that failed goes back for a fresh one
    if (bar->addmode() && !drawn_.isEmpty() && c.text(QStringLiteral("guest")) == drawn_) {
        c.replace(QStringLiteral("guest"), xbase::value(c.padded(QStringLiteral("guest"), {})));
        move_price_rows(*cursor(QStringLiteral("s_guest_p")), c.text(QStringLiteral("org")), c.text(QStringLiteral("firm")), drawn_,
                        c.padded(QStringLiteral("guest"), {}));
    }
    drawn_.clear();
    const bool contact = form_name() == u"s_guest" && !c.text(QStringLiteral("guestma")).trimmed().isEmpty();
    if (contact) {
        // a contact person is checked by the rules of s_contact, every field of it
        nelv1.clear_errors();
        nelv1.set_form_name(QStringLiteral("s_contact"));
        for (int i = 0; i < c.field_count(); ++i) {
            const QString f = c.def().field(i).name;
            if (f != u"org" && f != u"firm" && f != u"pkey")
                nelv1.check(f, c.get(i));
        }
    }
    // the membership-number rule of the region
    QString rule = QStringLiteral("match2N");
    if (nelv1.code(QStringLiteral("nation2"), c.get(QStringLiteral("nation2")))) {
        const QString control = nelv1.control();
        if (control.size() >= 9 && control[8] != u' ')
            rule = QStringLiteral("match2") + control[8];
    }
    nelv1.check(rule, c.get(QStringLiteral("match2")));
    if (contact)
        nelv1.set_form_name(form_name());
    // a typed number is digits only
    const auto typed = typed_number(c.text(QStringLiteral("guest")));
    if (!typed) {
        nelv1.add_finding(QStringLiteral("guest"),
                          nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgnumber"))
                              ? rtrim(nelv1.c_label().text(QStringLiteral("errorm")))
                              : QStringLiteral("The guest number holds digits only."),
                          QStringLiteral("2"));
    } else if (*typed != c.text(QStringLiteral("guest"))) {
        c.replace(QStringLiteral("guest"), xbase::value(*typed));
    }
    if (const QString row = master_refusal(); !row.isEmpty())
        nelv1.add_finding(QStringLiteral("guestma"),
                          nelv1.readlabel(QStringLiteral("FC"), row) ? rtrim(nelv1.c_label().text(QStringLiteral("errorm")))
                                                                      : QStringLiteral("*** ") + row,
                          QStringLiteral("4"));
}

// Masters and contacts are one level: a guest is not its own master, its master is no
// contact, and a guest with contacts of its own becomes no contact. The text row of the
// refusal, empty when the master field may stand.
QString s_guest::master_refusal()
{
    db::cursor& c = *cursor(guests_alias);
    const QString master = c.text(QStringLiteral("guestma")).trimmed();
    if (master.isEmpty())
        return {};
    const QString own = c.text(QStringLiteral("guest")).trimmed();
    if (master == own)
        return QStringLiteral("msgownma");
    db::cursor& look = *cursor(QStringLiteral("s_guest1"));
    db::order_guard keep(look);
    look.set_order(QStringLiteral("lkey"));
    if (look.seek_fields({c.text(QStringLiteral("org")), c.text(QStringLiteral("firm")), look.right_aligned(QStringLiteral("guest"), master)},
                         db::seek_mode::exact)
        && !look.text(QStringLiteral("guestma")).trimmed().isEmpty())
        return QStringLiteral("msgmactct");
    if (!own.isEmpty()) {
        look.set_order(QStringLiteral("guestma"));
        // a contact of this guest other than the row being saved (the list is read as stored)
        if (look.scan_key({c.text(QStringLiteral("org")), c.text(QStringLiteral("firm")), c.text(QStringLiteral("guest"))},
                          [](db::cursor&) { return false; }) > 0)
            return QStringLiteral("msgmahasct");
    }
    return {};
}

void s_guest::uniquekey()
{
    db::cursor& c = *cursor(guests_alias);
    if (!c.text(QStringLiteral("guest")).trimmed().isEmpty())
        return;
    const drawn_number n = draw_guest_number(nelv1, *cursor(QStringLiteral("s_guest1")), framework::house_key::of_row(c));
    if (!n) {
        // no guest is stored without a number: the save stops, the user may try again
        const QString row = n.why == nelv::draw_result::failure::missing ? QStringLiteral("msgnocounter") : QStringLiteral("msgcounterlock");
        nelv1.add_finding(QStringLiteral("guest"),
                          nelv1.readlabel(QStringLiteral("FC"), row) ? rtrim(nelv1.c_label().text(QStringLiteral("errorm")))
                                                                      : QStringLiteral("*** ") + row,
                          QStringLiteral("2"));
        return;
    }
    c.replace(QStringLiteral("guest"), xbase::value(n.number));
    drawn_ = n.number;
    // the special prices entered before the first save take the number
    move_price_rows(*cursor(QStringLiteral("s_guest_p")), c.text(QStringLiteral("org")), c.text(QStringLiteral("firm")),
                    c.padded(QStringLiteral("guest"), {}), n.number);
    if (page2_)
        page2_->i_guest->refresh();
}

void s_guest::children()
{
    db::cursor& c = *cursor(guests_alias);
    membership_service* m = membership();
    if (m && membership_active(nelv1) && !edit_locked()) {
        const auto number = m->save_or_update(*this, c.text(QStringLiteral("match2")));
        if (number) {
            c.replace(QStringLiteral("match2"), xbase::value(*number));
            m->process_queue();
        } else {
            queue_membership(session(), c.text(QStringLiteral("org")), c.text(QStringLiteral("firm")),
                             c.text(QStringLiteral("guest")));
        }
        session().select(c);
    }
    change_log();
}

void s_guest::change_log()
{
    if (guesthist != u"Y")
        return;
    db::cursor& c = *cursor(guests_alias);
    const QString when = framework::datetime_text(os::clock::now_value());
    const QString user = framework::g().user.g_user;
    if (bar->addmode()) {
        c.replace(QStringLiteral("history"), xbase::value::memo(new_entry(when, user)));
        return;
    }
    std::vector<field_change> changes;
    const int hist = c.index_of(QStringLiteral("history"));
    for (int i = 0; i < c.field_count(); ++i) {
        const db::field_def& f = c.def().field(i);
        // the card number never enters the log, not even sealed
        if (i == hist || f.name == u"user" || f.name == u"cdate" || f.name == u"wdate" || f.name == u"pkey" || f.name == u"ccnumber")
            continue;
        const xbase::value before = c.stored_value(i), after = c.get(i);
        if (before == after)
            continue;
        field_change fc;
        fc.field = f.name;
        const auto show = [&](const xbase::value& v) -> QString {
            if (v.is_date())
                return framework::date_text(v.as_date());
            if (v.is_datetime())
                return framework::datetime_text(v.as_datetime());
            if (v.is_numeric())
                return QString::number(v.number().to_int());
            if (v.is_logical()) {
                fc.logical = true;
                return {};
            }
            return v.text().trimmed();
        };
        fc.old_text = show(before);
        fc.new_text = show(after);
        changes.push_back(fc);
    }
    const QString entry = edit_entry(changes, when, user);
    if (!entry.isEmpty())
        c.replace(QStringLiteral("history"), xbase::value::memo(entry + c.text(QStringLiteral("history"))));
}

void s_guest::after_save(const QString& mode)
{
    if (mode == u"D") {
        // told once the deletion is stored (buttons(), after the bar's save)
        db::cursor& c = *cursor(guests_alias);
        pending_delete_ = framework::house_key::of_row(c).key() + c.text(QStringLiteral("guest"));
        return;
    }
    push_mirror(was_adding_ ? u'I' : u'U');
    cash_record();
    if (was_adding_ && yes(framework::g().inst.g_addins))
        auto_paste_ = true;
    was_adding_ = false;
}

void s_guest::push_mirror(QChar mode)
{
    if (exchange_mode() || framework::g().inst.g_mysql.trimmed().isEmpty())
        return;
    if (guest_mirror* m = engines::guests::mirror())
        mirror_push(session(), *m).push(*cursor(guests_alias), *cursor(QStringLiteral("s_guest_st")), mode,
                                        mirror_push::stays_allowed(framework::g()));
}

void s_guest::cash_record()
{
    const QString st = house_field("nelvpos_st");
    if (st != u"1" && st != u"2")
        return;
    engines::prices::cash_program& p = engines::prices::cash_program_for(session().inst().root());
    if (framework::g().inst.g_nelvpos_pa.trimmed().isEmpty() || !p.available(QStringLiteral("vx62"))) {
        // a hidden or unattended form opens no box over nothing
        if (isHidden() || forms::messages::unattended())
            framework::run_log::write(QStringLiteral("s_guest"), QStringLiteral("Interface POS missing!"));
        else
            forms::messages::tell(QStringLiteral("Error"), QStringLiteral("Interface POS missing!"), forms::notice_icon::warning, this);
        return;
    }
    const QStringList refused = engines::prices::send_cash_records(session(), nelv1, framework::g(), *cursor(guests_alias), *cursor(QStringLiteral("s_firm")), p);
    if (!refused.isEmpty()) {
        if (isHidden() || forms::messages::unattended())
            framework::run_log::write(QStringLiteral("s_guest"), refused.join(u'\n'));
        else
            forms::messages::tell(QStringLiteral("Error"), refused.join(u'\n'), forms::notice_icon::warning, this);
    }
}

// --- deletion ---------------------------------------------------------------------------

bool s_guest::deletion_allowed()
{
    db::cursor& c = *cursor(guests_alias);
    const QString org = c.text(QStringLiteral("org")), firm = c.text(QStringLiteral("firm")),
                  guest = c.text(QStringLiteral("guest"));
    const auto refuse = [this](const QString& row, const QString& reg, const QString& o, const QString& f) {
        const bool found = nelv1.readlabel(QStringLiteral("FC"), row);
        const QString caption = found ? rtrim(nelv1.c_label().text(QStringLiteral("label"))) : QStringLiteral("***");
        const QString text = (found ? rtrim(nelv1.c_label().text(QStringLiteral("errorm"))) : QStringLiteral("***")) + u' ' +
                             reg.trimmed() + QStringLiteral(" (") + o + u'/' + f + u')';
        forms::messages::tell(caption, text, forms::notice_icon::information, this);
        return false;
    };
    // With the mirror or a guest file shared by several installations the stay history
    // may be another installation's only trace of the guest.
    const bool history = !framework::g().inst.g_mysql.trimmed().isEmpty() || framework::g().run.g_shared;
    if (const auto use = engines::guests::guest_in_use(session(), framework::house_key(org, firm), guest, history))
        return refuse(use->label, use->reg, use->org, use->firm);
    return true;
}

void s_guest::delete_rows()
{
    db::cursor& c = *cursor(guests_alias);
    const QString org = c.text(QStringLiteral("org")), firm = c.text(QStringLiteral("firm")),
                  guest = c.text(QStringLiteral("guest"));
    // special prices and reference links go with the guest: saved as child tables
    for (const QString& child : {QStringLiteral("s_guest_p"), QStringLiteral("s_guest_a")}) {
        if (std::find(bar->childalias.begin(), bar->childalias.end(), child) == bar->childalias.end())
            for (QString& slot : bar->childalias)
                if (slot.trimmed().isEmpty()) {
                    slot = child;
                    break;
                }
    }
    db::mark_deleted_under(*cursor(QStringLiteral("s_auto")), QStringLiteral("ident2"), {org, firm, QStringLiteral("RG"), guest});
    db::mark_deleted_under(*cursor(QStringLiteral("s_guest_p")), QStringLiteral("lkey"), {org, firm, guest});
    db::mark_deleted_under(*cursor(QStringLiteral("s_guest_a")), QStringLiteral("lkey"), {org, firm, guest});
    // the contacts of a deleted master become guests of their own
    std::vector<long long> contacts;
    {
        db::cursor& look = *cursor(QStringLiteral("s_guest1"));
        db::order_guard keep(look);
        look.set_order(QStringLiteral("guestma"));
        contacts = look.records_under({org, firm, guest});
    }
    if (!contacts.empty()) {
        const long long own = c.recno();
        for (long long r : contacts)
            if (c.go_record(r))
                c.replace(QStringLiteral("guestma"), xbase::value(c.padded(QStringLiteral("guestma"), {})));
        c.go_record(own);
    }
    session().select(c);
}

// --- buttons and paste ------------------------------------------------------------------

void s_guest::buttons()
{
    // pages 3 to 8 after the bar's enabling pass
    for (guest_page* p : findChildren<guest_page*>(QStringLiteral("page")))
        p->enable();
    const auto& u = framework::g().user;
    // mail and documents open only where their forms are registered
    if (QPushButton* b3 = bar->button(QStringLiteral("cmd3")))
        b3->setEnabled(!bar->addmode() && !u.g_r08 && !bar->button_disabled(QStringLiteral("cmd3"))
                       && forms::form_registry::has(QStringLiteral("m_mail")));
    if (QPushButton* b2 = bar->button(QStringLiteral("cmd2")))
        b2->setEnabled(!bar->editmode() && !u.g_r06 && !bar->button_disabled(QStringLiteral("cmd2"))
                       && forms::form_registry::has(QStringLiteral("m_auto")));
    const bool paste_on = paste_enabled();
    if (auto* b1 = qobject_cast<nelvcmdbutton*>(bar->button(QStringLiteral("cmd1")))) {
        b1->setEnabled(paste_on);
        if (paste_on && nelv1.readlabel(QStringLiteral("BC"), QStringLiteral("cmdpaste"))) {
            b1->setText(rtrim(nelv1.c_label().text(QStringLiteral("label"))));
            b1->setToolTip(rtrim(nelv1.c_label().text(QStringLiteral("header"))));
        }
    }
    if (!pending_delete_.isEmpty()) {
        // the mirror hears of a deletion only once it is stored
        const QString key = std::exchange(pending_delete_, QString());
        const framework::house_key key_house = framework::house_key::of_key(key);
        const bool stored = engines::guests::guest_stored(session(), key_house, key.mid(framework::house_key::width()));
        if (!stored && !exchange_mode() && !framework::g().inst.g_mysql.trimmed().isEmpty())
            if (guest_mirror* m = engines::guests::mirror()) {
                db::cursor& look = *cursor(QStringLiteral("s_guest1"));
                look.set_show_deleted(true);
                if (look.seek(key, db::seek_mode::exact))
                    mirror_push(session(), *m).push(look, *cursor(QStringLiteral("s_guest_st")), u'D', true);
                look.set_show_deleted(false);
            }
    }
    if (auto_paste_ && !bar->editmode()) {
        auto_paste_ = false;
        if (paste_on)
            paste();
    }
}

bool s_guest::paste_enabled() const
{
    if (!pastemode || !target_ || bar->editmode() || !target_->alive())
        return false;
    if (target_->guest_house() != session().padded(guests_table, QStringLiteral("org"), corg) + session().padded(guests_table, QStringLiteral("firm"), cfirm))
        return false;
    db::cursor& c = *cursor(guests_alias);
    if (c.eof())
        return false;
    return target_->accepts_input();
}

bool s_guest::paste()
{
    if (!paste_enabled() || !target_->enabled())
        return false;
    db::cursor& c = *cursor(guests_alias);
    if (!target_->paste(c.text(QStringLiteral("guest")), c.text(QStringLiteral("guestma"))))
        return false;
    close();
    return true;
}

void s_guest::guestma(const QString& master, const QString& guestcode, const QString& nation1, const QString& nation2)
{
    db::cursor& c = *cursor(guests_alias);
    if (!bar->editmode() || c.eof() || !c.text(QStringLiteral("guestma")).trimmed().isEmpty() || master.trimmed().isEmpty())
        return;
    c.replace(QStringLiteral("guest"), xbase::value(master));
    c.replace(QStringLiteral("guestma"), xbase::value(master));
    c.replace(QStringLiteral("guestcode"), xbase::value(guestcode));
    c.replace(QStringLiteral("nation1"), xbase::value(nation1));
    c.replace(QStringLiteral("nation2"), xbase::value(nation2));
    if (page2_)
        page2_->refresh_page();
    refresh_form();
}

void s_guest::copyguestnumber()
{
    db::cursor& c = *cursor(guests_alias);
    const auto next = next_in_block(nelv1, *cursor(QStringLiteral("s_guest1")), framework::house_key::of_row(c), c.text(QStringLiteral("guest")));
    if (next)
        c.replace(QStringLiteral("guest"), xbase::value(next->isEmpty() ? c.padded(QStringLiteral("guest"), {}) : *next));
    if (page2_)
        page2_->i_guest->refresh();
}

void s_guest::add_guest()
{
    if (bar->editmode())
        return;
    show_page<address_page>();
    bar->cmdadd_click();
}

bool s_guest::add_contact(const QString& master)
{
    if (bar->editmode() || master.trimmed().isEmpty())
        return false;
    // The copy is made from the master, wherever the list stood: its address is the contact's.
    if (!seek_guest(master))
        return false;
    show_page<address_page>();
    bar->cmdcopy_click();
    if (!bar->editmode())
        return false;
    // Each box as typed, so that its own rules follow (the master's on page 4).
    const auto put = [this](const QString& name, const xbase::value& v) {
        if (forms::form_control* c = forms::find_control(this, name)) {
            forms::set(*c, v);
            forms::confirm(*c);
        }
    };
    show_page<card_page>();
    put(QStringLiteral("i_guestma"), xbase::value(master));
    show_page<address_page>();
    for (const char* name : {"i_firstname", "i_name1", "i_name2", "i_name3", "i_email", "i_phone", "i_phone2", "i_salut1", "i_salutation"})
        put(QString::fromLatin1(name), xbase::value(QString()));
    put(QStringLiteral("i_birth"), xbase::value(xbase::date()));
    return true;
}

void s_guest::take_card(const QString& card)
{
    add_guest();
    if (!bar->editmode())
        return;
    cardreaderstring = card;
    cardprocess();
}

void s_guest::keep_page4_form(int button, s_guest* picker)
{
    if (button >= 0 && button < int(page4_forms_.size()))
        page4_forms_[size_t(button)] = picker;
}

s_guest* s_guest::page4_form(int button) const
{
    return button >= 0 && button < int(page4_forms_.size()) ? page4_forms_[size_t(button)].data() : nullptr;
}

void s_guest::leave_paste_mode()
{
    target_.reset();
    pastemode = false;
    bar->buttonrefresh();
}

void s_guest::release_page4_forms()
{
    for (QPointer<s_guest>& f : page4_forms_) {
        s_guest* g = std::exchange(f, nullptr).data();
        if (!g)
            continue;
        if (g->bar->editmode()) {
            // the user's unsaved guest stays, as an ordinary guest form
            g->leave_paste_mode();
        } else {
            g->setAttribute(Qt::WA_DeleteOnClose);
            g->close();
        }
    }
}

// --- print ------------------------------------------------------------------------------

std::vector<std::pair<QString, xbase::value>> s_guest::print_variables()
{
    db::cursor& c = *cursor(guests_alias);
    const bool on_guest = c.on_row();
    QString guest = on_guest ? c.text(QStringLiteral("guest")) : QString();
    QString name;
    if (on_guest) {
        name = c.text(QStringLiteral("name1"));
        if (name.trimmed().isEmpty())
            name = c.text(QStringLiteral("name2"));
    }
    // the list covers the guest's whole number block when its print list asks for it
    int prec = 0;
    auto* lp = bar->findChild<list_print*>();
    const QString list = lp && lp->x_printlist ? lp->x_printlist->currentText() : QString();
    if (!list.trimmed().isEmpty() && nelv1.code(QStringLiteral("printlist"), xbase::value(list))) {
        QChar ch = nelv1.control().isEmpty() ? u' ' : nelv1.control()[0];
        if (ch == u'N') {
            const std::optional<long long> inc = guest_increment(nelv1);
            if (inc && *inc == 10)
                ch = u'1';
            else if (inc && *inc == 100)
                ch = u'2';
            else if (inc && *inc == 1000)
                ch = u'3';
        }
        prec = ch.isDigit() ? ch.digitValue() : 0;
    }
    if (prec > 0 && guest.size() >= prec)
        guest = guest.left(guest.size() - prec) + QString(prec, u'_');
    // once the special-prices page is made, its price house and summary period
    QString org = corg, firm = cfirm;
    xbase::value from{xbase::date()}, to{xbase::date::from_ymd(9999, 12, 31)};
    if (const s_guest7* prices = forms::find_page<s_guest7>(*this)) {
        if (prices->i_org && prices->i_firm) {
            org = forms::house_pickers::code_of(*prices->i_org);
            firm = forms::house_pickers::code_of(*prices->i_firm);
        }
        const auto period_value = [](const nelvtextbox* box) {
            const xbase::value v = box ? box->value() : xbase::value();
            return v.is_date() ? v : xbase::value(xbase::date());
        };
        if (prices->d_summary1 && prices->d_summary2) {
            from = period_value(prices->d_summary1);
            to = period_value(prices->d_summary2);
        }
    }
    return {
        {QStringLiteral("p_org"), xbase::value(org)},
        {QStringLiteral("p_firm"), xbase::value(firm)},
        {QStringLiteral("p_guest"), xbase::value(guest)},
        {QStringLiteral("p_name"), xbase::value(name)},
        {QStringLiteral("p_summary1"), from},
        {QStringLiteral("p_summary2"), to},
        {QStringLiteral("p_prec"), xbase::value(prec)},
    };
}

// --- card reader ------------------------------------------------------------------------

bool s_guest::card_key(int code, Qt::KeyboardModifiers mods, const QString& text)
{
    int shift = 0;
    if (mods & Qt::ShiftModifier)
        shift |= 1;
    if (mods & Qt::ControlModifier)
        shift |= 2;
    if (mods & Qt::AltModifier)
        shift |= 4;
    const int ch = text.isEmpty() ? 0 : text[0].unicode();
    if ((ch == cardreaderstart || code == cardreaderstart) && shift == cardreaderstarta) {
        cardreader = true;
        cardreaderstring = text;
        return true;
    }
    if (!cardreader)
        return false;
    if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        cardreader = false;
        cardprocess();
        return true;
    }
    cardreaderstring += text;
    return true;
}

void s_guest::cardprocess()
{
    const std::optional<card_data> card = parse_card(cardreaderstring);
    if (!card)
        return;
    if (!bar->editmode()) {
        if (QPushButton* add = bar->button(QStringLiteral("cmdAdd")))
            add->setFocus();
        bar->cmdadd_click();
    }
    if (!bar->editmode() || active_page() != forms::page_number<address_page>() || !page2_)
        return;
    address_page& p = *page2_;
    const auto put = [](forms::form_control& box, const QString& v) {
        forms::enter(box);
        forms::set(box, xbase::value(v));
        forms::confirm(box);
    };
    put(*p.i_match2, card->number.left(12));
    if (card->category == u"Group") {
        put(*p.i_firstname, QString());
        if (card->firstname.isEmpty()) {
            put(*p.i_name1, QString());
            put(*p.i_name2, card->lastname);
        } else if ((card->firstname + u' ' + card->lastname).size() <= 40) {
            put(*p.i_name1, QString());
            put(*p.i_name2, card->firstname + u' ' + card->lastname);
        } else {
            put(*p.i_name1, card->firstname);
            put(*p.i_name2, card->lastname);
        }
    } else {
        put(*p.i_name1, QString());
        put(*p.i_name2, card->lastname);
        put(*p.i_firstname, card->firstname);
        put(*p.i_name3, QString());
        if (card->gender == u"F" || card->gender == u"M") {
            const bool f = card->gender == u"F";
            const QString code = f ? QStringLiteral("04") : QStringLiteral("05");
            for (int i = 0; i < p.i_salutation->count(); ++i)
                if (p.i_salutation->itemData(i).toStringList().value(0) == code) {
                    p.i_salutation->setCurrentIndex(i);
                    break;
                }
            forms::enter(*p.i_salutation);
            forms::confirm(*p.i_salutation);
            put(*p.i_salut1, ((f ? QStringLiteral("Frau ") : QStringLiteral("Herrn ")) + card->title).trimmed());
        }
    }
    put(*p.i_street, card->street);
    // post code and town in the order their lookups expect each other
    p.i_city->setEditText(card->city);
    forms::enter(*p.i_city);
    forms::confirm(*p.i_city);
    put(*p.i_zip, card->zip);
    forms::enter(*p.i_city);
    forms::confirm(*p.i_city);
    put(*p.i_zip, card->zip);
    put(*p.i_city, card->city);
    if (card->category == u"Junior")
        put(*p.i_guestcode, QStringLiteral("09"));
    const xbase::date birth = card_birth(card->birth, os::clock::today());
    if (!birth.empty()) {
        forms::enter(*p.i_birth);
        p.i_birth->setText(framework::date_text(birth));
        forms::confirm(*p.i_birth);
    }
}

bool s_guest::eventFilter(QObject* watched, QEvent* e)
{
    // A key the reader takes is swallowed at its first delivery; one it leaves may reach the
    // parents again, where it is left again.
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w))) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (card_key(k->key(), k->modifiers(), k->text()))
                return true;
        }
    }
    return nelvform::eventFilter(watched, e);
}

}  // namespace guests
