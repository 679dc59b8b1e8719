#include "attractions/s_attract.h"

#include "engines/attractions/attract_calendar.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvtextbox.h"

#include <QPushButton>
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using xbase::datetime;

namespace attractions {

namespace {

const xbase::date reference_day = xbase::date::from_ymd(100, 1, 1);

}  // namespace

s_attract::s_attract(forms::code_paste::opening o, QWidget* parent)
    : forms::config_editor(QStringLiteral("s_attract"), {QStringLiteral("s_attract"), QStringLiteral("s_attract"), QStringLiteral("s_attract1"),
                                                         QStringLiteral("lkey"), false, QStringLiteral("lkey"), true},
                           parent),
      paste(*this, std::move(o))
{
    lorgfirm = true;
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
    session().select(QStringLiteral("s_attract"));
    build.add_column(QStringLiteral("attract"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("suppli"), QStringLiteral("suppli"));
    build.add_column(QStringLiteral("attrd"));
    build.add_column(QStringLiteral("article"));
    build.add_stamp_columns();
    using namespace forms;
    auto time_box = [this](const char* field, nelvtextbox*& out, bool begin) {
        return text(QString::fromLatin1(field)).unbound().width(70).into(out).refused([this, begin] {
            return !begin && !enter_end(i_etime->value().text()) ? QStringLiteral("<=") : QString();
        }).valid([this, begin] {
            if (begin)
                enter_begin(i_btime->value().text());
        }).refreshed([this, field, &out] {
            // an empty time shows as 00:00 of the reference day
            const db::cursor& a = session().at(QStringLiteral("s_attract"));
            const datetime t = a.on_row() ? a.stamp(QString::fromLatin1(field)) : datetime();
            out->set_value(hhmm(t.empty() ? 0 : t.hour() * 60 + t.minute()));
        });
    };
    build.page(QStringLiteral("Page2"),
               columns(column({keys({QStringLiteral("org"), QStringLiteral("firm")}), text(QStringLiteral("attract")), text(QStringLiteral("attrd")),
                               text(QStringLiteral("suppli")), text(QStringLiteral("article")), text(QStringLiteral("paygrp")),
                               text(QStringLiteral("groupsize")), text(QStringLiteral("maxnum")), text(QStringLiteral("boardslot")),
                               check(QStringLiteral("order")), check(QStringLiteral("voucher")), text(QStringLiteral("disable"))}),
                       column({time_box("btime", i_btime, true), time_box("etime", i_etime, false), text(QStringLiteral("triptime")),
                               text(QStringLiteral("bcolor")), text(QStringLiteral("fcolor")), memo(QStringLiteral("directions")).height(80),
                               stamps()})));
    set_designed_size(760, 520);
    bar->hooks.buttonrefresh = [this] { paste.refresh(*bar); };
    connect(bar->button(QStringLiteral("cmd1")), &QPushButton::clicked, this, [this] {
        const db::cursor& a = session().at(QStringLiteral("s_attract"));
        if (a.on_row())
            paste.paste(a.text(QStringLiteral("attract")));
    });
    // a picker stands on the code its input holds, else on the next one
    on_start([this] {
        paste.match_caller_window();
        db::cursor& a = session().at(QStringLiteral("s_attract"));
        if (paste.typed().isEmpty() || a.order() != u"lkey")
            return;
        a.seek(xbase::padr(corg, 3) + xbase::padr(cfirm, 3) + xbase::padr(paste.typed(), 8).left(8));
        if (!a.eof())
            bar->navrefresh();
    });
}

void s_attract::load()
{
    forms::config_editor::load();
    paste.take_house();
}

bool s_attract::enter_begin(const QString& typed)
{
    db::cursor& a = session().at(QStringLiteral("s_attract"));
    const int m = typed_time(typed);
    if (a.on_row() && m >= 0) {
        const datetime b = a.stamp(QStringLiteral("btime")).empty() ? datetime::from_parts(reference_day) : a.stamp(QStringLiteral("btime"));
        const datetime e = a.stamp(QStringLiteral("etime")).empty() ? datetime::from_parts(reference_day) : a.stamp(QStringLiteral("etime"));
        const datetime nb = datetime::from_parts(b.to_date()).add_seconds(m * 60LL);
        a.replace(QStringLiteral("btime"), nb);
        a.replace(QStringLiteral("etime"), e.add_seconds(nb - b));
        a.replace(QStringLiteral("user"), framework::g().user.g_user);
        a.replace(QStringLiteral("cdate"), os::clock::now_value());
    }
    refresh_form();
    return true;
}

bool s_attract::enter_end(const QString& typed)
{
    db::cursor& a = session().at(QStringLiteral("s_attract"));
    const int m = typed_time(typed);
    if (!a.on_row() || m < 0)
        return true;
    const datetime b = a.stamp(QStringLiteral("btime")).empty() ? datetime::from_parts(reference_day) : a.stamp(QStringLiteral("btime"));
    const datetime ne = datetime::from_parts(b.to_date()).add_seconds(m * 60LL);
    if (!(ne > b))
        return false;
    if (a.stamp(QStringLiteral("btime")).empty())
        a.replace(QStringLiteral("btime"), b);
    a.replace(QStringLiteral("etime"), ne);
    a.replace(QStringLiteral("user"), framework::g().user.g_user);
    a.replace(QStringLiteral("cdate"), os::clock::now_value());
    return true;
}

}  // namespace attractions
