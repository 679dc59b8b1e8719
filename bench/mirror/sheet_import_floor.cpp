#include "sheet_import_floor.h"

#include "../guest/sound_floor.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QList>

namespace bench {

namespace {

// `t` cut to `width` characters and padded to it, as a text field stores it.
QByteArray fitted(QByteArray t, int width)
{
    t.truncate(width);
    return t.leftJustified(width, ' ');
}

QByteArray rtrimmed(QByteArray t)
{
    while (t.endsWith(' '))
        t.chop(1);
    return t;
}

// The value of "IIF(LEN(c) > 3, SUBSTR(c, 2, 8), note)".
QByteArray iif_substr(const QByteArray& c, const QByteArray& note) { return c.size() > 3 ? c.mid(1, 8) : note; }

}  // namespace

struct sheet_import_floor::impl {
    std::vector<QList<QByteArray>> sheet;
    raw_files files;
    row_pattern guest;
    QByteArray org, firm;
    long long offset = 0;   // the number drawn less the counter after its raise
    int number_width = 10;
    std::map<QByteArray, int> widths;   // the learnt width of each text column
    QHash<QByteArray, QByteArray> master_keys;
    sqlite3_stmt* format = nullptr;   // on hqvar's connection, hqfix attached to it
    bool address_listed = false;
    QByteArray home;   // the installation's home nation
    sqlite3_stmt *counter = nullptr, *raise = nullptr, *taken = nullptr;
    impl(const QString& hqvar, const QString& hqshared) : files({{"hqvar", hqvar}, {"hqshared", hqshared}}) {}

    // The guest counter raised and its value read, committed on hqvar alone: the raise is the
    // transaction's first statement and takes hqvar's lock, as the layer locks the file it
    // writes by a write before it reads (a BEGIN IMMEDIATE would lock the attached hqfix as
    // well, and its commit would write a super-journal). `first_of_call`: the address
    // format's listing read in the same transaction.
    long long draw(bool first_of_call)
    {
        raw_writer& var = files["hqvar"];
        long long number = 0;
        var.exec_kept("BEGIN");
        bench::run(raise);
        each_row(counter, [&](sqlite3_stmt* st) { number = integer(st, 0) + offset; });
        if (first_of_call) {
            long long listed = 0;
            raw_connection::read_all(format, listed);
            address_listed = listed > 0;
        }
        var.reset_all();
        var.exec_kept("COMMIT");
        return number;
    }
};

sheet_import_floor::sheet_import_floor(const QString& sheet, const QString& hqvar, const QString& hqshared, const QString& hqfix,
                                       const QByteArray& home)
    : d_(std::make_unique<impl>(hqvar, hqshared))
{
    d_->home = home;
    raw_writer& var = d_->files["hqvar"];
    var.attach("hqfix", hqfix);
    d_->format = var.prepare("SELECT code FROM hqfix.c_code WHERE _del = 0 AND field = 'zip_city_c' AND rtrim(code) = '01' AND \"delete\" <> 'Y'");
    QFile f(sheet);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("floor: cannot read %s", qPrintable(sheet));
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            d_->sheet.push_back(line.split(';'));
    }
    const QByteArray counter_row = "_del = 0 AND pool = '      ' AND form = '          ' AND field = 'guest     '";
    d_->counter = var.prepare("SELECT nnumber FROM c_number WHERE " + counter_row);
    d_->raise = var.prepare("UPDATE c_number SET nnumber = nnumber + 1, _ver = _ver + 1 WHERE " + counter_row);
    d_->taken = d_->files["hqshared"].prepare("SELECT 1 FROM s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3");
}
sheet_import_floor::~sheet_import_floor() = default;

void sheet_import_floor::learn(const QByteArray& org, const QByteArray& firm, long long first)
{
    impl& d = *d_;
    d.org = org, d.firm = firm;
    raw_writer& shared = d.files["hqshared"];
    sqlite3_stmt* rows = shared.prepare("SELECT * FROM s_guest WHERE _recno >= ?1 ORDER BY _recno LIMIT 1");
    d.guest.learn(shared, "s_guest", bind_all(rows, first), true);
    for (const char* c : {"firstname", "lastname", "name2", "street", "zip", "city", "phone", "email", "nation1", "match1", "match2",
                          "salutation", "salut1", "language", "guestcode", "abc", "catclass", "state", "country", "phone2", "fax",
                          "nation2", "guest", "zip_city", "_k_match1_1", "_k_match2_1", "_k_nation1_1", "_k_street_1", "_k_email_1",
                          "_k_sound_1", "_k_sound_2", "_k_matchdup_1", "_k_soundl_1"})
        d.widths[c] = int(d.guest.value(0, c).size());
    for (int i = 1; i <= 14; ++i)
        d.widths["user" + QByteArray::number(i).rightJustified(2, '0')] = int(d.guest.value(0, "user" + QByteArray::number(i).rightJustified(2, '0')).size());
    long long counter = 0;
    each_row(d.counter, [&](sqlite3_stmt* st) { counter = integer(st, 0); });
    // the last guest of the import drew the counter's last value
    sqlite3_stmt* last = shared.prepare("SELECT guest FROM s_guest ORDER BY _recno DESC LIMIT 1");
    each_row(last, [&](sqlite3_stmt* st) { d.offset = bytes(st, 0).trimmed().toLongLong() - counter; });
}

void sheet_import_floor::run()
{
    impl& d = *d_;
    d.master_keys.clear();
    std::map<QByteArray, QByteArray> v;
    bool first_row = true;
    for (const QList<QByteArray>& r : d.sheet) {
        const auto col = [&](int c) { return c <= r.size() ? r[c - 1] : QByteArray(); };
        const QByteArray note = col(10);
        // the mapping's expressions
        v.clear();
        const QByteArray first = col(1), last = col(2);
        d.master_keys.insert((last + first).trimmed().left(30), {});
        v["firstname"] = first;
        v["lastname"] = last;
        v["name2"] = first.trimmed() + ' ' + last;
        v["street"] = col(3);
        v["zip"] = col(4);
        v["city"] = col(5).toUpper();
        v["phone"] = col(6);
        v["email"] = col(7).toLower();
        v["nation1"] = col(8);
        v["match1"] = last.toUpper();
        v["match2"] = col(5).left(5).toUpper();
        for (int i = 1; i <= 14; ++i)
            v["user" + QByteArray::number(i).rightJustified(2, '0')] = iif_substr(col(1 + i % 10), note);
        const QByteArray initial = note.left(1).trimmed();
        for (const char* f : {"salutation", "salut1", "language", "guestcode", "abc", "catclass", "state", "country", "phone2", "fax",
                              "nation2"})
            v[f] = initial;
        const QByteArray flag = initial.toUpper();
        const long long logical = flag == "T" || flag == "Y" || flag == "1" ? 1 : 0;
        // the key columns of the guest file's tags on expressions, as the store keeps them
        const QByteArray match1 = fitted(v["match1"], d.widths["match1"]).toUpper();
        v["_k_match1_1"] = match1;
        v["_k_matchdup_1"] = match1;
        v["_k_match2_1"] = fitted(v["match2"], d.widths["match2"]).toUpper();
        v["_k_nation1_1"] = fitted(v["nation1"], d.widths["nation1"]).toUpper();
        v["_k_street_1"] = fitted(v["street"], d.widths["street"]).toUpper();
        v["_k_email_1"] = fitted(v["email"], d.widths["email"]).toLower();
        v["_k_sound_1"] = v["_k_soundl_1"] = sound_of(fitted(last, d.widths["lastname"]));
        v["_k_sound_2"] = sound_of(fitted(first, d.widths["firstname"]));
        const QDate birth = QDate::fromString(QString::fromLatin1(col(9).trimmed().left(10)), Qt::ISODate);
        // the number drawn and committed on its own (the call's first draw reads whether the
        // address format is a listed code), then sought in the guest file under the guest's
        // own write lock, before its insert: a number taken meanwhile is let go with that
        // transaction and the next one drawn
        for (bool stored = false; !stored;) {
            const QByteArray guest = QByteArray::number(d.draw(first_row)).rightJustified(d.widths["guest"], ' ');
            first_row = false;
            // the one-line address of format "01" (listed): the nation, a hyphen, the post code
            // and the city, the nation left out at home
            const QByteArray nation = rtrimmed(v["nation1"]);
            v["zip_city"] = !d.address_listed ? QByteArray()
                            : nation.isEmpty() || d.home.startsWith(nation) ? rtrimmed(v["zip"]) + ' ' + rtrimmed(v["city"])
                                                                            : nation + '-' + rtrimmed(v["zip"]) + ' ' + rtrimmed(v["city"]);
            d.files.write({"hqshared"}, [&] {
                const int seen = sqlite3_step(bind_all(d.taken, d.org, d.firm, guest));
                if (seen != SQLITE_ROW && seen != SQLITE_DONE)
                    qFatal("floor: %s", sqlite3_errmsg(sqlite3_db_handle(d.taken)));
                if (seen == SQLITE_ROW)
                    return false;
                d.guest.insert(0, [&](const QByteArray& name, sqlite3_stmt* st, int i) {
                    if (name == "guest")
                        bind(st, i, guest);
                    else if (name == "birth")
                        birth.isValid() ? bind(st, i, birth.toJulianDay()) : bind(st, i, 0LL);
                    else if (name == "termch" || name == "editlock")
                        bind(st, i, logical);
                    else if (name == "history")
                        bind(st, i, initial);
                    else if (const auto it = v.find(name); it != v.end())
                        bind(st, i, fitted(it->second, d.widths[name]));
                    else
                        return false;
                    return true;
                });
                return stored = true;
            });
        }
    }
}

answer sheet_import_floor::rows(long long first)
{
    answer a;
    raw_writer& shared = d_->files["hqshared"];
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(shared.handle(), "SELECT * FROM s_guest WHERE _recno >= ?1 ORDER BY _recno", -1, &st, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(shared.handle()));
    sqlite3_bind_int64(st, 1, first);
    while (sqlite3_step(st) == SQLITE_ROW)
        a.line(drawn_row_text(st, {"guest"}));
    sqlite3_finalize(st);
    return a;
}

long long sheet_import_floor::last_record()
{
    long long n = 0;
    each_row(d_->files["hqshared"].prepare("SELECT coalesce(max(_recno), 0) FROM s_guest"), [&](sqlite3_stmt* st) { n = integer(st, 0); });
    return n;
}

}  // namespace bench
