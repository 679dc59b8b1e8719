/*
 * Builds the form that edits conference rooms: the room's own fields, its seat plans or sub-rooms
 * on Page2, and its billing article with price rows on Page3. The current s_croom row drives
 * everything, as the child grids and the article name take their key from that row when they
 * refill. The constructor opens the tables, builds the pages and hangs the delete check and the
 * child delete on the bar's hooks. After that, refresh_form brings picker, article name and all
 * three grids back in line with the row.
 */
#include "reservation/extras/s_croom.h"

#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "desk_api/popup_values.h"
#include "engines/attractions/croom_grid.h"
#include "engines/availability/croom_master_check.h"
#include "framework/forms/booked_delete.h"
#include "framework/forms/child_rows_grid.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/i_article.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/key_range.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/extras/extras_texts.h"

namespace reservation {

namespace {

// Each name serves as both table and alias, so the same constant opens a child and later finds it
// through cursor() or selects it.
const QString rooms = QStringLiteral("s_croom");
const QString plans = QStringLiteral("s_croom_p");
const QString links = QStringLiteral("s_croom_s");
const QString price_rows = QStringLiteral("s_pricelist");

}  // namespace

// The order matters: tables are opened before the grids that read them, and show_list comes near
// the end because it needs the stack, both lists and the switch button.
s_croom::s_croom(QWidget* parent)
    : forms::config_editor(QStringLiteral("s_croom"), {rooms, rooms, QStringLiteral("s_croom1"), QStringLiteral("lkey"), false,
                                                      QStringLiteral("lkey"), true},
                           parent)
{
    // Opened for show_article, which looks up the name of the room's article here.
    open_table(QStringLiteral("s_article"), QStringLiteral("s_article"), QStringLiteral("lkey"));
    // With table buffering, changes to several child rows can be pending at the same time.
    for (const QString& t : {plans, links, price_rows})
        open_child(t, t, QStringLiteral("lkey")).set_buffering(db::buffering::table);
    bar->childalias[0] = plans;
    bar->childalias[1] = links;
    bar->childalias[2] = price_rows;
    // Opening the other tables must not leave one of them selected, so the room table is made
    // current again before the pages are built.
    session().select(rooms);

    build.add_columns({{"croom", "lkey"}, {"dfrom"}, {"dto"}, {"croomorder", "croomorder"}, {"hierarchy"}, {"descript"}});
    build.add_stamp_columns();

    using namespace forms;
    // Evaluated anew at each call, so the key follows the current room. Without a row, text()
    // makes it three empty strings.
    const auto room_key = [this] {
        return std::vector<xbase::value>{text(QStringLiteral("org")), text(QStringLiteral("firm")), text(QStringLiteral("croom"))};
    };
    // 2: the room with its seat plans or sub-rooms
    lists_ = new QStackedWidget(this);
    lists_->setObjectName(QStringLiteral("Pageframe1"));
    seat_plans = new child_rows_grid({QStringLiteral("s_croom_grid1"), plans,
                                      {QStringLiteral("org"), QStringLiteral("firm"), QStringLiteral("croom")},
                                      {{QStringLiteral("seatplan"), 70, {}, true}, {QStringLiteral("seatn"), 70}},
                                      QStringLiteral("seatplan"), QStringLiteral("i_croom")},
                                     *this, *bar, lists_);
    sub_rooms = new child_rows_grid({QStringLiteral("s_croom_grid2"), links,
                                     {QStringLiteral("org"), QStringLiteral("firm"), QStringLiteral("croom")},
                                     // the house's rooms as saved, read again each time the cell opens
                                     {{QStringLiteral("croomsub"), 120, {}, true,
                                       [this] { return engines::attractions::croom_grid::house_rooms(session(), framework::house_key(text(QStringLiteral("org")), text(QStringLiteral("firm")))); }}},
                                     QStringLiteral("croomsub"), QStringLiteral("i_croom")},
                                    *this, *bar, lists_);
    seat_plans->current_fields = room_key;
    sub_rooms->current_fields = room_key;
    lists_->addWidget(seat_plans);
    lists_->addWidget(sub_rooms);
    switch_ = new QPushButton(this);
    switch_->setObjectName(QStringLiteral("cmdcroom1"));
    // Toggles between the lists: 1 leads to 2, and 2 leads back to 1.
    connect(switch_, &QPushButton::clicked, this, [this] { show_list(shown_list() == 1 ? 2 : 1); });
    build.page(QStringLiteral("Page2"),
               columns(column({keys({QStringLiteral("org"), QStringLiteral("firm")}), forms::text(QStringLiteral("croom")).width(150),
                               picker(QStringLiteral("hierarchy")), forms::text(QStringLiteral("croomorder")).width(60),
                               forms::text(QStringLiteral("descript")), forms::text(QStringLiteral("dfrom")).width(150),
                               forms::text(QStringLiteral("dto")).width(150), stamps()}),
                       stack({widget(switch_), fill(lists_)})));

    // 3: billing
    d_article_ = new QLabel(this);
    d_article_->setObjectName(QStringLiteral("d_article"));
    // Plain text keeps a QLabel from interpreting an article name that contains markup characters
    // as rich text.
    d_article_->setTextFormat(Qt::PlainText);
    build.page(QStringLiteral("Page3"),
               columns(column({forms::text(QStringLiteral("croom")).named(QStringLiteral("x_croom")).width(150).then([](QWidget* w) {
                                   // Page3 repeats the room only to show which one is being
                                   // billed; it is changed on Page2.
                                   w->setEnabled(false);
                               }),
                               forms::row(QStringLiteral("article"), {forms::text(QStringLiteral("article")).width(100).valid([this] {
                                                                   db::cursor& c = row();
                                                                   // The article is kept at a width of 8, so a typed
                                                                   // "CR1" is stored with five trailing blanks. The
                                                                   // comparison below skips the write when the row
                                                                   // already holds that form.
                                                                   const QString a = xbase::padr(c.text(QStringLiteral("article")), 8);
                                                                   if (c.text(QStringLiteral("article")) != a)
                                                                       c.replace(QStringLiteral("article"), a);
                                                                   // The price grid is created further on in this
                                                                   // page's layout, after this handler is set up, hence
                                                                   // the test.
                                                                   if (prices)
                                                                       prices->refill();
                                                                   refresh_form();
                                                               }),
                                                               make<i_article>(QStringLiteral("i_article1")).fixed_width(180).into(picker_),
                                                               make<nelvcmdbutton>(QStringLiteral("cmdorderar")).into(order_button_),
                                                               widget(d_article_), stretch()}),
                               picker(QStringLiteral("hide")), picker(QStringLiteral("pr_ty_cr")),
                               memo(QStringLiteral("allow")).height(50), memo(QStringLiteral("deny")).height(50)}),
                       widget([this](QWidget* page) -> QWidget* {
                           prices = child_rows_grid::price_grid(*this, *bar, price_rows, page);
                           // Prices hang on the article, not on the room: two rooms of one house
                           // that both carry article "CR1" show the same price rows, and a change
                           // made under one appears under the other.
                           prices->current_fields = [this] {
                               return std::vector<xbase::value>{text(QStringLiteral("org")), text(QStringLiteral("firm")), text(QStringLiteral("article"))};
                           };
                           return prices;
                       })));

    // The activated signal comes only from a choice by the user, so the set_article calls in
    // refresh_form do not lead back here.
    connect(picker_, &QComboBox::activated, this, [this] {
        if (!bar->editmode())
            return;
        if (forms::form_control* a = forms::find_control(this, QStringLiteral("i_article")))
            forms::input(*a, xbase::value(picker_->article()));
        if (prices)
            prices->refill();
        refresh_form();
    });
    // Once the order has changed, the row's article is set in the picker again, padded to the same
    // 8 characters as in the field.
    desk_api::popup_values::order_button(*order_button_, nelv1, [this] {
        picker_->order(framework::g().inst.g_ar_order);
        picker_->set_article(xbase::padr(text(QStringLiteral("article")), 8).left(8));
    });
    bar->hooks.buttonrefresh = [this] { picker_->setEnabled(bar->editmode()); };
    // A reg of "?" leaves the message as it is; any other is trimmed and appended after a blank,
    // so "123 " adds " 123".
    bar->hooks.allowed = forms::refuse_booked_delete([this] { return booking_reg(); }, [this](const QString& reg) {
        forms::question q = forms::messages::notice_texts(nelv1, QStringLiteral("msgbox05"));
        q.message += reg == u"?" ? QString() : u' ' + reg.trimmed();
        forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, this, form_name());
    });
    bar->hooks.delete_rows = [this] { delete_children(); };
    show_list(1);
    set_designed_size(860, 520);
}

// The const_cast is needed because const methods such as text() read through a cursor() that is
// not const. The result is dereferenced untested, so s_croom must be open.
db::cursor& s_croom::row() const { return *const_cast<s_croom*>(this)->cursor(rooms); }

QString s_croom::text(const QString& field) const
{
    // Off either end of the table there is no row to read, and callers get an empty string
    // instead.
    db::cursor& c = row();
    return c.eof() || c.bof() ? QString() : c.text(field);
}

void s_croom::show_list(int which)
{
    // The list number counts from 1 and the stack index from 0. Any number other than 2 shows the
    // seat plans.
    lists_->setCurrentIndex(which == 2 ? 1 : 0);
    switch_->setText(extras_texts::caption(*this, QStringLiteral("BC"), which == 2 ? QStringLiteral("cmdcroom2") : QStringLiteral("cmdcroom1")));
    (which == 2 ? sub_rooms : seat_plans)->refill();
}

// Inverse of the mapping in show_list: index 0 is list 1, index 1 is list 2.
int s_croom::shown_list() const { return lists_->currentIndex() + 1; }

QString s_croom::booking_reg() const { return engines::availability::croom_master_check::booked_by(session(), row()); }

// The room's seat plans, its sub-room rows and the rows of other rooms that name it go in
// the delete's transaction: no link is left to a room that is gone.
void s_croom::delete_children()
{
    db::cursor& c = row();
    // The key is read once, before anything is marked, and serves all three deletes. Price rows
    // are not touched here, since they belong to the article.
    const std::vector<xbase::value> room{c.get(QStringLiteral("org")), c.get(QStringLiteral("firm")), c.get(QStringLiteral("croom"))};
    db::mark_deleted_under(*cursor(plans), QStringLiteral("lkey"), room);
    db::mark_deleted_under(*cursor(links), QStringLiteral("lkey"), room);
    // The links are searched a second time by sub-room. If room "A" has sub-room "A1", deleting
    // "A" finds that link through lkey, while deleting "A1" finds it through croomsub.
    db::mark_deleted_under(*cursor(links), QStringLiteral("croomsub"), room);
    session().select(rooms);
}

void s_croom::show_article()
{
    // Stays empty for a blank or unknown article, so the label is cleared and does not keep the
    // previous room's name.
    QString name;
    const QString article = text(QStringLiteral("article"));
    if (!article.trimmed().isEmpty()) {
        db::cursor& a = *cursor(QStringLiteral("s_article"));
        if (a.seek_fields({corg, cfirm, article}, db::seek_mode::exact) && a.found())
            name = xbase::rtrim(a.text(QStringLiteral("artd1")));
    }
    d_article_->setText(name);
}

void s_croom::refresh_form()
{
    // The base form refreshes first, then the parts added here follow the row.
    forms::config_editor::refresh_form();
    show_article();
    if (picker_) {
        picker_->init_picker();
        picker_->set_article(xbase::padr(text(QStringLiteral("article")), 8).left(8));
    }
    // Both lists are refilled, including the one hidden behind the other.
    if (seat_plans)
        seat_plans->refill();
    if (sub_rooms)
        sub_rooms->refill();
    if (prices)
        prices->refill();
}

}  // namespace reservation
