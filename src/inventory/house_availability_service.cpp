#include "inventory/house_availability_service.h"

#include <algorithm>
#include <map>

#include <QElapsedTimer>

#include "data/schema_loader.h"
#include "inventory/server_common.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace inventory {

using engines::availability::room_matrix;

namespace {

// Nothing but blanks (no copy made).
bool blank(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}

// N of a request: 0 or below (or nothing readable) gives 7.
int day_count(const QString& field)
{
    const long long n = request_number(field);
    return n > 0 ? int(std::min<long long>(n, 999)) : 7;
}

}  // namespace

QString house_availability_service::num2rtype(int n)
{
    if (n >= 1 && n <= 9)
        return QString::number(n);
    if (n >= 10 && n <= 15)
        return QString(QChar(u'A' + (n - 10)));
    return {};
}

// A reply of one record per day, made in pieces (an engine window, a matrix), as many to
// a step as fit in its time: a long reply leaves the event loop its turns, a short one is
// one step.
class house_availability_service::sliced_job : public net::reply_job {
public:
    sliced_job(house_availability_service& svc, int days) : svc_(svc), days_(days) {}

    bool next(QByteArray& out) override
    {
        if (done_ == 0)
            out += "SEND";
        QElapsedTimer t;
        t.start();
        do
            piece(out);
        while (done_ < days_ && t.elapsed() < step_ms);
        return done_ < days_;
    }

protected:
    // The reply bytes of the next days' records; raises done_ by the days written.
    virtual void piece(QByteArray& out) = 0;

    house_availability_service& svc_;
    int days_;
    int done_ = 0;
};

// "READ" and "RALL": the engine's per-type counts, windows of at most 500 days.
class house_availability_service::counts_job : public sliced_job {
public:
    counts_job(house_availability_service& svc, bool all, int days)
        : sliced_job(svc, days), all_(all), first_(os::clock::today())
    {
    }

private:
    // Every byte of these records is ASCII (digits, type codes, marks), the same in
    // every code page, so they are written as bytes straight away.
    void piece(QByteArray& out) override
    {
        const int n = std::min(engine_window, days_ - done_);
        count(first_.add_days(done_), n);
        f_freebeds& e = svc_.engine_;
        // The types the house has, with their codes, once per window.
        std::vector<std::pair<int, QByteArray>> types;
        for (int t = 0; t < svc_.types_; ++t)
            if (t < int(e.o_rtype.size()) && e.o_rtype[size_t(t)])
                types.emplace_back(t, '#' + num2rtype(t + 1).toLatin1() + '/');
        // Written straight into the reply's buffer, sized for the longest records and cut
        // back to what was written.
        qsizetype room = 0;
        for (const auto& type : types)
            room += type.second.size() + (all_ ? 14 : 4);
        const qsizetype start = out.size();
        out.resize(start + n * (9 + room));
        char* p = out.data() + start;
        for (int d = 0; d < n; ++d) {
            p = put_dtos(p, first_.add_days(done_ + d));
            for (const auto& [t, code] : types) {
                p = std::copy(code.cbegin(), code.cend(), p);
                p = put_fit(p, free_figure(cell(e.o_rtypefree, d, t)), 4);
                if (all_) {
                    *p++ = '/';
                    p = put_fit(p, rounded(cell(e.o_rtypetotal, d, t)), 4);
                    *p++ = '/';
                    p = put_fit(p, free_figure(cell(e.o_rtypequota, d, t)), 4);
                }
            }
            *p++ = ';';
        }
        out.truncate(p - out.constData());
        done_ += n;
    }

    static const xbase::decimal& cell(const f_freebeds::grid& g, int row, int col)
    {
        static const xbase::decimal none;
        return row < g.rows() && col < g.columns() ? g.at(row, col) : none;
    }

    void count(const xbase::date& from, int nights)
    {
        f_freebeds& e = svc_.engine_;
        e.i_org = svc_.org_;
        e.i_firm = svc_.firm_;
        e.i_arrival = from;
        e.i_nights = nights;
        e.i_ident = svc_.blank_ident_;
        e.i_position = 0;
        e.i_beds = xbase::decimal();
        e.i_rt.assign(size_t(svc_.types_), xbase::decimal());
        e.i_guestlist = false;
        e.i_showf_rt = engine_window;
        e.i_reduce_q = QStringLiteral("Y");
        if (!all_) {
            e.i_guest_r = svc_.blank_guest_;
            e.i_quota = QStringLiteral("1");
            e.i_skip_regcode.clear();
            svc_.types_ == 15 ? e.calcrtypeex() : e.calcrtype();
            return;
        }
        // The web allotment's rows (and the bookings under it) count as free; rows of
        // reservation type "31" are left out of the detail counts.
        const QString web = svc_.s_.at(QStringLiteral("s_firm")).get(QStringLiteral("quota_no")).text();
        const bool has_web = !web.trimmed().isEmpty();
        e.i_guest_r = has_web ? web : svc_.blank_guest_;
        e.i_quota = has_web ? QStringLiteral("I") : QStringLiteral("1");
        e.i_skip_regcode = QStringLiteral("31");
        svc_.types_ == 15 ? e.calcdetailex() : e.calcdetail();
        e.i_skip_regcode.clear();
    }

    bool all_;
    xbase::date first_;
};

// "ROOM" and "ROLD": occupancy matrices of 31 days.
class house_availability_service::rooms_job : public sliced_job {
public:
    rooms_job(house_availability_service& svc, bool definitive_taken, const xbase::date& first, int days)
        : sliced_job(svc, days), definitive_taken_(definitive_taken), first_(first)
    {
    }

private:
    void piece(QByteArray& out) override
    {
        // The groups' type codes come from the rooms: in the stored code page.
        QString text;
        room_matrix& m = svc_.counts_;
        m.defquota = svc_.matrix_.defquota;
        const int n = std::min(room_matrix::max_days, days_ - done_);
        m.build(framework::house_key(svc_.org_, svc_.firm_), first_.add_days(done_), n);
        const QString definitive = QStringLiteral("#*") + m.defquota;
        // The rooms' groups (type code, beds) in their order, found once per chunk.
        // the type as the rooms store it
        static const int rtype_w = data::schema_loader::declared_width(QStringLiteral("s_room"), QStringLiteral("rtype"));
        std::map<std::pair<QString, int>, int> groups;
        for (const room_matrix::row& r : m.rows())
            groups.try_emplace({xbase::padr(r.rtype, rtype_w), r.bed}, 0);
        std::vector<const std::pair<const std::pair<QString, int>, int>*> keys;
        int k = 0;
        for (auto& g : groups) {
            g.second = k++;
            keys.push_back(&g);
        }
        std::vector<int> group_of;
        group_of.reserve(m.rows().size());
        for (const room_matrix::row& r : m.rows())
            group_of.push_back(groups.at({xbase::padr(r.rtype, rtype_w), r.bed}));
        std::vector<int> free(keys.size());
        for (int d = 0; d < n; ++d) {
            std::fill(free.begin(), free.end(), 0);
            for (size_t i = 0; i < m.rows().size(); ++i) {
                const room_matrix::cell& c = m.rows()[i].days[size_t(d)];
                if (!blank(c.ident) || c.bgcolor == room_matrix::grey)
                    continue;
                if (definitive_taken_ && c.day.startsWith(definitive))
                    continue;
                ++free[size_t(group_of[i])];
            }
            text += xbase::dtos(first_.add_days(done_ + d));
            for (size_t g = 0; g < keys.size(); ++g)
                if (free[g] > 0) {
                    text += u'T';
                    text += keys[g]->first.first;
                    text += u'B';
                    append_fit(text, keys[g]->first.second, 3);
                    text += u'F';
                    append_fit(text, free[g], 3);
                }
            text += u';';
        }
        out += reply_bytes(svc_.s_, text);
        done_ += n;
    }

    bool definitive_taken_;
    xbase::date first_;
};

house_availability_service::house_availability_service(db::session& s, nelv& nelv1, QString org, QString firm, int types)
    : s_(s), nelv1_(nelv1), org_(std::move(org)), firm_(std::move(firm)), types_(types == 15 ? 15 : 8),
      blank_ident_(data::schema_loader::blank_of(QStringLiteral("s_reser"), QStringLiteral("ident"))),
      blank_guest_(data::schema_loader::blank_of(QStringLiteral("s_reser"), QStringLiteral("guest_r"))), engine_(s, &nelv1), matrix_(s, &nelv1), counts_(s, &nelv1)
{
    counts_.cell_texts = false;
}

std::unique_ptr<net::reply_job> house_availability_service::answer(const QByteArray& request)
{
    const QString text = QString::fromLatin1(request);
    const QString command = text.left(4);
    if (command == u"READ" || command == u"RALL")
        return std::make_unique<counts_job>(*this, command == u"RALL", day_count(request_field(text, 5, 3)));
    if (command != u"ROOM" && command != u"ROLD")
        return nullptr;
    const QString date_field = request_field(text, 5, 8);
    xbase::date first = os::clock::today();
    if (!date_field.trimmed().isEmpty()) {
        bool digits = date_field.size() == 8;
        for (QChar c : date_field)
            digits = digits && c.isDigit() && c.unicode() < 0x80;
        first = digits ? xbase::date::from_dtos(date_field) : xbase::date();
        if (first.empty())
            return nullptr;  // not a real date: no reply
    }
    return std::make_unique<rooms_job>(*this, command == u"ROOM", first, day_count(request_field(text, 13, 3)));
}

QByteArray house_availability_service::reply(const QByteArray& request)
{
    std::unique_ptr<net::reply_job> job = answer(request);
    QByteArray out;
    while (job && job->next(out)) {
    }
    return out;
}

}  // namespace inventory
