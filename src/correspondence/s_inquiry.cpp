/*
 * Edits inquiries in a list page and a detail page, keeping guest data, responsible staff, status,
 * letters and a mirrored copy in step with the inquiry row. The constructor lays out both pages
 * and then hangs callbacks on the button bar, which calls them while adding, saving, deleting and
 * moving between rows. Field checks lead to guest_changed, category_changed and refresh_status,
 * which write to the current row and then refresh the affected controls. Numbering, letters,
 * status rules and the mirror are left to save_. Notes such as guest_before_, was_adding_ and
 * deleted_ carry state from one callback to a later one.
 */
#include "correspondence/s_inquiry.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

#include "desk_api/widgets/blacklist_alert.h"
#include "desk_api/widgets/guest_picker.h"
#include "desk_api/widgets/text_library.h"
#include "engines/correspondence/inquiry_save.h"
#include "engines/guests/guest_file.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/house_drag.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/text_drop_box.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace correspondence {

namespace {

using xbase::s;
bool blank(const QString& t) { return t.trimmed().isEmpty(); }
const QString alias = QStringLiteral("s_inquiry");


}  // namespace

s_inquiry::s_inquiry(QWidget* parent)
    : forms::config_editor(s("s_inquiry"), {.table = alias, .alias = alias, .keycheck = s("s_inquiry1"), .house = true}, parent)
{
    open_table(s("s_spool"), s("s_spool"), s("reg"));
    open_table(s("s_guest_st"), s("s_guest_st"), s("ident"));
    open_table(s("s_guest"), s("s_guest"), s("lkey"));
    // Both of these tables are table buffered and are named to the bar as its child tables below;
    // s_guest is only read here and gets neither.
    session().at(s("s_spool")).set_buffering(db::buffering::table);
    session().at(s("s_guest_st")).set_buffering(db::buffering::table);
    session().select(alias);
    bar->childalias[0] = s("s_spool");
    bar->childalias[1] = s("s_guest_st");
    lstartatend = true;
    // Created before the pages and hooks, since their callbacks use save_, nearly all of them
    // without a null check.
    save_ = std::make_unique<engines::correspondence::inquiry_save>(session(), nelv1, framework::g());

    using namespace forms;
    // The category and second name columns compute their text from these two fields through
    // list_text, so the grid model must read them along with the columns' own fields.
    grid->model_().also_read({s("catcode"), s("guest")});
    build.add_shown_column(s("catcode"), [this](int row) { return category_text(list_text(row, "catcode")); }, 180);
    // the status by its text in the status code list (the code alone when it has none); the
    // column still sorts by the stored code
    const int status_column = build.add_column(s("catstat"), s("catstat"), 120).column();
    grid->model_().set_column_text(status_column, [this](int row) {
        const QString code = list_text(row, "catstat");
        const QString text = nelv1.code_descript(s("catstat"), xbase::value(code)).trimmed();
        return text.isEmpty() ? code.trimmed() : text;
    });
    build.add_column(s("reg"), s("lkey"), 80);
    build.add_column(s("catreview"), s("catreview"), 80).ctod = true;
    build.add_column(s("match1"), s("match1"), 140);
    build.add_column(s("guest"), s("guest"), 80);
    build.add_column(s("abc"), {}, 40);
    build.add_column(s("staff"), {}, 80);
    build.add_column(s("catplan"), {}, 140);
    build.add_shown_column(s("name2"), [this](int row) { return guest_name2(list_text(row, "guest")); }, 140);
    build.add_stamp_columns();

    const auto shown = [](const char* name, QLineEdit*& out) {
        return widget([name, &out](QWidget* p) -> QWidget* { return out = forms::display_box(QString::fromLatin1(name), p); }).stretch(1);
    };
    const auto button = [](const char* name, QPushButton*& out) {
        return widget([name, &out](QWidget* p) -> QWidget* {
            auto* b = new nelvcmdbutton(QString::fromLatin1(name), p);
            b->setAutoDefault(false);
            return out = b;
        });
    };
    // Each picture starts hidden; refresh_status shows one of the two at most.
    const auto picture = [](const char* name, QStyle::StandardPixmap icon, QLabel*& out) {
        return widget([name, icon, &out](QWidget* p) -> QWidget* {
            auto* l = new QLabel(p);
            l->setObjectName(QString::fromLatin1(name));
            l->setPixmap(QApplication::style()->standardIcon(icon).pixmap(16, 16));
            l->hide();
            return out = l;
        });
    };
    // A gate that always answers false, used for fromd and house, which are shown on the page but
    // not entered there.
    const auto never = [] { return false; };
    build.page(s("Page2"),
               columns(column({keys({s("org"), s("firm")}), text(s("reg")).width(110),
                               row(s("guest"), {text(s("guest")).width(110).valid([this] { guest_changed(); }), shown("d_name", d_name),
                                                button("f_button_g", f_button_g)}),
                               row(s("name3"), {shown("d_name3", d_name3)}), row(s("street"), {shown("d_street", d_street)}),
                               row(s("zip_city"), {shown("d_zip_city", d_zip_city)}),
                               row(s("guestcode"), {shown("d_guestcode", d_guestcode)}),
                               row(s("phone"), {shown("d_phone", d_phone), shown("d_phone2", d_phone2)}),
                               row(s("email"), {shown("d_email", d_email)}), text(s("match1")), picker(s("abc"))}),
                       column({picker(s("catcode")).valid([this] { category_changed(); }), picker(s("catclass")),
                               row(s("catstat"), {picker(s("catstat")).valid([this] { refresh_status(); }),
                                                  picture("i_smile", QStyle::SP_DialogYesButton, i_smile),
                                                  picture("i_unhappy", QStyle::SP_MessageBoxWarning, i_unhappy)}),
                               row(s("catplan"), {text(s("catplan")), make<nelvcombobox>(s("i_catplan2")).into(i_catplan2)}),
                               picker(s("staff")).valid([this] { refresh_status(); }), text(s("catreview")).width(110),
                               text(s("inquiry")).width(110), text(s("fromd")).gate(never), text(s("house")).gate(never),
                               row(s("memo"), {memo(s("memo")).as<forms::text_drop_box>().into(i_memo).height(120).stretch(1),
                                               button("i_cmdtext", i_cmdtext)}), stamps()})));

    // the user filter under the list
    forms::form_builder filter;
    // If the list page has no layout, i_user stays null, which is why its later uses test it
    // first.
    if (QLayout* l = list_page()->layout())
        filter.place(*l, *list_page(), row(s("user"), {widget([this](QWidget* p) -> QWidget* {
                                                          i_user = new QLineEdit(p);
                                                          i_user->setObjectName(s("i_user"));
                                                          i_user->setMaxLength(10);
                                                          return i_user;
                                                      }).width(110),
                                                      stretch()}));
    if (i_user)
        connect(i_user, &QLineEdit::editingFinished, this, [this] { apply_user_filter(); });

    // text modules of this house dropped on the memo while editing
    i_memo->fits = [this](const QString& house) { return bar->editmode() && house == form_house().key(); };
    i_memo->take = [this](const QString& text, bool at_start) {
        take_text(form_house().key(), text, at_start);
        raise();
    };
    // the memo opens on the clerk's stamp of the day (the status refresh puts it in front):
    // entered at its start, the cursor goes after it, so what is typed follows the stamp
    i_memo->entered = [this] {
        // Leaves the cursor alone unless it stands at position 0 and the memo begins with today's
        // stamp of this user. A memo that begins with an older stamp is therefore entered at its
        // start.
        if (!bar->editmode() || i_memo->textCursor().position() != 0)
            return;
        const QString st = engines::correspondence::inquiry_save::stamp(framework::g().user.g_user, xbase::dtoc(os::clock::today(), session().settings()));
        if (i_memo->toPlainText().startsWith(st))
            i_memo->moveCursor(QTextCursor::End);
    };
    // the plan's pick list: its arrow only; a pick writes the description
    i_catplan2->alias = s("-");
    i_catplan2->setFixedWidth(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 + 16);
    i_catplan2->setFocusPolicy(Qt::ClickFocus);
    connect(i_catplan2, &QComboBox::activated, this, [this] { pick_plan(i_catplan2->value().text()); });

    desk_api::guest_picker::wire(
        *f_button_g,
        [this] {
            nelvform* picker = desk_api::guest_picker::kept(*f_button_g);
            const bool fresh = !picker;
            db::cursor& q = session().at(alias);
            // The new-guest entry is opened only if no picker is kept from before and the inquiry
            // has no guest yet. With a kept picker or a guest number already in the row, the
            // ordinary picker comes up.
            if (fresh && q.on_row() && blank(q.text(s("guest"))))
                desk_api::guest_picker::open_new(*f_button_g, *this, s("i_guest"));
            else
                desk_api::guest_picker::open(*f_button_g, *this, s("i_guest"));
        },
        [this] { desk_api::guest_picker::open(*f_button_g, *this, s("i_guest")); });
    desk_api::text_library::wire(*i_cmdtext, *this, s("i_memo"));
    // Lets go of the picker and the text library, which are tied to this form's buttons, then
    // clears the just-closed marks and reports a failure of that step to the user.
    on_close(nullptr, [this] {
        desk_api::guest_picker::release(*f_button_g);
        desk_api::text_library::release(*i_cmdtext);
        forms::messages::tell(nelv1, engines::correspondence::inquiry_save::clear_justclosed(session()).failure, this, form_name());
    });
    connect(bar->button(s("cmd3")), &QPushButton::clicked, this, [this] { mail_button(); });
    install_hooks();
    // Runs at the start of the form rather than in the constructor, because it needs the finished
    // controls, the code lists and the user's defaults.
    on_start([this] {
        if (forms::form_control* guest = forms::find_control(this, s("i_guest"))) {
            guest->widget()->setAcceptDrops(true);
            // Routes the guest field's events through eventFilter, which is where a dropped guest
            // is taken.
            guest->widget()->installEventFilter(this);
        }
        for (QPushButton* b : {f_button_g, i_cmdtext})
            if (auto* c = qobject_cast<nelvcmdbutton*>(b))
                c->init_texts(nelv1);
        i_catplan2->fill();
        if (i_user) {
            // the rule's default fills the box ("*user": the signed-on user)
            const xbase::value d = nelv1.default_value(s("user"), xbase::value(QString()));
            // Cut to ten characters, the same limit the box sets for typing. A default that is not
            // text leaves the box empty, and then no filter is applied at the start.
            i_user->setText(d.is_text() ? xbase::rtrim(d.text().left(10)) : QString());
            if (!blank(i_user->text()))
                apply_user_filter();
        }
    });
    set_designed_size(980, 560);
}

s_inquiry::~s_inquiry() = default;

// The base load comes first because the house row is read right after it. If that row names
// another house in orgc and firmc, the form, nelv1 and the row position are all switched together;
// changing only some of them would mix two houses. A blank orgc means the house keeps its own
// inquiries.
void s_inquiry::load()
{
    forms::config_editor::load();
    // inquiries are kept under the guest-file house of the form's house
    db::cursor* house = session().find(s("s_firm"));
    if (!house || !house->on_row())
        return;
    const QString org = house->text(s("orgc")), firm = house->text(s("firmc"));
    if (blank(org) || framework::house_key(org, firm).key() == form_house().key())
        return;
    corg = org;
    cfirm = firm;
    nelv1.set_house(corg, cfirm);
    position_house_row();
}

void s_inquiry::install_hooks()
{
    bar->hooks.checkall = [this] { save_->check_guest(); };
    // Draws the number for a new inquiry. An empty answer becomes a finding on reg and leaves the
    // field untouched; otherwise the number is written and the form refreshed to show it.
    bar->hooks.uniquekey = [this] {
        db::cursor& q = session().at(alias);
        const QString number = save_->draw_number();
        if (number.isEmpty()) {
            // no inquiry without its number
            const forms::question m = forms::messages::notice_texts(nelv1, s("msgbox10"));
            nelv1.add_finding(s("reg"), m.message.trimmed(), s("2"));
            return;
        }
        q.replace(s("reg"), xbase::value(number));
        refresh_form();
    };
    bar->hooks.children = [this] {
        // Remembered here so that afterupdaterows can tell the mirror whether the saved row was
        // new (I) or changed (U).
        was_adding_ = bar->addmode();
        save_->children(letters_due(), session().at(alias).order() == u"catreview");
    };
    bar->hooks.afterupdaterows = [this](const QString& mode) {
        const db::cursor& q = session().at(alias);
        if (mode == u"U")
            save_->send_to_mirror(framework::house_key::of_row(q), q.text(s("reg")), was_adding_ ? u'I' : u'U');
        else if (mode == u"D")
            deleted_ = framework::house_key::of_row(q).key() + q.text(s("reg"));
    };
    bar->hooks.delete_rows = [this] { save_->remove_letters(); };
    bar->hooks.filldefault = [this] {
        db::cursor& q = session().at(alias);
        // Fills the inquiry date only when it is empty, so a date already set by a default rule
        // survives.
        if (q.day(s("inquiry")).empty())
            q.replace(s("inquiry"), xbase::value(os::clock::today()));
    };
    bar->hooks.added = [this] {
        // A new row has no previous guest. Without this, the guest of the row shown before would
        // make the first entry look like a replacement. The status is refreshed separately, since
        // category_changed returns early when the category has no staff.
        guest_before_.clear();
        category_changed();
        refresh_status();
    };
    bar->hooks.addchildbefore = [this](const QString&) { guest_before_ = session().at(alias).text(s("guest")); };
    bar->hooks.navrefreshadd = [this] {
        // Dropping the cached names lets a second name changed in the guest file appear at the
        // next refresh. The noted deletion is sent before the new row is shown.
        names2_.clear();
        send_deletion();
        show_guest();
        refresh_status();
    };
    bar->hooks.buttonrefresh = [this] {
        // Mail needs a row that is not just being added, a user without the g_r08 flag, a button
        // the bar has not disabled and a registered m_mail form.
        if (QPushButton* b = bar->button(s("cmd3")))
            b->setEnabled(!bar->addmode() && !framework::g().user.g_r08 && !bar->button_disabled(s("cmd3")) &&
                          forms::form_registry::has(s("m_mail")));
        if (i_cmdtext)
            i_cmdtext->setEnabled(bar->editmode() && forms::form_registry::has(s("s_text")));
    };
}

// Does nothing while a row is being edited, because setting the condition and seeking would move
// the cursor away from it.
void s_inquiry::apply_user_filter()
{
    if (!i_user || !bar || bar->editmode())
        return;
    db::cursor& q = session().at(alias);
    // a house that showed no inquiries stands in the empty order: the list's order first
    if (q.order().compare(s("no"), Qt::CaseInsensitive) == 0)
        q.set_order(bar->orgoldorder());
    set_user_filter(q, i_user->text(), framework::g().user.g_user);
    if (q.order().compare(s("lkey"), Qt::CaseInsensitive) == 0) {
        // in number order the newest inquiry
        q.seek_fields({corg, cfirm, QStringLiteral(" ") + xbase::chr(255)});
        q.skip(-1);
    } else {
        q.seek_fields({corg, cfirm});
    }
    bar->navrefresh();
    refresh_form();
}

// A blank box removes the condition and brings the rows of all users back. Otherwise three field
// and value pairs are set: with AB in the box and CD signed on, staff AB, user AB and user CD. The
// box text is padded to the width of staff first, to match the fixed-width field.
void s_inquiry::set_user_filter(db::cursor& q, const QString& box, const QString& signed_on)
{
    if (blank(box)) {
        q.clear_condition();
        return;
    }
    const xbase::value user(q.padded(s("staff"), box));
    q.set_condition({{s("staff"), user}, {s("user"), user}, {s("user"), xbase::value(signed_on)}});
}

// Reads from the grid's model by row and so does not move the inquiry cursor while the list is
// painted. A field that is not text, such as a date, gives an empty string, as does a closed
// table.
QString s_inquiry::list_text(int row, const char* field) const
{
    const db::cursor* c = session().find(alias);
    if (!c)
        return QString();
    const xbase::value v = grid->model_().field_at(row, c->field_index(s(field)));
    return v.is_text() ? v.text() : QString();
}

QString s_inquiry::category_text(const QString& code)
{
    // the categories of the session's language, walked once while the lists stand
    const unsigned long long state = nelv1.config_state();
    const QString& language = framework::g().inst.g_language;
    // The list is rebuilt when the configuration state or the language changes. A state of 0 never
    // counts as current, so in that case each call walks the codes again.
    if (state == 0 || state != categories_state_ || language != categories_language_) {
        categories_.clear();
        for (bool ok = nelv1.code_list(s("SR"), s("catcode")); ok; ok = nelv1.code_list(s("NR"), s("catcode"))) {
            db::cursor& c = nelv1.c_code();
            if (c.is_deleted())
                continue;
            // Categories are keyed by their first two characters, and emplace keeps the first of
            // two equal keys. A code 03 described as Wedding is shown as "03 Wedding".
            const QString key = c.text(s("code")).left(2);
            categories_.emplace(key, key + u' ' + nelv1.code_descript(s("catcode"), xbase::value(key)).trimmed());
        }
        categories_state_ = state;
        categories_language_ = language;
    }
    const auto it = categories_.find(code.left(2));
    // A code without a live entry in the list is shown as it is stored, in full.
    return it != categories_.end() ? it->second : code;
}

QString s_inquiry::guest_name2(const QString& number)
{
    if (blank(number))
        return QString();
    // Padding to the field width makes short and full-length forms of one number share a cache
    // entry. Empty results are cached too, so a guest without a second name is looked up once
    // until names2_ is cleared.
    const QString guest = session().padded(s("s_guest"), s("guest"), number);
    const QString key = form_house().key() + guest;
    if (const auto it = names2_.find(key); it != names2_.end())
        return it->second;
    const QString name = engines::guests::guest_name2_of(session(), framework::house_key(corg, cfirm), guest).trimmed();
    names2_.emplace(key, name);
    return name;
}

// Answers false, with nothing written, when the memo control is missing, no edit is running or the
// text comes from another house.
bool s_inquiry::take_text(const QString& house, const QString& text, bool at_start)
{
    forms::form_control* memo = forms::find_control(this, s("i_memo"));
    if (!memo || !bar->editmode() || house != form_house().key())
        return false;
    forms::input(*memo, xbase::value::memo(at_start ? text : memo->display_text() + text));
    return true;
}

// Only a drop that handle_guest_drop reports as handled is swallowed; every other event goes on to
// the base class. The edit state and the house key are passed along, so the drop is judged against
// the form as it is now.
bool s_inquiry::eventFilter(QObject* watched, QEvent* e)
{
    forms::form_control* guest = forms::find_control(this, s("i_guest"));
    if (guest && watched == guest->widget()) {
        const auto take = [&](const QString& number) {
            forms::input(*guest, xbase::value(number));
            raise();
        };
        if (forms::handle_guest_drop(e, bar->editmode(), form_house().key(), take))
            return true;
    }
    return forms::config_editor::eventFilter(watched, e);
}

void s_inquiry::send_deletion()
{
    if (deleted_.isEmpty())
        return;
    // The note is copied and cleared before anything is sent, so one deletion is handled once even
    // if sending leads to another refresh. If the inquiry turns out to be still stored, nothing
    // goes to the mirror and the note is dropped.
    const QString key = deleted_;
    deleted_.clear();
    // the mirror's copy is marked deleted once the inquiry is gone here
    const framework::house_key key_house = framework::house_key::of_key(key);
    if (!save_->stored(key_house, key.mid(framework::house_key::width())))
        save_->send_to_mirror(key_house, key.mid(framework::house_key::width()), u'D');
}

// A new inquiry always needs its letters. An existing one does only if guest or category differs
// from its old value, so a change of memo, staff or status alone does not ask for them again.
bool s_inquiry::letters_due() const
{
    const db::cursor& q = session().at(alias);
    if (bar->addmode())
        return true;
    const int guest = q.field_index(s("guest")), catcode = q.field_index(s("catcode"));
    return q.old_value(guest).text() != q.text(s("guest")) || q.old_value(catcode).text() != q.text(s("catcode"));
}

void s_inquiry::refresh_status()
{
    // Calls can come before save_ and the pictures exist, so both are tested.
    if (!save_ || !i_smile)
        return;
    const engines::correspondence::inquiry_save::face f = save_->refresh_status(bar->editmode(), bar->addmode());
    i_smile->setVisible(f == engines::correspondence::inquiry_save::face::smile);
    i_unhappy->setVisible(f == engines::correspondence::inquiry_save::face::unhappy);
    // While editing, save_ may have changed the row, for instance by putting the day's stamp into
    // the memo, so the controls that show those fields are read anew.
    if (bar->editmode())
        for (const char* name : {"i_catstat", "d_catstat", "i_catreview", "i_memo"})
            if (forms::form_control* c = forms::find_control(this, s(name)))
                c->refresh();
}

void s_inquiry::category_changed()
{
    db::cursor& q = session().at(alias);
    // The lookup with code() must succeed before control() is read below, because control() gives
    // the text belonging to the code just found.
    if (!bar->editmode() || !q.on_row() || !nelv1.code(s("catcode"), xbase::value(q.text(s("catcode")))))
        return;
    // The first ten characters of the category's control text name the staff member. When they are
    // blank, the staff already entered stays and the status is not refreshed here.
    const QString staff = nelv1.control().left(10);
    if (blank(staff))
        return;
    if (forms::form_control* c = forms::find_control(this, s("i_staff")))
        forms::input(*c, xbase::value(session().padded(s("s_inquiry"), s("staff"), staff)));
    refresh_status();
}

// Runs after the guest field is checked. It aligns the number, finds the guest, copies match1 and
// abc where due, checks the blacklist and refreshes what depends on the guest. The lookup and
// display also run outside an edit, but the row is written only during one.
void s_inquiry::guest_changed()
{
    db::cursor& q = session().at(alias);
    if (!q.on_row())
        return;
    // guest numbers stand right-aligned, as the guest file keeps them
    QString number = q.text(s("guest"));
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d+\\s*$"));
    // Only pure digits are aligned: in a field ten wide, 120 becomes seven blanks and 120. Without
    // this, the exact seek below would miss the guest.
    if (bar->editmode() && digits.match(number).hasMatch() && q.right_aligned(s("guest"), number) != number) {
        number = q.right_aligned(s("guest"), number);
        q.replace(s("guest"), xbase::value(number));
        if (forms::form_control* c = forms::find_control(this, s("i_guest")))
            c->refresh();
    }
    db::cursor& g = session().at(s("s_guest"));
    if (g.order() != u"lkey")
        g.set_order(s("lkey"));
    const bool found = !blank(number) && g.seek_fields({corg, cfirm, number}, db::seek_mode::exact);
    if (found && bar->editmode()) {
        // True only when one known guest gives way to another. For the first guest of a new
        // inquiry it is false, so match1 is filled only if blank and abc is left alone; on a
        // replacement match1 is overwritten, and abc too if the new guest has one.
        const bool replaced = !blank(guest_before_) && guest_before_ != number;
        if (blank(q.text(s("match1"))) || replaced)
            q.replace(s("match1"), g.get(s("match1")));
        if (replaced && !blank(g.text(s("abc"))))
            q.replace(s("abc"), g.get(s("abc")));
        QString key;
        for (const char* f : {"name1", "name2", "name3", "city", "email", "street", "zip", "match2"})
            key += xbase::rtrim(g.text(s(f)));
        key = key.toUpper();
        // The key joins the guest's name and address fields in capitals. Comparing it with the
        // last one keeps the same guest from being checked twice in a row, while guest A, then B,
        // then A again is checked three times.
        if (!key.isEmpty() && key != last_black_) {
            last_black_ = key;
            desk_api::check_blacklist(session(), key);
        }
    }
    // Set only after the comparison above, and also for a number that was not found, so the next
    // change is measured against what was last entered.
    guest_before_ = number;
    show_guest();
    for (const char* name : {"i_match1", "i_abc"})
        if (forms::form_control* c = forms::find_control(this, s(name)))
            c->refresh();
    refresh_status();
}

// Fills the display boxes from the guest file and empties them when the row has no guest or the
// guest is not found, so no data of the previous guest remains.
void s_inquiry::show_guest()
{
    if (!d_name)
        return;
    const db::cursor& q = session().at(alias);
    db::cursor& g = session().at(s("s_guest"));
    const QString number = q.on_row() ? q.text(s("guest")) : QString();
    // The order is restored before the seek because house, firm and number only match the lkey
    // order, and the cursor is shared within the session.
    if (g.order() != u"lkey")
        g.set_order(s("lkey"));
    const bool found = !blank(number) && g.seek_fields({corg, cfirm, number}, db::seek_mode::exact);
    const auto field = [&](const char* f) { return found ? g.text(s(f)).trimmed() : QString(); };
    d_name->setText(blank(field("name1")) ? field("name2") : field("name1"));
    d_name3->setText(field("name3"));
    d_street->setText(field("street"));
    d_zip_city->setText(field("zip_city"));
    const QString code = field("guestcode");
    d_guestcode->setText(blank(code) ? QString() : nelv1.code_descript(s("guestcode"), xbase::value(code)).trimmed());
    d_phone->setText(field("phone"));
    d_phone2->setText(field("phone2"));
    const QString email = field("email");
    // The inquiry's own address is shown when the guest has none or there is no guest.
    d_email->setText(email.isEmpty() && q.on_row() ? q.text(s("email")).trimmed() : email);
}

// The picked code itself is not kept: catplan receives its description as free text, which the
// user can go on editing. Outside an edit, or with a blank pick, nothing changes.
void s_inquiry::pick_plan(const QString& code)
{
    db::cursor& q = session().at(alias);
    if (!bar->editmode() || !q.on_row() || blank(code))
        return;
    q.replace(s("catplan"), xbase::value(nelv1.code_descript(s("catplan"), xbase::value(code)).trimmed()));
    if (forms::form_control* c = forms::find_control(this, s("i_catplan")))
        c->refresh();
}

// Opens the mail form for the stored inquiry, identified by house, number and the letter I. A row
// still being added is refused, and if the registry returns no form nothing happens.
void s_inquiry::mail_button()
{
    const db::cursor& q = session().at(alias);
    if (!q.on_row() || bar->addmode() || !forms::form_registry::has(s("m_mail")))
        return;
    const std::vector<xbase::value> args{xbase::value(corg), xbase::value(cfirm), xbase::value(q.text(s("reg"))), xbase::value(s("I"))};
    if (nelvform* f = forms::form_registry::make(s("m_mail"), args))
        f->show_form();
}

}  // namespace correspondence
