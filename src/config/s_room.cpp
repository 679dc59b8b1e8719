/*
 * Builds the room list and its two detail pages and ties the booking rules to the button bar's
 * hooks. Controls and rules work on one shared row, the one row() returns, while the second cursor
 * s_room1 is used to read the room as it was stored. The valid callbacks of the room and type
 * inputs correct that row and refresh just the input concerned. One booking lookup, booking_reg(),
 * decides both whether a changed type is put back and whether a delete is refused. The article
 * rows and the colour swatch are not plain field controls, so refresh_form() brings them up to
 * date after the base form.
 */
#include "config/s_room.h"

#include <array>

#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>

#include "desk_api/widgets/article_inputs.h"
#include "engines/availability/room_master_check.h"
#include "engines/common/dated_values.h"
#include "framework/forms/booked_delete.h"
#include "framework/forms/flag_box.h"
#include "framework/forms/i_article.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvrecordinfo.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace config {

namespace {

// Serves as both table name and alias; row() finds the cursor by this alias, so the two uses must
// stay the same.
const QString rooms = QStringLiteral("s_room");

// The room code as the key takes it: six free characters, a blank, two free characters.
QString room_code(const QString& typed)
{
    // Trailing blanks are dropped first, so a padded field value is measured by what was really
    // typed.
    const QString t = xbase::rtrim(typed);
    // Up to six characters need no blank, and a code that already has its blank in the seventh
    // place stays as it is. Running the function on its own result therefore changes nothing.
    if (t.size() <= 6 || t[6] == u' ')
        return t.left(9);
    // "APT001XY" becomes "APT001 XY". Characters after the eighth are dropped here, since two
    // places follow the blank.
    return t.left(6) + u' ' + t.mid(6, 2);
}

}  // namespace

s_room::s_room(QWidget* parent)
    : forms::config_editor(QStringLiteral("s_room"),
                           {.table = rooms, .alias = rooms, .keycheck = QStringLiteral("s_room1"), .order = QStringLiteral("room"), .house = true},
                           parent)
{
    open_table(QStringLiteral("s_article"), QStringLiteral("s_article"), QStringLiteral("lkey"));

    build.add_column(QStringLiteral("room"), QStringLiteral("room"));
    build.add_column(QStringLiteral("dfrom"));
    build.add_column(QStringLiteral("dto"));
    build.add_column(QStringLiteral("rtype"), QStringLiteral("rtype"));
    // a typed bed count is sought right-aligned in its two places
    build.add_column(QStringLiteral("bed"), QStringLiteral("bed")).alignright = 2;
    for (const char* f : {"building", "floor", "corridor", "supply", "sanitary", "descript"})
        build.add_column(QString::fromLatin1(f));
    build.add_stamp_columns();

    using namespace forms;
    // 2: details
    build.page(QStringLiteral("Page2"),
               column({keys({QStringLiteral("org"), QStringLiteral("firm")}), forms::text(QStringLiteral("room")).valid([this] { check_room(); }),
                       forms::text(QStringLiteral("dfrom")).width(150), forms::text(QStringLiteral("dto")).width(150),
                       picker(QStringLiteral("rtype")).valid([this] { type_beds(); }),
                       // beds and spare beds: 0 to 99 whatever the field's width allows
                       count(QStringLiteral("bed")).top(99).blank_zero(false).width(90), picker(QStringLiteral("building")),
                       picker(QStringLiteral("floor")), picker(QStringLiteral("corridor")), picker(QStringLiteral("supply")),
                       forms::text(QStringLiteral("sanitary")), forms::text(QStringLiteral("descript")), memo(QStringLiteral("rotext")).height(56),
                       stamps()}));

    // 3: further data and room articles
    articles_ = new desk_api::article_inputs(*this, [this]() -> db::cursor& { return row(); });
    // Null until the button has been made, so the connect to it has to stay below the call that
    // builds the page.
    nelvcmdbutton* colour = nullptr;
    std::vector<page_item> further{
        forms::text(QStringLiteral("room")).named(QStringLiteral("x_room")).width(150).then([](QWidget* w) { w->setEnabled(false); }),
        // the lock's number: one that does not fit its field is refused, never cut (a cut one
        // names another lock, and every card of the room would be made for it)
        forms::text(QStringLiteral("card_room")).width(150).refused([this] { return card_room_refusal(); }),
        forms::row(QStringLiteral("bgcolor"), {make<nelvcmdbutton>(QStringLiteral("i_button_b")).into(colour),
                                        widget([this](QWidget* page) -> QWidget* {
                                            swatch_ = new QFrame(page);
                                            swatch_->setObjectName(QStringLiteral("d_bgcolor"));
                                            // The swatch only displays. Being disabled, it is
                                            // painted from the palette's Disabled group, which
                                            // show_colour() has to set as well.
                                            swatch_->setEnabled(false);
                                            swatch_->setFrameShape(QFrame::Box);
                                            swatch_->setMinimumSize(48, 22);
                                            // Without this Qt would not paint the frame's own
                                            // Window colour, and the stored colour would not be
                                            // seen.
                                            swatch_->setAutoFillBackground(true);
                                            return swatch_;
                                        }),
                                        stretch()}),
        count(QStringLiteral("sparebed")).top(99).blank_zero(false).width(90),
        check(QStringLiteral("fill")),
        check(QStringLiteral("articlert")).as<flag_box>(),
        forms::text(QStringLiteral("bednames")),
        forms::text(QStringLiteral("rouser")),
        articles_->order_button()};
    const char* article_fields[] = {"article", "articlen", "articlepr", "articler"};
    // The field at index n is paired with the price display d_price(n+1): "article" with d_price1,
    // up to "articler" with d_price4. The order of the array therefore decides which price stands
    // beside which article.
    for (int n = 0; n < 4; ++n)
        further.push_back(articles_->row(QString::fromLatin1(article_fields[n]), QStringLiteral("d_price%1").arg(n + 1)));
    further.push_back(stamps());
    build.page(QStringLiteral("Page3"), column(std::move(further)));
    connect(colour, &QPushButton::clicked, this, [this] { choose_colour(); });
    articles_->wire();

    // The house type is padded to 15 places so that its fourth character can be read even when the
    // text is shorter. A "Z" there applies the additional room type rule, for new rooms and
    // changed ones alike.
    bar->hooks.checkall = [this] {
        db::cursor& c = row();
        // a hotel house books whole rooms: its room types have a rule of their own
        if (db::cursor* h = cursor(QStringLiteral("s_firm")); h && h->on_row() &&
                                                               xbase::padr(h->text(QStringLiteral("housetype2")), 15)[3] == u'Z')
            nelv1.check(QStringLiteral("rtypez"), c.get(c.field_index(QStringLiteral("rtype"))));
        // A room being added has no stored type to compare with, so the booking test below is for
        // changes only.
        if (bar->addmode())
            return;
        // The stored room is sought through the second cursor, which leaves the edited row where
        // it is with its typed values.
        db::cursor& stored = *cursor(QStringLiteral("s_room1"));
        if (!stored.seek_fields({c.get(QStringLiteral("org")), c.get(QStringLiteral("firm")), c.get(QStringLiteral("room"))},
                                db::seek_mode::exact))
            return;
        // The bookings are looked up only when the type really differs from the stored one; a save
        // that changes other fields of a booked room passes here.
        const QString before = stored.text(QStringLiteral("rtype"));
        if (before == c.text(QStringLiteral("rtype")))
            return;
        const QString reg = booking_reg();
        if (reg.isEmpty())
            return;
        // the type stays: a booked room would change its type under its reservations
        c.replace(QStringLiteral("rtype"), before);
        // Shows the restored type in the form before the notice appears, so the user does not read
        // the message beside the refused type.
        refresh_form();
        tell_booked(reg);
        nelv1.check(QStringLiteral("rtypea"), xbase::value(QStringLiteral("N")));
    };
    // rt is not an input on any page: it is derived from the room type here, so a type changed in
    // the form takes its number along.
    bar->hooks.children = [this] {
        db::cursor& c = row();
        c.replace(QStringLiteral("rt"), xbase::decimal(type_number(c.text(QStringLiteral("rtype")), framework::g().inst.g_rtex)));
        c.replace(QStringLiteral("cdate"), os::clock::now_value().add_seconds(5));
    };
    // A delete asks the same lookup and shows the same notice as a changed type, so the two
    // answers cannot drift apart.
    bar->hooks.allowed = forms::refuse_booked_delete([this] { return booking_reg(); }, [this](const QString& reg) { tell_booked(reg); });
    // The article rows follow edit mode through this hook; a change of the bar's mode has to reach
    // them here.
    bar->hooks.buttonrefresh = [this] { articles_->enable(bar->editmode()); };
    set_designed_size(860, 560);
}

// The cursor may stand before the first or after the last row, and nothing here tests that.
// Callers that read or write fields have to check eof() and bof() themselves or go through text().
db::cursor& s_room::row() const
{
    return *const_cast<s_room*>(this)->cursor(rooms);
}

// Gives an empty text when there is no current row, which show_colour() relies on to tell that
// there is no room to show.
QString s_room::text(const QString& field) const
{
    db::cursor& c = row();
    return c.eof() || c.bof() ? QString() : c.text(field);
}

// Only the first character counts: "3B" gives 3. With fifteen types "9" gives 9 and "A" is read as
// a hexadecimal digit and gives 10; without them both give 0. Small letters, blanks and an empty
// code also give 0.
int s_room::type_number(const QString& rtype, bool fifteen_types)
{
    const QString t = rtype.left(1);
    if (t.size() == 1 && t[0] >= u'1' && t[0] <= u'8')
        return t[0].unicode() - u'0';
    if (fifteen_types && t.size() == 1 && (t[0] == u'9' || (t[0] >= u'A' && t[0] <= u'F')))
        return t.toInt(nullptr, 16);
    return 0;
}

void s_room::type_beds()
{
    db::cursor& c = row();
    if (!bar->editmode() || c.eof() || c.bof())
        return;
    const QString type = c.text(QStringLiteral("rtype"));
    // A successful lookup leaves the type's code row in c_code(), which the next step reads, so no
    // other lookup may come between them.
    if (type.trimmed().isEmpty() || !nelv1.code(QStringLiteral("rtype"), xbase::value(type)))
        return;
    // The default stands in places 11 and 12 of the control text. Padding to 12 makes them
    // readable in a shorter text: ten blanks followed by "02" give 2, while blanks or letters give
    // 0.
    const int beds = xbase::padr(nelv1.c_code().text(QStringLiteral("control")), 12).mid(10, 2).trimmed().toInt();
    // Zero means the type has no default, and the beds already entered stay. An equal count is not
    // written again.
    if (beds != 0 && c.number(QStringLiteral("bed")).to_int() != beds) {
        c.replace(QStringLiteral("bed"), xbase::decimal(beds));
        if (forms::form_control* b = forms::find_control(this, QStringLiteral("i_bed")))
            b->refresh();
    }
}

// An empty result means the number is accepted; any other text is the message to show.
QString s_room::card_room_refusal() const
{
    const auto* box = forms::find_control(const_cast<s_room*>(this), QStringLiteral("i_card_room"));
    const db::cursor& c = row();
    const int f = c.field_index(QStringLiteral("card_room"));
    if (!box || f < 0)
        return {};
    const int width = c.def().field(f).width;
    // The length is taken from the input itself, because the field can hold no more than its width
    // and would not show that something was cut. Trailing blanks do not count.
    const QString typed = xbase::rtrim(box->value().text());
    if (typed.size() <= width)
        return {};
    // The built-in sentence is used unless the label table has a text of its own that is not
    // blank. Either text may carry #1, which is replaced by the field's width: with a width of 10,
    // eleven characters are refused and the message names 10.
    auto& n = const_cast<nelv&>(nelv1);
    QString message = QStringLiteral("The key card number holds at most #1 characters.");
    if (n.readlabel(QStringLiteral("FC"), QStringLiteral("msgcardrm")))
        if (const QString row = xbase::rtrim(n.c_label().text(QStringLiteral("errorm"))); !row.isEmpty())
            message = row;
    return message.replace(QStringLiteral("#1"), QString::number(width));
}

// Works in key mode only, so the code of an existing room is not rewritten while its other data is
// edited.
void s_room::check_room()
{
    db::cursor& c = row();
    if (!bar->keymode() || c.eof() || c.bof())
        return;
    const QString typed = c.text(QStringLiteral("room"));
    const QString code = room_code(typed);
    // The new code is padded to the field's width before the comparison; otherwise the trailing
    // blanks of the field would make every short code look changed.
    if (c.padded(QStringLiteral("room"), code) != typed) {
        c.replace(QStringLiteral("room"), code);
        if (forms::form_control* b = forms::find_control(this, QStringLiteral("i_room")))
            b->refresh();
    }
}

QString s_room::booking_reg() const { return engines::availability::room_master_check::booked_by(session(), row()); }

void s_room::tell_booked(const QString& reg)
{
    // The number is appended to the notice right-aligned in ten places, so "1234" follows six
    // blanks.
    forms::question q = forms::messages::notice_texts(nelv1, QStringLiteral("msgbox05"));
    // a booking without its reservation head names no number
    q.message += reg == u"?" ? QString() : xbase::padl(reg.trimmed(), 10);
    forms::messages::tell(q.caption, q.message, forms::notice_icon::none, this, form_name());
}

void s_room::choose_colour()
{
    if (!bar->editmode())
        return;
    // The colour is one number with red in the lowest byte, then green, then blue. Red 255, green
    // 128 and blue 0 are stored as 255 + 128 * 256 = 33023, and the masks and shifts take it apart
    // again. Zero or less counts as no colour, and the dialog then starts at white.
    const long long stored = row().number(QStringLiteral("bgcolor")).to_int();
    const QColor start = stored > 0 ? QColor(int(stored & 0xff), int((stored >> 8) & 0xff), int((stored >> 16) & 0xff)) : Qt::white;
    const QColor chosen = QColorDialog::getColor(start, this);
    // A cancelled dialog returns an invalid colour, and the stored one stays.
    if (chosen.isValid())
        set_colour(chosen.red() + chosen.green() * 256LL + chosen.blue() * 65536LL);
}

// Tests edit mode and the row itself, because it can be called without the dialog. The value is
// expected in the byte order choose_colour() uses.
bool s_room::set_colour(long long rgb)
{
    db::cursor& c = row();
    if (!bar->editmode() || c.eof() || c.bof())
        return false;
    c.replace(QStringLiteral("bgcolor"), xbase::decimal(rgb));
    show_colour();
    return true;
}

void s_room::show_colour()
{
    // Without a room code the number is not read at all, so an empty form shows the plain
    // background and not the colour of some row.
    const long long c = text(QStringLiteral("room")).isEmpty() ? 0 : row().number(QStringLiteral("bgcolor")).to_int();
    QPalette pal = swatch_->palette();
    pal.setColor(QPalette::Window, c > 0 ? QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff))
                                         : palette().color(QPalette::Window));
    pal.setColor(QPalette::Disabled, QPalette::Window, pal.color(QPalette::Window));
    swatch_->setPalette(pal);
}

void s_room::refresh_form()
{
    forms::config_editor::refresh_form();
    // names, prices and the colour are the form's own: shown after every control showed its field
    articles_->refresh();
    show_colour();
}

}  // namespace config
