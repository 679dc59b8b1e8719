#include "guest_import_floor.h"

#include "../guest/sound_floor.h"

#include <algorithm>
#include <set>

#include <QString>

namespace bench {

namespace {

// The columns a guest is read by: its key and what the matching tests the floor runs compare;
// a candidate by its number and what the tests compare (its house and post code are those of
// the range that draws it), then its record number.
const char* const columns = "guest, lastname, phone, email, org, firm, zip";
const char* const candidate_columns = "guest, lastname, phone, email, _recno";
enum column { guest_c, lastname_c, phone_c, email_c, org_c, firm_c, zip_c };
constexpr int candidate_recno_c = email_c + 1;

// Column `c` of the row `st` stands on, its blanks around it taken away, not copied.
QByteArrayView trimmed(sqlite3_stmt* st, int c)
{
    return QByteArrayView(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)).trimmed();
}

QByteArray digits_of(QByteArrayView phone)
{
    QByteArray d;
    d.reserve(phone.size());
    for (char c : phone)
        if (c >= '0' && c <= '9')
            d += c;
    return d;
}

}  // namespace

// The own files on one connection, the own hqvar (the links) attached to the guest file's, as
// the import reads them in its own session; the source on a connection of its own, as the
// import opens it in a session of its own.
struct guest_import_floor::impl {
    raw_db own, source;
    QByteArray org, firm, source_org, source_firm;
    sqlite3_stmt *sources = nullptr, *linked = nullptr, *by_sound = nullptr, *by_zip = nullptr;
    std::vector<std::pair<QByteArray, std::vector<QByteArray>>> found;

    impl(const QString& own_shared, const QString& own_var, const QString& source_shared) : own(own_shared), source(source_shared)
    {
        own.attach("hqvar", own_var);
        sources = source.prepare(QByteArray("SELECT ") + columns + " FROM s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY guest");
        linked = own.prepare("SELECT 1 FROM hqvar.s_guest_a WHERE _del = 0 AND suborg = ?1 AND subfirm = ?2 AND subguest = ?3 LIMIT 1");
        by_sound = own.prepare(QByteArray("SELECT ") + candidate_columns + " FROM main.s_guest WHERE _del = 0 AND _k_soundl_1 = ?1");
        by_zip = own.prepare(QByteArray("SELECT ") + candidate_columns + " FROM main.s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND zip = ?3");
    }
};

guest_import_floor::guest_import_floor(const QString& own_shared, const QString& own_var, const QString& source_shared, const QByteArray& org,
                                       const QByteArray& firm, const QByteArray& source_org, const QByteArray& source_firm)
    : d_(std::make_unique<impl>(own_shared, own_var, source_shared))
{
    d_->org = org, d_->firm = firm, d_->source_org = source_org, d_->source_firm = source_firm;
}
guest_import_floor::~guest_import_floor() = default;

void guest_import_floor::run()
{
    impl& d = *d_;
    d.found.clear();
    struct source_guest {
        QByteArray org, firm, guest, lastname, zip, phone, email;
    };
    std::vector<source_guest> guests;
    d.source.in_read_transaction([&] {
        each_row(bind_all(d.sources, d.source_org, d.source_firm), [&](sqlite3_stmt* st) {
            guests.push_back({bytes(st, org_c), bytes(st, firm_c), bytes(st, guest_c), bytes(st, lastname_c), bytes(st, zip_c),
                              trimmed(st, phone_c).toByteArray(), trimmed(st, email_c).toByteArray()});
        });
    });
    // the own reads (links and candidates) in one read transaction over both own files
    d.own.in_read_transaction([&] {
        for (const source_guest& g : guests) {
            long long seen = 0;
            raw_connection::read_all(bind_all(d.linked, g.org, g.firm, g.guest), seen);
            if (seen)
                continue;
            const QByteArray source_phone = g.phone.size() > 3 ? digits_of(g.phone) : QByteArray();
            // the candidates of either word, each row once, each through the matching
            // tests before the configured one as far as they can hold on it (a
            // salutation for a last name, the same phone, an e-mail the source's leads);
            // the configured test then leaves the candidate open
            std::vector<QByteArray> left;
            std::set<long long> drawn;
            const auto take = [&](sqlite3_stmt* st) {
                each_row(st, [&](sqlite3_stmt* r) {
                    if (!drawn.insert(integer(r, candidate_recno_c)).second)
                        return;
                    static const char* const words[] = {"HERR", "FRAU", "HERRN", "MISTER", "MISS", "FAMILIE", "FAMILY", "SIR"};
                    const QByteArrayView last = trimmed(r, lastname_c), phone = trimmed(r, phone_c), email = trimmed(r, email_c);
                    const bool salutation = std::any_of(std::begin(words), std::end(words),
                                                        [&](const char* w) { return last.compare(w, Qt::CaseInsensitive) == 0; });
                    const bool same_phone = phone.size() > 3 && !source_phone.isEmpty() && digits_of(phone) == source_phone;
                    const bool leads = email.size() > 7 && g.email.size() > 7 && email.startsWith(g.email);
                    if (salutation || same_phone || leads)
                        qFatal("floor: guest %s: a matching test the floor does not run would decide", g.guest.constData());
                    left.push_back(bytes(r, guest_c));
                });
            };
            take(bind_all(d.by_sound, sound_of(g.lastname)));
            if (!g.zip.trimmed().isEmpty())
                take(bind_all(d.by_zip, d.org, d.firm, g.zip));
            if (left.empty())
                qFatal("floor: guest %s has no candidate: the pass would store it", g.guest.constData());
            d.found.emplace_back(g.guest, std::move(left));
        }
    });
}

answer guest_import_floor::candidates() const
{
    answer a;
    for (const auto& [guest, left] : d_->found) {
        QByteArray line = guest.trimmed();
        for (const QByteArray& c : left)
            line += '|' + c.trimmed();
        a.line(line);
    }
    return a;
}

}  // namespace bench
