// s_guest7: the special-prices page. It keeps the date entries of one owner's special
// prices (s_guest_p): their list (price house and valid-from date), New date, Copy date,
// Delete date, an entry's mode or rate code, the owner's special-day letters, and holds the
// price grid s_guest_discount for the selected entry.
//
// Three hosts show it and decide the owner: the guest form s_guest (page 7: the current
// guest in the guest's own house), the guest-category editor c_code_b92 ("X#X" + code)
// and the rate-code editor c_code_b94 ("X$" + code), both in the editor's house. A code
// editor installs it by class name through forms::form_registry::make_page("s_guest7").
// Everything the page and the grid write goes into the host's buffered s_guest_p, which
// the host's record bar saves with its record; browsing writes nothing.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QString>

#include "engines/reservation/reservation_fwd.h"
#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace guests {

class s_guest7;

// The price grid of one date entry: the price house's articles open to guest prices with
// the list price of the entry's date, the base value and its price, the weekday and
// marked-day values and the row's mode.
class s_guest_discount : public nelvgridbase {
    Q_OBJECT
public:
    static constexpr const char* work_alias = "w_guestdis";
    s_guest_discount(s_guest7& page, QWidget* parent);

    // The installation default mode (setting "guestpr"), read once.
    QString guestpr;

    // Fills the rows again, then the stored rows of the entry (edit mode only).
    void refresh_grid() override;
    bool fillgrid();
    // The list price of `article` in house org+firm on `day`, net of its VAT when asked.
    xbase::decimal priceondate(const xbase::date& day, const QString& article, const QString& org, const QString& firm,
                               const QString& vat, bool net);
    // Stores one edited cell of grid row `row` (field jdiscount, jdis1..jdisf or guestpr).
    void writetable(int row, const QString& field, const xbase::value& v);
    // Makes or updates the stored row of every grid row (edit mode only).
    void inittable();
    // The entry's mode to every stored row of the listed articles.
    void guestprupdate();

    // Rows and values as shown (tests, the scenario).
    int rows() const;
    QString cell(int row, const QString& field) const;
    // A click into a cell of row `row`, column field `field`: the variant's price hint.
    void click(int row, const QString& field);
    // The hint of a variant column (empty when none).
    QString hint(const QString& field) const;
    // Fields of the columns that take input.
    static bool input_field(const QString& field);

protected:
    bool viewportEvent(QEvent* e) override;

private:
    bool go(int row) const;
    db::cursor& work() const;
    s_guest7& page_;
    std::array<QString, 13> hints_;
    int roundd() const;
};

class s_guest7 : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_guest7";
    static constexpr const char* dates_alias = "w_listdates";
    enum class host_kind { guest, category, rate };

    s_guest7(nelvform& form, QWidget* host);
    ~s_guest7() override;

    host_kind host() const { return host_; }
    // The owner key and the owner's house.
    QString owner() const;
    framework::house_key owner_house() const;
    // A text as s_guest_p's field `field` stores it (padded or cut to its declared width).
    QString stored(const char* field, const QString& text) const;
    // The key fields of the owner's rows in s_guest_p (order lkey: house, owner), and of
    // one entry's rows (then the price house `org` + `firm`).
    std::vector<xbase::value> owner_fields() const;
    std::vector<xbase::value> entry_fields(const QString& org, const QString& firm) const;
    // The host's buffered s_guest_p.
    db::cursor& prices() const;
    db::session& session() const;

    // The selected entry: price house and valid-from date (blank / empty: none).
    QString corg, cfirm;
    xbase::date dpricedate;
    QString cguest;            // the owner the list was built for
    int calendarcalled = 0;

    void start_page() override;
    void refresh_page() override;

    // The entries as listed, and the selected one (-1: none).
    int entries() const;
    QString entry_text(int i) const;
    int selected() const { return selected_; }
    bool rate_entry() const;   // the selected entry assigns a rate code
    QString entry_mode() const;
    // Selects entry `i` (by code).
    void select_entry(int i, bool by_code = true);

    // The house and date the buttons work with.
    void pick_house(const QString& org, const QString& firm);
    void pick_date(const xbase::date& d);
    QString picked_org() const;
    QString picked_firm() const;
    xbase::date picked_date() const;

    // The buttons' actions; false when they did nothing.
    bool new_date();
    bool copy_date();
    bool delete_date();
    // A mode or rate code chosen for the selected entry (the pickers' Valid).
    void set_mode(const QString& mode);
    void set_ratecode(const QString& code);
    // The special-day letters of a code editor's code (positions 101-106 of its control).
    void set_sdays(const QString& letters);
    // A date selection chosen for the summary period (guest form only).
    void choose_datesel(const QString& code);

    void enable();
    // The host edits and, on the guest form, the guest is not locked.
    bool may_edit() const;

    s_guest_discount* i_grid1 = nullptr;
    QListWidget* i_dates = nullptr;
    QComboBox *i_org = nullptr, *i_firm = nullptr, *x_datesel = nullptr;
    QLabel *d_org = nullptr, *d_firm = nullptr, *d_datesel = nullptr;
    forms::hooked<nelvtextbox>* i_pricedate = nullptr;
    forms::hooked<nelvtextbox>* i_sdays = nullptr;
    nelvtextbox *d_summary1 = nullptr, *d_summary2 = nullptr;
    nelvtextbox *d_guest = nullptr, *d_name2 = nullptr, *d_name3 = nullptr;
    nelvcombobox *i_guestpr = nullptr, *i_ratecode = nullptr;
    QPushButton *cmdNew = nullptr, *cmdCpy = nullptr, *cmdDel = nullptr;
    // The reservation engine the grid asks for VAT rates.
    f_hq& f_hq1();

private:
    struct entry {
        QString org, firm;
        xbase::date date;
        QString guestpr, ratecode, article;
        bool stored = false;
    };
    void build_list();
    void show_entries(int select);
    void fill_houses(const QString& org, const QString& firm);
    void show_heading();
    void show_mode_group();
    int find_entry(const QString& org, const QString& firm, const xbase::date& d) const;
    QString weekday_text(const xbase::date& d);
    bool articles_with_prices(const QString& org, const QString& firm, const QString& article) const;

    host_kind host_ = host_kind::guest;
    std::vector<entry> entries_;
    int selected_ = -1;
    std::unique_ptr<f_hq> f_hq1_;
    bool showing_ = false;
    bool was_editing_ = false;
};

// Rows of s_guest_p appended for owner `from` of house org+firm (a new guest before its
// first save) take owner `to`: the number drawn at the save, or blank again when that
// save failed.
void move_price_rows(db::cursor& prices, const QString& org, const QString& firm, const QString& from, const QString& to);

}  // namespace guests
