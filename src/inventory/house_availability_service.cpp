#include "inventory/house_availability_service.h"

#include <algorithm>
#include <map>

#include "inventory/server_common.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace inventory {

namespace {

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

// "READ" and "RALL": the engine's per-type counts, one window of at most 500 days a step.
class house_availability_service::counts_job : public net::reply_job {
public:
    counts_job(house_availability_service& svc, bool all, int days)
        : svc_(svc), all_(all), days_(days), first_(os::clock::today())
    {
    }

    bool next(QByteArray& out) override
    {
        QString text;
        if (done_ == 0)
            text = QStringLiteral("SEND");
        const int n = std::min(engine_window, days_ - done_);
        count(first_.add_days(done_), n);
        f_freebeds& e = svc_.engine_;
        for (int d = 0; d < n; ++d) {
            text += xbase::dtos(first_.add_days(done_ + d));
            for (int t = 0; t < svc_.types_; ++t) {
                if (t >= int(e.o_rtype.size()) || !e.o_rtype[size_t(t)])
                    continue;
                text += u'#' + num2rtype(t + 1) + u'/' + fit(free_figure(cell(e.o_rtypefree, d, t)), 4);
                if (all_)
                    text += u'/' + fit(rounded(cell(e.o_rtypetotal, d, t)), 4) + u'/' +
                            fit(free_figure(cell(e.o_rtypequota, d, t)), 4);
            }
            text += u';';
        }
        done_ += n;
        out += reply_bytes(svc_.s_, text);
        return done_ < days_;
    }

private:
    static xbase::decimal cell(const f_freebeds::grid& g, int row, int col)
    {
        return row < g.rows() && col < g.columns() ? g.at(row, col) : xbase::decimal();
    }

    void count(const xbase::date& from, int nights)
    {
        f_freebeds& e = svc_.engine_;
        e.i_org = svc_.org_;
        e.i_firm = svc_.firm_;
        e.i_arrival = from;
        e.i_nights = nights;
        e.i_ident = QString(17, u' ');
        e.i_position = 0;
        e.i_beds = xbase::decimal();
        e.i_rt.assign(size_t(svc_.types_), xbase::decimal());
        e.i_guestlist = false;
        e.i_showf_rt = engine_window;
        e.i_reduce_q = QStringLiteral("Y");
        if (!all_) {
            e.i_guest_r = QString(10, u' ');
            e.i_quota = QStringLiteral("1");
            e.i_skip_regcode.clear();
            svc_.types_ == 15 ? e.calcrtypeex() : e.calcrtype();
            return;
        }
        // The web allotment's rows (and the bookings under it) count as free; rows of
        // reservation type "31" are left out of the detail counts.
        const QString web = svc_.s_.at(QStringLiteral("s_firm")).get(QStringLiteral("quota_no")).text();
        const bool has_web = !web.trimmed().isEmpty();
        e.i_guest_r = has_web ? web : QString(10, u' ');
        e.i_quota = has_web ? QStringLiteral("I") : QStringLiteral("1");
        e.i_skip_regcode = QStringLiteral("31");
        svc_.types_ == 15 ? e.calcdetailex() : e.calcdetail();
        e.i_skip_regcode.clear();
    }

    house_availability_service& svc_;
    bool all_;
    int days_;
    int done_ = 0;
    xbase::date first_;
};

// "ROOM" and "ROLD": the occupancy matrix, 31 days a step.
class house_availability_service::rooms_job : public net::reply_job {
public:
    rooms_job(house_availability_service& svc, bool definitive_taken, const xbase::date& first, int days)
        : svc_(svc), definitive_taken_(definitive_taken), first_(first), days_(days)
    {
    }

    bool next(QByteArray& out) override
    {
        room_matrix& m = svc_.matrix_;
        const int n = std::min(room_matrix::max_days, days_ - done_);
        m.build(svc_.org_, svc_.firm_, first_.add_days(done_), n);
        QString text;
        if (done_ == 0)
            text = QStringLiteral("SEND");
        const QString definitive = QStringLiteral("#*") + m.defquota;
        for (int d = 0; d < n; ++d) {
            std::map<std::pair<QString, int>, int> groups;  // (type code, beds) -> free rooms
            for (const room_matrix::row& r : m.rows()) {
                const room_matrix::cell& c = r.days[size_t(d)];
                if (!c.ident.trimmed().isEmpty() || c.bgcolor == room_matrix::grey)
                    continue;
                if (definitive_taken_ && c.day.startsWith(definitive))
                    continue;
                ++groups[{xbase::padr(r.rtype, 1), r.bed}];
            }
            text += xbase::dtos(first_.add_days(done_ + d));
            for (const auto& [key, free] : groups)
                text += u'T' + key.first + u'B' + fit(key.second, 3) + u'F' + fit(free, 3);
            text += u';';
        }
        done_ += n;
        out += reply_bytes(svc_.s_, text);
        return done_ < days_;
    }

private:
    house_availability_service& svc_;
    bool definitive_taken_;
    xbase::date first_;
    int days_;
    int done_ = 0;
};

house_availability_service::house_availability_service(db::session& s, nelv& nelv1, QString org, QString firm, int types)
    : s_(s), nelv1_(nelv1), org_(std::move(org)), firm_(std::move(firm)), types_(types == 15 ? 15 : 8),
      engine_(s, &nelv1), matrix_(s, &nelv1)
{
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
