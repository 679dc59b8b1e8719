/*
 * Lets the user decide what becomes of one imported guest that resembles guests already on file.
 * The constructor builds the boxes from the inputs table and hooks their rules, and init fills
 * them from the source guest and lists the candidates. Picking a candidate or switching the
 * address option refills the boxes through init_addr, and leaving a box runs the rules that derive
 * other boxes from it. Use and new pass the edited texts from shown() to the engine, and each way
 * out ends in finish, which leaves the outcome in status.
 */
#include "guests/m_import.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>

#include "engines/guests/guest_rules.h"
#include "framework/forms/bound_combo.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/post_code_steps.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "guests/address_page.h"
#include "guests/guest_services.h"
#include "guests/salutation_list.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

using namespace engines::guests;

namespace guests {

namespace {

using xbase::s;

// Linear search, first match wins. Null means the row lacks the field, which differs from a field
// that is there with a null value; field_text treats both as empty.
const xbase::value* field_value(const import_row& r, const QString& f)
{
    for (const auto& [n, v] : r)
        if (n == f)
            return &v;
    return nullptr;
}

QString field_text(const import_row& r, const QString& f)
{
    const xbase::value* v = field_value(r, f);
    if (!v || v->is_null())
        return {};
    return v->is_text() ? v->text() : xbase::to_text(*v, framework::settings().values);
}

// One input: its box, the field it shows and its kind: a text box, a picker of the code
// list of its name, a list the dialog fills (post code, city, match code), the birth date.
// An input whose prompt the dialog hides stands beside the input of `beside`, in its cell.
enum class kind { text, picker, list, birth };
struct input {
    const char* box;
    const char* field;
    kind k;
    const char* beside = nullptr;
};
// The order here is the order on the page. Box and field differ in two rows: box name2 shows
// lastname and box salut2 shows salutation. Code that finds a widget must use the box name, code
// that reads an import row the field name.
const input inputs[] = {{"guest", "guest", kind::text},
                        {"name1", "name1", kind::text},
                        {"name2", "lastname", kind::text},
                        {"firstname", "firstname", kind::text},
                        {"name3", "name3", kind::text},
                        {"street", "street", kind::text},
                        {"zip", "zip", kind::list, "city"},
                        {"city", "city", kind::list},
                        {"state", "state", kind::picker, "city"},
                        {"nation1", "nation1", kind::picker, "country"},
                        {"country", "country", kind::text},
                        {"nation2", "nation2", kind::picker, "country"},
                        {"zip_city_c", "zip_city_c", kind::picker, "zip_city"},
                        {"zip_city", "zip_city", kind::text},
                        {"language", "language", kind::picker},
                        {"salut2", "salutation", kind::text, "salutation"},
                        {"salut1", "salut1", kind::text},
                        {"match1", "match1", kind::list},
                        {"match2", "match2", kind::text},
                        {"guestcode", "guestcode", kind::picker},
                        {"phone", "phone", kind::text},
                        {"phone2", "phone2", kind::text, "phone"},
                        {"fax", "fax", kind::text},
                        {"email", "email", kind::text},
                        {"user01", "user01", kind::picker},
                        {"user02", "user02", kind::picker},
                        {"birth", "birth", kind::birth},
                        {"crmid", "crmid", kind::text}};
using list_box = forms::hooked<forms::bound_combo>;

// Fields a candidate without a value of its own shows from the source guest.
const QStringList completed{s("street"), s("zip"), s("city"), s("country"), s("phone"), s("phone2"), s("fax"), s("email")};

}  // namespace

// One line of text for the list or the current entry. Empty parts keep their separators, so the
// positions stay comparable: Ann Lee without street and state gives "Ann Lee, , 1010 Wien, , AT".
// A candidate's line also carries name3 and note.
QString import_line(const import_row& g, bool candidate)
{
    const auto t = [&](const char* f) { return field_text(g, s(f)).trimmed(); };
    QString line = (t("firstname") + u' ' + t("lastname")).trimmed();
    const QString zip_city = t("zip") + u' ' + t("city");
    if (candidate)
        line += s(", ") + t("name3") + s(", ") + t("street") + s(", ") + zip_city + s(", ") + t("note") + s(", ") + t("state") + s(", ") +
                t("country");
    else
        line += s(", ") + t("street") + s(", ") + zip_city + s(", ") + t("state") + s(", ") + t("country");
    return line;
}

m_import::m_import(nelvform& opener, guest_import& engine, const import_row& source, const std::vector<import_row>& candidates)
    : nelvform(QStringLiteral("m_import"), opener), Zip1(opener.session()), engine_(engine), source_(source), candidates_(candidates)
{
    modal = true;
    // The object must outlive its window, since status is read from it after closing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The four buttons and Esc all lead to finish, which sets status; a title-bar close does not
    // start there, so its button is removed.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    using namespace forms;
    std::vector<std::vector<page_item>> rows;
    std::vector<page_item> row;
    // Makes the widget for one row of the table, named "i_" plus the box name, which is how box()
    // finds it later. The hooked variants carry the entered and on_valid callbacks that hook_boxes
    // fills in.
    const auto control = [](const input& in) -> page_item {
        const QString name = s("i_") + s(in.box);
        switch (in.k) {
        case kind::picker:
            return make<forms::hooked<nelvcombobox>>(name).then<nelvcombobox>([](nelvcombobox* b) {
                b->alias = s("-");  // writes into no table
                b->setEditable(true);
            });
        case kind::list:
            return make<list_box>(name);
        case kind::birth:
            return make<birth_box>(name).then<nelvtextbox>([](nelvtextbox* b) { b->value_kind = xbase::kind::date; });
        case kind::text:
            break;
        }
        return make<forms::hooked<nelvtextbox>>(name);
    };
    // the cells in the order of their prompts: each prompt with the inputs that stand by it,
    // the salutation's code (which composes the salutation text) after the language
    struct cell {
        QString prompt;
        std::vector<page_item> boxes;
    };
    std::vector<cell> cells;
    // Finds the cell of a prompt or appends a new one, so a cell stands where its prompt is first
    // mentioned. nation1 comes before country and names it, so the country cell opens with
    // nation1, followed by country and nation2.
    const auto cell_of = [&cells](const QString& prompt) -> cell& {
        for (cell& c : cells)
            if (c.prompt == prompt)
                return c;
        return cells.emplace_back(cell{prompt, {}});
    };
    for (const input& in : inputs) {
        cell_of(s(in.beside ? in.beside : in.box)).boxes.push_back(control(in));
        // The salutation picker has no row in the table. Adding it right after language creates
        // its cell at that place, and salut2 joins the same cell when its own row is reached.
        if (QLatin1String(in.box) == QLatin1String("language"))
            cell_of(s("salutation")).boxes.insert(cell_of(s("salutation")).boxes.begin(), widget([this](QWidget* host) -> QWidget* {
                i_salutation = new list_box(s("i_salutation"), host, QString(), forms::bound_combo::pick::on_leaving,
                                            forms::bound_combo::entry::picked);
                i_salutation->setMaximumWidth(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 + 24);
                return i_salutation;
            }));
    }
    for (cell& c : cells) {
        row.push_back(label(c.prompt));
        row.push_back(c.boxes.size() == 1 ? std::move(c.boxes.front()) : forms::row(QString(), std::move(c.boxes)));
        // A full row is two cells, each a prompt and its boxes, so four items; the 22 prompts give
        // 11 rows. An odd cell at the end would be added after the loop.
        if (row.size() == 4) {
            rows.push_back(std::move(row));
            // A moved-from vector has no specified content, so it is cleared before it is filled
            // again.
            row.clear();
        }
    }
    if (!row.empty())
        rows.push_back(std::move(row));
    form_builder().place(
        *this,
        stack({forms::grid({{label(s("currentry")), widget([this](QWidget* host) -> QWidget* {
                                 i_currentry = new QLineEdit(host);
                                 i_currentry->setObjectName(s("i_currentry"));
                                 i_currentry->setReadOnly(true);
                                 return i_currentry;
                             })}}).column_stretch({0, 1}),
               label(s("matches")),
               widget([this](QWidget* host) -> QWidget* {
                   i_matches = new QListWidget(host);
                   i_matches->setObjectName(s("i_matches"));
                   return i_matches;
               }),
               widget([this](QWidget* host) -> QWidget* {
                   auto* w = new QWidget(host);
                   addr_option1 = new QRadioButton(w);
                   addr_option1->setObjectName(s("addr_option1"));
                   addr_option2 = new QRadioButton(w);
                   addr_option2->setObjectName(s("addr_option2"));
                   auto* l = new QHBoxLayout(w);
                   l->setContentsMargins(0, 0, 0, 0);
                   l->addWidget(addr_option1);
                   l->addWidget(addr_option2);
                   l->addStretch();
                   return w;
               }),
               forms::grid(std::move(rows)).column_stretch({0, 1, 0, 1}),
               buttons({button("cmduse", cmduse), button("cmdnew", cmdnew), button("cmdskip", cmdskip), stretch(),
                        button("cmdcancel", cmdcancel)})}));
    auto* options = new QButtonGroup(this);
    options->addButton(addr_option1, 1);
    options->addButton(addr_option2, 2);
    addr_option1->setChecked(true);
    // The second option shows the candidate's address and stays disabled until choose() has a
    // candidate to show.
    addr_option2->setEnabled(false);
    // The ids 1 and 2 are the options init_addr expects. A new guest can only be made from the
    // source's address, so cmdnew is off under option 2.
    connect(options, &QButtonGroup::idClicked, this, [this](int id) {
        init_addr(id);
        cmdnew->setEnabled(id == 1);
    });
    connect(i_matches, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no line is current. The item carries the index of its candidate,
        // which choose() needs.
        if (row >= 0)
            choose(i_matches->item(row)->data(Qt::UserRole).toInt());
    });
    // idClicked reports only clicks by the user, not setChecked, so a double click has to refill
    // the boxes and switch off cmdnew itself.
    connect(i_matches, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        addr_option2->setChecked(true);
        init_addr(2);
        cmdnew->setEnabled(false);
    });
    connect(cmduse, &QPushButton::clicked, this, [this] { use_click(); });
    connect(cmdnew, &QPushButton::clicked, this, [this] { new_click(); });
    connect(cmdskip, &QPushButton::clicked, this, [this] { skip_click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cancel_click(); });
    // Must come after the page is placed, because the rules look the boxes up by name.
    hook_boxes();
    set_designed_size(760, 620);
    set_dialog_keys({.escape = [this] { cancel_click(); }});
}

m_import::~m_import() = default;

// What leaving (or entering) a box does beyond taking its text.
void m_import::hook_boxes()
{
    // The result is used without a test, so every name given here must be a box from the inputs
    // table or i_salutation, built as a type with input rules.
    const auto rule = [this](const char* field) { return dynamic_cast<forms::input_rule*>(box(s(field))); };
    i_zip = findChild<forms::bound_combo*>(s("i_zip"));
    i_city = findChild<forms::bound_combo*>(s("i_city"));
    i_match1 = findChild<forms::bound_combo*>(s("i_match1"));
    auto* state = dynamic_cast<forms::form_control*>(box(s("state")));
    post_codes_ = std::make_unique<forms::post_code_steps>(Zip1, *i_zip, *i_city, *state, [this] { return box_text(s("nation1")); },
                                                           No_Zip_City_Computation);
    post_codes_->zip_from_row = zip_of_city_row;
    if (auto* lookup = dynamic_cast<QLineEdit*>(i_zip->lineEdit()))
        lookup->setMaxLength(8);
    for (const char* f : {"name1", "name2", "name3", "firstname"})
        rule(f)->on_valid = [this] { blacklist_check(); };
    rule("nation2")->on_valid = [this] { nation2_left(); };
    for (const char* f : {"nation1", "country"})
        rule(f)->on_valid = [this] {
            nation_changed();
            one_line();
        };
    for (const char* f : {"state", "zip_city_c"})
        rule(f)->on_valid = [this] { one_line(); };
    rule("zip")->entered = [this] { post_codes_->zip_entered(); };
    // The post-code step goes first, so that the combined line is made from the texts it leaves in
    // the boxes.
    rule("zip")->on_valid = [this] {
        post_codes_->zip_left();
        one_line();
    };
    rule("city")->entered = [this] { post_codes_->city_entered(); };
    rule("city")->on_valid = [this] { city_left(); };
    rule("language")->on_valid = [this] { language_left(); };
    rule("salutation")->on_valid = [this] { salutation_left(); };
    rule("match1")->entered = [this] { match1_entered(); };
    rule("birth")->on_valid = [this] { birth_left(); };
}

void m_import::init()
{
    nelvform::init();
    // The pickers get their lists before init_addr writes the guest's codes into them.
    for (const input& in : inputs)
        if (in.k == kind::picker)
            if (auto* b = dynamic_cast<nelvcombobox*>(box(s(in.box))))
                b->fill();
    if (auto* g = dynamic_cast<QLineEdit*>(box(s("guest"))))
        g->setReadOnly(true);
    i_currentry->setText(import_line(source_, false));
    init_addr(1);
    // at most the first 999 candidates are listed
    for (int i = 0; i < int(candidates_.size()) && i < 999; ++i) {
        auto* item = new QListWidgetItem(import_line(candidates_[size_t(i)], true), i_matches);
        item->setData(Qt::UserRole, i);
    }
    // There is nothing to use until a candidate has been chosen; choose() switches the button on.
    cmduse->setEnabled(false);
    // the first showing: the combined line, the country, the post-code boxes in blue with
    // their texts remembered, the salutations in the language of the address
    one_line();
    nation_changed();
    post_codes_->reset();
    language_left();
    if (QWidget* first = box(s("name1")))
        first->setFocus();
}

// Takes the name of the box, not of the import field: "name2" finds i_name2, while "lastname"
// finds nothing. On a null result box_text answers empty and set_box does nothing.
QWidget* m_import::box(const QString& field) const { return findChild<QWidget*>(s("i_") + field); }

QString m_import::box_text(const QString& field) const
{
    if (auto* b = dynamic_cast<QComboBox*>(box(field)))
        return b->currentText();
    if (auto* t = dynamic_cast<QLineEdit*>(box(field)))
        return t->text();
    return {};
}

void m_import::set_box(const QString& field, const QString& value)
{
    // The birth box holds a date value, so the text is converted with the configured date settings
    // instead of being set as it is.
    if (field == u"birth") {
        if (auto* b = dynamic_cast<nelvtextbox*>(box(field)))
            b->set_value(xbase::value(xbase::ctod(value, framework::settings().values)));
        return;
    }
    if (auto* b = dynamic_cast<QComboBox*>(box(field)))
        b->setEditText(value.trimmed());
    else if (auto* t = dynamic_cast<QLineEdit*>(box(field)))
        t->setText(value.trimmed());
}

void m_import::init_addr(int option)
{
    // Option 2 without a chosen candidate falls back to the source, so the candidate list is never
    // indexed with -1.
    const bool from_candidate = option == 2 && current_ >= 0;
    const import_row& from = from_candidate ? candidates_[size_t(current_)] : source_;
    for (const input& in : inputs) {
        if (in.k == kind::birth) {
            const xbase::value* birth = field_value(from, s(in.field));
            if (auto* b = dynamic_cast<nelvtextbox*>(box(s(in.box))))
                b->set_value(birth && birth->is_date() ? *birth : xbase::value(xbase::date()));
            continue;
        }
        QString v = field_text(from, s(in.field));
        // Only the address and contact fields in completed are filled up this way. A candidate
        // without a phone shows the source's phone, but one without a name3 keeps that box empty,
        // so names of the two guests are not mixed.
        if (from_candidate && completed.contains(s(in.field)) && v.trimmed().isEmpty())
            v = field_text(source_, s(in.field));
        set_box(s(in.box), v);
    }
}

void m_import::choose(int candidate)
{
    if (candidate < 0 || candidate >= int(candidates_.size()))
        return;
    current_ = candidate;
    // Choosing a candidate does not change the option: under option 1 the boxes are refilled from
    // the source, under option 2 from the new candidate. Either way text typed before is replaced.
    init_addr(addr_option2->isChecked() ? 2 : 1);
    cmduse->setEnabled(true);
    addr_option2->setEnabled(true);
}

// The nation code follows the nationality's code row (characters 1-3 of its control text);
// a foreign nation code with a description names the country.
void m_import::nation2_left()
{
    // a nationality that is not in its list (or none) empties the nation code
    const QString nationality = box_text(s("nation2")).trimmed();
    // code() must run before control(), which reads the row it found. A control text starting with
    // "AUT1" gives the nation code "AUT".
    const bool known = !nationality.isEmpty() && nelv1.code(s("nation2"), xbase::value(nationality));
    set_box(s("nation1"), session().padded(s("s_guest"), s("nation1"), known ? nelv1.control().left(3) : QString()));
    // nation1 was changed by code, so the two steps that leaving that box would run are done here.
    nation_changed();
    one_line();
}

void m_import::nation_changed()
{
    // Both sides of the comparison below are padded to the width of the field, so trailing blanks
    // cannot make the home nation look foreign. For the home nation, or a code without a
    // description, the country box stays as it is.
    const QString nation = session().padded(s("s_guest"), s("nation1"), box_text(s("nation1")).trimmed());
    const QString d = nelv1.code_descript(s("nation1"), xbase::value(nation.trimmed()), framework::g().inst.g_language).trimmed();
    if (!d.isEmpty() && nation != session().padded(s("s_guest"), s("nation1"), framework::g().inst.g_home))
        set_box(s("country"), d.toUpper());
}

void m_import::one_line()
{
    const QString format = box_text(s("zip_city_c")).trimmed();
    // Without a known format the combined line keeps both its text and its read-only state.
    if (format.isEmpty() || !nelv1.code(s("zip_city_c"), xbase::value(format)))
        return;
    auto* line = dynamic_cast<QLineEdit*>(box(s("zip_city")));
    const auto made = one_line_address(format, box_text(s("nation1")), framework::g().inst.g_home, box_text(s("zip")), box_text(s("city")),
                                       box_text(s("state")));
    // Text that is already right is not set again, which would move the cursor.
    if (made && line && line->text() != *made)
        line->setText(*made);
    // A line made from the other boxes is locked, as the next change there would overwrite typing;
    // when the format yields none, the user may write it.
    if (line)
        line->setReadOnly(made.has_value());
}

void m_import::city_left()
{
    // Runs first because the match code and the combined line below read the city box as this step
    // leaves it.
    post_codes_->city_left();
    // a blank match code takes the city, unless the house's rule takes it from elsewhere
    if (box_text(s("match1")).trimmed().isEmpty())
        if (const auto m = match_from_box(name_box::city, engine_.house_matchdef(), QString(), {}, {}, {}, box_text(s("city"))))
            set_box(s("match1"), *m);
    one_line();
    blacklist_check();
}

void m_import::language_left()
{
    QString language = box_text(s("language")).trimmed();
    if (language.isEmpty())
        language = framework::g().inst.g_language;  // the user's
    // The list is rebuilt only for another language. The count test lets the very first call fill
    // it, even if the remembered language already equals the one asked for.
    if (language == salutation_language_ && i_salutation->count() > 0)
        return;
    salutation_language_ = language;
    fill_salutation_list(nelv1, *i_salutation, language);
}

void m_import::salutation_left()
{
    // The picked entry's data goes in with the language the list was filled for, so list and
    // composed text agree. The name2 box is passed twice because it stands for both name2 and the
    // last name.
    const auto made = compose_salutation(nelv1, i_salutation->itemData(i_salutation->currentIndex()).toStringList(), salutation_language_,
                                         box_text(s("name2")), box_text(s("name3")), box_text(s("firstname")), box_text(s("name2")));
    if (!made)
        return;
    // salut1 is replaced only if the entry supplies one; the salutation text always follows.
    if (made->salut1)
        set_box(s("salut1"), *made->salut1);
    set_box(s("salut2"), made->salutation);
}

void m_import::match1_entered()
{
    // Filling an empty combo box makes its first item current and changes the text, so what the
    // user had is kept here and put back at the end.
    const QString shown = i_match1->currentText();
    i_match1->clear_list();
    for (const QString& m :
         match_suggestions(box_text(s("name1")), box_text(s("name2")), box_text(s("city")), box_text(s("name2")), box_text(s("firstname"))))
        i_match1->addItem(m, QStringList{m});
    i_match1->setEditText(shown);
}

void m_import::blacklist_check()
{
    const QString key = blacklist_key(box_text(s("name1")).trimmed(), box_text(s("name2")).trimmed(), box_text(s("name3")).trimmed(),
                                      box_text(s("city")).trimmed(), {}, {}, {}, {});
    // Leaving a box without changing a name or the city gives the same key again, and the user is
    // not alerted twice for it.
    if (key.isEmpty() || key == lastkey)
        return;
    // With no check installed the function is empty and must not be called; the key is remembered
    // all the same.
    if (const blacklist_hook& f = blacklist(); f)
        f(*this, key);
    lastkey = key;
}

// A two-digit year never lies after the current year (birth_box); the box then shows it whole.
void m_import::birth_left()
{
    if (auto* b = dynamic_cast<nelvtextbox*>(box(s("birth"))))
        b->set_value(b->value());
}

// Collects the boxes as a row for the engine, under field names and with every value as text.
import_row m_import::shown() const
{
    import_row out;
    for (const input& in : inputs) {
        const QString f = s(in.field);
        if (f == u"birth" || f == u"crmid" || f == u"guest")
            continue;  // shown, never stored
        out.emplace_back(f, xbase::value(box_text(s(in.box))));
        // The one box feeds two fields, so that lastname and name2 are stored alike.
        if (f == u"lastname")
            out.emplace_back(s("name2"), xbase::value(box_text(s(in.box))));
    }
    return out;
}

void m_import::use_click()
{
    // A negative index means no candidate was chosen, and indexing the list with it would be
    // undefined.
    if (current_ < 0)
        return;
    // The candidate says which guest is used and shown() what the boxes hold now, whichever
    // address option is checked.
    const QString key = engine_.use(candidates_[size_t(current_)], source_, shown());
    finish(key);  // empty when it could not be stored: the source guest stays unlinked
}

void m_import::new_click()
{
    const QString key = engine_.insert_edited(source_, shown());
    // An empty key closes the dialog just as skipping does, so the engine's reason is written to
    // the run log, where it can still be found.
    if (key.isEmpty() && !engine_.problem().isEmpty())
        framework::run_log::write(form_name(), engine_.problem());
    finish(key);
}

// Skip leaves an empty string in status and cancel leaves no value at all; a caller must test for
// the value before looking at the text.
void m_import::skip_click() { finish(QString()); }
void m_import::cancel_click() { finish(std::nullopt); }

void m_import::finish(std::optional<QString> result)
{
    // Result and done flag are set before close(), so both already hold while the window closes.
    status = std::move(result);
    done_ = true;
    close();
}

}  // namespace guests
