// The booking's guests: the guest selection of a reservation booking, new guests of the guest
// file with their numbers, the billing-address and booked-for guests, the nation mapping.
#include <utility>

#include <QRandomGenerator>

#include "engines/guests/guest_numbers.h"
#include "framework/held_counter.h"
#include "framework/house_key.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/booking_import_impl.h"

using xbase::value;

namespace engines::sync {

namespace {

// Cuts the clock's time down to the database's own datetime type, for the wdate stamp of a new
// row.
xbase::datetime now() { return xbase::datetime::from_qdatetime(os::clock::now()); }

// A cursor of the guest file of its own, read as stored (no buffer), in `order`.
db::cursor& guest_view(db::session& s, const char* alias, const char* order)
{
    // Each alias is opened once and keeps the order of that first call, so an alias must not be
    // shared between orders. Being a cursor apart from guest(), it can search without moving the
    // booking's current guest, but it does not show rows the booking has not saved yet.
    const QString a = QString::fromLatin1(alias);
    if (!s.is_open(a))
        s.open(QStringLiteral("s_guest"), a, db::buffering::none).set_order(QString::fromLatin1(order));
    db::cursor& c = s.at(a);
    // The view stays open between bookings; the refresh lets it show what was stored since its
    // last use.
    c.refresh();
    return c;
}

}  // namespace

// While it lives, configuration runs under the form "s_guest"; the destructor puts the previous
// form back on every way out of a create method.
booking_import::impl::guest_scope::guest_scope(impl& x) : d(x), previous(x.run.switch_config_form(q("s_guest"))) {}
booking_import::impl::guest_scope::~guest_scope() { d.run.switch_config_form(previous); }

// Moves the shared guest() cursor as well as answering. Later steps take the row it stands on as
// the booking's guest, so a search for somebody else must be followed by a search for the booker.
bool booking_import::impl::find_guest(const QString& number)
{
    return guest().seek_fields({value(orgc), value(firmc), value(number)}, db::seek_mode::exact);
}

// The first guest of the guest-file house with that e-mail address (lower case).
std::optional<QString> booking_import::impl::guest_by_mail(const QString& mail)
{
    // An empty address must stop here: as a key prefix it would fit the house's first guest,
    // whoever that is.
    const QString wanted = mail.trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    db::cursor& c = guest_view(run.session(), "w_guest_mail", "email");
    // the stored e-mails that begin with the address, in key order: the equal one comes first
    if (!c.seek(c.key_of({value(orgc), value(firmc)}) + wanted))
        return std::nullopt;
    // The seek only compares the beginning, so it may stop on a longer address or past the house's
    // last row. Both are refused by comparing the house and the whole address.
    if (!framework::house_key(orgc, firmc).holds(c) || xbase::rtrim(c.text(q("email"))).toLower() != wanted)
        return std::nullopt;
    return c.text(q("guest"));
}

bool booking_import::impl::on_stoplist(const QString& mail)
{
    // The list is looked up by the first 15 characters in lower case, so addresses that agree in
    // these share one entry.
    return control(q("stoplist"), mail.toLower().left(15)).has_value();
}

// Leaves guest() on the row the reservation is to use, found or newly appended. A number that is
// named decides alone; without one, the house "OXB" searches by crmid and then by address and
// names, and other houses follow the letter in their "is_reser" control.
void booking_import::impl::select_guest()
{
    // The booking's number goes before the connection's, and in a modification the reservation's
    // own guest_r replaces either.
    QString key = booking_record::guest_number_of(text("guest"));
    if (key.isEmpty() && !conn_text("guest").trimmed().isEmpty())
        key = conn_text("guest");
    if (modifymode)
        key = head().text(q("guest_r"));  // a new guest made here leaves the reservation's numbers
    // Tells that a number was named, not that it was found: it stays true when the guest is
    // missing and a new one is made below.
    guest_key = !key.isEmpty();
    const QString mail = text("mail");
    // With a number named there is no search by address. The mail goes to the reservation when the
    // guest exists, since the guest's own row is left as it is; a new guest gets it in
    // create_guest.
    if (guest_key) {
        if (find_guest(key))
            head().replace(q("email"), value(mail));
        else
            owner.create_guest(match_code_of());
        return;
    }
    if (org.trimmed() == u"OXB") {
        std::optional<QString> found;
        db::session& s = run.session();
        // Reads rows until `ok` accepts one: true asks for the next row, false ends the reading.
        // `found` stays empty when no row fits.
        const auto newest = [&](const QString& sql, const std::vector<value>& params, const std::function<bool(const std::vector<value>&)>& ok) {
            s.read_rows(sql, params, [&](const std::vector<value>& row) {
                if (!ok(row))
                    return true;
                found = row[0].text();
                return false;
            });
        };
        // Latest first, so the first accepted row is the newest; a row without cdate is ranked by
        // its wdate.
        const QString order = q(" ORDER BY CASE WHEN cdate IS NULL THEN wdate ELSE cdate END DESC");
        if (!text("crmid").isEmpty())
            newest(q("SELECT guest FROM s_guest WHERE crmid = ?") + order, {value(run.session().padded(q("s_guest"), q("crmid"), text("crmid")))},
                   [](const std::vector<value>&) { return true; });
        // Tried only when crmid gave nothing. Names are compared without blanks and case, so "Van
        // Dam" equals "VANDAM", and first name, last name and address must all agree.
        if (!found && !mail.isEmpty())
            newest(q("SELECT guest, lastname, firstname, email FROM s_guest WHERE org = ? AND firm = ?") + order, {value(orgc), value(firmc)},
                   [&](const std::vector<value>& row) {
                       return xbase::rtrim(row[3].text()).toLower() == mail.trimmed().toLower() &&
                              squeeze(row[1].text()) == squeeze(text("lastname")) && squeeze(row[2].text()) == squeeze(text("firstname"));
                   });
        if (found && find_guest(*found))
            return;
        owner.create_guest(match_code_of());
        return;
    }
    // The eleventh character of the control text chooses the matching: "N" is none, "E" adds the
    // check of zip and name below. Without a control entry it counts as "N".
    const std::optional<QString> kind = control(q("is_reser"), conn_text("is_reser"));
    const QString matching = kind ? kind->mid(10, 1) : q("N");
    bool on = kind && matching != u"N" && !on_stoplist(mail);
    const std::optional<QString> number = on ? guest_by_mail(mail) : std::nullopt;
    // Under "E" the address alone is not enough. Zips count against the guest only when both are
    // filled and differ, while the last name must equal the stored lastname or name2. A mismatch
    // leads to a new guest.
    if (number && find_guest(*number) && matching == u"E") {
        db::cursor& g = guest();
        const QString zip = squeeze(text("zip")), gzip = squeeze(g.text(q("zip")));
        const QString last = squeeze(text("lastname"));
        if ((!zip.isEmpty() && !gzip.isEmpty() && zip != gzip) || (last != squeeze(g.text(q("lastname"))) && last != squeeze(g.text(q("name2")))))
            on = false;
    }
    if (number && on && !mail.isEmpty() && find_guest(*number)) {
        head().replace(q("email"), value(mail));
        // The matched guest keeps the stored address; what the booking says goes into the
        // reservation's memo, added after the text already there.
        const QString note = address_note();
        if (!note.isEmpty())
            head().replace(q("memo"), value::memo(head().text(q("memo")) + note + q("\r\n")));
        return;
    }
    owner.create_guest(match_code_of());
}

// For example, "van der Berg" and "Jan" give "DER BERG JAN": the name has over ten characters and
// two blanks, and its last word has no more than four letters, so the word before it is kept.
QString booking_import::impl::match_code_of() { return booking_import::match_code(text("lastname"), text("firstname")); }

QString booking_import::impl::address_note()
{
    QStringList lines;
    if (!text("lastname").isEmpty())
        lines << (text("firstname") + u' ' + text("lastname")).trimmed();
    for (const char* k : {"contact", "str"})
        lines << text(k);
    if (!text("zip").isEmpty() || !text("city").isEmpty())
        lines << text("zip") + u' ' + text("city");
    for (const char* k : {"cou", "tel", "fax", "pbank", "pbcd", "pacc", "paho", "user11", "user12"})
        lines << text(k);
    QString note;
    // Empty entries leave no blank line, and a booking without any of these texts gives an empty
    // note, which select_guest tests before touching the memo.
    for (const QString& l : lines)
        if (!l.isEmpty())
            note += l + q("\r\n");
    return note;
}

// The guest counter under its row's lock, its raise held for the booking's save; "99" and a
// random number when another desk holds the row. The guest of a new reservation draws the
// reservation's number with it, in the same order every time (guest, then "reg"): the
// booking's one commit stores both, no commit of their own.
QString booking_import::impl::draw_guest_number()
{
    db::cursor& check = guest_view(run.session(), "w_guest_check", "lkey");
    // The exchange clears the flag at the first guest drawn, even if "reg" is already filled, so a
    // billing or booked-for guest made later in the booking does not draw a second reservation
    // number.
    const bool with_reg = std::exchange(reg_with_guest, false) && head().text(q("reg")).trimmed().isEmpty();
    const engines::guests::drawn_number n = engines::guests::draw_guest_number(*guest_cfg, check, framework::house_key(orgc, firmc), &counters);
    // Drawn only after the guest number succeeded, and kept in reg_drawn because the reservation's
    // row is not written here.
    if (n && with_reg)
        reg_drawn = counters.draw(*reser_cfg, q("reg"));
    if (n)
        return n.number;
    // A missing counter gives an empty number, and the callers then leave the guest field as it
    // is; other failures go on to the random number.
    if (n.why == nelv::draw_result::failure::missing)
        return {};
    // The number is 0 to 999999, filled with blanks on the left to six places: 4711 becomes "99
    // 4711  ", ten characters in all.
    const QString random = QString::number(QRandomGenerator::global()->bounded(1000000)).rightJustified(6, u' ');
    return (q("99") + random).leftJustified(10, u' ');
}

// Appends the booking's main guest and leaves guest() on it, unsaved until the booking's save.
// Order matters: defaults first, then the booking's texts, then the nation rules, which overwrite
// the country and may overwrite nation1.
void booking_import::create_guest(const QString& match)
{
    impl& d = *d_;
    const impl::guest_scope scope(d);
    db::cursor& g = d.guest();
    g.append();
    d.fill_defaults(*d.guest_cfg, g, {});
    // fill_defaults passes over org and firm, so the guest-file house has to be set by hand.
    g.replace(q("org"), value(d.orgc));
    g.replace(q("firm"), value(d.firmc));
    const QString first = d.text("firstname"), last = d.text("lastname");
    g.replace(q("name2"), value(first.isEmpty() ? last : first + u' ' + last));
    g.replace(q("firstname"), value(first));
    g.replace(q("lastname"), value(last));
    g.replace(q("name3"), value(d.text("contact")));
    g.replace(q("match1"), value(match));
    g.replace(q("match2"), value(d.ctx->s_firm().text(q("match2st")) == u"S" ? d.text("str") : d.text("mem")));
    const std::pair<const char*, const char*> plain[] = {{"street", "str"}, {"country", "cou"}, {"zip", "zip"},     {"city", "city"},
                                                         {"phone", "tel"},  {"phone2", "phone2"}, {"state", "state"}, {"fax", "fax"},
                                                         {"email", "mail"}, {"nation1", "nation1"}, {"user09", "user09"},
                                                         {"user11", "user11"}, {"user12", "user12"}, {"language", "lang"},
                                                         {"bank", "pbank"}, {"bankcode", "pbcd"}, {"account", "pacc"}, {"accountn", "paho"}};
    // These fields are replaced even by an empty text, so a configured default does not survive
    // here; user01 and user02 below keep theirs when the booking has none.
    for (const auto& [field, key] : plain)
        g.replace(q(field), value(d.text(key)));
    g.replace(q("zip_city"), value(d.text("zip") + u' ' + d.text("city")));
    for (const char* f : {"user01", "user02"})
        if (!d.text(f).isEmpty())
            g.replace(q(f), value(d.text(f)));
    const QString lang = d.text("lang");
    // Without a salutation in the booking, the description of code "01" is taken in the guest's
    // language.
    g.replace(q("salutation"), value(!d.text("salutation").isEmpty() ? d.text("salutation")
                                                                       : xbase::rtrim(d.guest_cfg->code_descript(q("salutation"), value(q("01")),
                                                                                                                  lang.trimmed().isEmpty() ? QString() : lang))));
    g.replace(q("salut1"), value(d.text("salut1")));
    g.replace(q("crmid"), value(d.text("crmid")));
    g.replace(q("ddebiting"), value(d.text("debit").isEmpty() ? q("A") : q("Y")));
    if (!d.text("nation").isEmpty())
        d.nation_rule(g, mapnation(d.text("nation")));
    // Runs after the rule for "nation", so for this connection type the country decides when both
    // are given.
    if (d.conn_text("in_type").trimmed() == u"BOO" && !d.text("cou").isEmpty())
        d.nation_rule(g, mapnation(d.text("cou").toUpper(), d.conn_text("in_type").trimmed()));
    // The connection's value comes last and wins over the booking's own user01 or user02.
    if (const QString market = d.conn_text("user02"); !market.trimmed().isEmpty())
        g.replace(d.org.trimmed() == u"DUV" ? q("user01") : q("user02"), value(market));
    if (const QString number = d.draw_guest_number(); !number.isEmpty())
        g.replace(q("guest"), value(number));
    d.guest_code(g);
    g.replace(q("user"), value(d.state().user.g_user));
    g.replace(q("wdate"), value(xbase::datetime::from_qdatetime(os::clock::now())));
    g.replace(q("cdate"), value(xbase::datetime()));
}

// Sets nation2, derives nation1 from the first three characters of its control text, and the
// country from nation1. Without a control text nation1 stays as it was, so the order of the steps
// counts.
void booking_import::impl::nation_rule(db::cursor& g, const QString& nation2)
{
    g.replace(q("nation2"), value(nation2));
    if (const std::optional<QString> c = guest_control(q("nation2"), nation2); c && !c->left(3).trimmed().isEmpty())
        g.replace(q("nation1"), value(c->left(3)));
    const QString nation1 = g.text(q("nation1"));
    // A guest of the home nation gets an empty country; another gets the nation's description in
    // capitals. An unknown nation1 leaves the country unchanged.
    if (xbase::rtrim(nation1) == xbase::rtrim(state().inst.g_home))
        g.replace(q("country"), value(QString()));
    else if (guest_cfg->code(q("nation1"), value(nation1)))
        g.replace(q("country"), value(xbase::rtrim(guest_cfg->code_descript(q("nation1"), value(nation1))).trimmed().toUpper()));
}

void booking_import::impl::guest_code(db::cursor& g)
{
    QString code;
    bool error = false;
    // Values "A", "", "A" give "A". With "A" and "B" none is chosen: the connection's code is used
    // instead, and the error is still reported.
    for (const QVariant& v : rec().values(q("guest_type"))) {
        const QString c = v.toString();
        if (c.isEmpty())
            continue;
        if (code.isEmpty()) {
            code = c;
        } else if (c != code) {
            error = true;
            code.clear();
            break;
        }
    }
    if (code.isEmpty()) {
        code = conn_text("guestcode");
        // For this house a "0" is added to the connection's code: "12" becomes "120".
        if (org.trimmed() == u"OXB" && !code.trimmed().isEmpty())
            code = code.trimmed() + u'0';
    }
    // With no code at all, the field keeps what the defaults put there.
    if (code.trimmed().isEmpty())
        error = true;
    else
        g.replace(q("guestcode"), value(code));
    if (error)
        reser_error(import_error::no_unique_guest_code);
}

QString booking_import::mapnation(const QString& code, const QString& type)
{
    impl& d = *d_;
    // The list name is held to ten characters: type "BOO" gives "nation-boo", which just fits.
    const QString list = type.isEmpty() ? q("nationmap") : (q("nation-") + type.toLower()).left(10);
    // A mapped code is always three characters wide, "A" becoming "A" and two blanks; a code
    // without an entry goes back unchanged.
    if (const std::optional<QString> c = d.guest_control(list, code))
        return c->left(3).leftJustified(3, u' ');
    return code;
}

// A guest of its own for a different billing address (found by name and address first).
void booking_import::impl::billing_guest()
{
    db::cursor& g = guest();
    // Cuts a booking text to the width of the guest field named with it, before it is compared or
    // stored.
    const auto cut = [&](const char* key, const char* field) { return text(key).left(g.def().field(g.field_index(q(field))).width); };
    const QString name = cut("invoicename", "name2"), street = cut("invoicestreet", "street"), zip = cut("invoicezip", "zip"),
                  city = cut("invoicecity", "city");
    if (name.isEmpty() || street.isEmpty() || zip.isEmpty() || city.isEmpty())
        return;
    std::optional<QString> found;
    // A name of one or two characters is not searched for and gets a new guest.
    if (name.size() >= 3) {
        db::cursor& c = guest_view(run.session(), "w_guest_zip", "zip");
        c.scan_key({value(orgc), value(firmc), value(zip)}, [&](db::cursor& row) {
            if (squeeze(row.text(q("lastname"))) == squeeze(name) && squeeze(row.text(q("street"))) == squeeze(street) &&
                squeeze(row.text(q("zip"))) == squeeze(zip) && squeeze(row.text(q("city"))) == squeeze(city)) {
                found = row.text(q("guest"));
                return false;
            }
            return true;
        });
    }
    // Making a guest moves guest() to the new row. The booker's number is kept here and searched
    // again at the end, because create_main reports the guest the cursor stands on.
    const QString booker = g.on_row() ? g.text(q("guest")) : QString();
    const QString number = found ? *found : owner.create_guest_i(name, street, zip, city);
    head().replace(q("guest_i"), value(number));
    if (!booker.isEmpty())
        find_guest(booker);
}

// A guest of the house's guest file made for the booking: the configured defaults, then
// `fields`, a number drawn and the stamps of a new row. Its number (blank when none could
// be drawn).
QString booking_import::impl::new_guest(std::initializer_list<std::pair<const char*, QString>> fields)
{
    db::cursor& g = guest();
    g.append();
    fill_defaults(*guest_cfg, g, {});
    g.replace(q("org"), value(orgc));
    g.replace(q("firm"), value(firmc));
    // Written after the defaults, so the caller's values win.
    for (const auto& [f, v] : fields)
        g.replace(q(f), value(v));
    if (const QString number = draw_guest_number(); !number.isEmpty())
        g.replace(q("guest"), value(number));
    g.replace(q("user"), value(state().user.g_user));
    g.replace(q("wdate"), value(now()));
    g.replace(q("cdate"), value(xbase::datetime()));
    // Read back from the row, so the caller stores in the reservation just what the guest holds.
    // The cursor stays on the new row; going back to the booker is the caller's task.
    return g.text(q("guest"));
}

QString booking_import::create_guest_i(const QString& name, const QString& street, const QString& zip, const QString& city)
{
    impl& d = *d_;
    const impl::guest_scope scope(d);
    // The name goes into lastname too, the field billing_guest compares, so a later booking with
    // the same address can find this guest.
    return d.new_guest({{"name2", name}, {"lastname", name}, {"street", street}, {"zip", zip}, {"city", city},
                        {"match1", name.left(30).toUpper()}});
}

// The person the booking was made for: a guest of that e-mail and name, else a new one.
void booking_import::impl::booked_for_guest()
{
    db::cursor& g = guest();
    const auto cut = [&](const char* key, const char* field) { return text(key).left(g.def().field(g.field_index(q(field))).width); };
    const QString first = cut("guestfirstname", "firstname"), last = cut("guestlastname", "lastname"), mail = cut("guestemail", "email");
    if (first.isEmpty() || last.isEmpty() || mail.isEmpty())
        return;
    const QString booker = g.on_row() ? g.text(q("guest")) : QString();
    std::optional<QString> number;
    // An address on the stoplist skips the search and leads to a new guest. Otherwise the first
    // guest with the address must also agree in both names. find_guest moves the cursor even when
    // they differ, hence the return to the booker below.
    if (!on_stoplist(mail))
        if (const std::optional<QString> n = guest_by_mail(mail); n && find_guest(*n) && squeeze(g.text(q("firstname"))) == squeeze(first) &&
                                                                 squeeze(g.text(q("lastname"))) == squeeze(last))
            number = n;
    head().replace(q("guest_g"), value(number ? *number : owner.create_guest_g(first, last, mail)));
    if (!booker.isEmpty())
        find_guest(booker);
}

QString booking_import::create_guest_g(const QString& firstname, const QString& lastname, const QString& email)
{
    impl& d = *d_;
    const impl::guest_scope scope(d);
    return d.new_guest({{"name2", firstname.isEmpty() ? lastname : firstname + u' ' + lastname},
                        {"lastname", lastname},
                        {"firstname", firstname},
                        {"email", email},
                        {"match1", match_code(lastname, firstname)}});
}

}  // namespace engines::sync
