/*
 * Builds and drives a reservation search bar: entry fields bound to the single row of the work
 * table w_search, over a read-only grid of the search's result table. Fields write into that row,
 * request() reads it back, and fillgrid() runs the search and refreshes the grid, so a value still
 * being typed has to be confirmed before it counts. start_bar() has to run once after
 * construction: it presets the fields and sets started_, and until then neither refresh_form() nor
 * a window activation searches. open_in() keeps one bar in a dock widget, which the_dock() shares
 * with the closing code.
 */
#include "desklists/m_searchtool.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QPointer>
#include <QScrollBar>

#include "desk_api/reser_menu.h"
#include "framework/forms/cell_column.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/grid_delegate.h"
#include "framework/forms/i_check.h"
#include "framework/forms/i_checkin.h"
#include "framework/forms/i_checkout.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvtextbox.h"
#include "desk_api/walk_ins.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace desklists {

namespace {

const QString bar_alias = QStringLiteral("w_search");
const QString result_alias = QString::fromLatin1(engines::desklists::reser_search::result_alias);

// Holds the dock of the open bar. A QPointer turns null by itself once the dock is destroyed, so
// after a close open_in() finds nothing here and builds a new bar instead of using a dangling
// pointer.
QPointer<QDockWidget>& the_dock()
{
    static QPointer<QDockWidget> d;
    return d;
}

// Stored colours are red + green * 256 + blue * 65536; 0 keeps the grid's own.
QColor colour_of(long long c)
{
    // Each part is masked to 0..255 and higher bits are ignored. For example 33023 is 255 + 128 *
    // 256, which gives red 255, green 128 and blue 0.
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

// Column indexes of the result grid, in the same order as the columns array in the constructor.
// The delegate and the mouse handlers compare against them, so a column added or moved there has
// to be added or moved here too.
enum column_no { c_regcode, c_text, c_path, c_checkin, c_arrival, c_departure, c_nights, c_number, c_room, c_city };

// The cells the bar shows beside what is stored: the type with its description, the
// matchcode in the reservation's colours, the room cut to six characters.
class search_delegate : public forms::grid_delegate {
public:
    search_delegate(nelvgridbase& grid, std::function<QString(const QString&)> regcode_text)
        : forms::grid_delegate(&grid), grid_(grid), regcode_text_(std::move(regcode_text))
    {
    }
    // The base class fills the option first and this then overrides parts of it, so only the
    // painted cell changes and the stored value stays as it is. Without a source cursor the base
    // result is kept.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        forms::grid_delegate::initStyleOption(o, i);
        db::cursor* c = grid_.source();
        if (!c)
            return;
        if (i.column() == c_regcode) {
            // The cell's first two characters are the code; the callback answers with the code
            // padded to its field width, a space and the description.
            o->text = regcode_text_(o->text.left(2));
        } else if (i.column() == c_room) {
            o->text = o->text.left(6);
        } else if (i.column() == c_text) {
            // Reads a field of the row being painted, which need not be the current one. Null or
            // text values count as 0, and so as no colour.
            const auto number = [&](const char* field) {
                const xbase::value v = grid_.model_().field_at(i.row(), c->field_index(QString::fromLatin1(field)));
                return v.is_null() || v.is_text() ? 0LL : v.number().to_int();
            };
            const long long back = number("bgcolor"), fore = number("fgcolor");
            // With neither colour above 0 the base class's colours stay.
            if (back > 0 || fore > 0) {
                o->backgroundBrush = colour_of(back);
                o->palette.setColor(QPalette::Text, colour_of(fore));
                // A selected cell keeps the reservation's own text colour and gets a darker shade
                // of its background, so the selection shows without hiding the colour.
                o->palette.setColor(QPalette::HighlightedText, colour_of(fore));
                o->palette.setColor(QPalette::Highlight, colour_of(back).darker(130));
            }
        }
    }

private:
    nelvgridbase& grid_;
    std::function<QString(const QString&)> regcode_text_;
};

}  // namespace

m_searchtool::m_searchtool() : nelvform(QStringLiteral("m_searcht")), search_(std::make_unique<engines::desklists::reser_search>(session()))
{
    // close() must not delete the bar itself: once docked it is a child of its dock widget, and
    // the on_close handler below deletes that dock, which takes the bar with it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // the tables the bar reads; the query names them, the house button reads s_firm
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_reser"), QStringLiteral("s_reser"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_reser_p"), QStringLiteral("s_reser_p"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_guest"), QStringLiteral("s_guest"), QStringLiteral("lkey"));
    db::cursor& w = session().create_work(bar_alias, db::table_def::parse(QStringLiteral("table w_search\n"
                                                                                         "field date T\nfield stype C 2\n"
                                                                                         "field string C 29\nfield moredays L\n"),
                                                                          QStringLiteral("temp")));
    // The fields are bound to this one row, and request() reads the same row, so it has to exist
    // before the form is built.
    w.append();
    // The result table is created before the grid, because every grid column below names one of
    // its fields. w_search is then selected again.
    engines::desklists::reser_search::create_result(session());
    session().select(w);

    using namespace forms;
    nelvcmdbutton* cmdClose = nullptr;
    nelvcmdbutton* cmd_inc = nullptr;
    nelvcmdbutton* cmd_dec = nullptr;
    nelvcmdbutton* cmdfind = nullptr;
    cmdfirm_ = new nelvcmdfirm(*this, this);
    cmdfirm_->setObjectName(QStringLiteral("cmdfirm"));
    // The house button can be used only while the user's g_r_firm flag is off.
    cmdfirm_->setEnabled(!framework::g().user.g_r_firm);
    // Wide enough for a text of 24 characters, eight for the number part and sixteen for a name,
    // plus 24 pixels.
    cmdfirm_->setMinimumWidth(cmdfirm_->fontMetrics().horizontalAdvance(QStringLiteral("000/000 ") + QString(16, u'n')) + 24);
    const auto search_now = [this] { fillgrid(); };
    form_builder(*this, nullptr, bar_alias)
        .place(*this,
               stack({row(QString(), {row(QStringLiteral("date"), {forms::text(QStringLiteral("date")).fixed_width(130).into(i_date).then<nelvtextbox>([](nelvtextbox* box) {
                                          box->calendar_enabled = false;
                                      })}),
                                      make<nelvcmdbutton>(QStringLiteral("cmdClose")).into(cmdClose), widget(cmdfirm_),
                                      make<nelvcmdbutton>(QStringLiteral("cmd_inc")).into(cmd_inc).fixed_width(26),
                                      make<nelvcmdbutton>(QStringLiteral("cmd_dec")).into(cmd_dec).fixed_width(26),
                                      row(QStringLiteral("stype"), {picker(QStringLiteral("stype")).width(60)}),
                                      row(QStringLiteral("string"), {forms::text(QStringLiteral("string")).fixed_width(200).into(i_string).entered(search_now).valid(search_now)
                                          .then<nelvtextbox>([](nelvtextbox* w) {
                                              // typed in upper case, as matchcodes and rooms are kept
                                              auto* box = w;
                                              // textEdited is emitted for typing but not for
                                              // setText, so the correction does not call this
                                              // handler again. setText moves the cursor to the
                                              // end, hence the restore: typing x after the A of
                                              // ABC leaves the cursor at 2, setText would put it
                                              // at 4, and it goes back to 2.
                                              QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& t) {
                                                  const QString up = t.toUpper();
                                                  if (up != t) {
                                                      const int at = box->cursorPosition();
                                                      box->setText(up);
                                                      box->setCursorPosition(at);
                                                  }
                                              });
                                          })}),
                                      row(QStringLiteral("moredays"), {check(QStringLiteral("moredays")).into(i_moredays).valid(search_now)}),
                                      make<nelvcmdbutton>(QStringLiteral("cmdfind")).into(cmdfind), stretch()}),
                      widget([this](QWidget* host) -> QWidget* {
                          // The grid is made while the layout is being placed; everything below
                          // relies on grid_ being set by then.
                          grid_ = new nelvgridbase(QStringLiteral("M_searchgrid1"), result_alias, host, QStringLiteral("m_searchgrid"));
                          return grid_;
                      }).stretch(1)})
                   .margins(2, 2, 2, 2));

    // the result grid: ten columns over w_arrive, read only
    const struct {
        const char* name;
        const char* field;
        const char* header;
        int width;
    } columns[] = {{"Column1", "regcode", "regcode", 110}, {"Column2", "text", "arrivelist", 170},
                   {"Column3", "path", "pathno", 40},      {"Column4", "checkio", "checkin", 24},
                   {"Column5", "arrival", "arrival", 110}, {"Column6", "departure", "departure", 110},
                   {"Column7", "nights", "nights", 40},    {"Column8", "number", "number", 40},
                   {"Column9", "boardtype", "room", 50},   {"Column10", "pathinfo", "cityname", 220}};
    for (const auto& c : columns) {
        const QString source = result_alias + u'.' + QString::fromLatin1(c.field);
        if (QLatin1String(c.field) == QLatin1String("checkio")) {
            auto& cells = grid_->add_column<forms::cell_column>(QString::fromLatin1(c.name), source, c.width);
            cells.header = QString::fromLatin1(c.header);
            cells.add_cell<i_check>();
            cells.add_cell<i_checkin>();
            cells.add_cell<i_checkout>();
            // Picks the control for each value: 1 shows i_checkin, 8 shows i_checkout, and
            // everything else, blank or non-text included, shows i_check. Trailing blanks are
            // trimmed first, so a padded 1 still matches.
            cells.dynamic_current_control = [](const xbase::value& v) {
                const QString s = v.is_text() ? xbase::rtrim(v.text()) : QString();
                return s == QLatin1String("1") ? QStringLiteral("i_checkin")
                       : s == QLatin1String("8") ? QStringLiteral("i_checkout")
                                                 : QStringLiteral("i_check");
            };
        } else {
            grid_->add(QString::fromLatin1(c.name), source, c.width).header = QString::fromLatin1(c.header);
        }
    }
    // Fields without a column of their own that are still needed for each row: the delegate paints
    // with the two colours, and open_row() identifies the reservation by ident and position.
    grid_->model_().also_read({QStringLiteral("bgcolor"), QStringLiteral("fgcolor"), QStringLiteral("ident"),
                               QStringLiteral("position")});
    // The description is looked up at painting time, so a later build_regcodes() shows with the
    // next repaint and the delegate need not be replaced.
    grid_->setItemDelegate(new search_delegate(*grid_, [this](const QString& code) { return regcode_text(code); }));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->verticalHeader()->setDefaultSectionSize(row_height);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == c_text)
            open_row(false);
    });
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex i = grid_->indexAt(at);
        if (i.isValid() && i.column() == c_text) {
            // open_row() works on the current record, not on a grid index, so the row under the
            // mouse has to become current before the menu opens. The point is relative to the
            // viewport and is mapped from there.
            grid_->model_().go_row(i.row());
            open_row(true, grid_->viewport()->mapToGlobal(at));
        }
    });

    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    // Find takes the cash program's new walk-ins first
    connect(cmdfind, &QPushButton::clicked, this, [this] {
        desk_api::import_walk_ins();
        fillgrid();
    });
    connect(cmd_inc, &QPushButton::clicked, this, [this] { grow(); });
    connect(cmd_dec, &QPushButton::clicked, this, [this] { shrink(); });
    // the house button's own click asks the picker and switches; the search follows in
    // refresh_form, which the switch runs while it shows the new house

    on_start([this, cmdClose, cmd_inc, cmd_dec, cmdfind] {
        // nelv1 supplies the texts of the buttons and the type descriptions. The types are read
        // here so that they are ready before start_bar() makes its first search.
        for (nelvcmdbutton* b : {cmdClose, cmd_inc, cmd_dec, cmdfind})
            b->init_texts(nelv1);
        cmdfirm_->init_texts(nelv1);
        build_regcodes();
        resize_bar();
    });
    // closing the bar releases its dock, and with it the bar
    on_close({}, [this] {
        // Only the dock that holds this very bar is released; a bar opened without the dock leaves
        // another bar's dock alone. The delete is deferred because the bar, a child of the dock,
        // is still handling its own close.
        if (QDockWidget* d = the_dock(); d && d->widget() == this)
            d->deleteLater();
    });
    // Enter searches (in the grid it opens the row), Escape closes the bar
    const auto enter = [this] {
        if (grid_->hasFocus()) {
            open_row(false);
            return;
        }
        // the field typed in takes its value first (the text searches as it is confirmed)
        const int before = searches_;
        // Confirming a field can already search through its valid handler, which raises searches_.
        // If the count went from 4 to 5 the result is current; if it is still 4, as after the date
        // field, which has no such handler, the search is run below. This avoids searching twice
        // for one key press.
        if (auto* c = dynamic_cast<forms::form_control*>(focusWidget()); c && c->widget() != grid_)
            forms::confirm(*c);
        if (searches_ == before)
            fillgrid();
    };
    set_dialog_keys({.enter = enter, .buttons = false, .plain_enter = false});
}

// Brings a new bar to its first result. The order matters: the form is started, walk-ins are
// imported, the fields are preset and shown, and only then is the search run, once.
void m_searchtool::start_bar()
{
    start();
    desk_api::import_walk_ins();  // the cash program's new walk-ins before the first search
    // now, the rule's search type and more-days, shown before the first search
    db::cursor& row = session().at(bar_alias);
    row.replace(QStringLiteral("date"), xbase::datetime::from_qdatetime(QDateTime::currentDateTime()));
    // Without a default of its own the search type is two blanks.
    const xbase::value type = nelv1.default_value(QStringLiteral("stype"), xbase::value(QStringLiteral("  ")));
    if (forms::form_control* stype = forms::find_control(this, QStringLiteral("i_stype")); stype && type.is_text())
        forms::input(*stype, type);  // its description with it
    // The default arrives as a number while the field is logical: 0 or a non-numeric value gives
    // false, any other whole number, such as 1, gives true.
    const xbase::value more = nelv1.default_value(QStringLiteral("moredays"), xbase::value(xbase::decimal(0)));
    row.replace(QStringLiteral("moredays"), xbase::value(more.is_numeric() && more.number().to_int() != 0));
    nelvform::refresh_form();
    // From here on a house switch and a window activation may search. Set earlier, they could have
    // run a search on fields not yet preset.
    started_ = true;
    fillgrid();
}

m_searchtool::~m_searchtool() = default;

// Looked up by alias on every call, so no reference to the table is kept between calls.
db::cursor& m_searchtool::result() const { return session().at(result_alias); }

// Reads the reservation types with their descriptions, for the grid's first column and for the
// search. Runs at the start and again from fillgrid() when the installation's root has changed.
void m_searchtool::build_regcodes()
{
    // the types of the installation's default house's pool, whatever house the bar shows
    nelv& defaults = nelv1;
    const framework::house_key house = framework::house_key::program();
    // This is the shared nelv1, not a copy, so its house has to be set back to corg and cfirm
    // after the loop; an early return in between would leave the wrong house set.
    defaults.set_house(house.org(), house.firm());
    std::vector<std::pair<QString, QString>> codes;
    regcodes_.clear();
    if (defaults.code_list(QStringLiteral("SR"), QStringLiteral("regcode"))) {
        // The first call already stands on an entry, so that entry is handled before the next is
        // asked for. If the first call finds nothing, the map stays empty and the search receives
        // an empty list.
        do {
            const QString code = defaults.c_code().text(QStringLiteral("code")).left(2);
            const QString text = defaults.code_descript(QStringLiteral("regcode"), code);
            codes.emplace_back(code, text.trimmed().isEmpty() ? QString() : text);
            // The key is padded to the width of the regcode field in s_reser. regcode_text() pads
            // the same way before it looks up; unpadded keys would miss shorter codes.
            regcodes_[session().padded(QStringLiteral("s_reser"), QStringLiteral("regcode"), code)] = xbase::rtrim(text.trimmed().isEmpty() ? QString() : text);
        } while (defaults.code_list(QStringLiteral("NR"), QStringLiteral("regcode")));
    }
    defaults.set_house(corg, cfirm);
    engines::desklists::reser_search::fill_regcodes(session(), codes);
    // Remembers which installation the types came from; fillgrid() compares against this.
    searched_root_ = session().inst().root();
}

// Gives the padded code, a space and the description. A code without an entry shows only itself
// and the space.
QString m_searchtool::regcode_text(const QString& code) const
{
    const QString stored = session().padded(QStringLiteral("s_reser"), QStringLiteral("regcode"), code);
    const auto it = regcodes_.find(stored);
    return stored + u' ' + (it == regcodes_.end() ? QString() : it->second);
}

// Collects the search's input from the w_search row, not from the controls. A date that is no
// datetime becomes an empty one, and a more-days value that is not logical counts as false.
engines::desklists::reser_search::request m_searchtool::request() const
{
    db::cursor& row = session().at(bar_alias);
    engines::desklists::reser_search::request r;
    r.house = form_house();
    const xbase::value moment = row.get(QStringLiteral("date"));
    r.moment = moment.is_datetime() ? moment.as_datetime() : xbase::datetime{};
    r.stype = row.text(QStringLiteral("stype"));
    r.text = row.text(QStringLiteral("string"));
    const xbase::value more = row.get(QStringLiteral("moredays"));
    r.moredays = more.is_logical() && more.logical();
    return r;
}

// The one place where the search is run; every trigger, from the Find button to a house switch,
// ends up here.
void m_searchtool::fillgrid()
{
    // a switch of installation reads the types again from the tables now open
    if (searched_root_ != session().inst().root())
        build_regcodes();
    // Override cursors are stacked, so this call needs exactly one restoreOverrideCursor at the
    // end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The former state is kept and put back, so a caller that had already switched painting off
    // does not find it on again.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    search_->run(request());
    // Lets the Enter handler see that confirming a field has already searched.
    ++searches_;
    // The grid takes over the new result first; only then does row 0 mean its first record.
    grid_->refresh_grid();
    grid_->model_().go_row(0);
    setUpdatesEnabled(updates);
    QApplication::restoreOverrideCursor();
}

// Goes through the house button, so the switch takes the same path as a choice made there. The
// search is not started here but follows from refresh_form().
bool m_searchtool::switch_house(const QString& orgfirm)
{
    return cmdfirm_->user(orgfirm);
}

// Runs for every refresh of the form, but searches only while a house switch is being shown; other
// refreshes just redisplay the fields.
void m_searchtool::refresh_form()
{
    nelvform::refresh_form();
    // a house being shown: the switch is done, the bar searches in the new house
    if (started_ && lorgfirmrefresh())
        fillgrid();
}

// Makes the bar one grid row taller; false when it is already at its highest. The limit is tested
// before the step, so the last step ends exactly on highest only if the distance is a whole number
// of row heights.
bool m_searchtool::grow()
{
    if (height_ >= highest)
        return false;
    height_ += row_height;
    resize_bar();
    return true;
}

// The counterpart of grow(), with the same test before the step against lowest.
bool m_searchtool::shrink()
{
    if (height_ <= lowest)
        return false;
    height_ -= row_height;
    resize_bar();
    return true;
}

void m_searchtool::resize_bar()
{
    // A fixed height sets minimum and maximum together, so the dock's layout cannot stretch or
    // squeeze the bar; only grow() and shrink() change it.
    setFixedHeight(height_);
}

// Opens the current record of the result, either as a menu at the given point or directly with the
// g_reseredit action. Does nothing on an empty result or a record with a blank ident.
void m_searchtool::open_row(bool menu, const QPoint& where)
{
    db::cursor& c = result();
    if (c.eof() || c.bof() || c.text(QStringLiteral("ident")).trimmed().isEmpty())
        return;
    desk_api::reser_menu::caller who;
    who.form = this;
    who.closable = closable;
    // The menu gets both a way to call activate_bar() and the address of the flag that function
    // tests, so the bar has to outlive any use of them.
    who.activate = [this] { activate_bar(); };
    who.activated = &activated;
    who.where = menu ? where : QCursor::pos();
    // The values are taken into locals before the call, because the activation callback can end in
    // fillgrid(), which fills this same table anew.
    const QString ident = c.text(QStringLiteral("ident"));
    const int position = int(c.get(QStringLiteral("position")).number().to_int());
    const QString room = xbase::rtrim(c.text(QStringLiteral("boardtype")));
    if (menu)
        desk_api::reser_menu::popup020(who, ident, position, false, room, c.text(QStringLiteral("checkio")), true, false, false);
    else
        desk_api::reser_menu::popup020_0(framework::g().inst.g_reseredit, who, ident, position, true, room);
}

// Called when the bar's window becomes active, and by the reservation menu. With the flag off, the
// call only turns it on and does not search; with it on, the result is read again. Starting from
// off, the first call is therefore silent and the second one searches.
void m_searchtool::activate_bar()
{
    if (!activated) {
        activated = true;
        return;
    }
    fillgrid();
}

bool m_searchtool::event(QEvent* e)
{
    // Activations that arrive before start_bar() is done are ignored. The event goes on to the
    // base class in either case.
    if (e->type() == QEvent::WindowActivate && started_)
        activate_bar();
    return nelvform::event(e);
}

// Null while no bar is docked.
QDockWidget* m_searchtool::open_dock() { return the_dock(); }

// Returns the bar already open, whatever window is passed, or makes a new one and docks it at the
// top of the window. The result is null only if the existing dock holds something other than a
// search bar.
m_searchtool* m_searchtool::open_in(QMainWindow* window)
{
    // the clerk who asks for the bar types the text next: the focus goes to its text box
    if (QDockWidget* d = the_dock()) {
        auto* open = qobject_cast<m_searchtool*>(d->widget());
        if (open && open->i_string)
            open->i_string->setFocus(Qt::ShortcutFocusReason);
        return open;
    }
    auto* bar = new m_searchtool;
    bar->start_bar();
    auto* dock = new QDockWidget(window);
    // QMainWindow identifies docks by object name when it saves and restores its layout.
    dock->setObjectName(QStringLiteral("m_search"));
    dock->setWindowTitle(bar->caption());
    dock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);
    // Closing the dock by its own button deletes it, and with it the bar that setWidget makes its
    // child. The pointer in the_dock() is cleared by that.
    dock->setAttribute(Qt::WA_DeleteOnClose);
    dock->setWidget(bar);
    the_dock() = dock;
    if (window) {
        window->addDockWidget(Qt::TopDockWidgetArea, dock);
    } else {
        // Without a main window there is no dock area to join, so the dock stands as a window of
        // its own.
        dock->setFloating(true);
    }
    bar->show();
    dock->show();
    if (bar->i_string)
        bar->i_string->setFocus(Qt::ShortcutFocusReason);
    return bar;
}

}  // namespace desklists
