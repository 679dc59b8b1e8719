#include "bookbed_floor.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace bench {

struct bookbed_floor::impl {
    raw_db& config;
    sqlite3_stmt* rule = nullptr;
    sqlite3_stmt* version = nullptr;
    bool spare = false, all_rooms = false;
    // The rule of each type read, kept while the configuration's file stands (its data
    // version), as the grid keeps the code list's answers between its calls.
    std::map<QByteArray, bool> rules;
    long long version_seen = -2;
};

bookbed_floor::bookbed_floor(raw_db& config, raw_db& house, const QByteArray& org, const QByteArray& firm)
    : d_(std::make_unique<impl>(impl{config, nullptr, nullptr, false, false, {}, -2}))
{
    d_->version = config.prepare("PRAGMA data_version");
    // The type's code of the list every form shares; a code marked deleted is none.
    d_->rule = config.prepare("SELECT substr(control, 9, 1) = 'B' FROM c_code WHERE trim(pool) = '' AND trim(form) = '' "
                              "AND rtrim(field) = 'rtype' AND rtrim(code) = ?1 AND \"delete\" <> 'Y' LIMIT 1");
    sqlite3_stmt* st = house.prepare("SELECT housetype2, st_spare, st_allroom, hqinfo FROM s_firm WHERE _del = 0 AND org = ?1 AND firm = ?2");
    bool found = false;
    house.in_read_transaction([&] {
        each_row(bind_all(st, org, firm), [&](sqlite3_stmt* r) {
            const QByteArray type = bytes(r, 0);
            if (type.mid(3, 1) == "Z" || type.mid(4, 1) == "K")
                qFatal("bookbed floor: a house of whole rooms or a \"K\" house is not its case");
            if (bytes(r, 3).startsWith('Y'))
                qFatal("bookbed floor: a house that keeps bed numbers is not its case");
            d_->spare = bytes(r, 1).startsWith('Y');
            d_->all_rooms = integer(r, 2) != 0;
            found = true;
        });
    });
    if (!found)
        qFatal("bookbed floor: no house %s %s", org.constData(), firm.constData());
}

bookbed_floor::~bookbed_floor() = default;

namespace {

int type_number(const QByteArray& code)
{
    return code.size() == 1 && code[0] >= '1' && code[0] <= '8' ? code[0] - '0' : 0;
}

// A share of a room within three thousandths of a whole number is that number.
double snap(double v)
{
    const double r = std::round(v);
    return std::abs(v - r) < 0.003 ? r : v;
}

}  // namespace

answer bookbed_floor::run(const rows& start, int n)
{
    rows r = start;
    const int type = type_number(r.rtype.trimmed());
    // The rule, once for all the beds, read again only once the configuration's file moved.
    bool counts_beds = false;
    if (type) {
        long long version = -1;
        each_row(d_->version, [&](sqlite3_stmt* st) { version = integer(st, 0); });
        if (version != d_->version_seen) {
            d_->rules.clear();
            d_->version_seen = version;
        }
        const QByteArray code = r.rtype.trimmed();
        if (const auto it = d_->rules.find(code); it != d_->rules.end()) {
            counts_beds = it->second;
        } else {
            d_->config.in_read_transaction([&] {
                each_row(bind_all(d_->rule, code), [&](sqlite3_stmt* st) { counts_beds = integer(st, 0) != 0; });
            });
            d_->rules[code] = counts_beds;
        }
    }
    const auto share = [&](double total) {
        if (r.bedcount <= 0)
            return 0.0;   // the grid gives a room without beds no share
        return std::min(total / r.bedcount, 1.0);
    };
    const auto beyond = [&](double total) { return std::max(total - r.bedcount, 0.0); };
    for (int k = 0; k < n && r.beds <= 199; ++k) {
        if (r.bedsbooked < r.path_beds || d_->all_rooms || r.beds != 0) {
            r.beds += 1;
            r.free -= 1;
        }
        const double now = r.beds, was = r.booked ? r.booked_beds : 0;
        if (type) {
            if (!counts_beds) {
                const double v = r.rtb + share(now) - share(was);
                r.rtb = r.booked ? snap(v) : v;
            } else {
                r.rtb += now - was;
                if (d_->spare)
                    r.sprt = std::max(r.sprt + beyond(now) - beyond(was), 0.0);
            }
        }
        r.bedsbooked += now - was;
        if (d_->spare)
            r.sparebeds = std::max(r.sparebeds + beyond(now) - beyond(was), 0.0);
        if (r.numbers_follow)
            r.number = std::max(r.number + now - was, 0.0);
        r.booked = now != 0;
        r.booked_beds = now;
        if (r.path_beds < r.bedsbooked) {
            r.path_beds = r.bedsbooked;
        } else {
            const double persons = r.number + r.bfill;
            if (now < was && r.number > 0 && r.bedsfocus > persons)
                r.bedsfocus = std::max(r.bedsbooked, persons);
            r.path_beds = std::max(r.bedsfocus, r.bedsbooked);
        }
    }
    answer a;
    a.row("work row", r.beds, r.free);
    // A booking without a type given books any ("*"); the path's groups are not used, so its
    // guests are of mixed gender ("3").
    const QByteArray used = r.rtypeused.isEmpty() ? QByteArray("*") : r.rtypeused;
    a.row("booking", r.booked ? "kept" : "none", r.booked_beds, r.booked ? used : QByteArray(), r.booked ? "3" : "", "");
    a.row("path", r.bedsbooked, r.path_beds, r.number, r.rtb, r.sprt, r.sparebeds);
    return a;
}

}  // namespace bench
