/*
 * Edits attraction packages, with the package's template events on a calendar and an event editor
 * beside it. The templates are the s_attrevent rows under the package's house, the type "P" and
 * its code, and package_fields supplies that key. Calendar and editor are wired crosswise: each
 * sets the editor's context and refreshes the other. Hooks of the record bar keep the templates
 * with their package: one notes the source of a copy, one appends the copied rows at the save and
 * one deletes them with the package.
 */
#include "attractions/s_attrpack.h"

#include <QSpinBox>

#include "desk_api/widgets/a_attrcal.h"
#include "desk_api/widgets/article_inputs.h"
#include "desk_api/widgets/colour_pair.h"
#include "desk_api/widgets/s_attrevent_edit.h"
#include "engines/attractions/attract_events.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvbtns.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

namespace attractions {

s_attrpack::s_attrpack(forms::code_paste::opening o, QWidget* parent)
    : forms::config_editor(QStringLiteral("s_attrpack"), {QStringLiteral("s_attrpack"), QStringLiteral("s_attrpack"), QStringLiteral("s_attrpack1"),
                                                          QStringLiteral("lkey"), false, QStringLiteral("lkey"), true},
                           parent),
      paste(*this, std::move(o))
{
    open_table(QStringLiteral("s_attract"), QStringLiteral("s_attract"), QStringLiteral("lkey"));
    open_child(QStringLiteral("s_attrevent"), QStringLiteral("s_attrevent"), QStringLiteral("lkey"));
    bar->childalias[0] = QStringLiteral("s_attrevent");
    // Makes the package table the selected one again after the other two were opened, before the
    // list columns are added.
    session().select(QStringLiteral("s_attrpack"));
    build.add_column(QStringLiteral("pack"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("descript"));
    build.add_stamp_columns();

    A_attrcal1 = new a_attrcal(*this, QStringLiteral("A_attrcal1"));
    A_attrcal1->eventorder = QStringLiteral("pack");
    A_attrcal1->packdef = true;
    A_attrcal1->parentfields = [this] { return package_fields(); };
    A_attrcal1->host_editing = [this] { return bar->editmode(); };
    S_attrevent_edit1 = new s_attrevent_edit(*this, QStringLiteral("S_attrevent_edit1"), true);
    // Stricter than the calendar's condition: a template is stored under the package's code, so
    // the editor also stays closed while the bar is in key mode.
    S_attrevent_edit1->host_editing = [this] { return bar->editmode() && !bar->keymode(); };
    A_attrcal1->valid = [this] {
        set_editor_context();
        S_attrevent_edit1->refresh();
    };
    S_attrevent_edit1->before_valid = [this] {
        set_editor_context();
        A_attrcal1->refresh();
    };
    nights = new QSpinBox;
    nights->setObjectName(QStringLiteral("nights"));
    nights->setRange(0, 999);
    // the shown days: the rule's default, at most 31
    int days = 6;
    // The limits work together with the test for 0 below: a rule value of 45 becomes 31, while -3
    // becomes 0 and then 6, the same as without the rule.
    if (nelv1.readcheck(QStringLiteral("i_nights")))
        days = int(std::clamp<long long>(nelv1.default_value(QStringLiteral("i_nights"), xbase::value(xbase::decimal(0))).number().to_int(), 0, 31));
    if (days == 0)
        days = 6;
    nights->setValue(days);
    A_attrcal1->nights = days;
    // Connected after the first value is set, so that value does not refresh a calendar whose page
    // is not built yet.
    connect(nights, &QSpinBox::valueChanged, this, [this](int v) { set_days(v); });

    open_table(QStringLiteral("s_article"), QStringLiteral("s_article"), QStringLiteral("lkey"));
    const auto record = [this]() -> db::cursor& { return session().at(QStringLiteral("s_attrpack")); };
    articles_ = new desk_api::article_inputs(*this, record);
    colours_ = new desk_api::colour_pair(*this, record);
    using namespace forms;
    build.page(QStringLiteral("Page2"),
               stack({columns(column({keys({QStringLiteral("org"), QStringLiteral("firm")}), text(QStringLiteral("pack")),
                                      text(QStringLiteral("descript")), articles_->row(QStringLiteral("article")), articles_->order_button(),
                                      count(QStringLiteral("maxnum"))}),
                              column({colours_->row(), widget(QStringLiteral("dispdays"), nights), stamps()})),
                      columns(fill(A_attrcal1).stretch(3), widget(S_attrevent_edit1))}));
    articles_->wire();
    // The key is taken before the new package exists, while the cursor still stands on the source.
    // Another mode clears it, so the key of an abandoned copy does not reach a later save.
    bar->hooks.addchildbefore = [this](const QString& mode) { copied_from_ = mode == u"C" ? package_fields() : std::vector<xbase::value>{}; };
    // the copy's templates join the new package in the save's one transaction
    bar->hooks.children = [this] { copy_templates(); };
    // a deleted package takes its templates with it, in the delete's one transaction
    bar->hooks.delete_rows = [this] {
        db::cursor& e = session().at(QStringLiteral("s_attrevent"));
        // The guard puts the cursor's former order back when the hook ends.
        db::order_guard keep(e);
        e.set_order(QStringLiteral("pack"));
        const db::cursor& p = session().at(QStringLiteral("s_attrpack"));
        // Without a current package there is no key, and nothing is deleted. The loop goes by
        // record numbers, so it does not depend on where the cursor stands after a row is marked.
        if (p.on_row())
            for (long long r : e.records_under({p.get(QStringLiteral("org")), p.get(QStringLiteral("firm")), QStringLiteral("P"),
                                                p.get(QStringLiteral("pack"))}))
                if (e.go_record(r))
                    e.mark_deleted();
        session().select(QStringLiteral("s_attrpack"));
    };
    // The days shown start as one more than the last template day of the package the form
    // opens on, when it has templates.
    bar->hooks.buttonrefresh = [this] {
        paste.refresh(*bar);
        articles_->enable(bar->editmode());
    };
    paste.paste_on_button(*bar, QStringLiteral("s_attrpack"), QStringLiteral("pack"));
    on_start([this] {
        paste.stand_on_typed(*bar, QStringLiteral("s_attrpack"));
        if (!session().at(QStringLiteral("s_attrpack")).on_row())
            return;
        // Template days count from 0: a last day of 4 needs 5 days shown, and a last day of 40 is
        // held at 31. A negative result means no templates and keeps the days set by the
        // constructor. Setting the spin box runs set_days, which refreshes the calendar.
        const int last = engines::attractions::last_package_day(session(), form_house(), session().at(QStringLiteral("s_attrpack")).text(QStringLiteral("pack")));
        if (last >= 0)
            nights->setValue(std::min(last + 1, 31));
    });
    set_designed_size(980, 620);
}

void s_attrpack::load()
{
    forms::config_editor::load();
    paste.take_house();
}

std::vector<xbase::value> s_attrpack::package_fields() const
{
    const db::cursor& p = session().at(QStringLiteral("s_attrpack"));
    // no package: a key no event has
    if (!p.on_row())
        return {form_house().org(), form_house().firm(), QStringLiteral("P"), QStringLiteral("~~~~~~~~")};
    return {p.get(QStringLiteral("org")), p.get(QStringLiteral("firm")), QStringLiteral("P"), p.get(QStringLiteral("pack"))};
}

void s_attrpack::copy_templates()
{
    // The source is empty unless a copy is being saved, so an ordinary save ends here.
    if (copied_from_.empty())
        return;
    // Taking the key and emptying the member in one step keeps the next save from copying the
    // templates again.
    const std::vector<xbase::value> source = std::exchange(copied_from_, {});
    db::cursor& p = session().at(QStringLiteral("s_attrpack"));
    // The cursor stands on the new package by now, so this is the code the copies get.
    const QString pack = p.text(QStringLiteral("pack"));
    db::cursor& e = session().at(QStringLiteral("s_attrevent"));
    db::order_guard keep(e);
    e.set_order(QStringLiteral("pack"));
    // The rows are collected completely before the first append, since appending moves the cursor
    // that the scan is walking with.
    std::vector<std::vector<std::pair<int, xbase::value>>> copies;
    e.scan_key(source, [&](db::cursor& from) {
        std::vector<std::pair<int, xbase::value>> row;
        for (int f = 0; f < from.field_count(); ++f)
            row.emplace_back(f, from.get(f));
        copies.push_back(std::move(row));
        return true;
    });
    // These four fields get new values in each copy: the new package, the current user, the time
    // of writing and an empty cdate. The other fields keep the template's values.
    const int f_pack = e.index_of(QStringLiteral("pack")), f_user = e.index_of(QStringLiteral("user"));
    const int f_wdate = e.index_of(QStringLiteral("wdate")), f_cdate = e.index_of(QStringLiteral("cdate"));
    for (auto& row : copies) {
        row[size_t(f_pack)].second = pack;
        row[size_t(f_user)].second = framework::g().user.g_user;
        row[size_t(f_wdate)].second = os::clock::now_value();
        row[size_t(f_cdate)].second = xbase::value(xbase::datetime());
        e.append(row);
    }
    session().select(QStringLiteral("s_attrpack"));
}

// Gives the event editor the values a new template starts from. They must match the current
// package, so this runs before the editor is refreshed. Without a package the method returns and
// leaves the values as they are.
void s_attrpack::set_editor_context()
{
    const db::cursor& p = session().at(QStringLiteral("s_attrpack"));
    if (!p.on_row())
        return;
    S_attrevent_edit1->aorg = p.text(QStringLiteral("org"));
    S_attrevent_edit1->afirm = p.text(QStringLiteral("firm"));
    S_attrevent_edit1->atype = QStringLiteral("P");
    // A template belongs to no reservation: its ident is blank, padded to the field's width, and
    // its position is 0.
    S_attrevent_edit1->aident = session().padded(QStringLiteral("s_attrevent"), QStringLiteral("ident"), {});
    S_attrevent_edit1->aposition = 0;
    S_attrevent_edit1->apack = p.text(QStringLiteral("pack"));
    // The calendar also starts at today in refresh_form, so both count a template's day from the
    // same date.
    S_attrevent_edit1->aarrival = os::clock::today();
    S_attrevent_edit1->anumberat = 0;
    S_attrevent_edit1->anights = 0;
}

// Runs for changes of the spin box and can be called directly. The box accepts up to 999: for 40
// the value is set to 31, which enters this method again through the signal. That inner call
// updates the calendar, and the outer one then finds the number equal and does not refresh twice.
void s_attrpack::set_days(int days)
{
    days = std::clamp(days, 0, 31);
    if (nights->value() != days)
        nights->setValue(days);
    if (A_attrcal1->nights != days) {
        A_attrcal1->nights = days;
        A_attrcal1->refresh();
    }
}

void s_attrpack::refresh_form()
{
    forms::config_editor::refresh_form();
    // These pointers are null until the constructor has made the objects, so a refresh arriving
    // earlier skips them.
    if (articles_) {
        articles_->refresh();
        colours_->refresh();
    }
    if (!A_attrcal1)
        return;
    A_attrcal1->arrival = os::clock::today();
    // The calendar's own minimum wins over the spin box: 2 chosen days with a minimum of 5 show 5,
    // while the box keeps its 2.
    A_attrcal1->nights = std::max(nights->value(), A_attrcal1->minnights);
    A_attrcal1->refresh();
    set_editor_context();
    S_attrevent_edit1->refresh();
}

}  // namespace attractions
