#include "engines/sync/participants_import.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engines/common/house_row.h"
#include "engines/guests/guest_mirror.h"
#include "engines/guests/mirror_push.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/booking_import.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/web_service_answer.h"

namespace engines::sync {

namespace {

using web_service::element;
using xbase::decimal;
using xbase::value;

using xbase::s;

const QString user_part = QStringLiteral("*WEBPART");

// One traveller of the answer: the traveller fields it names, its number and its form.
struct traveller {
    int no = 0;
    std::vector<std::pair<int, value>> fields;   // field index of s_reser_pa -> value
    QByteArray pdf;
    QString email;
};

// The fields an answer may write: every field of the row but its key and stamps.
bool writable(const QString& name)
{
    static const QStringList kept{s("org"), s("firm"), s("ident"), s("no"), s("user"), s("wdate"), s("cdate")};
    return !kept.contains(name);
}

traveller read_traveller(const element& e, const db::table_def& def)
{
    traveller t;
    for (const element& c : e.children) {
        const QString name = c.name.toLower();
        if (name == u"pdfregistration") {
            t.pdf = QByteArray::fromBase64(c.text.toLatin1());
            continue;
        }
        if (name == u"no") {
            t.no = c.text.trimmed().toInt();
            continue;
        }
        const int f = def.field_index(name);
        if (f < 0 || !writable(name))
            continue;
        const db::field_def& fd = def.field(f);
        if (name == u"email")
            t.email = c.text;
        switch (fd.type) {
        case xbase::kind::date:
            t.fields.emplace_back(f, web_service::date_of(c.text));
            break;
        case xbase::kind::datetime:
            t.fields.emplace_back(f, web_service::datetime_of(c.text));
            break;
        case xbase::kind::number:
        case xbase::kind::integer:
            t.fields.emplace_back(f, value(decimal::parse(c.text.trimmed()).value_or(decimal(0))));
            break;
        case xbase::kind::text:
        case xbase::kind::memo:
            t.fields.emplace_back(f, value(c.text));
            break;
        default:
            break;
        }
    }
    return t;
}

class participants {
public:
    participants(run_context& run)
        : run_(run),
          store_(run, {{s("wpa_reser_pa"), s("s_reser_pa"), {}},
                       {s("wpa_auto"), s("s_auto"), s("ident1")},
                       {s("wpa_reser"), s("s_reser"), {}}}),
          pa_(store_.at(s("wpa_reser_pa"))),
          docs_(store_.at(s("wpa_auto"))),
          head_(store_.at(s("wpa_reser")))
    {
        pa_.set_show_deleted(true);
        read_settings();
    }
    ~participants()
    {
        for (const char* alias : {"wpa_reser_p", "wpa_jhead", "wpa_guest"})
            if (run_.session().is_open(s(alias)))
                run_.session().close(s(alias));
    }

    bool booking(const element& b);
    bool store(const std::optional<decimal>& regnr) { return store_.store(s("s_reser_pa"), regnr); }

private:
    void read_settings();
    // A cursor of the import's own that reads `table` in `order`, fresh.
    db::cursor& reader(const QString& alias, const QString& table, const QString& order)
    {
        db::session& ses = run_.session();
        if (!ses.is_open(alias))
            ses.open(table, alias, db::buffering::none).set_order(order);
        db::cursor& c = ses.at(alias);
        c.refresh();
        return c;
    }
    void write_travellers(std::vector<traveller>& list);
    void main_guest(traveller& t);
    void customer_email(const QString& email);
    void file_pdf(const traveller& t);
    void bill_and_check_in();

    run_context& run_;
    web_service::buffered_store store_;
    db::cursor& pa_;
    db::cursor& docs_;
    db::cursor& head_;
    QString folder_, title_;
    QString org_, firm_, ident_;
    bool has_head_ = false;
};

void participants::read_settings()
{
    db::session& ses = run_.session();
    QString folder = framework::general_settings::text(ses, s("pdfwebreg"));
    if (folder.isEmpty())
        folder = framework::general_settings::text(ses, s("pdf"));
    if (folder.isEmpty())
        folder = s("pdf");
    folder.replace(u'\\', u'/');
    // a relative folder lies below the installation and never leaves it
    folder_ = QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : os::install_path::resolve(run_.root(), folder);
    title_ = xbase::rtrim(run_.config().code_descript(s("webregpdf"), value(QString())));
    if (title_.isEmpty())
        title_ = s("PDF Registration");
}

bool participants::booking(const element& b)
{
    org_ = pa_.padded(s("org"), b.value(s("org")));
    firm_ = pa_.padded(s("firm"), b.value(s("firm")));
    ident_ = pa_.padded(s("ident"), b.value(s("ident")));
    std::vector<traveller> list;
    if (const element* g = b.find(s("guest")))
        list.push_back(read_traveller(*g, pa_.def()));
    if (const element* p = b.find(s("participants")))
        for (const element& c : p->children)
            list.push_back(read_traveller(c, pa_.def()));
    list.erase(std::remove_if(list.begin(), list.end(), [](const traveller& t) { return t.no < 1 || t.no > 999; }), list.end());
    std::stable_sort(list.begin(), list.end(), [](const traveller& a, const traveller& b) { return a.no < b.no; });
    if (list.empty())
        return true;
    head_.refresh();
    has_head_ = head_.seek_fields({value(org_), value(firm_), value(ident_)}, db::seek_mode::exact);
    write_travellers(list);
    for (const traveller& t : list)
        if (!t.pdf.isEmpty())
            file_pdf(t);
    return true;
}

void participants::write_travellers(std::vector<traveller>& list)
{
    const std::vector<value> key{value(org_), value(firm_), value(ident_)};
    // rows marked deleted come back; the numbers above the last received go below
    pa_.scan_key(key, [](db::cursor& c) {
        if (c.is_deleted())
            c.recall();
        return true;
    });
    const value now(os::clock::now_value());
    for (traveller& t : list) {
        if (pa_.seek_fields({value(org_), value(firm_), value(ident_), value(t.no)}, db::seek_mode::exact)) {
            pa_.replace(s("cdate"), now);
        } else {
            pa_.append({{pa_.index_of(s("org")), value(org_)},
                        {pa_.index_of(s("firm")), value(firm_)},
                        {pa_.index_of(s("ident")), value(ident_)},
                        {pa_.index_of(s("no")), value(t.no)},
                        {pa_.index_of(s("wdate")), now}});
        }
        pa_.replace(s("user"), value(user_part));
        if (t.no == 1)
            main_guest(t);
        for (const auto& [f, v] : t.fields)
            pa_.replace(f, v);
        if (t.no == 1 && has_head_ && xbase::alltrim(head_.text(s("email"))).isEmpty() && !t.email.trimmed().isEmpty())
            customer_email(t.email);
    }
    const int highest = list.back().no;
    pa_.scan_key(key, [highest](db::cursor& c) {
        if (c.number(s("no")).to_int() > highest && !c.is_deleted())
            c.mark_deleted();
        return true;
    });
}

void participants::main_guest(traveller& t)
{
    const int f_number = pa_.index_of(s("number"));
    const auto given = std::find_if(t.fields.begin(), t.fields.end(), [f_number](const auto& p) { return p.first == f_number; });
    if (given != t.fields.end() && given->second.number() != decimal(0))
        return;
    if (!has_head_)
        return;
    // the persons of the reservation and the children of its first path stand in for what
    // the guest left at 0 (the later of two values in the list is the one written)
    const int f_children = pa_.index_of(s("children"));
    t.fields.emplace_back(f_number, value(head_.number(s("number"))));
    db::cursor& path = reader(s("wpa_reser_p"), s("s_reser_p"), s("lkey"));
    if (path.seek_fields({value(org_), value(firm_), value(ident_), value(1)}, db::seek_mode::exact)) {
        decimal children(0);
        for (const char* c : {"children1", "children2", "children3", "children4", "children8", "children9"})
            children = children + path.number(s(c));
        t.fields.emplace_back(f_children, value(children));
    }
}

void participants::customer_email(const QString& email)
{
    db::session& ses = run_.session();
    const QString orgc = engines::common::house_row::text(ses, framework::house_key::of_row(head_), "orgc");
    const QString firmc = engines::common::house_row::text(ses, framework::house_key::of_row(head_), "firmc");
    if (!ses.is_open(s("wpa_guest")))
        ses.open(s("s_guest"), s("wpa_guest"), db::buffering::row).set_order(s("lkey"));
    db::cursor& g = ses.at(s("wpa_guest"));
    g.refresh();
    if (!g.seek_fields({value(orgc), value(firmc), value(head_.text(s("guest_g")))}, db::seek_mode::exact))
        return;
    if (xbase::alltrim(g.text(s("email"))) == xbase::alltrim(email) || !g.lock())
        return;
    g.replace(s("email"), value(email.trimmed()));
    g.replace(s("cdate"), value(os::clock::now_value()));
    g.replace(s("user"), value(s("*WCI")));
    try {
        g.save_row(true);
    } catch (const db::error& e) {
        g.revert_row();
        g.unlock();
        // not a guest another desk holds: the run says what the store said
        run_.warning(s("E-mail of guest ") + xbase::alltrim(g.text(s("guest"))) + s(" not stored, the database refused it: ") +
                     e.message());
        return;
    }
    g.unlock();
    if (framework::g().inst.g_mysql.trimmed().isEmpty())
        return;
    if (engines::guests::guest_mirror* m = engines::guests::mirror()) {
        // a guest the mirror did not take waits in its queue and goes with the next push
        engines::guests::mirror_push(ses, *m).push(g, run_.table(s("s_guest_st")), u'U', false);
    }
}

void participants::file_pdf(const traveller& t)
{
    if (!has_head_) {
        run_.warning(s("Web check-in: the registration form of traveller %1 of %2 is not filed, the reservation is not here")
                         .arg(t.no)
                         .arg(xbase::alltrim(ident_)));
        return;
    }
    const QString name = participant_pdf_name(firm_, head_.text(s("reg")), t.no);
    const QString file = QDir(folder_).filePath(name);
    bool written = !folder_.isEmpty() && QDir().mkpath(folder_);
    if (written) {
        QFile::remove(file);
        QFile out(file);
        written = out.open(QIODevice::WriteOnly) && out.write(t.pdf) == t.pdf.size();
        out.close();
        if (!written)
            QFile::remove(file);
    }
    if (!written) {
        run_.warning(s("Web check-in: the registration form %1 cannot be written").arg(name));
        return;
    }
    db::session& ses = run_.session();
    const QString horg = head_.text(s("org")), hfirm = head_.text(s("firm"));
    const QString orgc = engines::common::house_row::text(ses, framework::house_key(horg, hfirm), "orgc");
    const QString firmc = engines::common::house_row::text(ses, framework::house_key(horg, hfirm), "firmc");
    const QString title = t.no == 1 ? title_ : title_ + u' ' + QString::number(t.no);
    // the document of a file name comes once: the same form again updates its row
    long long highest = 0;
    bool found = false;
    docs_.scan_key({value(orgc), value(firmc), value(s("RG")), value(ident_)}, [&](db::cursor& c) {
        highest = std::max(highest, c.number(s("position")).to_int());
        if (!found && xbase::rtrim(c.text(s("olename"))) == name) {
            found = true;
            return false;
        }
        return true;
    });
    const value now(os::clock::now_value());
    QString stored_folder = QDir(run_.root()).relativeFilePath(folder_);
    if (stored_folder.startsWith(s("..")) || QDir::isAbsolutePath(stored_folder))
        stored_folder = folder_;
    stored_folder.replace(u'/', u'\\');
    if (!stored_folder.endsWith(u'\\'))
        stored_folder += u'\\';
    if (found) {
        docs_.replace(s("cdate"), now);
    } else {
        docs_.scan_key({value(orgc), value(firmc), value(s("RG")), value(ident_)}, [&](db::cursor& c) {
            highest = std::max(highest, c.number(s("position")).to_int());
            return true;
        });
        docs_.append({{docs_.index_of(s("org")), value(orgc)},
                      {docs_.index_of(s("firm")), value(firmc)},
                      {docs_.index_of(s("identtype")), value(s("RG"))},
                      {docs_.index_of(s("ident1")), value(ident_)},
                      {docs_.index_of(s("ident2")), value(head_.text(s("guest_g")))},
                      {docs_.index_of(s("reg")), value(head_.text(s("reg")))},
                      {docs_.index_of(s("position")), value(highest + 1)},
                      {docs_.index_of(s("wdate")), now}});
    }
    docs_.replace(s("oledate"), value(os::clock::hotel_day(framework::g().inst.g_hotelday)));
    docs_.replace(s("olename"), value(name));
    docs_.replace(s("olepath"), value(stored_folder));
    docs_.replace(s("oletitle"), value(title));
    docs_.replace(s("user"), value(user_part));
    if (t.no == 1)
        bill_and_check_in();
}

void participants::bill_and_check_in()
{
    db::cursor& jh = reader(s("wpa_jhead"), s("s_jhead"), s("ident"));
    decimal total(0);
    if (jh.seek_fields({value(org_), value(firm_), value(ident_), value(1)}, db::seek_mode::exact)) {
        total = jh.number(s("amount"));
        if (total == decimal(0)) {
            for (const char* p : {"jpamount1", "jpamount2", "jpamount3", "jpamount4"})
                total = total + jh.number(s(p)).abs();
            total = total / decimal(2);
        }
        if (jh.text(s("jstate")) == u"3")
            total = -total;
    }
    const bool paid = total > decimal(0) && head_.number(s("pinad")) >= total;
    booking_import billing(run_);
    if (paid && head_.text(s("billed")) == u"O") {
        QString flag, desk;
        billing.auto_bill_config(flag, desk);
        if (billing.auto_bill_exec(ident_, flag, desk))
            head_.replace(s("billed"), value(s("X")));
    }
    if (paid || head_.text(s("billed")) == u"X")
        billing.auto_checkin(ident_, 1);
}

}  // namespace

QString participant_pdf_name(const QString& firm, const QString& reg, int no)
{
    QString stem = firm + u'-' + QString(reg).replace(u' ', u'0');
    if (no != 1)
        stem += u'-' + QString::number(no);
    QString kept;
    for (const QChar c : stem)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-')
            kept += c;
    return kept + s(".pdf");
}

int create_participants(run_context& run, const QString& answer)
{
    const std::optional<element> root = web_service::parse_answer(run, answer, web_service::participants_limit);
    if (!root)
        return -1;
    const web_service::block_bookings bookings = web_service::bookings_of_block(run, *root, s("web check-in"));
    if (bookings.all == 0)
        return 0;
    participants p(run);
    for (const element* b : bookings.own)
        p.booking(*b);
    return p.store(bookings.regnr) ? int(bookings.all) : -1;
}

}  // namespace engines::sync
