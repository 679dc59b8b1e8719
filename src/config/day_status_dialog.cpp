#include "config/day_status_dialog.h"

#include <QScreen>

#include "engines/availability/day_status.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/error.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace config {

day_status_dialog::day_status_dialog(const QString& name, const xbase::date& day, const QString& orgfirm, QWidget* parent)
    : nelvform(name, parent), day_(day.empty() ? os::clock::today() : day), house_(orgfirm.trimmed().isEmpty() ? QString() : framework::house_key::of_key(orgfirm).key())
{
    modal = true;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));

    using namespace forms;
    // the dates, unbound: the dialog reads them; the first is shown only
    const auto date = [this](const char* name, bool shown_only) {
        return text(QString::fromLatin1(name)).unbound().width(150).then<nelvtextbox>([this, shown_only](nelvtextbox* b) {
            b->value_kind = xbase::kind::date;
            if (shown_only) {
                b->calendar_enabled = false;
                b->setReadOnly(true);
                b->setFocusPolicy(Qt::NoFocus);
            }
            b->set_value(xbase::value(day_));
        });
    };
    build_.place(*this, stack({column({date("date1", true).into(i_date1), date("date2", false).into(i_date2)}),
                               buttons({make<nelvcmdbutton>(QStringLiteral("cmdSave")).into(cmdSave),
                                        make<nelvcmdbutton>(QStringLiteral("cmdCancel")).into(cmdCancel)})}));
    // the dialog's own inputs line up under the dates
    rows = build_.last_column();
    cmdSave->setDefault(true);
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cancel(); });
    const auto enter = [this] {
        QWidget* f = focusWidget();
        if (f == cmdCancel) {
            cancel();
            return;
        }
        // the typed last day is taken before the range is written
        if (auto* c = f ? forms::control_of(f) : nullptr; c && c->kind() == forms::control_kind::text_box)
            if (!forms::confirm(*c))
                return;
        save();
    };
    set_dialog_keys({.escape = [this] { cancel(); }, .enter = enter, .buttons = false, .plain_enter = false});
}

void day_status_dialog::load()
{
    nelvform::load();
    if (house_.isEmpty())
        return;
    const framework::house_key house = framework::house_key::of_key(house_);
    corg = house.org();
    cfirm = house.firm();
    nelv1.set_house(corg, cfirm);
    work_in_house_folder(house_);
    position_house_row();
}

void day_status_dialog::init()
{
    nelvform::init();
    // centred on the screen, over whatever the plan shows
    if (const QScreen* sc = screen())
        move(sc->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

xbase::date day_status_dialog::last_day() const
{
    const xbase::value v = i_date2->value();
    return engines::availability::day_status::last_day(day_, v.is_date() ? v.as_date() : xbase::date());
}

QString day_status_dialog::row_text(const QString& row, const QString& s1)
{
    forms::question q = forms::messages::notice_texts(nelv1, row);
    return q.message.replace(QStringLiteral("%s1%"), s1);
}

bool day_status_dialog::save()
{
    if (framework::g().user.g_r02) {
        forms::question q = forms::messages::notice_texts(nelv1, QStringLiteral("msgbox10"));
        forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, this, form_name());
        return false;
    }
    const xbase::date last = last_day();
    const long long days = engines::availability::day_status::days(day_, last);
    if (days > 366) {
        forms::question q = forms::messages::msgbox_texts(nelv1, QStringLiteral("msgbox11"), QStringLiteral("2"));
        q.message.replace(QStringLiteral("%s1%"), QString::number(days));
        q.source = form_name();
        if (!forms::messages::ask(q, this))
            return false;
    }
    try {
        write(day_, last);
    } catch (const db::error& e) {
        forms::question q = forms::messages::notice_texts(nelv1, QStringLiteral("msgbox12"));
        forms::messages::tell(q.caption, q.message + QStringLiteral("\n") + QString::fromUtf8(e.what()),
                              forms::notice_icon::warning, this, form_name());
        return false;
    }
    saved_ = true;
    close();
    return true;
}

void day_status_dialog::cancel() { close(); }

}  // namespace config
