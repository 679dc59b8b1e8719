/*
 * Edits the attractions of a house as a list and a detail page on top of config_editor. The
 * constructor lays out the page and sets the bar's hooks; refresh_form lets the base show the
 * bound fields first and then fills in what this form derives: article, colours, supplier names
 * and meal slot. The time boxes are unbound, so enter_begin and enter_end turn their text into
 * stamps and write the record themselves. The methods fetch the s_attract cursor from the session
 * anew and read its fields only when it stands on a row.
 */
#include "attractions/s_attract.h"

#include "engines/attractions/attract_calendar.h"
#include "desk_api/widgets/article_inputs.h"
#include "desk_api/widgets/colour_pair.h"
#include "desk_api/widgets/supplier_button.h"
#include "framework/forms/flag_box.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvtextbox.h"

#include <QComboBox>
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using namespace engines::attractions;

using xbase::datetime;

namespace attractions {

namespace {

// The times are stored as full stamps, so an empty one needs a date to start from. One fixed day
// for both keeps begin and end comparable.
const xbase::date reference_day = xbase::date::from_ymd(100, 1, 1);

}  // namespace

s_attract::s_attract(forms::code_paste::opening o, QWidget* parent)
    : forms::config_editor(QStringLiteral("s_attract"), {QStringLiteral("s_attract"), QStringLiteral("s_attract"), QStringLiteral("s_attract1"),
                                                         QStringLiteral("lkey"), false, QStringLiteral("lkey"), true},
                           parent),
      paste(*this, std::move(o))
{
    build.add_column(QStringLiteral("attract"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("suppli"), QStringLiteral("suppli"));
    build.add_column(QStringLiteral("attrd"));
    build.add_column(QStringLiteral("article"));
    build.add_stamp_columns();
    using namespace forms;
    // Builds the begin or the end box. The begin is stored in the valid step and is not refused;
    // the end is stored inside the refusal test, because enter_end checks and writes in one call.
    // The box variable is captured by reference and is read after this lambda has returned, so it
    // must be a member and not a local.
    auto time_box = [this](const char* field, nelvtextbox*& out, bool begin) {
        return text(QString::fromLatin1(field)).unbound().width(70).into(out).refused([this, begin] {
            return !begin && !enter_end(i_etime->value().text()) ? QStringLiteral("<=") : QString();
        }).valid([this, begin] {
            if (begin)
                enter_begin(i_btime->value().text());
        }).refreshed([this, field, &out] {
            // an empty time shows as 00:00 of the reference day
            const db::cursor& a = session().at(QStringLiteral("s_attract"));
            // A stamp becomes minutes of the day for hhmm: 14:05 gives 14 * 60 + 5 = 845. With no
            // current row the box shows 00:00, as for an empty stamp.
            const datetime t = a.on_row() ? a.stamp(QString::fromLatin1(field)) : datetime();
            out->set_value(hhmm(t.empty() ? 0 : t.hour() * 60 + t.minute()));
        });
    };
    open_table(QStringLiteral("s_suppli"), QStringLiteral("s_suppli"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_article"), QStringLiteral("s_article"), QStringLiteral("lkey"));
    // The helpers get a function instead of a cursor, so the session is asked for the record
    // whenever they need it.
    const auto record = [this]() -> db::cursor& { return session().at(QStringLiteral("s_attract")); };
    articles_ = new desk_api::article_inputs(*this, record);
    colours_ = new desk_api::colour_pair(*this, record);
    build.page(QStringLiteral("Page2"),
               columns(column({keys({QStringLiteral("org"), QStringLiteral("firm")}), text(QStringLiteral("attract")),
                               text(QStringLiteral("attrd")).prompt(QStringLiteral("descript")),
                               row(QStringLiteral("suppli"), {text(QStringLiteral("suppli")).min_width(70).width(90).into(i_suppli).valid([this] { show_supplier(true); }),
                                                              make<nelvcmdbutton>(QStringLiteral("i_button_g2")).width(32).into(i_button_g2),
                                                              make<nelvdescript>(QStringLiteral("d_suppli")).stretch(1).into(d_suppli),
                                                              make<nelvdescript>(QStringLiteral("d_suppli2")).stretch(1).into(d_suppli2)}),
                               articles_->row(QStringLiteral("article"), QStringLiteral("d_price")), articles_->order_button(),
                               text(QStringLiteral("paygrp")), text(QStringLiteral("groupsize")), text(QStringLiteral("maxnum")),
                               row(QStringLiteral("boardtype"), {widget([this](QWidget* page) -> QWidget* {
                                                                     i_boardslot = new QComboBox(page);
                                                                     i_boardslot->setObjectName(QStringLiteral("i_boardslot"));
                                                                     return i_boardslot;
                                                                 }).fixed_width(70),
                                                                 make<nelvdescript>(QStringLiteral("d_boardslot")).stretch(1).into(d_boardslot)}),
                               check(QStringLiteral("order")), check(QStringLiteral("voucher")), check(QStringLiteral("disable")).as<flag_box>()}),
                       column({group(QStringLiteral("timing"), {time_box("btime", i_btime, true), time_box("etime", i_etime, false),
                                                                text(QStringLiteral("triptime"))}),
                               colours_->row(), memo(QStringLiteral("directions")).height(80), stamps()})));
    articles_->wire();
    // The supplier box and its button are dereferenced here, and both pointers are null until
    // build.page has created the controls.
    suppliers_ = new desk_api::supplier_button(*this, *i_suppli, *i_button_g2, [this] { return form_house().key(); });
    i_button_g2->setFocusPolicy(Qt::ClickFocus);  // the tab key goes on from the supplier to the next input
    // The signal activated does not fire when show_slot sets the index, so showing a record does
    // not write the slot back into it.
    connect(i_boardslot, &QComboBox::activated, this, [this] { slot_chosen(); });
    set_designed_size(760, 520);
    // The slot box is not bound to its field, so its enabled state has to follow the edit mode
    // here.
    bar->hooks.buttonrefresh = [this] {
        paste.refresh(*bar);
        articles_->enable(bar->editmode());
        i_boardslot->setEnabled(bar->editmode());
    };
    paste.paste_on_button(*bar, QStringLiteral("s_attract"), QStringLiteral("attract"));
    on_start([this] {
        i_button_g2->init_texts(nelv1);
        // The slots have to be in the list before show_slot can find a record's digit there.
        fill_slots();
        paste.stand_on_typed(*bar, QStringLiteral("s_attract"));
    });
}

void s_attract::refresh_form()
{
    forms::config_editor::refresh_form();
    // names, price, colours and the slot are the form's own: shown after every control showed its field
    articles_->refresh();
    colours_->refresh();
    show_supplier();
    show_slot();
}

void s_attract::fill_slots()
{
    // the meal slots 2 to 6 that have a text row, by the slot's digit and the row's heading;
    // the blank entry unbinds the attraction from its slot
    i_boardslot->clear();
    i_boardslot->addItem(QString(), QString());
    for (int slot = 2; slot <= 6; ++slot) {
        // A slot without a text row is left out, so index and digit do not run in step: with rows
        // for 2, 3 and 5 the digit 5 stands at index 3, after the blank entry. This is why
        // show_slot searches by text.
        if (!nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("quantity%1").arg(slot)))
            continue;
        // A row without the header label still gives an entry, only with an empty description.
        const auto header = nelv1.found_label("header");
        const QString text = header ? xbase::rtrim(header->text()) : QString();
        i_boardslot->addItem(QString::number(slot), text);
    }
}

void s_attract::show_slot()
{
    const db::cursor& a = session().at(QStringLiteral("s_attract"));
    const QString slot = a.on_row() ? a.text(QStringLiteral("boardslot")).trimmed() : QString();
    // A blank slot finds the blank entry at index 0. A digit that is not in the list gives -1,
    // which clears the box and the description but leaves the record's value alone.
    const int at = i_boardslot->findText(slot);
    i_boardslot->setCurrentIndex(at);
    d_boardslot->set_value(xbase::value(at >= 0 ? i_boardslot->itemData(at).toString() : QString()));
}

void s_attract::slot_chosen()
{
    db::cursor& a = session().at(QStringLiteral("s_attract"));
    // Outside edit mode or without a current row a choice must not reach the record.
    if (!bar->editmode() || !a.on_row())
        return;
    a.replace(QStringLiteral("boardslot"), i_boardslot->currentText());
    // Reads the record again, so the description belongs to the value just stored.
    show_slot();
}

void s_attract::show_supplier(bool typed)
{
    // the supplier's two match codes under the form's house, blank when there is none; a
    // number typed without its leading blanks finds the supplier too and takes its stored form
    QString m1, m2;
    db::cursor& a = session().at(QStringLiteral("s_attract"));
    // The cursor can be null, so the condition below tests it before the seek lambda dereferences
    // it.
    db::cursor* sup = cursor(QStringLiteral("s_suppli"));
    const QString code = a.on_row() ? i_suppli->value().text() : QString();
    const auto found = [&](const QString& number) {
        return sup->seek_fields({xbase::value(corg), xbase::value(cfirm), xbase::value(number)}, db::seek_mode::exact);
    };
    // The code is sought as typed first and only then right-aligned to the field's width. In a
    // field of six characters "12" would be sought the second time with four leading blanks. A
    // blank code is not sought at all.
    if (sup && !code.trimmed().isEmpty() && (found(code) || found(sup->right_aligned(QStringLiteral("suppli"), code)))) {
        m1 = xbase::rtrim(sup->text(QStringLiteral("match1")));
        m2 = xbase::rtrim(sup->text(QStringLiteral("match2")));
        // Only a typed code in edit mode is replaced by the stored form. refresh_form calls this
        // method with typed false, so showing a record does not change it.
        if (typed && bar->editmode()) {
            a.replace(QStringLiteral("suppli"), sup->text(QStringLiteral("suppli")));
            i_suppli->set_value(xbase::value(sup->text(QStringLiteral("suppli"))));
        }
    }
    // Also reached when nothing was found, so the names of the previous supplier disappear.
    d_suppli->set_value(xbase::value(m1));
    d_suppli2->set_value(xbase::value(m2));
}

void s_attract::load()
{
    forms::config_editor::load();
    paste.take_house();
}

// Moves the begin and shifts the end by the same amount. From 10:00 to 11:30 with 09:00 typed, the
// difference is -3600 seconds and the end becomes 10:30. A text for which typed_time gives a
// negative number writes nothing, and the refresh puts the stored time back into the box. The
// result is true in each case.
bool s_attract::enter_begin(const QString& typed)
{
    db::cursor& a = session().at(QStringLiteral("s_attract"));
    const int m = typed_time(typed);
    if (a.on_row() && m >= 0) {
        // Both old stamps are read before the first write, because the shift is measured from the
        // old begin. An empty one counts as midnight of the reference day.
        const datetime b = a.stamp(QStringLiteral("btime")).empty() ? datetime::from_parts(reference_day) : a.stamp(QStringLiteral("btime"));
        const datetime e = a.stamp(QStringLiteral("etime")).empty() ? datetime::from_parts(reference_day) : a.stamp(QStringLiteral("etime"));
        // Only the time of day is replaced; the begin keeps its own date.
        const datetime nb = datetime::from_parts(b.to_date()).add_seconds(m * 60LL);
        a.replace(QStringLiteral("btime"), nb);
        a.replace(QStringLiteral("etime"), e.add_seconds(nb - b));
        a.replace(QStringLiteral("user"), framework::g().user.g_user);
        a.replace(QStringLiteral("cdate"), os::clock::now_value());
    }
    refresh_form();
    return true;
}

// Returns false only when the end is not after the begin, and then writes nothing. With a begin of
// 10:00 the text 10:00 is refused and 10:01 is stored. No current row or an unusable text gives
// true without a write, so the box raises no objection.
bool s_attract::enter_end(const QString& typed)
{
    db::cursor& a = session().at(QStringLiteral("s_attract"));
    const int m = typed_time(typed);
    if (!a.on_row() || m < 0)
        return true;
    const datetime b = a.stamp(QStringLiteral("btime")).empty() ? datetime::from_parts(reference_day) : a.stamp(QStringLiteral("btime"));
    // The end is put on the begin's date, so a typed end lies on the same day as the begin.
    const datetime ne = datetime::from_parts(b.to_date()).add_seconds(m * 60LL);
    if (!(ne > b))
        return false;
    // An end alone would have no begin to measure from, so the midnight used in the comparison is
    // stored as well.
    if (a.stamp(QStringLiteral("btime")).empty())
        a.replace(QStringLiteral("btime"), b);
    a.replace(QStringLiteral("etime"), ne);
    a.replace(QStringLiteral("user"), framework::g().user.g_user);
    a.replace(QStringLiteral("cdate"), os::clock::now_value());
    return true;
}

}  // namespace attractions
