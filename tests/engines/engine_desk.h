// The reservation engine as a form holds it, for the engine's tests: a house, the form's
// context over the house's session (a button bar whose edit state the test sets) and the
// engine; reserve() stores a reservation head that counts in occupancy.
#pragma once

#include <memory>

#include <QtTest>

#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::common::reservation_context;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

// The globals every engine test starts from: a house currency and a signed-on user.
inline void reset_globals()
{
    framework::g() = {};
    framework::g().inst.g_currency = QStringLiteral("EUR ");
    framework::g().user.g_user = xbase::padr(QStringLiteral("ANNA"), 10);
}

const date arrival1 = ymd(2030, 6, 10);  // a Monday
const QString R1 = QStringLiteral("R1");

QString num(const decimal& d) { return d.normalized().to_qstring(); }

// A house, a form's context over its session and the engine the form holds.
struct desk {
    house_fixture h;
    std::unique_ptr<reservation_context> ctx;
    std::unique_ptr<f_hq> hq;
    bool edit = true;

    explicit desk(const fixtures::row& house_fields = {}) { h.house(house_fields); }

    void open(const QString& form = QStringLiteral("s_reser"))
    {
        h.open_cursors();
        ctx = std::make_unique<reservation_context>(h.session(), &h.config(form), form, framework::g());
        ctx->set_button_bar([this] { return edit; });
        ctx->open_tables();
        hq = std::make_unique<f_hq>(*ctx);
    }
    db::cursor& c(const char* alias) { return h.session().at(QString::fromLatin1(alias)); }
    QString key(const QString& ident) const { return h.org() + h.firm() + house_fixture::ident(ident); }
    void on_head(const QString& ident = R1) { QVERIFY(c("s_reser").seek(key(ident))); }
    void on_path(int position, const QString& ident = R1)
    {
        QVERIFY(c("s_reser_p").seek(key(ident) + xbase::padl(QString::number(position), 3)));
    }
    decimal head_num(const char* f) { return c("s_reser").get(QString::fromLatin1(f)).number(); }
    QString head_text(const char* f) { return c("s_reser").get(QString::fromLatin1(f)).text(); }
    decimal path_num(const char* f) { return c("s_reser_p").get(QString::fromLatin1(f)).number(); }
    // Daily rows of a path as "dd:number" items.
    QString days_of(int position, const QString& ident = R1)
    {
        QStringList out;
        db::cursor& d = c("s_reser_d");
        d.set_order(QStringLiteral("lkey"));
        const QString k = key(ident) + xbase::padl(QString::number(position), 3);
        if (d.seek(k))
            while (!d.eof() && d.key_value().text().startsWith(k)) {
                out << QStringLiteral("%1:%2").arg(d.day(QStringLiteral("regdate")).to_qdate().day())
                           .arg(num(d.get(QStringLiteral("number")).number()));
                d.skip();
            }
        return out.join(u',');
    }
    // Saves what the engine left in the buffers, as the form's save would.
    void save()
    {
        std::vector<db::cursor*> all;
        for (db::cursor* cur : h.session().cursors())
            if (!cur->is_work() && !cur->is_read_only() && !cur->alias().startsWith(QLatin1String("fx_")))
                all.push_back(cur);
        h.session().save(all);
    }
    bool pending()
    {
        for (db::cursor* cur : h.session().cursors())
            if (!cur->is_work() && cur->has_pending())
                for (long long r : cur->pending_rows()) {
                    cur->go_record(r);
                    if (cur->state() != db::row_state::stored)
                        return true;
                }
        return false;
    }
};

inline void reserve(desk& d, const fixtures::row& fields = {}, int paths = 1)
{
    fixtures::row r{{QStringLiteral("store"), QStringLiteral("Y")},
                    {QStringLiteral("quota"), QStringLiteral("1")},
                    {QStringLiteral("reduce_q"), QStringLiteral("Y")},
                    {QStringLiteral("regcode"), QStringLiteral("01")},
                    {QStringLiteral("count"), decimal(paths)}};
    r.insert(r.end(), fields.begin(), fields.end());
    d.h.reservation(R1, QStringLiteral("100"), house_fixture::guest_no(1), r);
}

}  // namespace
