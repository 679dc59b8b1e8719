/*
 * Builds a complete small house in a temporary folder and fills it with the rows a booking import
 * needs. The constructor sets the global user, house and clock, creates the installation, opens a
 * session on it and stores the firm, connection, codes, counters and allotment. Rooms and guests
 * are added afterwards by their own methods, before a run is opened. Nearly all rows pass through
 * insert, which saves each at once or, between hold_rows and release_rows, leaves them buffered
 * for one save per table.
 */
#include "import_house.h"

#include <QDateTime>
#include <QStringList>

#include "data/schema_loader.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"

namespace bench_import {

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
xbase::value num(long long n) { return xbase::value(xbase::decimal(n)); }

// A control text of `width` characters with each text at its 1-based position.
QString ctl(std::initializer_list<std::pair<int, const char*>> at, int width = 60)
{
    // Starts all blank and overwrites in place: {2, "Y"} and {6, "Y"} give a blank, Y, three
    // blanks, Y and blanks up to the width. A text must end within the width, or the result grows
    // longer.
    QString t(width, u' ');
    for (const auto& [pos, text] : at)
        t.replace(pos - 1, int(qstrlen(text)), QString::fromUtf8(text));
    return t;
}

const QString org = s("001"), firm = s("001");

}  // namespace

// Runs on over the end of the month: july(40) is 10 August 2030.
xbase::date july(int days) { return xbase::date::from_ymd(2030, 7, 1).add_days(days); }

QString import_house::file(const char* database) const { return inst_->database_file(QString::fromLatin1(database)); }

import_house::import_house()
{
    if (!dir_.isValid())
        qFatal("bench_import: no temporary folder");
    // a desk of house 001/001 in euros, the clock at 10 June 2030 11:05:00.123
    framework::g() = {};
    framework::g().user.g_user = s("*KOVAUTO  ");
    framework::g().inst.g_org = org;
    framework::g().inst.g_firm = firm;
    framework::g().inst.g_currency = s("EUR ");
    // The date lies before 1 July 2030, the first arrival, so all stays of the series are still to
    // come.
    os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(11, 5, 0, 123)));

    {
        // This installation only prepares the folder; the block ends it before the lasting one is
        // opened on the same files.
        db::installation made(dir_.path(), data::schema_loader::load());
        data::schema_loader::prepare(made);
    }
    inst_ = std::make_shared<db::installation>(dir_.path(), data::schema_loader::load());
    session_ = std::make_unique<db::session>(inst_, framework::session_options());

    // the house with its own cash desk, counting rooms and room types for stays up to 90
    // nights, in place of the new installation's default house
    db::cursor& house = session_->open(s("s_firm"), s("b_s_firm"));
    // The seek below gives org and firm in the order of the lkey index, so the order has to be set
    // first.
    house.set_order(s("lkey"));
    // The seeded row of 001/001 is deleted and saved before the new one goes in, so that the house
    // is not there twice. The insert below finds this cursor again by its alias b_s_firm.
    if (house.seek_fields({xbase::value(org), xbase::value(firm)}, db::seek_mode::exact)) {
        house.mark_deleted();
        house.save();
    }
    insert(s("s_firm"), {{s("descript"), s("Bench House")}, {s("orgc"), org}, {s("firmc"), firm}, {s("colr"), s("N")},
                         {s("nelvpos_st"), s("0")}, {s("showf_rt"), num(90)}, {s("showf_r"), num(90)}, {s("showf_b"), num(90)}});
    // the connection: booking kind "R", the persons counted as a family, type 01 (02 when not
    // allocated), next booking 5
    insert(s("s_internet"), {{s("id"), s("WEB1")},           {s("is_enabled"), xbase::value(true)}, {s("is_reser"), s("R")},
                             {s("regcode"), s("01")},        {s("altregcode"), s("02")},            {s("in_per2per"), s("30")},
                             {s("in_count"), num(5)},        {s("in_type"), s("XXX")},              {s("reg"), s("Q1")},
                             {s("guestcode"), s("IN")}});
    // Deletes a code before storing it, so the control text set here holds whether or not the seed
    // brought one.
    const auto set_code = [&](const char* field, const char* code, const QString& control) {
        execute(s("DELETE FROM c_code WHERE field = ? AND code = ?"), {xbase::value(s(field)), xbase::value(s(code))});
        insert(s("c_code"), {{s("pool"), QString()}, {s("form"), QString()}, {s("field"), s(field)}, {s("code"), s(code)},
                             {s("control"), control}});
    };
    set_code("regcode", "01", ctl({{2, "Y"}, {6, "Y"}}));
    set_code("regcode", "02", ctl({{2, "N"}}));
    // one bill line an article, guests matched by e-mail, the allocation switching the type
    set_code("is_reser", "R", ctl({{1, "L"}, {11, "Y"}, {16, "Y"}}, 90));
    set_code("boardtype", "HP", s("1 1 1").leftJustified(120, u' '));
    // New guests and reservations draw their numbers from here; guests() later lifts the guest
    // counter above the numbers it has used itself.
    execute(s("UPDATE c_number SET nnumber = 100 WHERE field = 'guest'"));
    execute(s("UPDATE c_number SET nnumber = 5000 WHERE field = 'reg'"));

    // allotment Q1: slot 0 "DBL" double rooms of room type 1, slot 1 "DORM" beds, and its
    // placeholder days
    const QString allotment = xbase::padr(s("QA"), 17);
    // The departure is the day after the last night: july(60) is 30 August, while the day rows
    // below end with 29 August.
    insert(s("s_quota"), {{s("ident"), allotment},        {s("reg"), s("Q1")},         {s("guest_r"), QString(10, u' ')},
                          {s("arrival"), july(0)},         {s("departure"), july(allotment_days)}, {s("store"), s("Y")},
                          {s("qnam_0"), s("DBL")},         {s("qrto0"), s("*")},        {s("qrt0"), num(1)},
                          {s("qrtype0"), s("1")},          {s("qnbo0"), s("*")},        {s("qnb0"), num(2)},
                          {s("qnam_1"), s("DORM")},        {s("qnbo1"), s("*")},        {s("qnb1"), num(1)},
                          {s("rtypehw0"), s("1")},         {s("bed0"), num(2)}});
    // Two tables with 60 rows each are then stored in two saves instead of 120.
    hold_rows();
    for (int d = 0; d < allotment_days; ++d) {
        // 200 bookings over 40 arrival days with three nights each put at most 15 on one night,
        // well below the 100 offered.
        insert(s("s_quota_d"), {{s("ident"), allotment}, {s("regdate"), july(d)}, {s("quota_0"), num(allotment_count)}, {s("quota_1"), num(1)}});
        insert(s("s_reser_d"), {{s("ident"), allotment}, {s("position"), num(1)}, {s("regdate"), july(d)},
                                {s("guest_r"), QString(10, u' ')}, {s("quota"), s("0")}, {s("reduce_q"), s("Y")},
                                {s("regcode"), s("01")}});
    }
    release_rows();
}

import_house::~import_house()
{
    // The session goes before the installation it works on; dir_ removes the folder only after
    // this body.
    session_.reset();
    inst_.reset();
    os::clock::reset();
}

void import_house::execute(const QString& sql, const std::vector<xbase::value>& params) { session_->execute(sql, params); }

void import_house::insert(const QString& table, const row& fields)
{
    const QString alias = s("b_") + table;
    // One cursor per table is opened on first use and found again by its alias.
    db::cursor& c = session_->is_open(alias) ? session_->at(alias) : session_->open(table, alias);
    // The first held row of a table switches its cursor to table buffering; held_ notes the alias
    // once for release_rows.
    if (holding_ && std::find(held_.begin(), held_.end(), alias) == held_.end()) {
        c.set_buffering(db::buffering::table);
        held_.push_back(alias);
    }
    c.append();
    const auto named = [&](const char* f) {
        return std::any_of(fields.begin(), fields.end(), [&](const auto& nv) { return nv.first == QLatin1String(f); });
    };
    // Filled in only when the table has the field and the caller did not name it; the same holds
    // for firm.
    if (c.field_index(s("org")) >= 0 && !named("org"))
        c.replace(s("org"), xbase::value(org));
    if (c.field_index(s("firm")) >= 0 && !named("firm"))
        c.replace(s("firm"), xbase::value(firm));
    for (const auto& [name, v] : fields)
        c.replace(name, v);
    if (!holding_)
        c.save();
}

void import_house::hold_rows() { holding_ = true; }

void import_house::release_rows()
{
    holding_ = false;
    for (const QString& alias : held_) {
        // The buffer is saved before buffering is switched off, as the waiting rows exist only
        // there.
        db::cursor& c = session_->at(alias);
        c.save();
        c.set_buffering(db::buffering::none);
    }
    held_.clear();
}

void import_house::rooms(int rooms, bool allocation)
{
    QStringList names;
    hold_rows();
    for (int r = 1; r <= rooms; ++r) {
        // Numbers are zero-padded to three digits: R001 to R400 for 400 rooms.
        names << s("R%1").arg(r, 3, 10, QLatin1Char('0'));
        insert(s("s_room"), {{s("room"), names.back()}, {s("bed"), num(2)}, {s("rt"), num(1)}, {s("rtype"), s("1")}});
    }
    release_rows();
    // The list keeps the order of creation, one room a line. The floor tries its rooms in the same
    // order, which is what makes the two sides' rooms comparable.
    insert(s("s_roompa"), {{s("descript"), s("T")}, {s("prefroom"), names.join(s("\r\n"))}});
    if (allocation)
        execute(s("UPDATE s_internet SET template1 = 'T'"));
}

void import_house::guests(int guests)
{
    static const char* const last[] = {"Meyer", "Meier", "Mayer", "Maier", "Smith", "Smyth", "Schmidt", "Schmitt", "Miller", "Muller"};
    hold_rows();
    for (int g = 1; g <= guests; ++g) {
        // The number picks one of ten names and is appended to it: guest 1 is Meier1, guest 10 is
        // Meyer10.
        const QString name = s(last[g % 10]) + QString::number(g);
        insert(s("s_guest"), {{s("guest"), xbase::padl(QString::number(g), 10)},
                              {s("guestcode"), s("IN")},
                              {s("lastname"), name},
                              {s("firstname"), s("Ann")},
                              {s("name2"), s("Ann ") + name},
                              {s("match1"), name.toUpper() + s(" ANN")},
                              {s("email"), s("guest%1@example.org").arg(g)},
                              {s("zip"), s("1010")},
                              {s("city"), s("Vienna")}});
    }
    release_rows();
    // The counter moves past the numbers just given: after 300,000 guests it stands at 300,100, so
    // a new guest cannot get a number in use.
    execute(s("UPDATE c_number SET nnumber = ? WHERE field = 'guest'"), {num(guests + 100)});
}

}  // namespace bench_import
