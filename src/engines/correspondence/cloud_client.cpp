#include "engines/correspondence/cloud_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUuid>

#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/text_literal.h"

namespace engines::correspondence::cloud {

namespace {

using xbase::s;

QString& program_override()
{
    static QString p;
    return p;
}

constexpr int longest_line = 8192;

// The answer's lines (CR, LF or CR LF ending each), a longer one read as several.
std::vector<QByteArray> answer_lines(const QByteArray& bytes)
{
    std::vector<QByteArray> out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n' && end - at < longest_line)
            ++end;
        out.push_back(bytes.mid(at, end - at));
        if (end < bytes.size() && bytes[end] == '\r')
            ++end;
        if (end < bytes.size() && bytes[end] == '\n')
            ++end;
        at = end;
    }
    return out;
}

QString title_case(const QString& text)
{
    QString out = text.toLower();
    bool start = true;
    for (QChar& ch : out) {
        if (start && ch.isLetter())
            ch = ch.toUpper();
        start = ch.isSpace();
    }
    return out;
}

QString yes_no(bool b) { return b ? s("true") : s("false"); }

param quoted(const QString& v) { return {v, false, false}; }
param bare(const QString& v) { return {v, true, false}; }
param hidden(const QString& v) { return {v, false, true}; }

// The first record whose `field` (trailing blanks aside) is `wanted`, as the only record.
data pick(data list, const char* field, const QString& wanted, const char* what)
{
    if (!list.isok)
        return list;
    const QString key = xbase::rtrim(wanted);
    for (const record& r : list.records)
        if (xbase::rtrim(r.text(s(field))) == key) {
            list.records = {r};
            return list;
        }
    list.records.clear();
    list.isok = false;
    list.errormessage = s(what) + s(" (") + key + s(") does not exist.");
    return list;
}

}  // namespace

const xbase::value* record::find(const QString& name) const
{
    for (const auto& [n, v] : props)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

QString record::text(const QString& name) const
{
    const xbase::value* v = find(name);
    return v && v->is_text() ? v->text() : QString();
}

void record::set(const QString& name, const xbase::value& v)
{
    for (auto& [n, old] : props)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            old = v;
            return;
        }
    props.emplace_back(name, v);
}

data read_answer(const QByteArray& contents)
{
    data d;
    const std::vector<QByteArray> lines = answer_lines(contents);
    if (lines.empty() || QString::fromUtf8(lines[0]).left(254) != u"ok") {
        d.isok = false;
        for (size_t i = 1; i < lines.size(); ++i)
            d.errormessage += QString::fromUtf8(lines[i]);
        return d;
    }
    bool started = false;
    std::optional<record> open;
    for (size_t i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        if (line == u"[") {
            started = true;
            open = record{};  // an unfinished record is dropped
            continue;
        }
        if (!started)
            continue;
        if (line.trimmed().isEmpty() || line == u"]") {
            if (open && !open->props.empty())
                d.records.push_back(std::move(*open));
            open.reset();
            continue;
        }
        if (!open)
            open = record{};
        const qsizetype blank = line.indexOf(u' ');
        const QString key = blank < 0 ? line : line.left(blank), value = blank < 0 ? QString() : line.mid(blank + 1);
        if (key.startsWith(s("B_")))
            open->props.emplace_back(s("QDS_") + key.mid(2), xbase::value(value.trimmed().toUpper() == u"TRUE"));
        else
            open->props.emplace_back(s("QDS_") + key, xbase::value(value));
    }
    return d;  // a record still open at the end is dropped
}

QString api_client::program()
{
    if (!program_override().isEmpty())
        return program_override();
#ifdef Q_OS_WIN
    const QString name = s("QDSAPIClient/QDSAPIClient.exe");
#else
    const QString name = s("QDSAPIClient/QDSAPIClient");
#endif
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

void api_client::set_program(const QString& path) { program_override() = path; }

void api_client::add_to_log(const QString& text) const
{
    if (logfile.trimmed().isEmpty())
        return;
    QFile f(logfile.trimmed());
    if (f.open(QIODevice::Append))
        f.write((text + s("\r\n")).toUtf8());
}

data api_client::call(const QString& action, const std::vector<param>& params, const QString& request_prefix,
                      const QStringList& request_lines)
{
    data failed;
    failed.isok = false;
    failed.errormessage = s("Cannot read returned values");
    // the call's own folder, its owner's alone; it goes, with everything in it, at the end
    QTemporaryDir folder(QDir::temp().filePath(s("_cloudXXXXXX")));
    if (!folder.isValid())
        return failed;
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString answer = folder.filePath(s("_r") + QUuid::createUuid().toString(QUuid::Id128).left(8));

    const auto [account, account_secret] = default_parameters();
    QStringList args{answer, action, account.trimmed(), s("-")};
    QStringList input{account_secret}, logged{answer, action};
    std::vector<param> all = params;
    QString request_file;
    if (!request_prefix.isEmpty()) {
        QTemporaryFile f(folder.filePath(request_prefix + s("XXXXXX")));
        f.setAutoRemove(false);
        if (!f.open())
            return failed;
        for (const QString& line : request_lines)
            f.write((line + s("\r\n")).toUtf8());
        request_file = f.fileName();
        all.push_back(quoted(request_file));
    }
    for (const param& p : all) {
        args << (p.secret ? s("-") : p.bare ? p.value : p.value.trimmed());
        logged << (p.secret ? s("\"***\"") : p.bare ? p.value : u'"' + p.value.trimmed() + u'"');
        if (p.secret)
            input << p.value;
    }
    add_to_log(program() + u' ' + logged.join(u' '));
    if (!request_file.isEmpty())
        add_to_log(request_file + s(": ") + request_lines.join(s("\r\n")));

    QProcess client;
    client.setProgram(program());
    client.setArguments(args);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start();
    if (!client.waitForStarted(10000))
        return failed;
    client.write((input.join(u'\n') + u'\n').toUtf8());
    client.closeWriteChannel();
    QElapsedTimer waited;
    waited.start();
    while (!client.waitForFinished(100)) {
        QCoreApplication::processEvents();  // the window stays live
        if (client.state() == QProcess::NotRunning)
            break;
        if (waited.elapsed() > timeout_ms) {
            client.kill();
            client.waitForFinished(2000);
            failed.errormessage = s("The cloud report client did not end within %1 seconds.").arg(timeout_ms / 1000);
            return failed;
        }
    }
    QFile f(answer);
    if (!f.open(QIODevice::ReadOnly))
        return failed;
    return read_answer(f.readAll());
}

// --- organisations --------------------------------------------------------------------

struct organization organization_client::create(const QString& name, const QString& subdomain, const QString& admin_name,
                                                const QString& admin_password, long long user_quota)
{
    struct organization o;
    o.qds_name = name;
    o.qds_subdomainname = subdomain;
    o.qds_adminusername = admin_name;
    o.qds_adminuserpassword = admin_password;
    o.qds_userquota = user_quota;
    return o;
}

data organization_client::add(const struct organization& o)
{
    return call(s("ADDORGANIZATION"), {quoted(o.qds_name), quoted(o.qds_subdomainname), quoted(o.qds_adminusername),
                                       hidden(o.qds_adminuserpassword), quoted(QString::number(o.qds_userquota))});
}

data organization_client::get_list() { return call(s("GETORGANIZATIONS"), {}); }

data organization_client::get(const QString& id)
{
    data d = call(s("GETORGANIZATION"), {quoted(id)});
    if (d.isok && !d.records.empty())
        for (const char* n : {"QDS_totalusers", "QDS_quotakb", "QDS_totalsizekb", "QDS_userquota", "QDS_totalreports"})
            if (const xbase::value* v = d.records[0].find(s(n)))
                d.records[0].set(s(n), xbase::value(xbase::decimal(v->is_text() ? v->text().trimmed().toLongLong() : 0)));
    return d;
}

data organization_client::update(const struct organization& o)
{
    return call(s("UPDATEORGANIZATION"), {}, s("_RO"),
                {s("["), s("ID ") + o.qds_id, s("Name ") + o.qds_name, s("SubDomainName ") + o.qds_subdomainname,
                 s("LoginMessage ") + o.qds_loginmessage, s("DefaultLanguage ") + o.qds_defaultlanguage,
                 s("UserQuota ") + QString::number(o.qds_userquota), s("]")});
}

data organization_client::remove(const QString& id) { return call(s("DELETEORGANIZATION"), {quoted(id)}); }

void organization_client::open(const QString& organisation, const QString& organisation_secret)
{
    organization = organisation;
    secret = organisation_secret;
    const auto hand = [&](auto& member) {
        using member_type = typename std::decay_t<decltype(member)>::element_type;
        if (!member)
            member = std::make_unique<member_type>();
        member->organization = organization;
        member->secret = secret;
        member->logfile = logfile;
        member->deletetempfile = deletetempfile;
        member->timeout_ms = timeout_ms;
        member->owner = this;
    };
    hand(Users);
    hand(Roles);
    hand(Folders);
    hand(Reports);
    hand(Dictionary);
}

void organization_client::close()
{
    organization.clear();
    secret.clear();
    const auto empty = [](objects_client* m) {
        if (!m)
            return;
        m->organization.clear();
        m->secret.clear();
        m->logfile.clear();
        m->deletetempfile = false;
    };
    empty(Users.get());
    empty(Roles.get());
    empty(Folders.get());
    empty(Reports.get());
    empty(Dictionary.get());
}

// --- users and roles --------------------------------------------------------------------

user users_client::create(const QString& name, const QString& password, const QString& full_name, const QString& is_admin,
                          const QString& roles)
{
    user u;
    u.qds_username = name;
    u.qds_password = password;
    u.qds_realname = full_name;
    u.qds_isadmin = !is_admin.isEmpty();
    u.qds_roles = roles;
    return u;
}

data users_client::add(const user& u)
{
    return call(s("ADDUSER"), {quoted(u.qds_username), hidden(u.qds_password), quoted(u.qds_realname),
                               quoted(yes_no(u.qds_isadmin)), quoted(u.qds_roles)});
}

data users_client::update(const user& u)
{
    return call(s("UPDATEUSER"), {}, s("_RU"),
                {s("["), s("ID ") + u.qds_id, s("UserName ") + u.qds_username, s("RealName ") + u.qds_realname,
                 s("IsAdmin ") + yes_no(u.qds_isadmin), s("Roles ") + u.qds_roles, s("Email ") + u.qds_email,
                 s("Language ") + u.qds_language.toLower(), s("RootFolder ") + title_case(u.qds_rootfolder),
                 s("StartPage ") + u.qds_startpage, s("StartPageFullPath ") + u.qds_startpagefullpath,
                 s("Theme ") + u.qds_theme, s("]")});
}

data users_client::remove(const QString& name) { return call(s("DELETEUSER"), {bare(name)}); }
data users_client::get_list() { return call(s("GETUSERS"), {}); }
data users_client::get(const QString& name) { return pick(get_list(), "QDS_username", name, "User"); }

data roles_client::add(const QString& role, const QString& users) { return call(s("ADDROLE"), {quoted(role), quoted(users)}); }
data roles_client::update(const QString& role, const QString& users)
{
    return call(s("UPDATEROLE"), {quoted(role), quoted(users)});
}
data roles_client::remove(const QString& role) { return call(s("DELETEROLE"), {bare(role)}); }
data roles_client::get_list() { return call(s("GETROLES"), {}); }
data roles_client::get(const QString& role) { return pick(get_list(), "QDS_name", role, "Role"); }

// --- folders and reports ----------------------------------------------------------------

QString items_client::path_of(const QString& path) const
{
    if (!folder_paths_)
        return path;
    return path.endsWith(u'/') ? path : path + u'/';
}

data items_client::add_rights(const QString& path, const QString& users, const QString& roles)
{
    return call(action("ADD%1RIGHTS"), {quoted(path_of(path)), quoted(users), quoted(roles)});
}
data items_client::update_rights(const QString& path, const QString& users, const QString& roles)
{
    return call(action("UPDATE%1RIGHTS"), {quoted(path_of(path)), quoted(users), quoted(roles)});
}
data items_client::delete_rights(const QString& path, const QString& users, const QString& roles)
{
    return call(action("DELETE%1RIGHTS"), {quoted(path_of(path)), quoted(users), quoted(roles)});
}
data items_client::get_rights(const QString& path) { return call(action("GET%1RIGHTS"), {quoted(path_of(path))}); }

error_value items_client::add_property(const QString& id, const xbase::value& value)
{
    const QString text = owner && owner->Dictionary ? owner->Dictionary->to_string(id, value)
                                                    : dictionary_client::error_marker + s("No dictionary is open.");
    if (text.startsWith(dictionary_client::error_marker))
        return {false, text.mid(dictionary_client::error_marker.size())};
    pcache.rows.emplace_back(id, text);
    return {};
}

data items_client::update_properties(const QString& path, const QString& id, const xbase::value& value)
{
    if (const error_value e = add_property(id, value); !e.isok) {
        data d;
        d.isok = false;
        d.errormessage = e.errormessage;
        return d;
    }
    return flush(path);
}

data items_client::flush(const QString& path)
{
    QStringList lines;
    for (const auto& [id, text] : pcache.rows)
        lines << s("[") << id + u' ' + text << s("]");
    pcache.clear();
    return call(action("UPDATE%1PROPERTIES"), {quoted(path_of(path))}, s("_FP"), lines);
}

data items_client::delete_properties(const QString& path, const QString& property)
{
    return call(action("DELETE%1PROPERTIES"), {quoted(path_of(path)), quoted(property)});
}

data items_client::get_properties(const QString& path)
{
    data d = call(action("GET%1PROPERTIES"), {quoted(path_of(path))});
    if (d.isok && owner && owner->Dictionary)
        for (record& r : d.records)
            for (auto& [name, v] : r.props)
                v = owner->Dictionary->to_value(name.mid(4), v.is_text() ? v.text() : QString());
    return d;
}

data folders_client::add(const QString& path, int order)
{
    return call(s("ADDFOLDER"), {quoted(path), quoted(QString::number(order))});
}
data folders_client::remove(const QString& path) { return call(s("DELETEFOLDER"), {quoted(path)}); }

data reports_client::remove(const QString& path) { return call(s("DELETEREPORT"), {quoted(path)}); }
data reports_client::get_list(const QString& path) { return call(s("GETREPORTS"), {bare(path)}); }
data reports_client::upload(const QString& file, const QString& remote, int order)
{
    return call(s("UPLOADREPORT"), {quoted(file), quoted(remote), quoted(QString::number(order))});
}
data reports_client::upload_binary(const QString& file, const QString& remote, const QString& type, int order)
{
    return call(s("UPLOADFILE"), {quoted(file), quoted(remote), quoted(type), quoted(QString::number(order))});
}
data reports_client::upload_exported_file(const QString& file, const QString& type, const QString& remote)
{
    return call(s("UPLOADEXPORTEDFILE"), {quoted(file), quoted(type), quoted(remote), quoted(s("0"))});
}

// --- the dictionary -----------------------------------------------------------------------

dictionary_item dictionary_client::create(const QString& id, const QString& name, long long order, bool show,
                                          bool show_in_grid, const QString& data_type)
{
    return {id, name, data_type, order, show, show_in_grid};
}

data dictionary_client::add(const dictionary_item& item)
{
    cache = {item};
    return flush(false);
}

data dictionary_client::update(const dictionary_item& item)
{
    cache = {item};
    return flush(true);
}

data dictionary_client::flush(bool update)
{
    QStringList lines;
    for (const dictionary_item& i : cache) {
        lines << s("[") << s("ID ") + i.qds_id << s("Name ") + i.qds_name << s("Order ") + QString::number(i.qds_order)
              << s("Show ") + yes_no(i.qds_show) << s("ShowInGrid ") + yes_no(i.qds_showingrid);
        if (!update && !i.qds_datatype.trimmed().isEmpty())
            lines << s("DataType ") + i.qds_datatype;
        lines << s("]");
    }
    const std::vector<dictionary_item> sent = std::move(cache);
    cache.clear();
    data d = call(update ? s("UPDATEPROPERTIESDICTIONARYITEM") : s("ADDPROPERTIESDICTIONARYITEM"), {}, s("_DI"), lines);
    if (d.isok)
        for (const dictionary_item& i : sent)
            remember(i);
    return d;
}

data dictionary_client::remove(const QString& id)
{
    data d = call(s("DELETEPROPERTIESDICTIONARYITEM"), {quoted(id)});
    if (d.isok) {
        const QString key = xbase::rtrim(id).toUpper();
        std::erase_if(items_, [&](const auto& row) { return row.first == key; });
    }
    return d;
}

data dictionary_client::get_list()
{
    data d = call(s("GETPPROPERTIESDICTIONARYITEMS"), {});
    if (!d.isok)
        return d;
    items_.clear();
    for (record& r : d.records) {
        const auto flag = [&](const char* n) {
            const xbase::value* v = r.find(s(n));
            const bool on = v && (v->is_logical() ? v->logical() : v->text().trimmed().toUpper() == u"TRUE");
            r.set(s(n), xbase::value(on));
            return on;
        };
        const long long order = r.text(s("QDS_order")).trimmed().toLongLong();
        r.set(s("QDS_order"), xbase::value(xbase::decimal(order)));
        dictionary_item i{r.text(s("QDS_id")), r.text(s("QDS_name")), r.text(s("QDS_datatype")), order, flag("QDS_show"),
                          flag("QDS_showingrid")};
        items_.emplace_back(xbase::rtrim(i.qds_id).toUpper(), i);
    }
    return d;
}

data dictionary_client::get(const QString& id) { return pick(get_list(), "QDS_id", id, "Property"); }

void dictionary_client::remember(const dictionary_item& item)
{
    const QString key = xbase::rtrim(item.qds_id).toUpper();
    for (auto& row : items_)
        if (row.first == key) {
            row.second = item;
            return;
        }
    items_.emplace_back(key, item);
}

std::optional<dictionary_item> dictionary_client::item(const QString& id)
{
    const QDateTime now = os::clock::now();
    if (!loaded_ || loaded_->secsTo(now) > item_lifetime_s) {
        loaded_ = now;
        get_list();
    }
    const QString key = xbase::rtrim(id).toUpper();
    for (const auto& row : items_)
        if (row.first == key)
            return row.second;
    const data d = get(id);
    if (!d.isok || d.records.empty())
        return std::nullopt;
    const record& r = d.records[0];
    const dictionary_item found{r.text(s("QDS_id")), r.text(s("QDS_name")), r.text(s("QDS_datatype"))};
    remember(found);
    return found;
}

QString dictionary_client::to_string(const QString& id, const xbase::value& value)
{
    const std::optional<dictionary_item> i = item(id);
    const QString type = i ? xbase::rtrim(i->qds_datatype).toUpper() : QString();
    if ((type == u"STRING" || type == u"VARCHAR") && value.is_text())
        return value.text();
    if ((type == u"DECIMAL" || type == u"NUMERIC") && value.is_numeric())
        return value.number().to_qstring().trimmed();
    if (type == u"DATE" && value.is_date())
        return value.as_date().to_qdate().toString(Qt::ISODate);
    if (type == u"DATETIME" && value.is_datetime())
        return value.as_datetime().to_qdatetime().toString(s("yyyy-MM-dd hh:mm:ss"));
    if ((type == u"BIT" || type == u"BOOL") && value.is_logical())
        return yes_no(value.logical());
    return error_marker + s("The property %1 of data type \"%2\" does not take a value of kind %3: they are not compatible.")
                              .arg(xbase::rtrim(id), type, value.is_text() ? s("text")
                                                           : value.is_numeric() ? s("number")
                                                           : value.is_date() ? s("date")
                                                           : value.is_datetime() ? s("date-time")
                                                           : value.is_logical() ? s("logical") : s("empty"));
}

xbase::value dictionary_client::to_value(const QString& id, const QString& text)
{
    const std::optional<dictionary_item> i = item(id);
    const QString type = i ? xbase::rtrim(i->qds_datatype).toUpper() : QString();
    if (type == u"STRING" || type == u"VARCHAR")
        return xbase::value(text);
    if (type == u"DECIMAL" || type == u"NUMERIC")
        return xbase::value(xbase::decimal::parse(text.trimmed()).value_or(xbase::decimal()));
    if (type == u"DATE")
        return xbase::value(xbase::date::from_qdate(QDate::fromString(text.trimmed(), Qt::ISODate)));
    if (type == u"DATETIME") {
        QString t = text.trimmed();
        t.replace(u'T', u' ');
        return xbase::value(xbase::datetime::from_qdatetime(QDateTime::fromString(t, s("yyyy-MM-dd hh:mm:ss"))));
    }
    if (type == u"BIT")
        return xbase::value(text.trimmed().toUpper() == u"TRUE");
    return xbase::value(QString());
}

QString upload_report(const QString& account, const QString& account_password, const QString& organisation,
                      const QString& secret, const QString& file, const QString& remote)
{
    if (account.trimmed().isEmpty())
        return s("The cloud report service's account is not set up.");
    organization_client client(account, account_password);
    client.deletetempfile = false;
    client.open(organisation, secret);
    const data d = client.Reports->upload_binary(file, remote, s("PDF"), 0);
    if (d.isok)
        return {};
    return d.errormessage.isEmpty() ? s("The cloud report service refused the upload.") : d.errormessage;
}

}  // namespace engines::correspondence::cloud
