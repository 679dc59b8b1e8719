// cloud_client: the client family of the cloud report service, which the program reaches
// only through the service's command-line client "QDSAPIClient/QDSAPIClient" beside the
// running program. Every call starts that client once and reads the answer file it wrote:
//
//     <client> <answer file> <ACTION> <account or organisation> - "<param>" "<param>" ...
//
// The default parameters' secret (the account's password, the organisation's secret) never
// stands on the command line: "-" takes its place and the client reads it as the first line
// of its standard input; so do the passwords of ADDORGANIZATION and ADDUSER (a "-" for each,
// further lines of the input, in order). The answer file's first line is "ok" or the start
// of the failure's text; then records "[" / "Key value" lines / "]" in UTF-8.
//
// The answer and request files lie in a folder of the call's own, readable by its owner
// only, and go with it when the call ends, whatever `deletetempfile` says (they carry the
// account's data). A call waits for the client at most `timeout_ms`, handling the program's
// events every 100 ms meanwhile, so the window stays live; then the client is ended and the
// call fails. The log (`logfile`) never holds a secret.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/xbase/value.h"

namespace engines::correspondence::cloud {

// One record of an answer (QDS_Custom): its properties in the order read, "QDS_" + key.
struct record {
    std::vector<std::pair<QString, xbase::value>> props;
    const xbase::value* find(const QString& name) const;  // any case
    QString text(const QString& name) const;              // empty when missing or not a text
    void set(const QString& name, const xbase::value& v);
};

// The result of every call (QDS_Data).
struct data {
    bool isok = true;
    QString errormessage;
    std::vector<record> records;
    int datacount() const { return int(records.size()); }
};

// Ok flag and message of a cache operation (QDS_StructuredErrorValue).
struct error_value {
    bool isok = true;
    QString errormessage;
};

struct organization {
    QString qds_id, qds_name, qds_subdomainname, qds_loginmessage, qds_adminusername, qds_adminuserpassword,
        qds_adminusersecret, qds_baseurl, qds_defaultlanguage;
    long long qds_userquota = 0, qds_totalusers = 0, qds_quotakb = 0, qds_totalsizekb = 0, qds_totalreports = 0;
};

struct user {
    QString qds_id, qds_username, qds_realname, qds_roles, qds_email, qds_language, qds_password, qds_rootfolder,
        qds_startpage, qds_startpagefullpath, qds_theme;
    bool qds_isadmin = false;
};

struct dictionary_item {
    QString qds_id, qds_name, qds_datatype;
    long long qds_order = 0;
    bool qds_show = false, qds_showingrid = false;
};

// The answer file's text read into a result (the reader of every call).
data read_answer(const QByteArray& file_contents);

// One parameter of an action.
struct param {
    QString value;
    bool bare = false;    // inserted unchanged, without quotes
    bool secret = false;  // "-" on the command line, the value on the client's input
};

// The base of every client (QDS_APIClient): one call of the outside client.
class api_client {
public:
    virtual ~api_client() = default;
    QString logfile;             // empty: no log
    bool deletetempfile = true;  // kept for callers; the call's files go in any case
    int timeout_ms = 120000;

    // The client program: QDSAPIClient/QDSAPIClient beside the running program unless set.
    static QString program();
    static void set_program(const QString& path);  // tests: a stand-in of their own

    // One call: the action with its parameters; the request file's lines (CR LF each) when
    // the action takes one, written with `prefix` in the call's folder and added last.
    data call(const QString& action, const std::vector<param>& params, const QString& request_prefix = {},
              const QStringList& request_lines = {});

protected:
    // The default parameters: the account (or organisation) and its secret.
    virtual std::pair<QString, QString> default_parameters() const = 0;

private:
    void add_to_log(const QString& text) const;
};

class organization_client;

// The base of the member clients: the open organisation and its secret.
class objects_client : public api_client {
public:
    QString organization, secret;
    organization_client* owner = nullptr;

protected:
    std::pair<QString, QString> default_parameters() const override { return {organization.trimmed(), secret.trimmed()}; }
};

class users_client : public objects_client {
public:
    static user create(const QString& name, const QString& password, const QString& full_name, const QString& is_admin,
                       const QString& roles);
    data add(const user& u);
    data update(const user& u);
    data remove(const QString& name);
    data get_list();
    data get(const QString& name);
};

class roles_client : public objects_client {
public:
    data add(const QString& role, const QString& users);
    data update(const QString& role, const QString& users);
    data remove(const QString& role);
    data get_list();
    data get(const QString& role);
};

// The property cache of folders and reports (pcache): rows of (property id, value text).
struct property_cache {
    std::vector<std::pair<QString, QString>> rows;
    void clear() { rows.clear(); }
};

// Folders and reports share their rights and properties; `kind` names the actions.
class items_client : public objects_client {
public:
    property_cache pcache;
    data add_rights(const QString& path, const QString& users, const QString& roles);
    data update_rights(const QString& path, const QString& users, const QString& roles);
    data delete_rights(const QString& path, const QString& users, const QString& roles);
    data get_rights(const QString& path);
    // The value converted by the dictionary; an error value when it cannot be.
    error_value add_property(const QString& id, const xbase::value& value);
    // add_property, then everything cached in one request; the cache is emptied after it.
    data update_properties(const QString& path, const QString& id, const xbase::value& value);
    data flush(const QString& path);
    data delete_properties(const QString& path, const QString& property);
    // The properties' values converted back by the dictionary.
    data get_properties(const QString& path);

protected:
    explicit items_client(const char* kind, bool folder_paths) : kind_(kind), folder_paths_(folder_paths) {}
    QString path_of(const QString& path) const;  // folders: AddS

private:
    QString action(const char* verb) const { return QString::fromLatin1(verb).arg(QString::fromLatin1(kind_)); }
    const char* kind_;
    bool folder_paths_;
};

class folders_client : public items_client {
public:
    folders_client() : items_client("FOLDER", true) {}
    data add(const QString& path, int order = 0);
    data remove(const QString& path);
};

class reports_client : public items_client {
public:
    reports_client() : items_client("REPORT", false) {}
    data remove(const QString& path);
    data get_list(const QString& path);
    data upload(const QString& file, const QString& remote, int order = 0);
    data upload_binary(const QString& file, const QString& remote, const QString& type, int order = 0);
    data upload_exported_file(const QString& file, const QString& type, const QString& remote);
};

class dictionary_client : public objects_client {
public:
    // Items waiting for one request (the request cache).
    std::vector<dictionary_item> cache;
    static constexpr int item_lifetime_s = 300;

    static dictionary_item create(const QString& id, const QString& name, long long order, bool show, bool show_in_grid,
                                  const QString& data_type);
    data add(const dictionary_item& item);
    data update(const dictionary_item& item);
    data flush(bool update);
    data remove(const QString& id);
    data get_list();
    data get(const QString& id);

    // The conversions by the item's data type; an error text begins with error_marker.
    static inline const QString error_marker = QStringLiteral("####QDS_ERROR#### ");
    QString to_string(const QString& id, const xbase::value& value);
    xbase::value to_value(const QString& id, const QString& text);

private:
    std::optional<dictionary_item> item(const QString& id);
    void remember(const dictionary_item& item);
    std::vector<std::pair<QString, dictionary_item>> items_;
    std::optional<QDateTime> loaded_;
};

// QDS_OrganizationAPIClient: the service account's organisations; Open makes the members.
class organization_client : public api_client {
public:
    QString customername, password;
    QString organization, secret;
    std::unique_ptr<users_client> Users;
    std::unique_ptr<roles_client> Roles;
    std::unique_ptr<folders_client> Folders;
    std::unique_ptr<reports_client> Reports;
    std::unique_ptr<dictionary_client> Dictionary;

    organization_client(QString account, QString account_password)
        : customername(std::move(account)), password(std::move(account_password))
    {
    }
    static struct organization create(const QString& name, const QString& subdomain, const QString& admin_name,
                                      const QString& admin_password, long long user_quota);
    data add(const struct organization& o);
    data get_list();
    data get(const QString& id);
    data update(const struct organization& o);
    data remove(const QString& id);
    void open(const QString& organisation, const QString& organisation_secret);
    void close();

protected:
    std::pair<QString, QString> default_parameters() const override { return {customername, password}; }
};

// The export dialog's upload: the organisation opened with its secret, the PDF put at
// `remote` with type "PDF" and order 0. Empty on success, else the service's message.
QString upload_report(const QString& account, const QString& account_password, const QString& organisation,
                      const QString& secret, const QString& file, const QString& remote);

}  // namespace engines::correspondence::cloud
