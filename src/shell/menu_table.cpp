/*
 * Holds the whole menu as one constant table and answers questions about its rows. main_menu walks
 * rows() from top to bottom and asks exists_for() about each row before it looks up any text;
 * main_toolbar picks single rows by key through find(). A row says where it belongs, what it runs,
 * in which installation it exists and when it is to be disabled. The last of these is only
 * recorded here: the judgement is made through the `skipped` callback of menu_actions. Nothing in
 * the table changes at run time, so the menu and the toolbar share the same rows.
 */
#include "shell/menu_table.h"

namespace shell {

// A pad is a row that names itself as its pad: "menu100", "menu100" is one, "menu105", "menu100"
// is an entry below it. The wrapping in QLatin1String makes this a comparison of characters;
// comparing the bare pointers would depend on whether equal literals share an address.
bool menu_row::is_pad() const { return QLatin1String(key) == QLatin1String(pad); }
// The whole action must be "-". Separators still have keys of their own, because main_menu looks
// up a text row for them and files them under that key like other entries.
bool menu_row::is_separator() const { return QLatin1String(action) == QLatin1String("-"); }
// "#undo" is a command, "s_guest" is a form. The empty action of a pad is fine, as its first
// character is the terminating zero, but a null pointer must not be stored in a row.
bool menu_row::is_command() const { return action[0] == '#'; }

namespace {

using w = menu_when;
using k = menu_skip;

}  // namespace

// The table is built on the first call and lives until the program ends. It is constant, so
// references to it and the row pointers returned by find() stay valid throughout.
const std::vector<menu_row>& menu_table::rows()
{
    // The order of the rows is the order on screen, whatever the numbers in the keys suggest:
    // menu310 stands in the first list and menu330 comes after menu390. A pad row has to come
    // before its entries, since main_menu adds an entry to the list opened by the last pad row and
    // does not look at the second column for that. A new row therefore has to be put among the
    // rows of its pad. Keys must be unique, because menu entries are stored by key; actions may
    // repeat, as "s_guest" does in menu110 and menu630.
    static const std::vector<menu_row> t{
        // reservations
        {"menu100", "menu100", ""},
        {"menu105", "menu100", "#start_reser", w::always, k::never, "house_2"},
        {"menu110", "menu100", "s_guest", w::always, k::never, "family_1"},
        {"menu115", "menu100", "s_inquiry", w::always, k::never, "phone9"},
        {"menu117", "menu100", "s_quota"},
        {"menu120", "menu100", "m_internet", w::always, k::open, "earth9"},
        {"menu121", "menu100", "s_card"},
        {"menu130", "menu100", "-"},
        {"menu310", "menu100", "a_calendar", w::always, k::never, "504-database_tables"},
        {"menu320", "menu100", "a_dayview", w::always, k::never, "625-dates"},
        {"menu135", "menu100", "m_search", w::always, k::open, "search9"},
        {"menu136", "menu100", "-"},
        {"menu137", "menu100", "x_callerid", w::always, k::open, "box9"},
        {"menu410", "menu100", "s_spool", w::always, k::never, "081-file_manager"},
        {"menu138", "menu100", "s_msg", w::always, k::open, "comm"},
        {"menu140", "menu100", "s_dates", w::always, k::never, "lamp9"},
        {"menu145", "menu100", "m_voucher", w::always, k::open},
        {"menu170", "menu100", "-"},
        {"menu175", "menu100", "m_password", w::always, k::open, "users"},
        {"menu180", "menu100", "#signoff", w::always, k::never, "key_3"},
        {"menu190", "menu100", "#shutdown", w::always, k::never, "door2"},
        // cash desk
        {"menu000", "menu000", "", w::own_cash},
        {"menu010", "menu000", "s_cash", w::always, k::never, "buy"},
        {"menu020", "menu000", "s_eod", w::always, k::never, "money_6"},
        {"menu030", "menu000", "s_move", w::always, k::never, "coffer9"},
        {"menu032", "menu000", "s_count", w::always, k::never, "moneyxp"},
        {"menu035", "menu000", "s_journal", w::always, k::never, "system_log9"},
        {"menu040", "menu000", "-"},
        {"menu060", "menu000", "s_acc", w::always, k::never, "account"},
        {"menu065", "menu000", "a_accstock", w::always, k::never, "account9"},
        {"menu068", "menu000", "s_dta", w::own_cash, k::never, "account9"},
        {"menu070", "menu000", "s_cc", w::always, k::never, "creditcard9"},
        {"menu080", "menu000", "s_gledger", w::always, k::never, "calculator_1"},
        // edit: the standard editing commands
        {"menu200", "menu200", ""},
        {"menu201", "menu200", "#undo", w::always, k::focus},
        {"menu202", "menu200", "#redo", w::always, k::focus},
        {"menu204", "menu200", "-"},
        {"menu205", "menu200", "#cut", w::always, k::focus},
        {"menu210", "menu200", "#copy", w::always, k::focus},
        {"menu215", "menu200", "#paste", w::always, k::focus},
        {"menu220", "menu200", "-"},
        {"menu223", "menu200", "#selectall", w::always, k::focus},
        {"menu225", "menu200", "#clear", w::always, k::focus},
        // view
        {"menu300", "menu300", ""},
        {"menu340", "menu300", "a_dates", w::always, k::never, "remind9"},
        {"menu360", "menu300", "-", w::own_cash},
        {"menu365", "menu300", "a_jpos", w::own_cash, k::never, "money_6"},
        {"menu370", "menu300", "a_journal", w::own_cash, k::never, "box9"},
        {"menu375", "menu300", "a_reports", w::own_cash, k::never, "report9"},
        {"menu385", "menu300", "-"},
        {"menu390", "menu300", "a_stat", w::always, k::never, "docreport9"},
        {"menu330", "menu300", "-"},
        {"menu420", "menu300", "r_guest", w::always, k::never, "document9"},
        {"menu425", "menu300", "r_invoice"},
        {"menu440", "menu300", "-"},
        {"menu450", "menu300", "#modify_label", w::always, k::output_open},
        {"menu455", "menu300", "#create_label", w::always, k::output_open},
        {"menu460", "menu300", "#modify_list", w::always, k::output_open},
        {"menu465", "menu300", "#create_list", w::always, k::output_open},
        // data
        {"menu600", "menu600", ""},
        {"menu610", "menu600", "s_firm", w::always, k::never, "house39"},
        {"menu615", "menu600", "s_closed", w::always, k::never, "locked9"},
        {"menu619", "menu600", "c_code_b6"},
        {"menu620", "menu600", "s_room", w::always, k::never, "118-door9"},
        {"menu625", "menu600", "s_templ", w::aroom, k::never, "wizard"},
        {"menu628", "menu600", "s_unit"},
        {"menu630", "menu600", "s_guest", w::always, k::never, "family_1"},
        {"menu635", "menu600", "s_black", w::always, k::never, "adminuser9"},
        {"menu640", "menu600", "s_croom", w::always, k::never, "table9"},
        {"menu650", "menu600", "s_days", w::always, k::never, "cal9"},
        {"menu668", "menu600", "c_code_b2", w::always, k::never, "menu9"},
        {"menu670", "menu600", "c_code_b1", w::always, k::never, "cup9"},
        {"menu672", "menu600", "c_code_b3", w::linked_cash},
        {"menu675", "menu600", "s_text", w::always, k::never, "check-doc"},
        {"menu677", "menu600", "s_internet", w::always, k::never, "connect9"},
        {"menu678", "menu600", "s_pos", w::linked_cash},
        {"menu679", "menu600", "c_code_b5", w::own_cash},
        {"menu6791", "menu600", "c_code_b8", w::own_cash},
        {"menu680", "menu600", "-"},
        {"menu681", "menu600", "s_article", w::always, k::never, "cart-full"},
        {"menu6812", "menu600", "s_article2", w::always, k::never, "cart"},
        {"menu682", "menu600", "s_price", w::always, k::never, "prices9"},
        {"menu6820", "menu600", "s_pmeta", w::always, k::never, "prices9"},
        {"menu6821", "menu600", "c_code_b94", w::always, k::never, "prices9"},
        {"menu683", "menu600", "w_items"},
        {"menu684", "menu600", "c_code_b4"},
        {"menu686", "menu600", "c_code_b7", w::own_cash},
        {"menu687", "menu600", "c_code_b9", w::own_cash, k::never, "account9"},
        {"menu6871", "menu600", "c_code_b91", w::own_cash},
        {"menu688", "menu600", "s_countca", w::own_cash, k::never, "moneyxp"},
        {"menu6880", "menu600", "c_code_b92", w::own_cash},
        {"menu6881", "menu600", "s_suppli", w::own_cash, k::never, "car29"},
        {"menu6882", "menu600", "c_code_b93", w::own_cash},
        {"menu6883", "menu600", "s_attract", w::own_cash},
        {"menu6884", "menu600", "s_attrpack", w::own_cash},
        {"menu689", "menu600", "-"},
        {"menu690", "menu600", "c_user", w::always, k::never, "users"},
        // miscellaneous
        {"menu700", "menu700", ""},
        {"menu704", "menu700", "w_merge", w::always, k::open},
        {"menu705", "menu700", "w_import", w::always, k::open},
        {"menu106", "menu700", "#release_reser_hide"},
        {"menu715", "menu700", "m_update", w::always, k::open},
        {"menu720", "menu700", "w_black"},
        {"menu730", "menu700", "w_reorg"},
        {"menu780", "menu700", "#viewlog", w::always, k::viewlog_open},
        {"menu781", "menu700", "#viewlog2", w::always, k::viewlog_open},
        {"menu784", "menu700", "w_article", w::linked_cash},
        {"menu785", "menu700", "a_pos", w::linked_cash},
        {"menu790", "menu700", "#floppy_backup", w::floppy},
        {"menu792", "menu700", "w_rebuild", w::always, k::never, "DATABASE_REHAB"},
        {"menu793", "menu700", "w_command", w::always, k::open},
        {"menu770", "menu700", "w_activex", w::always, k::open},
        {"menu772", "menu700", "w_tse", w::always, k::open},
        {"menu775", "menu700", "w_gimport", w::always, k::open},
        {"menu777", "menu700", "w_rmove", w::always, k::open},
        {"menu794", "menu700", "w_invalid", w::always, k::open},
        {"menu799", "menu700", "w_hqorka"},
        {"menu7992", "menu700", "w_hqsihot"},
        // settings
        {"menu800", "menu800", ""},
        {"menu810", "menu800", "c_genera", w::always, k::never, "options9"},
        {"menu820", "menu800", "-"},
        {"menu830", "menu800", "c_label"},
        {"menu840", "menu800", "c_code"},
        {"menu850", "menu800", "-"},
        {"menu860", "menu800", "c_check"},
        {"menu870", "menu800", "c_number"},
        {"menu872", "menu800", "c_pool"},
        {"menu873", "menu800", "#modify_genera"},
        {"menu874", "menu800", "c_autocode"},
        {"menu871", "menu800", "c_printer"},
        {"menu875", "menu800", "-"},
        {"menu876", "menu800", "w_custom"},
        {"menu878", "menu800", "-"},
        {"menu880", "menu800", "#modify_letter", w::always, k::output_open},
        {"menu885", "menu800", "#modify_report", w::always, k::output_open},
        {"menu890", "menu800", "#page_setup"},
        // windows
        {"menu900", "menu900", ""},
        {"menu905", "menu900", "#cascade", w::always, k::borderless},
        {"menu910", "menu900", "#tile", w::always, k::borderless},
        {"menu920", "menu900", "-"},
        {"menu935", "menu900", "#hide_all"},
        {"menu940", "menu900", "#show_all"},
        {"menu945", "menu900", "#next_window", w::always, k::borderless},
        // help
        {"menua00", "menua00", ""},
        {"menua10", "menua00", "#help", w::always, k::never, "help9"},
        {"menua15", "menua00", "#newhelp"},
        {"menua20", "menua00", "m_entrance"},
        {"menua90", "menua00", "-"},
        {"menua95", "menua00", "m_about"},
    };
    return t;
}

// Searches from the top and compares the key exactly, including upper and lower case. An unknown
// key gives nullptr, which callers have to test, as main_toolbar does before it reads the action.
// The row is returned whether or not it applies to the installation; that is for exists_for() to
// decide.
const menu_row* menu_table::find(const QString& key)
{
    for (const menu_row& r : rows())
        if (key == QLatin1String(r.key))
            return &r;
    return nullptr;
}

// Judges one row by itself and does not look at its pad. With old1 "1" the row menu010 still gives
// true although its pad menu000 gives false; leaving out the entries of a missing pad is done by
// main_menu::build(). User rights play no part here either.
bool menu_table::exists_for(const menu_row& r, const QString& old1, bool aroom)
{
    // At most one of the three conditions on old1 can hold, and the comparison is exact, so a
    // value with a trailing blank matches none of them. For any value other than "0", "1" or "2"
    // just the rows marked always remain, plus those marked aroom when that flag is set.
    switch (r.when) {
    case menu_when::always: return true;
    // A separator can carry this condition as well: menu360 disappears together with the three
    // entries below it, menu365, menu370 and menu375, so no stray line is left in the list.
    case menu_when::own_cash: return old1 == QLatin1String("0");
    case menu_when::linked_cash: return old1 == QLatin1String("1");
    // Applies to menu790 alone; with this value the rows for own_cash and linked_cash are both
    // absent.
    case menu_when::floppy: return old1 == QLatin1String("2");
    case menu_when::aroom: return aroom;
    }
    // Reached only by a value outside the enumeration, and such a row is left out. The switch has
    // no default branch, so a compiler can warn when a new condition is added to menu_when without
    // a case here.
    return false;
}

}  // namespace shell
