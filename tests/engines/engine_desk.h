// A house, a form's context over its session and the reservation engine the form holds,
// for the engine's tests: cursors opened as the form opens them, the button bar's edit
// state, the form's save over everything the engine left in the buffers.
#pragma once

#include <memory>

#include <QtTest>

#include "engines/f_hq.h"
#include "engines/reservation_context.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engine_test {

inline const QString R1 = QStringLiteral("R1");

inline QString num(const xbase::decimal& d) { return d.normalized().to_qstring(); }

// A house, a form's context over its session and the engine the form holds.
struct desk {
    using house_fixture = fixtures::house_fixture;
    fixtures::house_fixture h;
    std::unique_ptr<engines::reservation_context> ctx;
    std::unique_ptr<f_hq> hq;
    bool edit = true;

    explicit desk(const fixtures::row& house_fields = {}) { h.house(house_fields); }

    void open(const QString& form = QStringLiteral("s_reser"))
    {
        h.open_cursors();
        ctx = std::make_unique<engines::reservation_context>(h.session(), &h.config(form), form);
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
    xbase::decimal head_num(const char* f) { return c("s_reser").get(QString::fromLatin1(f)).number(); }
    QString head_text(const char* f) { return c("s_reser").get(QString::fromLatin1(f)).text(); }
    xbase::decimal path_num(const char* f) { return c("s_reser_p").get(QString::fromLatin1(f)).number(); }
    // Daily rows of a path as "dd:number" items.
    QString days_of(int position, const QString& ident = R1)
    {
        QStringList out;
        db::cursor& d = c("s_reser_d");
        d.set_order(QStringLiteral("lkey"));
        const QString k = key(ident) + xbase::padl(QString::number(position), 3);
        if (d.seek(k))
            while (!d.eof() && d.key_value().text().startsWith(k)) {
                out << QStringLiteral("%1:%2").arg(d.get_date(d.field_index(QStringLiteral("regdate"))).to_qdate().day())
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

}  // namespace engine_test
