/*
 * Turns a READ request into a fixed-width reply of free counts for seven days. answer passes the
 * request to reply, which runs the engine from today plus the requested offset and joins each
 * count to a prepared weekday and date. Those prepared bytes are kept in heads_ and stay valid
 * only while heads_day_ equals the first day asked for.
 */
#include "inventory/free_bed_service.h"

#include "data/schema_loader.h"
#include "framework/nelv.h"
#include "inventory/server_common.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace inventory {

free_bed_service::free_bed_service(db::session& s, nelv& nelv1, QString org, QString firm)
    : s_(s), nelv1_(nelv1), org_(std::move(org)), firm_(std::move(firm)),
      blank_ident_(data::schema_loader::blank_of(QStringLiteral("s_reser"), QStringLiteral("ident"))),
      blank_guest_(data::schema_loader::blank_of(QStringLiteral("s_reser"), QStringLiteral("guest_r"))), engine_(s, &nelv1)
{
}

QString free_bed_service::date_text(const xbase::date& d) const
{
    return date_text(d, record_settings(s_.settings()));
}

xbase::settings free_bed_service::record_settings(xbase::settings set)
{
    set.century = false;
    return set;
}

QString free_bed_service::date_text(const xbase::date& d, const xbase::settings& set)
{
    // a reply's date field: DTOC without century, in its eight places
    constexpr int reply_date_width = 8;
    return xbase::padr(xbase::dtoc(d, set), reply_date_width);
}

QByteArray free_bed_service::reply(const QByteArray& request)
{
    if (!request.startsWith("READ"))
        return {};
    const long long k = request_number(request_field(QString::fromLatin1(request), 5, 3));
    const xbase::date first = os::clock::today().add_days(k);

    // The engine is kept between requests, so its inputs are set again before each calculate().
    engine_.i_org = org_;
    engine_.i_firm = firm_;
    engine_.i_arrival = first;
    engine_.i_nights = 7;
    engine_.i_beds = xbase::decimal();
    engine_.i_ident = blank_ident_;
    engine_.i_position = 0;
    engine_.i_guest_r = blank_guest_;
    engine_.i_quota = QStringLiteral("1");
    engine_.i_reduce_q = QStringLiteral("Y");
    engine_.i_guestlist = false;
    engine_.calculate();

    // Another offset changes the first day just as midnight does, and both rebuild the seven
    // heads.
    if (heads_day_ != first) {
        if (weekdays_.empty())
            for (int w = 1; w <= 7; ++w)
                weekdays_.push_back(xbase::padr(nelv1_.code_descript(QStringLiteral("weekday"), QString::number(w)).left(2), 2));
        const xbase::settings set = record_settings(s_.settings());
        for (int i = 0; i < 7; ++i) {
            const xbase::date day = first.add_days(i);
            // Weekday codes run from "1" Monday to "7" Sunday; dow() counts from Sunday.
            const int weekday = (day.dow() + 5) % 7 + 1;
            // Sunday has dow 1 and gives (1 + 5) % 7 + 1 = 7; Monday has 2 and gives 1. The texts
            // are stored from index 0, hence the minus one.
            heads_[size_t(i)] = reply_bytes(s_, weekdays_[size_t(weekday - 1)] + date_text(day, set));
        }
        heads_day_ = first;
    }
    QByteArray out;
    out.reserve(4 + 7 * 13);
    out += "SEND";
    for (int i = 0; i < 7; ++i) {
        out += heads_[size_t(i)];
        // A day the engine returned no figure for is sent as 0, so the reply keeps its seven
        // records.
        const long long free = i < int(engine_.o_free_array.size())
                                   ? rounded(f_freebeds::figure(engine_.o_free_array[size_t(i)])) : 0;
        const qsizetype at = out.size();
        append_fit(out, free, 3);
        // A count of 12 took two bytes, so one blank goes in before it.
        out.insert(at, 3 - (out.size() - at), ' ');  // right-aligned
    }
    return out;
}

std::unique_ptr<net::reply_job> free_bed_service::answer(const QByteArray& request)
{
    QByteArray r = reply(request);
    // A null job means that the request gets no reply.
    return r.isEmpty() ? nullptr : net::ready_reply(std::move(r));
}

}  // namespace inventory
