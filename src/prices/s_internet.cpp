/*
 * Edits channel connection rows that each name their own house, and keeps the dependent displays
 * and the other rows of a block in step. The constructor builds the pages and hangs the class's
 * work on the hooks of the button bar: a refresh updates guest house, colours and ids, the check
 * applies the block rule, and the save seals credentials and carries house changes. The current
 * row of the s_internet cursor is the shared state that nearly every method reads through conn().
 * Three remembered texts support this: the house when a picker was entered, the id last browsed
 * and the id a copy came from.
 */
#include "prices/s_internet.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include "desk_api/reser_pool.h"
#include "engines/guests/guest_file.h"
#include "engines/prices/channel_connections.h"
#include "framework/f_string.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_object.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/house_code_picker.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using xbase::value;

namespace prices {

namespace {

const QString alias = QStringLiteral("s_internet");
const QString block_alias = QStringLiteral("s_internet2");   // the other rows of a block, saved with the row


// The lowest byte is red, the next green, the third blue, while the style text wants red first. So
// 0xc08040 becomes "#4080c0"; the zero fill keeps each part at two digits.
QString rgb_style(long long rgb)
{
    return QStringLiteral("#%1%2%3")
        .arg(int(rgb & 0xff), 2, 16, QLatin1Char('0'))
        .arg(int((rgb >> 8) & 0xff), 2, 16, QLatin1Char('0'))
        .arg(int((rgb >> 16) & 0xff), 2, 16, QLatin1Char('0'));
}

}  // namespace

// the connections of every house
s_internet::s_internet(QWidget* parent)
    : forms::config_editor(QStringLiteral("s_internet"), {QStringLiteral("s_internet"), alias, QStringLiteral("s_internet1")}, parent)
{
    // The same table is opened a second time under block_alias, so that save_children can hand the
    // block's other rows to carry() without moving the cursor of the row being edited.
    open_table(QStringLiteral("s_internet"), block_alias, QStringLiteral("block"));
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_roompa"), QStringLiteral("s_roompa"), QStringLiteral("lkey"));
    session().select(alias);

    using namespace forms;
    // page 1: the list
    build.add_column(QStringLiteral("is_enabled"));
    build.add_column(QStringLiteral("id"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("in_server"));
    build.add_column(QStringLiteral("in_house"));
    build.add_column(QStringLiteral("in_type"));
    build.add_column(QStringLiteral("descr"));
    build.add_column(QStringLiteral("reg"));

    // The cast is unchecked, so this may be applied only to controls that really are nelvtextbox,
    // as the two credential boxes are.
    const auto masked = [](QWidget* w) {
        auto* b = static_cast<nelvtextbox*>(w);
        b->setEchoMode(QLineEdit::Password);
        b->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // each character an "*"
        b->setMaxLength(200);
    };
    // the id shown on the pages after the first input page
    const auto shown_id = [](const char* name) {
        // The lambda keeps only the pointer to the name, so callers must pass a string literal.
        // The names have to match those the refresh hook looks up, because that hook fills these
        // boxes.
        return widget([name](QWidget* p) -> QWidget* { return forms::display_box(QString::fromLatin1(name), p); }).width(80);
    };

    // page 2: the channel and the account
    QWidget* count_box = nullptr;
    // The boxes for in_passwd and, on page 3, passkey are unbound: show_credentials decides what
    // they display and save_children reads what was typed. Binding them would put the sealed text
    // on screen.
    build.page(QStringLiteral("Page2"),
               column({text(QStringLiteral("id")).width(80),
                       check(QStringLiteral("is_enabled")),
                       text(QStringLiteral("descr")),
                       picker(QStringLiteral("in_stype")),
                       text(QStringLiteral("in_server")).valid([this] { server_entered(); }),
                       check(QStringLiteral("in_secure")),
                       text(QStringLiteral("in_user")),
                       text(QStringLiteral("in_passwd")).unbound().width(220).then(masked).into(i_in_passwd).refreshed([this] { show_credentials(); }),
                       text(QStringLiteral("in_house")).width(160).valid([this] { house_entered(); }),
                       text(QStringLiteral("in_type")).width(100),
                       text(QStringLiteral("in_path")),
                       text(QStringLiteral("in_count")).width(110).into(count_box),
                       text(QStringLiteral("in_path_ex"))}));

    // page 3: the house, the booking kind and the upload paths
    nelvcombobox* org = nullptr;
    QWidget* guest = nullptr;
    // The widget beside the firm picker returns firm_picker->description_box, so the picker has to
    // be created and stored in firm_picker before that lambda runs. Keep the picker first in its
    // row.
    build.page(QStringLiteral("Page3"),
               column({row(QStringLiteral("id"), {shown_id("d_id3")}),
                       picker(QStringLiteral("org")).into(org).entered([this] { note_house(); }).valid([this] { org_changed(); }),
                       row(QStringLiteral("firm"),
                           {picker(QStringLiteral("firm"))
                                .as([](const QString& name, QWidget* page) {
                                    return new forms::hooked<house_code_picker>(name, QStringLiteral("i_org"), page);
                                })
                                .no_description()
                                .into(firm_picker)
                                .entered([this] { note_house(); })
                                .valid([this] { firm_changed(); }),
                            widget([this](QWidget*) -> QWidget* { return firm_picker->description_box; }).stretch(1)}),
                       picker(QStringLiteral("is_reser")),
                       text(QStringLiteral("reg")).width(120),
                       picker(QStringLiteral("catcode")),
                       row(QStringLiteral("guest"),
                           {text(QStringLiteral("guest")).width(110).into(guest).valid([this] { show_guest(); }).refreshed([this] { show_guest(); }),
                            make<nelvcmdbutton>(QStringLiteral("i_button_g2")).width(32).into(i_button_g2),
                            widget([this](QWidget* p) -> QWidget* { return d_name = forms::display_box(QStringLiteral("d_name"), p); }).stretch(1),
                            widget([this](QWidget* p) -> QWidget* { return d_name3 = forms::display_box(QStringLiteral("d_name3"), p); }).stretch(1)}),
                       text(QStringLiteral("in_path_pr")),
                       text(QStringLiteral("in_path_un")),
                       text(QStringLiteral("in_path_ac")),
                       text(QStringLiteral("in_path_mr")),
                       text(QStringLiteral("in_path_hk")),
                       text(QStringLiteral("in_path_wr")),
                       text(QStringLiteral("in_path_dn")),
                       text(QStringLiteral("lastpdate")).width(170),
                       text(QStringLiteral("lastadate")).width(170),
                       text(QStringLiteral("lastmdate")).width(170),
                       text(QStringLiteral("passkey")).unbound().width(220).then(masked).into(i_passkey).refreshed([this] { show_credentials(); })}));

    // page 4: the defaults of imported bookings
    const auto template_list = [](const char* field, list_box*& out) {
        return forms::text(QString::fromLatin1(field))
            .as([](const QString& name, QWidget* parent) -> QWidget* {
                // A hooked combo replaces the plain text box here, which gives the `entered`
                // callback that is set further down to fill the list.
                return new list_box(name, parent, QString(), forms::bound_combo::pick::confirms, forms::bound_combo::entry::picked);
            })
            .into(out)
            .width(260);
    };
    build.page(QStringLiteral("Page4"),
               column({row(QStringLiteral("id"), {shown_id("d_id4")}),
                       picker(QStringLiteral("regcode")),
                       picker(QStringLiteral("altregcode")),
                       picker(QStringLiteral("guestcode")),
                       picker(QStringLiteral("user02")),
                       picker(QStringLiteral("in_per2per")),
                       text(QStringLiteral("arnr_disc")).width(110),
                       template_list("template1", i_template1),
                       template_list("template2", i_template2),
                       template_list("template3", i_template3),
                       row(QStringLiteral("bgcolor"),
                           {widget([this](QWidget* p) -> QWidget* {
                                // The sample is kept in d_colour because show_colours() restyles
                                // it for each row and after each chosen colour.
                                d_colour = new QLabel(QStringLiteral("AB"), p);
                                d_colour->setObjectName(QStringLiteral("d_colour"));
                                d_colour->setAlignment(Qt::AlignCenter);
                                d_colour->setAutoFillBackground(true);
                                return d_colour;
                            }).fixed_width(60),
                            make<nelvcmdbutton>(QStringLiteral("i_button_b")).into(i_button_b),
                            make<nelvcmdbutton>(QStringLiteral("i_button_f")).into(i_button_f), stretch()}),
                       stamps()}));

    // page 5: the reservation user fields, guarantee, guest and invoice recipient
    build.page(QStringLiteral("Page5"),
               column({row(QStringLiteral("id"), {shown_id("d_id5")}),
                       picker(QStringLiteral("ruser01")), picker(QStringLiteral("ruser02")), picker(QStringLiteral("ruser03")),
                       picker(QStringLiteral("ruser04")), picker(QStringLiteral("ruser05")), picker(QStringLiteral("ruser06")),
                       picker(QStringLiteral("ruser07")), picker(QStringLiteral("guarantee")),
                       text(QStringLiteral("guest_r")).width(110), text(QStringLiteral("guest_i")).width(110)}));

    // A change of the organisation's text reaches the firm picker at once, whereas the form's own
    // org_changed() runs only when a picker is validated. With firm_picker as context the
    // connection ends when the picker is destroyed.
    if (org)
        connect(org, &QComboBox::currentTextChanged, firm_picker, [this] { firm_picker->org_changed(); });
    // The lists are filled on entering a box, not once here, since the templates depend on the
    // house in the current row, which changes with browsing and editing.
    for (list_box* b : {i_template1, i_template2, i_template3})
        if (b)
            b->entered = [this, b] { fill_templates(b); };
    // Drops onto the guest box are handled in eventFilter(), which needs both the accept flag and
    // the installed filter.
    if (guest) {
        guest->setAcceptDrops(true);
        guest->installEventFilter(this);
    }
    // the first click into the counter selects it all, so a new number is typed over it
    if (count_box)
        count_box->installEventFilter(this);
    connect(i_button_g2, &QPushButton::clicked, this, [this] { open_guest_form(); });
    connect(i_button_b, &QPushButton::clicked, this, [this] { choose_colour(true); });
    connect(i_button_f, &QPushButton::clicked, this, [this] { choose_colour(false); });

    bar->childalias[0] = block_alias;
    // check_block() comes in as part of the bar's checks and save_children() as part of its save,
    // so the second can count on the block rule having been applied to a new or moved row.
    bar->hooks.checkall = [this] { check_block(); };
    bar->hooks.children = [this] { save_children(); };
    // Only a copy ("C") remembers its source. Every other way of adding clears the id, so a copy
    // that was given up cannot make a later blank row look like a copy.
    bar->hooks.addchildbefore = [this](const QString& how) { copied_from_ = how == u"C" ? browsed_id_ : QString(); };
    bar->hooks.navrefreshadd = [this] {
        // The id is noted only outside edit mode. While a copy is being edited, browsed_id_
        // therefore still names the row it was made from and not the new one.
        if (!bar->editmode())
            browsed_id_ = conn().eof() || conn().bof() ? QString() : conn().text(QStringLiteral("id"));
        // The house row is positioned on every refresh, because guest_house() and the guest form's
        // paste depend on the house of the row now shown.
        position_house_row();
        show_colours();
        for (const char* n : {"d_id3", "d_id4", "d_id5"})
            if (auto* b = findChild<QLineEdit*>(QString::fromLatin1(n)))
                b->setText(conn().eof() ? QString() : xbase::rtrim(conn().text(QStringLiteral("id"))));
    };
    set_designed_size(720, 560);
}

s_internet::~s_internet()
{
    // the guest window lives on, no longer pasting into this form
    if (guest_form_) {
        // The guest form was given this form as a borrowed object, so paste mode must be off
        // before this form is gone. guest_form_ is a QPointer and is already null if the guest
        // window was destroyed earlier.
        guest_form_->pastemode = false;
        if (auto* b = qobject_cast<nelvbtns*>(guest_form_->bar_widget()))
            b->buttonrefresh();
    }
}

// The cursor is looked up by alias each time, so it does not matter which work area is selected.
// The const_cast is there because session() is needed from const methods too.
db::cursor& s_internet::conn() const { return const_cast<s_internet*>(this)->session().at(alias); }

QString s_internet::guest_house() const
{
    db::cursor& c = conn();
    // Without a current row the answer is six blanks, not an empty text, and corgc() and cfirmc()
    // split that same text.
    if (c.eof() || c.bof())
        return QStringLiteral("      ");
    return engines::guests::guest_file_of(const_cast<s_internet*>(this)->session(), framework::house_key::of_row(c));
}

void s_internet::load()
{
    // reservation forms kept hidden for the menus give way while connections are edited
    desk_api::reser_pool::as_reser().release_reser_hide();
    nelvform::load();
}

// Trims the channel's house number and, for type "A", pads it on the left with zeros: "1234"
// becomes "001234". An empty number stays empty and one of six or more characters keeps its
// length. The box is refreshed because the change was made in the row, not in the box.
void s_internet::house_entered()
{
    db::cursor& c = conn();
    QString house = c.text(QStringLiteral("in_house")).trimmed();
    // the own booking server knows its houses by six digits
    if (c.text(QStringLiteral("in_stype")).trimmed() == u"A" && !house.isEmpty() && house.size() < 6)
        house = house.rightJustified(6, u'0');
    c.replace(QStringLiteral("in_house"), value(house));
    if (auto* box = forms::find_control(this, QStringLiteral("i_in_house")))
        box->refresh();
}

// Stores the server without blanks around it, so the block rule, which gets its value from the
// row, does not see blanks typed before the name.
void s_internet::server_entered()
{
    db::cursor& c = conn();
    c.replace(QStringLiteral("in_server"), value(c.text(QStringLiteral("in_server")).trimmed()));
    if (auto* box = forms::find_control(this, QStringLiteral("i_in_server")))
        box->refresh();
}

// Notes the house before a picker can change it. org_changed() compares with this key to tell a
// real change from a visit that left the house as it was.
void s_internet::note_house()
{
    const db::cursor& c = conn();
    entered_house_ = c.eof() || c.bof() ? QString() : framework::house_key::of_row(c).key();
}

void s_internet::org_changed()
{
    // templates belong to a house: a house typed or picked clears them
    db::cursor& c = conn();
    // Outside edit mode, without a row, or with the key unchanged the templates stay. The whole
    // key is compared, so the same test serves a change of organisation and a change of firm.
    if (!bar || !bar->editmode() || c.eof() || c.bof() || framework::house_key::of_row(c).key() == entered_house_)
        return;
    // The new key becomes the reference, so that another validation with the same house does not
    // clear templates chosen in the meantime.
    entered_house_ = framework::house_key::of_row(c).key();
    for (const char* t : {"template1", "template2", "template3"})
        c.replace(QString::fromLatin1(t), value(QString()));
    for (list_box* b : {i_template1, i_template2, i_template3})
        if (b)
            b->refresh();
}

void s_internet::firm_changed()
{
    // The templates are dealt with first, then corg and cfirm follow the row, and
    // position_house_row() comes last so that it finds the new house in them.
    org_changed();
    corg = conn().text(QStringLiteral("org"));
    cfirm = conn().text(QStringLiteral("firm"));
    position_house_row();
}

QStringList s_internet::template_entries() const
{
    QStringList out;
    db::cursor& c = conn();
    if (c.eof() || c.bof())
        return out;
    out = engines::guests::template_descriptions(const_cast<s_internet*>(this)->session(), framework::house_key::of_row(c));
    if (!out.isEmpty())
        out.prepend(QString());
    return out;
}

// Rebuilds the list for the current house. The text shown is saved first and put back at the end,
// so opening the list does not lose a value that is no longer among the entries.
void s_internet::fill_templates(list_box* box)
{
    const QString shown = box->currentText();
    box->clear_list();
    for (const QString& t : template_entries())
        box->addItem(t, QStringList{t});
    // Twenty entries are shown at once on a screen more than 620 high, otherwise ten; without a
    // primary screen it is also ten.
    box->setMaxVisibleItems(QGuiApplication::primaryScreen() && QGuiApplication::primaryScreen()->size().height() > 620 ? 20 : 10);
    box->setEditText(shown);
}

// Looks the guest up in the guest file of the row's house. A blank number, or no row, skips the
// lookup and yields empty names, which clears what the previous row left in the boxes.
void s_internet::show_guest()
{
    if (!d_name || !d_name3)
        return;
    db::cursor& c = conn();
    const QString number = c.on_row() ? c.text(QStringLiteral("guest")) : QString();
    const engines::guests::guest_names g = number.trimmed().isEmpty() ? engines::guests::guest_names{} : engines::guests::names_of_guest(session(), guest_house(), number);
    d_name->setText(g.name);
    d_name->setToolTip(g.city);
    d_name3->setText(g.name3);
}

void s_internet::show_colours()
{
    if (!d_colour)
        return;
    db::cursor& c = conn();
    const long long bg = c.eof() ? 0 : c.number(QStringLiteral("bgcolor")).to_int();
    const long long fg = c.eof() ? 0 : c.number(QStringLiteral("fgcolor")).to_int();
    const QString grey = QStringLiteral("#c0c0c0");
    // Two zeros count as "no colours chosen" and give a plain grey sample in which the letters
    // vanish. One value other than zero is enough to use both, so background 16777215 with text 0
    // shows black on white.
    const bool set = bg != 0 || fg != 0;
    d_colour->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; }").arg(set ? rgb_style(bg) : grey, set ? rgb_style(fg) : grey));
}

// Writes one of the two colours into the row, with red in the lowest byte as rgb_style() expects,
// and redraws the sample from the row. It does not test for edit mode itself; choose_colour() does
// that before opening the dialog.
void s_internet::set_colour(bool background, int rgb)
{
    conn().replace(background ? QStringLiteral("bgcolor") : QStringLiteral("fgcolor"), value(xbase::decimal(rgb)));
    show_colours();
}

void s_internet::choose_colour(bool background)
{
    if (!bar->editmode())
        return;
    // The stored number is taken apart into red, green and blue so that the dialog opens on the
    // present colour, and the answer is packed the same way. Red 255, green 128, blue 0 gives 255
    // + 128 * 256 = 33023.
    const long long now = conn().number(background ? QStringLiteral("bgcolor") : QStringLiteral("fgcolor")).to_int();
    const QColor start(int(now & 0xff), int((now >> 8) & 0xff), int((now >> 16) & 0xff));
    const QColor chosen = QColorDialog::getColor(start, this);
    // A cancelled dialog returns an invalid colour, and the row then keeps its value.
    if (chosen.isValid())
        set_colour(background, chosen.red() + chosen.green() * 256 + chosen.blue() * 65536);
}

void s_internet::show_credentials()
{
    // the boxes never show what is stored: empty, with "***" while a credential is stored
    db::cursor& c = conn();
    for (auto [box, field] : {std::pair{i_in_passwd, QStringLiteral("in_passwd")}, std::pair{i_passkey, QStringLiteral("passkey")}}) {
        if (!box)
            continue;
        // Text typed during editing must survive a refresh, since save_children() has yet to read
        // it. Outside edit mode the box is emptied, so text left from an abandoned edit does not
        // appear beside another row.
        if (!bar || !bar->editmode() || box->text().isEmpty())
            box->clear();
        box->setPlaceholderText(c.eof() || c.bof() ? QString() : engines::prices::channel_credentials::shown(c.text(field)));
    }
}

void s_internet::open_guest_form()
{
    const db::cursor& c = conn();
    // The form's house follows the row before anything else, also when an existing guest window is
    // only brought back.
    if (!c.eof()) {
        corg = c.text(QStringLiteral("org"));
        cfirm = c.text(QStringLiteral("firm"));
    }
    // A guest window that is still open is reused, restored first if minimised. The arguments
    // below are not passed again; the house for the paste comes from corgc() and cfirmc(), which
    // follow the current row.
    if (guest_form_) {
        if (guest_form_->isMinimized())
            guest_form_->showNormal();
        guest_form_->show();
        guest_form_->raise();
        guest_form_->activateWindow();
        return;
    }
    const QString house = guest_house();
    const framework::house_key here = framework::house_key::of_key(house);
    // The guest form gets the organisation and firm of the guest file, which may differ from the
    // connection's own house, then the name of the box to paste into, and this form. "Borrowed"
    // leaves the ownership here, which is why the destructor has to end the paste mode.
    const std::vector<value> args{value(here.org()), value(here.firm()), value(QStringLiteral("i_guest")),
                                  value::of_object(forms::form_object::make(this, forms::form_object::ownership::borrowed))};
    nelvform* f = forms::form_registry::make(QStringLiteral("s_guest"), args);
    if (!f)
        return;
    // guest_form_ is set only once the registry has delivered a form, so after a failure the next
    // click tries again.
    guest_form_ = f;
    f->show_form();
}

// The block rule for a row that joins a block: added, copied, or moved by a changed server or
// channel house. Its failures are findings of the save, with the server, the channel house
// and the other row's value filled in.
void s_internet::check_block()
{
    db::cursor& c = conn();
    // Compares the edited value with the one stored in the table, so a field changed and then
    // changed back counts as unchanged.
    const auto changed = [&c](const char* f) {
        const int i = c.index_of(QString::fromLatin1(f));
        return c.get(i) != c.stored_value(i);
    };
    // An existing row that keeps its server and channel house stays in its block. A new house or
    // allotment is no conflict for it, because save_children() carries those to the other rows.
    if (!c.is_added() && !changed("in_server") && !changed("in_house"))
        return;
    const engines::prices::channel_blocks::member m{c.text(QStringLiteral("id")),  c.text(QStringLiteral("in_server")),
                                            c.text(QStringLiteral("in_house")), c.text(QStringLiteral("org")),
                                            c.text(QStringLiteral("firm")), c.text(QStringLiteral("reg"))};
    const auto other = engines::prices::channel_blocks::conflict(session(), m);
    if (!other)
        return;
    // Each differing field has its own rule, checked with "N". Whether that added a message is
    // seen from the growth of errorm: if it held 40 characters before, everything from position 40
    // on is new. Only this part is filled in, so placeholders or values in earlier findings are
    // not touched.
    for (const auto& d : engines::prices::channel_blocks::differences(m, *other)) {
        const QString before = nelv1.errorm;
        nelv1.check(d.rule, value(QStringLiteral("N")));
        if (nelv1.errorm.size() > before.size()) {
            const QString added = nelv1.errorm.mid(before.size());
            nelv1.errorm = before + f_string::fill_out(added, {value(m.in_server), value(m.in_house), value(d.value)});
        }
    }
}

// Before the commit: the typed credentials sealed into the row (a copy's sealed again for its
// id), a changed house or allotment carried to the block, the warning for credentials that an
// HTTP family sends without TLS.
void s_internet::save_children()
{
    db::cursor& c = conn();
    const QString root = installation()->root();
    const QString id = c.text(QStringLiteral("id"));
    // For each credential, typed text comes first, even on a copy. Otherwise a copy takes over the
    // source's value, and in all other cases the field keeps what it holds.
    for (auto [box, field] : {std::pair{i_in_passwd, QStringLiteral("in_passwd")}, std::pair{i_passkey, QStringLiteral("passkey")}}) {
        QString problem;
        std::optional<QString> stored;
        if (box && !box->text().isEmpty()) {
            QByteArray clear = box->text().toUtf8();
            // The seal is made for this id and this field, so the id must be settled by now. The
            // UTF-8 bytes are wiped as soon as the sealed text exists, whether or not sealing
            // succeeded.
            stored = engines::prices::channel_credentials::seal(root, id, field, clear, problem);
            engines::prices::channel_credentials::wipe(clear);
        } else if (c.is_added() && !copied_from_.isEmpty()) {
            // The field still holds the source's text, sealed for the source's id. Both ids are
            // therefore needed, the old one in copied_from_ and the new one of this row.
            stored = engines::prices::channel_credentials::reseal(root, c.text(field), copied_from_, id, field, problem);
        } else {
            continue;
        }
        // The error names the id and the field and leaves the method before the boxes are emptied,
        // so the typed text is still there after a failed save.
        if (!stored)
            throw db::error(db::errc::value, QStringLiteral("s_internet"), id, problem).with_field(field);
        c.replace(field, value::memo(*stored));
    }
    // a changed house or allotment goes to the whole block
    const auto changed = [&c](const char* f) {
        const int i = c.index_of(QString::fromLatin1(f));
        return c.get(i) != c.stored_value(i);
    };
    // An added row carries nothing: check_block() has already required it to agree with its block.
    // For an existing row the new values go out through the second cursor, marked with the current
    // user.
    if (!c.is_added() && (changed("org") || changed("firm") || changed("reg"))) {
        const engines::prices::channel_blocks::member m{id, c.text(QStringLiteral("in_server")), c.text(QStringLiteral("in_house")),
                                                c.text(QStringLiteral("org")), c.text(QStringLiteral("firm")), c.text(QStringLiteral("reg"))};
        engines::prices::channel_blocks::carry(session().at(block_alias), m, framework::g().user.g_user);
    }
    // This test has to follow the loop above, because it looks at the fields as they will be
    // saved, including credentials sealed just now. It only warns; the save goes on.
    if (engines::prices::channel_blocks::sends_over_http(c.text(QStringLiteral("in_stype"))) && !c.logical(QStringLiteral("in_secure"))
        && (!c.text(QStringLiteral("in_passwd")).trimmed().isEmpty() || !c.text(QStringLiteral("passkey")).trimmed().isEmpty()))
        forms::messages::tell(nelv1, QStringLiteral("msgbox10"), forms::notice_icon::warning, this);
    // Emptying the boxes here keeps the next save from sealing the same text into another row.
    if (i_in_passwd)
        i_in_passwd->clear();
    if (i_passkey)
        i_passkey->clear();
    // The copy is finished, so the next added row must not be taken for one.
    copied_from_.clear();
}

// A guest dragged from a list of the connection's guest file is taken into the guest box;
// the first click into the counter selects it.
bool s_internet::eventFilter(QObject* watched, QEvent* event)
{
    auto* count_box = forms::find_control(this, QStringLiteral("i_in_count"));
    if (count_box && watched == count_box->widget()) {
        // Gaining the focus arms the selection and the first mouse release uses it up. Later
        // clicks in the same visit place the text cursor as usual.
        if (event->type() == QEvent::FocusIn)
            watched->setProperty("select_on_click", true);
        if (event->type() == QEvent::MouseButtonRelease && watched->property("select_on_click").toBool()) {
            watched->setProperty("select_on_click", false);
            // The selection waits for the next turn of the event loop, after the box has handled
            // the release itself. The timer is tied to the box, so nothing runs if the box is
            // destroyed first.
            if (auto* line = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, line, [line] { line->selectAll(); });
        }
        // Events of the counter end here and never reach the drop handling below.
        return nelvform::eventFilter(watched, event);
    }
    // The guest is entered through the form control, not written straight into the row. This form
    // then comes to the front, as the drag may have started in another window.
    const auto take = [&](const QString& guest) {
        if (auto* c = dynamic_cast<forms::form_control*>(watched))
            forms::input(*c, value(guest));
        activateWindow();
        raise();
    };
    // The drop handling is told whether the row is being edited and which guest file it belongs
    // to. An event it reports as handled is swallowed; the rest go on to nelvform.
    if (forms::handle_guest_drop(event, bar && bar->editmode(), guest_house(), take))
        return true;
    return nelvform::eventFilter(watched, event);
}

}  // namespace prices
