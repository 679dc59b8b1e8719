#include "engines/guests/mysql_mirror.h"

#include <QDir>

#include "framework/house_key.h"
#include "framework/key_file.h"
#include "framework/sealed_text.h"
#include "platform/db/cursor.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/mirror/mirror_log.h"
#include "platform/mirror/mirror_settings.h"
#include "platform/xbase/convert.h"

namespace engines::guests {

namespace {

const QString guest_table = QStringLiteral("s_guest");
const QString stay_table = QStringLiteral("s_guest_st");

// The guest's columns on the mirror, in the mirror's order; card and bank columns stay home.
const QStringList guest_key_names{QStringLiteral("org"), QStringLiteral("firm"), QStringLiteral("guest")};
QStringList guest_field_names()
{
    QStringList f = QStringLiteral("name1 name2 name3 lastname firstname street zip city state nation1 nation2 country "
                                   "zip_city zip_city_c salutation salut1 language phone phone2 fax email match1 match2 "
                                   "guestcode note res_lock adr_lock")
                        .split(u' ');
    for (int i = 1; i <= 14; ++i)
        f << QStringLiteral("user%1").arg(i, 2, 10, QChar(u'0'));
    f << QStringLiteral("birth memo stays last_stay first_inq abc catclass ddebiting termch termpinad1 termpinad2 "
                        "termpinad3 tpinad1d tpinad2d tpinad3d termd delete history editlock user cdate wdate sdays "
                        "guestma crmid")
             .split(u' ');
    return f;
}
const QStringList stay_key_names{QStringLiteral("orgc"), QStringLiteral("firmc"), QStringLiteral("ident"),
                                 QStringLiteral("position"), QStringLiteral("type")};
QStringList stay_field_names()
{
    return QStringLiteral("org firm guest stayyear staymonth staytype reg arrival departure total number regcode "
                          "boardtype room infoh user wdate cdate ruser05h bdate bvalue subtype cancelled")
        .split(u' ');
}

mirror::column column_of(const db::field_def& f)
{
    using mirror::column_kind;
    switch (f.type) {
    case xbase::kind::memo:
        return {f.name, column_kind::memo, 0};
    case xbase::kind::date:
        return {f.name, column_kind::date, 0};
    case xbase::kind::datetime:
        return {f.name, column_kind::datetime, 0};
    case xbase::kind::logical:
        return {f.name, column_kind::logical, 0};
    case xbase::kind::number:
    case xbase::kind::integer:
    case xbase::kind::currency:
        return {f.name, f.decimals > 0 || f.type == xbase::kind::currency ? column_kind::amount : column_kind::whole, 0};
    default:
        return {f.name, column_kind::text, f.width};
    }
}

// The named columns that the local table has (an older file may lack some).
std::vector<mirror::column> columns_of(const db::table_def* def, const QStringList& names)
{
    std::vector<mirror::column> out;
    if (!def)
        return out;
    for (const QString& n : names) {
        const int i = def->field_index(n);
        if (i >= 0)
            out.push_back(column_of(def->field(i)));
    }
    return out;
}

QByteArray context_of(const QString& setting_name) { return (QStringLiteral("mirror;") + setting_name.trimmed().toLower()).toUtf8(); }

std::optional<QString> phrase(const QString& root, bool make, QString& problem)
{
    return framework::key_file::pass_phrase(QDir(root).filePath(mirror_password::key_file_name()), make, problem);
}

QStringList names_of(const std::vector<mirror::column>& cols)
{
    QStringList n;
    for (const auto& c : cols)
        n << c.name;
    return n;
}

}  // namespace

// --- the password ---------------------------------------------------------------------

std::optional<QString> mirror_password::seal(const QString& root, const QString& setting_name, const QString& clear, QString& problem)
{
    if (clear.isEmpty())
        return QString();
    const auto p = phrase(root, true, problem);
    if (!p)
        return std::nullopt;
    QByteArray bytes = clear.toUtf8();
    const QByteArray sealed = framework::sealed_text::seal(bytes, *p, context_of(setting_name));
    framework::sealed_text::wipe(bytes);
    if (sealed.isEmpty()) {
        problem = QStringLiteral("the password cannot be sealed");
        return std::nullopt;
    }
    return QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> mirror_password::open(const QString& root, const QString& setting_name, const QString& sealed, QString& problem)
{
    if (sealed.isEmpty())
        return QString();
    const auto p = phrase(root, false, problem);
    if (!p)
        return std::nullopt;
    auto clear = framework::sealed_text::open(QByteArray::fromBase64(sealed.trimmed().toLatin1()), *p, context_of(setting_name));
    if (!clear) {
        problem = QStringLiteral("the stored password does not open under this installation's key");
        return std::nullopt;
    }
    QString out = QString::fromUtf8(*clear);
    framework::sealed_text::wipe(*clear);
    return out;
}

// --- connection and log ---------------------------------------------------------------

void mylog(const mirror_site& site, const QString& text)
{
    mirror::mirror_log::write(site.log_folder, site.stamp ? site.stamp() : QString(), text);
}

std::unique_ptr<mirror::mirror_connection> mycon(const mirror_site& site, const QString& setting_name, const QString& setting)
{
    const bool users = setting_name == u"myuser";
    const mirror::mirror_settings s = mirror::mirror_settings::parse(setting);
    QString problem;
    auto con = std::make_unique<mirror::mirror_connection>();
    bool ok = false;
    // an empty password leaves the login to the client's own configuration of the source
    if (const auto clear = mirror_password::open(site.root, setting_name, s.sealed_password, problem)) {
        QString password = *clear;
        ok = con->open(mirror::data_source::parse(s.source), s.user, password, problem);
        password.fill(u' ');
    }
    if (ok)
        return con;
    const QString down = users ? QStringLiteral("MySQL User Connection Down") : QStringLiteral("MySQL Connection Down");
    if (!site.unattended && site.tell)
        site.tell(down + u'!');
    mylog(site, down + (problem.isEmpty() ? QString() : QStringLiteral(" (") + problem + u')'));
    return nullptr;
}

QString pulled_deletion_refused(db::session& s, const framework::house_key& house, const QString& guest)
{
    const QString &org = house.org(), &firm = house.firm();
    const auto any = [&](const QString& sql, const std::vector<xbase::value>& params) {
        bool found = false;
        s.read_rows(sql, params, [&](const std::vector<xbase::value>&) {
            found = true;
            return false;
        });
        return found;
    };
    const xbase::value g(guest);
    if (any(QStringLiteral("SELECT guest FROM s_guest_a WHERE org = ? AND firm = ? AND guest = ?"), {xbase::value(org), xbase::value(firm), g}))
        return QStringLiteral("reference link");
    std::vector<std::pair<QString, QString>> houses;
    s.read_rows(QStringLiteral("SELECT org, firm FROM s_firm WHERE orgc = ? AND firmc = ?"), {xbase::value(org), xbase::value(firm)},
                [&](const std::vector<xbase::value>& r) {
                    houses.emplace_back(r[0].text(), r[1].text());
                    return true;
                });
    if (houses.empty())
        houses.emplace_back(org, firm);
    for (const auto& [ho, hf] : houses) {
        const std::vector<xbase::value> p{xbase::value(ho), xbase::value(hf), g};
        if (any(QStringLiteral("SELECT reg FROM s_reser WHERE org = ? AND firm = ? AND (guest_g = ? OR guest_r = ? OR guest_i = ?)"),
                {p[0], p[1], g, g, g}))
            return QStringLiteral("reservation");
        if (any(QStringLiteral("SELECT reg FROM s_inquiry WHERE org = ? AND firm = ? AND guest = ?"), p))
            return QStringLiteral("inquiry");
        if (any(QStringLiteral("SELECT ident FROM s_jhead WHERE org = ? AND firm = ? AND guest = ?"), p))
            return QStringLiteral("journal");
    }
    return {};
}

// --- the mirror -----------------------------------------------------------------------

mysql_mirror::mysql_mirror(mirror_site site, const db::schema& tables, std::function<QString()> setting)
    : site_(std::move(site)), setting_(std::move(setting))
{
    const db::table_def* g = tables.find(guest_table);
    const db::table_def* st = tables.find(stay_table);
    guests_ = {guest_table, columns_of(g, guest_key_names), columns_of(g, guest_field_names())};
    stays_ = {stay_table, columns_of(st, stay_key_names), columns_of(st, stay_field_names()), QStringLiteral(" (s_guest_st)!"),
              QStringLiteral(" s_guest_st: ")};
}

QString mirror_table::padded(const QString& column, const QString& text) const
{
    for (const auto* set : {&key, &fields})
        for (const mirror::column& c : *set)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return xbase::padr(text, c.width);
    return text;
}

std::vector<mirror::column> mirror_table::columns(QChar selector) const
{
    std::vector<mirror::column> out;
    if (selector == u'Y')
        out = key;
    if (selector == u'Y' || selector == u'N')
        out.insert(out.end(), fields.begin(), fields.end());
    return out;
}

std::vector<mirror::column> mirror_table::of(const db::table_def* def, const QStringList& names) { return columns_of(def, names); }

bool mysql_mirror::open()
{
    close();
    const QString setting = setting_ ? setting_() : QString();
    if (setting.trimmed().isEmpty())
        return false;
    const mirror::mirror_settings s = mirror::mirror_settings::parse(setting.trimmed());
    mirror_org_ = guests_.padded(QStringLiteral("org"), s.org);
    mirror_firm_ = guests_.padded(QStringLiteral("firm"), s.firm);
    con_ = mycon(site_, QStringLiteral("mysql"), setting.trimmed());
    if (!con_)
        return false;
    // the mirror's tables are made by the first installation that reaches it
    if (!ensured_) {
        QString problem;
        ensured_ = ensure_tables(problem);
        if (!ensured_)
            mylog(site_, QStringLiteral("MySQL tables not made: ") + problem);
    }
    return true;
}

void mysql_mirror::close()
{
    if (con_)
        con_->close();
    con_.reset();
}

bool mysql_mirror::ensure_tables(QString& problem)
{
    if (!con_)
        return false;
    return con_->ensure_table(guest_table, guest_columns(u'Y'), guest_key_names, problem) &&
           con_->ensure_table(stay_table, stay_columns(u'Y'), stay_key_names, problem);
}

namespace {

void fail(const mirror_site& site, const QString& box, const QString& log, const QString& what)
{
    if (!site.unattended && site.tell)
        site.tell(box);
    mylog(site, log + what);
}

}  // namespace

bool push_mirror_row(mirror::mirror_connection& con, const mirror_site& site, const mirror_table& t,
                     const std::function<QVariant(const mirror::column&)>& value_of, const QString& orgfirm, QChar mode,
                     const QString& what)
{
    if (mode != u'I' && mode != u'U' && mode != u'D')
        return false;
    const auto values_of = [&](const std::vector<mirror::column>& cols) {
        mirror::mirror_values v;
        v.reserve(cols.size());
        for (const auto& c : cols)
            v.push_back(value_of(c));
        return v;
    };
    // every column, for the REPLACE of an insert or of a row not there yet
    const auto all = [&t] {
        std::vector<mirror::column> out = t.key;
        out.insert(out.end(), t.fields.begin(), t.fields.end());
        return out;
    };
    const mirror::mirror_values key = values_of(t.key);
    const QStringList key_names = names_of(t.key);
    const auto failed = [&](const char* step) {
        const QString text = QStringLiteral("MySQL %1 Failed").arg(QLatin1String(step));
        fail(site, text + t.box_suffix, text + t.log_suffix, what);
        return false;
    };
    QString problem;
    bool ok = true;
    if (mode == u'I') {
        if (const auto cols = all(); !con.replace_row(t.name, cols, values_of(cols), orgfirm, problem))
            ok = failed("Insert");
    } else if (mode == u'D') {
        if (!con.update_rows(t.name, {}, {}, u'X', orgfirm, key_names, key, problem))
            ok = failed("Delete");
    } else if (const auto changed = con.update_rows(t.name, t.fields, values_of(t.fields), u' ', orgfirm, key_names, key, problem);
               !changed) {
        ok = failed("Update");
    } else if (*changed == 0) {
        // nothing changed within the same second, or the row is not there yet
        const auto there = con.holds(t.name, key_names, key, problem);
        if (!there)
            ok = failed("Update/Read");
        else if (const auto cols = all(); !*there && !con.replace_row(t.name, cols, values_of(cols), orgfirm, problem))
            ok = failed("Update/Replace");
    }
    con.commit();
    return ok;
}

bool mysql_mirror::push_row(bool stay, const getter& get, const QString& orgfirm, QChar mode, const QString& what)
{
    if (!con_)
        return false;
    // guests and stays go under the mirror house
    const auto value_of = [&](const mirror::column& c) -> QVariant {
        if (c.name == u"org")
            return mirror_org_;
        if (c.name == u"firm")
            return mirror_firm_;
        return mirror::to_mirror(get(c.name), c.kind);
    };
    return push_mirror_row(*con_, site_, stay ? stays_ : guests_, value_of, orgfirm, mode, what);
}

bool mysql_mirror::push_guest(const db::cursor& guest, QChar mode)
{
    const QString org = guest.text(QStringLiteral("org")), firm = guest.text(QStringLiteral("firm"));
    const getter get = [&](const QString& f) {
        const int i = guest.field_index(f);
        return i >= 0 ? guest.get(i) : xbase::value();
    };
    return push_row(false, get, framework::house_key(org, firm).key(), mode, framework::house_key(org, firm).key() + guest.text(QStringLiteral("guest")));
}

bool mysql_mirror::push_stay(const db::cursor& stay, QChar mode)
{
    const getter get = [&](const QString& f) {
        const int i = stay.field_index(f);
        return i >= 0 ? stay.get(i) : xbase::value();
    };
    const auto t = [&](const char* f) { return stay.text(QString::fromLatin1(f)); };
    return push_row(true, get, t("org") + t("firm"), mode, t("org") + t("firm") + t("guest") + t("orgc") + t("firmc") + t("ident"));
}

void mysql_mirror::push(const engines::guests::stay_row& row, QChar mode)
{
    const getter get = [&](const QString& f) {
        for (const auto& [n, v] : row)
            if (n.compare(f, Qt::CaseInsensitive) == 0)
                return v;
        return xbase::value();
    };
    const auto t = [&](const char* f) {
        const xbase::value v = get(QString::fromLatin1(f));
        return v.is_text() ? v.text() : QString();
    };
    push_row(true, get, t("org") + t("firm"), mode, t("org") + t("firm") + t("guest") + t("orgc") + t("firmc") + t("ident"));
}

void mysql_mirror::mark_all_deleted(const framework::house_key& guest_house, const QString& ident)
{
    const QString &orgc = guest_house.org(), &firmc = guest_house.firm();
    if (!con_)
        return;
    QString problem;
    // the writing guest-file house: the one the re-sent rows carry
    QString orgfirm = stays_.padded(QStringLiteral("orgc"), orgc) + stays_.padded(QStringLiteral("firmc"), firmc);
    if (!con_->update_rows(stay_table, {}, {}, u'X', orgfirm, {QStringLiteral("orgc"), QStringLiteral("firmc"), QStringLiteral("ident")},
                           {stays_.padded(QStringLiteral("orgc"), orgc), stays_.padded(QStringLiteral("firmc"), firmc),
                            stays_.padded(QStringLiteral("ident"), ident)},
                           problem))
        fail(site_, QStringLiteral("MySQL All Delete Before Update Failed (s_guest_st)!"),
             QStringLiteral("MySQL All Delete Before Update Failed s_guest_st: "), framework::house_key(orgc, firmc).key() + ident);
    con_->commit();
}

std::optional<mirror_changes> mysql_mirror::changes_since(const framework::house_key& here, const QString& since)
{
    const bool own = con_ != nullptr;
    if (!own && !open())
        return std::nullopt;
    struct closer {
        mysql_mirror* m;
        bool own;
        ~closer()
        {
            if (!own)
                m->close();
        }
    } done{this, own};
    QString problem;
    const auto clock = con_->server_clock(problem);
    if (!clock)
        return std::nullopt;
    const QDateTime until = clock->addSecs(-1);
    const QDateTime mark = mirror::stamp_of(since);
    mirror_changes out;
    if (!mark.isValid() || mark > until)
        return out;  // a new watermark (2099) pulls nothing
    const QDateTime from = mark.addSecs(-overlap_seconds);
    const QString house = here.key();
    const auto gcols = guest_columns(u'Y');
    const auto scols = stay_columns(u'Y');
    // each row turned into the local values as it is read, the server's values kept nowhere
    const auto take = [&](const std::vector<mirror::column>& cols, bool stay, bool deleted, const mirror::mirror_connection::window_value& v) {
        mirror_row r;
        r.stay = stay;
        r.deleted = deleted;
        r.fields.reserve(cols.size());
        for (size_t i = 0; i < cols.size(); ++i)
            r.fields.emplace_back(cols[i].name, mirror::from_mirror(v(int(i)), cols[i]));
        return r;
    };
    size_t read = 0;
    const QStringList filter{QStringLiteral("org"), QStringLiteral("firm")};
    const mirror::mirror_values mirror_house{mirror_org_, mirror_firm_};
    const bool guests = con_->scan_window(guest_table, gcols, from, until, house, filter, mirror_house, problem,
                                          [&](bool deleted, const mirror::mirror_connection::window_value& v) {
                                              ++read;
                                              mirror_row r = take(gcols, false, deleted, v);
                                              const QString number = r.fields.size() > 2 ? r.fields[2].second.text() : QString();
                                              if (number.trimmed().isEmpty() || number.startsWith(QChar(0)))
                                                  return;  // read, but names no guest
                                              out.rows.push_back(std::move(r));
                                          });
    const bool stays = guests && con_->scan_window(stay_table, scols, from, until, house, filter, mirror_house, problem,
                                                   [&](bool deleted, const mirror::mirror_connection::window_value& v) {
                                                       ++read;
                                                       out.rows.push_back(take(scols, true, deleted, v));
                                                   });
    if (!guests || !stays)
        return std::nullopt;
    if (read > 0)
        out.until = mirror::stamp_text(until);
    return out;
}

}  // namespace engines::guests
