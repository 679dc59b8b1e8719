// The reservation form's list page (the list grid with its row colours and the selections of
// the option group) and its search bar (order choice, search input, guest button).
#include <algorithm>
#include <array>

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>

#include "framework/forms/form_builder.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "desk_api/widgets/guest_picker.h"
#include "reservation/form/page_header.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/s_reser_list.h"

namespace reservation {

namespace {

// The search-bar codes: the list order (plain tag), the prompt row of the input (the field
// it searches, whose width a right-aligned input takes), its kind.
struct order_code {
    const char* code;
    const char* tag;
    const char* prompt;
    enum { right, mask10, date, mask20 } input;
};
// Tag and prompt can differ: code 40 sets the order "depart" but takes its prompt from the field
// "departure". The tags are the plain ones; order_for() adds the prefix of a selection.
constexpr order_code order_codes[] = {
    {"10", "reg", "reg", order_code::right},          {"20", "match1", "match1", order_code::mask10},
    {"30", "arrival", "arrival", order_code::date},   {"40", "depart", "departure", order_code::date},
    {"50", "guest_r", "guest_r", order_code::right},  {"60", "guest_g", "guest_g", order_code::right},
    {"70", "match2", "match2", order_code::mask20},
};

// Blanks around the code are ignored. An unknown or empty code gives nullptr, on which the callers
// leave the list order and the position as they are.
const order_code* find_code(const QString& code)
{
    for (const order_code& c : order_codes)
        if (code.trimmed() == QLatin1String(c.code))
            return &c;
    return nullptr;
}

// The list's columns: field, order tag of the search cell (none: not searchable), search-bar
// code, the text row of header and width.
struct list_column {
    const char* field;
    const char* tag;
    const char* code;
    const char* label;
};
// The position in this table is the column number in the grid's model. A column inserted or moved
// here shifts the constants below, the numbers 0, 1, 5 and 6 the delegate reads by, and the range
// 8 to 11 in header_click(). The four later guest_r entries only bring a cell into being; the
// delegate replaces their text with data of the guest file.
constexpr list_column list_columns[] = {
    {"regcode", nullptr, nullptr, "regcode"},   {"billed", nullptr, nullptr, "billed"},
    {"reg", "reg", "10", "reg"},                {"match1", "match1", "20", "match1"},
    {"arrival", "arrival", "30", "arrival"},    {"departure", "depart", "40", "departure"},
    {"guest_r", "guest_r", "50", "guest_r"},    {"guest_g", "guest_g", "60", "guest_g"},
    {"count", nullptr, nullptr, "path"},        {"number", nullptr, nullptr, "number"},
    {"st_hqbed", nullptr, nullptr, "st_hqbed"}, {"st_hqrtype", nullptr, nullptr, "st_hqrtype"},
    {"match2", "match2", "70", "match2"},       {"guest_r", nullptr, nullptr, "name2"},
    {"guest_r", nullptr, nullptr, "name3"},     {"guest_r", nullptr, nullptr, "zip_city"},
    {"guest_r", nullptr, nullptr, "guestcode"}, {"user", nullptr, nullptr, "user"},
    {"cdate", nullptr, nullptr, "cdate"},       {"wdate", nullptr, nullptr, "wdate"},
};
constexpr int guest_columns_from = 13;  // 0-based: columns 14-17 show the reservation guest
constexpr int jauto_column = 20;        // a column of no width carrying `jauto`
constexpr int ident_column = 21;        // one carrying `ident`
constexpr int beds_column = 10;         // the beds assigned, from the paths
constexpr int types_column = 11;        // the room types booked, from the paths

// The list grid: a search cell that takes the focus tells the search bar its code.
class reser_grid : public nelvgrid {
public:
    reser_grid(s_reser& form, QWidget* parent)
        : nelvgrid(QStringLiteral("NelvGrid1"), QStringLiteral("s_reser"), parent), form_(form)
    {
    }
    bool moved = false;  // a header was moved or resized: the click that ends it is none

    // A form never shown reads no rows for its list: the rows up to a record deep in the
    // order cost more than the whole drive of a hidden form. Its first showing reads them.
    void refresh_grid() override
    {
        // The skipped refresh is remembered in `stale`, and list_shown() makes up for it. Callers
        // can therefore refresh the grid of a hidden form freely.
        if (!form_.isVisible()) {
            stale = true;
            return;
        }
        stale = false;
        nelvgrid::refresh_grid();
    }
    bool stale = false;

protected:
    void header_clicked(int column) override
    {
        // The exchange clears the flag as it reads it, so a drag swallows one click and the next
        // one counts again.
        if (!std::exchange(moved, false))
            form_.header_click(column);
    }
    void column_entered(int column, int previous) override
    {
        nelvgrid::column_entered(column, previous);
        // Columns without a code, such as the counts or the guest's names, leave the search bar as
        // it was. For the others the code, its description and the input change together;
        // pos_sort_user() also empties the input, as the old text belonged to another field.
        if (column >= 0 && column < int(std::size(list_columns)) && list_columns[column].code) {
            form_.f_pos_sort->set_value(xbase::value(QString::fromLatin1(list_columns[column].code)));
            form_.d_pos_sort->set_value(xbase::value(form_.nelv1.code_descript(QStringLiteral("pos_sort"),
                                                                               xbase::value(form_.f_pos_sort->currentText()))));
            form_.pos_sort_user();
        }
    }

private:
    s_reser& form_;
};

// Texts and colours of the list's rows that are no plain field of the head.
class list_delegate : public QStyledItemDelegate {
public:
    // The delegate belongs to the form but keeps a reference to the grid's model, which it reads
    // by row and column number for figures other columns hold.
    list_delegate(s_reser& form, forms::cursor_model& model) : QStyledItemDelegate(&form), form_(form), model_(model) {}

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(o, index);
        const int row = index.row(), col = index.column();
        // A highlight of 0 means that no record is current, hence the second test: a row whose
        // record number came out as 0 would otherwise be painted as the current one.
        const bool current = model_.record_at(row) == model_.highlight() && model_.highlight() != 0;
        if (col == 0) {
            const QString code = model_.value_at(row, 0).is_text() ? model_.value_at(row, 0).text() : QString();
            o->text = code + QStringLiteral(" ") + reser_list::type_text(form_.regtype_array, code);
        } else if (col == 1) {
            const QString jauto = model_.value_at(row, jauto_column).is_text() ? model_.value_at(row, jauto_column).text() : QString();
            o->text = reser_list::billed_text(o->text, jauto);
        } else if (col == beds_column || col == types_column) {
            // The identity comes from the unseen column 21 of the same row, so the paths are
            // looked up without moving the reservation cursor.
            const xbase::value ident = model_.value_at(row, ident_column);
            const path_figures f = figures(ident.is_text() ? ident.text() : QString());
            // Zero is shown as an empty cell. Beds get a decimal only when they need one: 2 is
            // shown as "2", 2.5 as "2.5".
            if (col == types_column)
                o->text = f.types ? QString::number(f.types) : QString();
            else
                o->text = f.beds.is_zero() ? QString() : xbase::str(f.beds, 8, f.beds.round(0) == f.beds ? 0 : 1).trimmed();
        } else if (col >= guest_columns_from && col < guest_columns_from + 4) {
            // Column 6 is guest_r, the reservation guest; the offset from column 13 picks the
            // text, so column 15 asks guest_text() for 2, the postcode and city.
            const xbase::value g = model_.value_at(row, 6);
            o->text = guest_text(g.is_text() ? g.text() : QString(), col - guest_columns_from);
        }
        const xbase::value dep = model_.value_at(row, 5);
        const xbase::date departure = dep.is_datetime() ? dep.as_datetime().to_date() : xbase::date();
        const QString billed = model_.value_at(row, 1).is_text() ? model_.value_at(row, 1).text() : QString();
        // row_colors() counts columns from 1, the model from 0: the bill state, column 1 here, is
        // its column 2.
        const reser_list::colors c = reser_list::row_colors(current, departure, os::clock::today(), billed, col + 1);
        o->backgroundBrush = QBrush(c.back);
        o->palette.setColor(QPalette::Text, c.fore);
    }

private:
    struct path_figures {
        xbase::decimal beds;  // assigned (bedsbooked)
        int types = 0;        // room types with rooms booked (rtb + rtex)
    };
    // The figures of the reservation's stored paths.
    path_figures figures(const QString& ident) const
    {
        // Without the cursor or with a blank identity both figures stay zero and the cells empty.
        path_figures f;
        db::cursor* p = form_.session().find(QStringLiteral("s_reser_pl"));
        if (!p || ident.trimmed().isEmpty())
            return f;
        // Kept per room type across the paths, so a type counts once however many paths book it.
        // Two paths with rtb3 = 1 and one of them with rtb5 = 2 give 2 types, while their beds are
        // simply added up.
        std::array<bool, 15> booked{};
        // The seek finds the first path of the reservation and the loop stops at the first other
        // identity. This needs an order in which the paths of one reservation stand together.
        for (p->seek_fields({form_.corg, form_.cfirm, ident}); !p->eof() && p->text(QStringLiteral("ident")) == ident; p->skip()) {
            f.beds += p->number(QStringLiteral("bedsbooked"));
            for (int t = 1; t <= 15; ++t) {
                const QString n = QString::number(t);
                if ((p->number(QStringLiteral("rtb") + n) + p->number(QStringLiteral("rtex") + n)).sign() > 0)
                    booked[size_t(t - 1)] = true;
            }
        }
        f.types = int(std::count(booked.begin(), booked.end(), true));
        return f;
    }

    // name1 (else name2), name3, zip_city, guestcode of the reservation guest; empty when the
    // guest file has none.
    QString guest_text(const QString& guest, int which) const
    {
        db::cursor* g = form_.session().find(QStringLiteral("s_guestl"));
        db::cursor* h = form_.session().find(QStringLiteral("s_firm"));
        if (!g || !h || h->eof() || guest.trimmed().isEmpty())
            return {};
        // The guest number goes into the key as the reservation stores it, with its padding. The
        // blank test above trims a copy only; a trimmed number would not fit the exact seek.
        const QString key = framework::house_key::of_row(*h, "orgc", "firmc").key() + guest;
        if (!(g->seek(key, db::seek_mode::exact) && g->found()))
            return {};
        switch (which) {
        case 0: {
            const QString n1 = g->text(QStringLiteral("name1")).trimmed();
            return n1.isEmpty() ? g->text(QStringLiteral("name2")).trimmed() : n1;
        }
        case 1:
            return g->text(QStringLiteral("name3")).trimmed();
        case 2:
            // Where the guest file has no zip_city field the text is put together from zip and
            // city. The outer trim removes the separating blank when one of the two is empty.
            if (g->field_index(QStringLiteral("zip_city")) >= 0)
                return g->text(QStringLiteral("zip_city")).trimmed();
            return (g->text(QStringLiteral("zip")).trimmed() + QStringLiteral(" ") + g->text(QStringLiteral("city")).trimmed()).trimmed();
        default:
            return g->text(QStringLiteral("guestcode")).trimmed();
        }
    }

    s_reser& form_;
    forms::cursor_model& model_;
};

// The option group: a choice applies its selection, by click as by code.
class selection_group : public nelvoptiongroup {
public:
    selection_group(s_reser& form, QWidget* parent)
        : nelvoptiongroup(QStringLiteral("Nelvoptiongroup1"), 5, parent, {}, Qt::Horizontal), form_(form)
    {
        // Set before the buttons are connected and equal to the initial `applied`, so that the
        // first option is in force from the start without a run of apply_selection().
        set_value(xbase::value(1));
        for (int i = 1; i <= 5; ++i)
            QObject::connect(button(i), &QAbstractButton::clicked, this, [this](bool) { forms::confirm(*this); });
    }
    bool valid() override
    {
        const int v = int(value().number().to_int());
        // Confirming the option already in force does nothing, which spares a reload of the list;
        // a value below 1 means no choice. `applied` is set before the call, so a confirmation
        // raised during apply_selection() does not start it again.
        if (v >= 1 && v != applied) {
            applied = v;
            form_.apply_selection(v);
        }
        return true;
    }
    int applied = 1;

private:
    s_reser& form_;
};

// The order choice: remembers the code shown when it takes the focus; its confirmation
// applies a changed code; its enabled state follows the list.
class pos_sort_box : public nelvcombobox {
public:
    pos_sort_box(s_reser& form, QWidget* parent) : nelvcombobox(QStringLiteral("f_pos_sort"), parent), form_(form) {}
    void got_focus() override { form_.pos_sort_focus(currentText()); }
    bool valid() override
    {
        form_.pos_sort_chosen();
        return true;
    }

protected:
    // The base refresh is not called: the enabled state is decided in pos_sort_enabled() alone.
    void on_refresh() override { form_.pos_sort_enabled(); }

private:
    s_reser& form_;
};

// The search input: Enter searches; guests of the house's guest file can be dropped on it.
class pos_input_box : public nelvtextbox {
public:
    pos_input_box(s_reser& form, QWidget* parent) : nelvtextbox(QStringLiteral("f_pos_input"), parent), form_(form)
    {
        setAcceptDrops(true);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Enter on the main keys and on the number pad both search. The key is not passed on, so
        // the base class does not act on it as well.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            form_.pos_search();
            return;
        }
        nelvtextbox::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        nelvtextbox::focusInEvent(e);
        selectAll();
    }
    void on_refresh() override
    {
        nelvtextbox::on_refresh();
        // Set after the base refresh, so that edit mode has the last word: no search may move the
        // list away from a reservation being edited.
        setEnabled(!form_.reser_editmode());
    }
    void dragEnterEvent(QDragEnterEvent* e) override { accept_guest(e); }
    // Serves both enter and move, as QDragEnterEvent is a QDragMoveEvent. The answer depends on
    // the order code shown at that moment, so it is worked out anew for each event.
    void accept_guest(QDragMoveEvent* e)
    {
        if (reser_list::guest_drop_accepted(e->mimeData(), form_.guest_file_house(), form_.f_pos_sort->currentText()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override { accept_guest(e); }
    void dropEvent(QDropEvent* e) override
    {
        QString guest;
        // Checked again at the drop, this time taking the guest number out of the data. Nothing is
        // searched when the check fails.
        if (!reser_list::guest_drop_accepted(e->mimeData(), form_.guest_file_house(), form_.f_pos_sort->currentText(),
                                             &guest)) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        form_.guest_to_search(guest);
        form_.raise();
        form_.activateWindow();
    }

private:
    s_reser& form_;
};

}  // namespace

// --- pure parts ---------------------------------------------------------------------------

QString reser_list::type_text(const std::vector<std::pair<QString, QString>>& types, const QString& code)
{
    // Only the first two characters of the code count: "AB1" finds the entry "AB". Entries with an
    // empty code are passed over, since they would otherwise match a reservation without a code.
    // No match gives an empty text.
    for (const auto& [c, d] : types)
        if (!c.isEmpty() && c == code.left(2))
            return d;
    return {};
}

namespace {
// The bill state's letter (blank for none).
QChar billed_letter(const QString& billed) { return billed.isEmpty() ? QChar(u' ') : billed.front(); }
}  // namespace

// With jauto "M" the text shrinks to the state's first letter and an M: "O" becomes "OM", no state
// becomes a blank and "M". The letter stays in front, where it can be read as without the mark.
QString reser_list::billed_text(const QString& billed, const QString& jauto)
{
    return jauto.trimmed() == QLatin1String("M") ? QString(billed_letter(billed)) + QStringLiteral("M") : billed;
}

// The current row wins over a past departure, and a departure today is not yet past. In column 2
// the bill state then replaces the background of either. A row that left yesterday with state "O"
// is grey with a red cell; the current row with state "X" is blue with a green cell and white
// text.
reser_list::colors reser_list::row_colors(bool current, xbase::date departure, xbase::date today, const QString& billed,
                                          int column)
{
    colors c{QColor(255, 255, 255), QColor(0, 0, 0)};
    if (current)
        c = {QColor(0, 0, 255), QColor(255, 255, 255)};
    else if (!departure.empty() && departure < today)
        c.back = QColor(224, 224, 224);
    if (column == 2) {
        const QString b(billed_letter(billed));
        if (b == QLatin1String("O"))
            c.back = QColor(255, 0, 0);
        else if (b == QLatin1String("X"))
            c.back = QColor(0, 255, 0);
        else if (b != QLatin1String(" "))
            c.back = QColor(255, 255, 0);
        if (b != QLatin1String(" "))
            c.fore = current ? QColor(255, 255, 255) : QColor(0, 0, 0);
    }
    return c;
}

// Takes a drag that carries a guest, while the search bar stands on a guest code, and from the
// same guest file as the house's: a number from another file could name a different guest. `guest`
// is written only on acceptance and may be null when just the answer is wanted.
bool reser_list::guest_drop_accepted(const QMimeData* data, const QString& guest_file_house, const QString& code,
                                     QString* guest)
{
    QString house, number;
    if (!forms::read_guest_drag(data, house, number))
        return false;
    if (code.trimmed() != QLatin1String("50") && code.trimmed() != QLatin1String("60"))
        return false;
    if (house != guest_file_house)
        return false;
    if (guest)
        *guest = number;
    return true;
}

// The codes do not follow the option numbers: option 2 selects "4", option 3 selects "1", option 5
// selects "3". Option 1 and numbers outside 1 to 5 give the blank, which stands for no selection.
QString reser_list::selection_code(int option)
{
    static const char* const codes[] = {" ", "4", "1", "2", "3"};
    return option >= 1 && option <= 5 ? QString::fromLatin1(codes[option - 1]) : QStringLiteral(" ");
}

// A prefix already there is taken off first, so the result does not depend on the form the tag
// comes in: "t_reg" without a selection gives "reg", and "t_reg" with one stays "t_reg". An empty
// tag, "no" and "lkey" have no selection variant and come back without the prefix.
QString reser_list::order_for(const QString& tag, bool selection)
{
    const QString plain = tag.startsWith(QLatin1String("t_"), Qt::CaseInsensitive) ? tag.mid(2) : tag;
    if (plain.isEmpty() || plain.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0 ||
        plain.compare(QLatin1String("lkey"), Qt::CaseInsensitive) == 0)
        return plain;
    return selection ? QStringLiteral("t_") + plain : plain;
}

// --- building -------------------------------------------------------------------------------

void s_reser::build_list(QWidget* page)
{
    auto* g = new reser_grid(*this, page);
    grid = g;
    forms::form_builder build = page_builder(*this);
    build.set_grid(grid);
    // The columns are added in table order, so the 20 entries take the numbers 0 to 19 and the two
    // hidden ones after them 20 and 21, as jauto_column and ident_column expect.
    for (const list_column& col : list_columns) {
        nelvingrid& cell = build.add_column(QString::fromLatin1(col.field), col.tag ? QString::fromLatin1(col.tag) : QString());
        cell.header = QString::fromLatin1(col.label);
        if (col.tag) {
            // The match fields are searched in upper case, as pos_search() does with its own
            // input.
            cell.upper = QLatin1String(col.field).startsWith(QLatin1String("match"));
            cell.ctot = QLatin1String(col.tag) == QLatin1String("arrival") || QLatin1String(col.tag) == QLatin1String("depart");
        }
    }
    // read along for the rows' texts, never shown
    for (const char* hidden : {"jauto", "ident"})
        build.add_column(QString::fromLatin1(hidden), {}, 0).header = QStringLiteral("*no");
    grid->setItemDelegate(new list_delegate(*this, grid->model_()));
    options = new selection_group(*this, page);
    build.place(*page, forms::stack({forms::fill(grid), forms::widget(options)}));

    QHeaderView* h = grid->horizontalHeader();
    h->setSectionsMovable(true);
    connect(h, &QHeaderView::sectionMoved, this, [g] { g->moved = true; });
    // Widths set by code raise this signal too. Only a resize with a mouse button down is a drag;
    // otherwise the flag would stay set and swallow the next real click.
    connect(h, &QHeaderView::sectionResized, this, [g] {
        if (QApplication::mouseButtons() != Qt::NoButton)
            g->moved = true;
    });
}

void s_reser::list_shown()
{
    // The cast holds because build_list() makes the grid as a reser_grid. The form has to be
    // visible by now: refresh_grid() would otherwise skip the rows again and leave `stale` set.
    if (auto* g = static_cast<reser_grid*>(grid); g && g->stale)
        g->refresh_grid();
}

void s_reser::header_click(int column)
{
    // The columns from 13 on, the guest's texts as well as user and the two dates, do not react to
    // a click.
    if (column < 0 || column >= int(std::size(list_columns)) || column >= guest_columns_from)
        return;
    const list_column& col = list_columns[column];
    if (column >= 8 && column <= 11)
        return;  // counts: no order of their own
    db::cursor& r = session().at(QStringLiteral("s_reser"));
    // Compared before setorder() below changes the order. In a selection the comparison is with
    // the t_ variant: with option 3 chosen, a click on "arrival" is new unless "t_arrival" is
    // already set.
    const bool new_order =
        col.tag && r.order().compare(reser_list::order_for(QString::fromLatin1(col.tag), options_value() > 1), Qt::CaseInsensitive) != 0;
    grid->setFocus();
    // The row is kept and only the column changes; without a current row the first one is taken,
    // as its index would be -1.
    grid->setCurrentIndex(grid->model_().index(std::max(0, grid->currentIndex().row()), column));
    if (nelvingrid* cell = grid->cell(column))
        cell->setorder();
    // A new order starts at its first record. A click on the column that already orders the list
    // leaves the record where it is.
    if (new_order && btns)
        btns->cmdtop_click();
}

int s_reser::options_value() const { return options ? int(options->value().number().to_int()) : 1; }

void s_reser::build_search_bar(QWidget* host)
{
    pos_sort = new nelvprompt(QStringLiteral("pos_sort"), host);
    f_pos_sort = new pos_sort_box(*this, host);
    d_pos_sort = new nelvdescript(QStringLiteral("d_pos_sort"), host);
    pos_input = new nelvprompt(QStringLiteral("pos_input"), host);
    pos_input->secondprops = QStringLiteral("f_pos_input");
    pos_input->hide();
    f_pos_input = new pos_input_box(*this, host);
    f_button_g = new QPushButton(host);
    f_button_g->setObjectName(QStringLiteral("f_button_g"));
    f_button_g->setIcon(QIcon(QStringLiteral("iconsnew/family_1.bmp")));
    f_button_g->setText(QStringLiteral("..."));
    desk_api::guest_picker::wire(*f_button_g, [this] { guest_button(); }, [this] { guest_button(); });
    using forms::widget;
    page_builder(*this).place(*host, forms::row(QString(), {widget(pos_sort), widget(f_pos_sort), widget(d_pos_sort).stretch(1),
                                                            widget(pos_input), widget(f_pos_input).stretch(1), widget(f_button_g)})
                                         .margins(0, 0, 0, 0));
    // Filling the choice waits for the form's start. A default for "pos_sort" wins over the first
    // entry of the list, and the description and the input are set up last because both read the
    // code then shown.
    on_start([this] {
        f_pos_sort->fill();
        const xbase::value first = nelv1.default_value(QStringLiteral("pos_sort"), xbase::value(QString()));
        if (nelv1.default_st && first.is_text())
            f_pos_sort->set_value(first);
        else if (f_pos_sort->list_count() > 0)
            f_pos_sort->setCurrentIndex(0);
        d_pos_sort->set_value(xbase::value(nelv1.code_descript(QStringLiteral("pos_sort"), xbase::value(f_pos_sort->currentText()))));
        pos_sort_user();
    });
}

// --- the search bar -------------------------------------------------------------------------

void s_reser::pos_sort_focus(const QString& code) { shown_code_ = code; }

// Undoes what the previous code left on the input before setting up the new one, so that no mask,
// alignment or date kind carries over. The text is emptied as well. An unknown code ends with a
// plain left-aligned text input.
void s_reser::pos_sort_user()
{
    auto* in = static_cast<nelvtextbox*>(f_pos_input);
    in->control_source.clear();
    in->format.clear();
    in->inputmask.clear();
    in->setInputMask(QString());
    in->alignright = 0;
    in->value_kind = xbase::kind::text;
    in->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    in->clear();
    const order_code* oc = find_code(f_pos_sort->currentText());
    // The prompt bears the searched field's name only while start_prompt() runs, and then gets its
    // own back, so that it can still be found as pos_input.
    pos_input->setObjectName(oc ? QString::fromLatin1(oc->prompt) : QStringLiteral("pos_input"));
    pos_input->start_prompt();
    pos_input->setObjectName(QStringLiteral("pos_input"));
    pos_input->hide();
    if (!oc)
        return;
    switch (oc->input) {
    case order_code::right:
        in->alignright = 10;
        in->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case order_code::mask10:
        in->setInputMask(QString(10, u'X'));
        in->setMaxLength(10);
        break;
    case order_code::mask20:
        in->setInputMask(QString(20, u'X'));
        in->setMaxLength(20);
        break;
    case order_code::date:
        in->value_kind = xbase::kind::date;
        in->format = QStringLiteral("D");
        // Choosing a date order also forgets the last date searched. The box is given an empty
        // date and then cleared, so that it starts out blank.
        date = xbase::value(xbase::date());
        in->set_value(date);
        in->clear();
        break;
    }
}

void s_reser::pos_sort_chosen()
{
    const QString code = f_pos_sort->currentText();
    // Leaving the choice without a change must not reorder the list, so the code is compared with
    // the one noted when the choice took the focus.
    if (code == shown_code_)
        return;
    shown_code_ = code;
    pos_sort_user();
    if (const order_code* oc = find_code(code)) {
        db::cursor& r = session().at(QStringLiteral("s_reser"));
        session().select(r);
        // The record is noted before the order changes and sought again by number afterwards: the
        // same reservation stays current and only its neighbours change.
        const long long rec = r.eof() ? 0 : r.recno();
        r.set_order(reser_list::order_for(QString::fromLatin1(oc->tag), options_value() > 1));
        if (rec > 0)
            r.go_record(rec);
        grid->refresh_grid();
        // Read from the cursor after the refresh; 0 takes the highlight away when there is no
        // current record.
        grid->model_().set_highlight(r.eof() ? 0 : r.recno());
        if (btns) {
            btns->leave_ends(true);
            btns->navrefresh();
        }
    }
    d_pos_sort->set_value(xbase::value(nelv1.code_descript(QStringLiteral("pos_sort"), xbase::value(code))));
}

void s_reser::pos_sort_enabled()
{
    db::cursor& r = session().at(QStringLiteral("s_reser"));
    const int col = grid ? grid->current_column() : -1;
    const bool cell_has_search =
        pages_ && pages_->active_page() == forms::list_page && grid && grid->hasFocus() && col >= 0 && col < int(std::size(list_columns)) && list_columns[col].tag;
    // The order choice is off while a searchable list cell has the focus, while a selection other
    // than option 1 is in force, while the order is "no", and in edit mode.
    const bool off = cell_has_search || options_value() != 1 || r.order().compare(QLatin1String("no"), Qt::CaseInsensitive) == 0;
    f_pos_sort->setEnabled(!off && !reser_editmode());
}

void s_reser::pos_search()
{
    const order_code* oc = find_code(f_pos_sort->currentText());
    if (!oc)
        return;
    db::cursor& r = session().at(QStringLiteral("s_reser"));
    db::cursor* h = session().find(QStringLiteral("s_firm"));
    // The t_ orders carry the selection code between the house and the field, so the key needs it
    // there too. With a plain order it stays empty.
    const QString sel = r.order().startsWith(QLatin1String("t_"), Qt::CaseInsensitive) && h && !h->eof()
                            ? h->text(QStringLiteral("select"))
                            : QString();
    auto* in = static_cast<nelvtextbox*>(f_pos_input);
    QString value;
    if (oc->input == order_code::date) {
        // Confirmed first, so that the text just typed becomes the value read on the next line.
        forms::confirm(*in);
        date = in->value();
        // Dates are sought in the form year, month, day: 24 December 2025 becomes "20251224". A
        // value that is no date leaves only the house and the selection code to seek.
        value = date.is_date() ? xbase::dtos(date.as_date()) : QString();
    } else if (oc->input == order_code::right) {
        // The number is padded to the width of the field, as the order holds it; the digits alone
        // would be compared with leading blanks and miss.
        value = r.right_aligned(QString::fromLatin1(oc->prompt), in->text());
    } else {
        value = xbase::upper(in->text());
        // Trailing blanks go, so that a beginning is enough: "MIL" followed by blanks is sought as
        // "MIL" and can stop at "MILLER".
        while (value.endsWith(u' '))
            value.chop(1);
    }
    // The start of the text is left selected, so that the next search can be typed over it.
    in->setSelection(0, 10);
    session().select(r);
    // the typed beginning of the order's first part after the house, sought inside the
    // refresh's read transaction
    const QString key = r.key_of({corg, cfirm}) + sel + value;
    if (btns) {
        btns->leave_ends(true);
        btns->navrefresh_after([&] { r.seek(key); });
    } else {
        r.seek(key);
    }
}

void s_reser::guest_to_search(const QString& guest)
{
    // Under another order the number would be sought as a date or a match text, so it is dropped
    // without a search.
    const QString code = f_pos_sort->currentText().trimmed();
    if (code != QLatin1String("50") && code != QLatin1String("60"))
        return;
    f_pos_input->setText(guest.trimmed());
    pos_search();
}

// When the house row names no guest file of its own, neither org nor firm, the form's house itself
// is the guest file's house.
QString s_reser::guest_file_house() const { return cfirmc().isEmpty() && corgc().isEmpty() ? form_house().key() : guest_house_key().key(); }

// The opened form is held in a QPointer, which turns null by itself when that form is destroyed.
void s_reser::guest_button()
{
    // The guest form of the house's guest file, picking into the search input.
    guest_form = desk_api::guest_picker::open(*f_button_g, *this, QStringLiteral("f_pos_input"));
}

// --- the selections of the list ---------------------------------------------------------------

// The list shows the form's house alone and, in a selection, that selection's rows alone:
// each list order keeps to the key range of the house (plain tags) or of the house and the
// selection code (the t_ tags), also for the grid's counts, its scroll bar and the bar's ends.
void s_reser::scope_list()
{
    db::cursor* r = session().find(QStringLiteral("s_reser"));
    if (!r)
        return;
    db::cursor* h = session().find(QStringLiteral("s_firm"));
    const QString house = form_house().key();
    const QString code = h && h->on_row() ? h->text(QStringLiteral("select")).trimmed() : QString();
    const QString scope = house + code;
    // Nothing is done while house and code are unchanged, so the call can be repeated cheaply. The
    // house is repeated behind the bar, so that two houses whose key and code join to the same
    // text are still told apart.
    if (scope + u'|' + house == list_scope_)
        return;
    list_scope_ = scope + u'|' + house;
    for (const list_column& col : list_columns)
        if (col.tag) {
            const QString tag = QString::fromLatin1(col.tag);
            // Both variants of an order are set at once: the plain one to the house, the t_ one to
            // house and code. Without a code the two ranges are the same. For a house key "0101"
            // and code "2" they are "0101" and "01012".
            r->set_scope(house, house, tag);
            r->set_scope(scope, scope, reser_list::order_for(tag, true));
        }
}

void s_reser::apply_selection(int option)
{
    db::session& s = session();
    db::cursor& r = s.at(QStringLiteral("s_reser"));
    db::cursor* h = s.find(QStringLiteral("s_firm"));
    const QString code = reser_list::selection_code(option);
    const bool selection = option > 1;
    if (h && !h->eof())
        h->replace(QStringLiteral("select"), code);  // the buffer only: never saved
    // Has to follow the replace above, since it reads the selection code back from the house row.
    scope_list();
    // The cells carry the order a header click or a cell search sets. Left on the plain tags, a
    // click on a header would lead out of the selection.
    for (int i = 0; i < int(std::size(list_columns)); ++i)
        if (list_columns[i].tag)
            grid->cell(i)->cOrderTag = reser_list::order_for(QString::fromLatin1(list_columns[i].tag), selection);
    // Painting is held until the end of the method, so that the first record, visited only on the
    // way, does not flash up.
    setUpdatesEnabled(false);
    const bool empty = r.order().compare(QLatin1String("no"), Qt::CaseInsensitive) == 0;
    // Order "no" says nothing about the order the user had, so that one is asked from the button
    // bar. order_for() then adds or removes the prefix: "t_arrival" goes back to "arrival" with
    // option 1.
    const QString base = empty && btns ? btns->orgoldorder() : r.order();
    // Noted before set_order() and go_top() move the cursor; 0 when there is no current record to
    // return to.
    const long long rec = r.eof() || r.bof() ? 0 : r.recno();
    r.set_order(reser_list::order_for(base.isEmpty() ? QStringLiteral("reg") : base, selection));
    s.select(r);
    // the list's order keeps to the house and the selection (scope_list): its first row
    r.go_top();
    if (rec > 0) {
        // Back to the reservation shown when the selection holds it.
        const long long here = r.eof() ? 0 : r.recno();
        // The old record may exist and still lie outside the selection, so reaching it is not
        // enough: in_scope() decides, and if it fails the first row of the selection becomes
        // current.
        if (!(r.go_record(rec) && r.in_scope()) && here > 0)
            r.go_record(here);
    }
    grid->refresh_grid();
    if (btns) {
        btns->leave_ends(true);
        btns->navrefresh();
    }
    setUpdatesEnabled(true);
}

}  // namespace reservation
