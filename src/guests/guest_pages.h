// The guest form's pages 3 to 6 and 8, made on their first showing:
//   s_guest3  stay history: memo, note, locks, stays, the history grid and the active grid
//   s_guest4  payment card, user codes, class, edit lock, master guest and contacts
//   s_guest5  bank data and the guest's own payment terms
//   s_guest6  user fields, deletion mark and change history
//   s_guest8  reference links to guests of other installations
// Each page disables what the guest's edit lock covers after the bar's enabling pass; the
// history grid, the contacts list, the links and the lock itself stay usable.
#pragma once

#include <vector>

#include <QHash>
#include <QPointer>

#include "framework/forms/form_builder.h"
#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvtextbox.h"
#include "guests/guest_history.h"

class QListWidget;
class QPushButton;

namespace guests {

class s_guest;

// The part every page shares: the read-only heading and the edit lock.
class guest_page : public forms::form_page {
    Q_OBJECT
public:
    guest_page(s_guest& form, QWidget* host, const QString& page_class);
    s_guest& guests() const { return guests_; }
    // The page's enabling after the bar's pass (mode change, refresh): the edit lock and
    // the page's own buttons.
    virtual void enable() { apply_edit_lock(); }

protected:
    // Disables every input of the page but those `keep` names (bar's pass first).
    void apply_edit_lock(const QStringList& keep = {});
    QString field(const char* name) const;
    forms::page_item heading();
    s_guest& guests_;
};

class guest_stays_page : public guest_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_guest3";
    void enable() override;
    guest_stays_page(s_guest& form, QWidget* host);
    ~guest_stays_page() override;
    void start_page() override;
    void refresh_page() override;

    bool supervisor() const { return supervisor_; }
    // The work cursors the two grids show.
    static constexpr const char* history_alias = "w_guest_st";
    static constexpr const char* active_alias = "w_activereg";
    // Clicks on the number of history row / active row `row` (0-based).
    void open_history(int row);
    void open_active(int row);
    // Opens the memo of history row `row` (0-based) in the memo window; it takes changes
    // only for a supervisor while the form edits. Null when there is no such row.
    text_window* open_memo(int row);
    // A click on the deletion mark of history row `row` (0-based; supervisor, edit mode):
    // the row is marked deleted in the form's buffer. False when no mark is shown there.
    bool delete_history_row(int row);
    int history_rows() const;
    int active_rows() const;
    nelvgridbase* history = nullptr;
    nelvgridbase* active = nullptr;

private:
    void fill_history();
    void fill_active();
    text_window* show_memo(const QString& text, bool editable, long long recno);
    // The description of house org+firm (its code where the house table has none), looked
    // up once a fill; the supervisor's column shows it for the row's house.
    QString house_name(const QString& house);
    QString supervised_house(int row);
    // The roles a row's staytype gives the guest (guest, customer, invoice: "Y" in its place),
    // by their name in the code list "staytype"; the code itself where the list has none.
    QString role_text(const QString& staytype);
    // Shows the staytype column `column` of `grid` over the work cursor `alias` by role_text.
    void show_roles(nelvgridbase& grid, int column, const QString& alias);
    QHash<QString, QString> house_names_;
    bool supervisor_ = false;
    QPointer<text_window> memo_;
};

class card_page : public guest_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_guest4";
    void enable() override;
    card_page(s_guest& form, QWidget* host);
    void refresh_page() override;

    forms::hooked<nelvtextbox>* i_ccnumber = nullptr;
    QListWidget* guestco = nullptr;
    QPushButton *master_button = nullptr, *contact_button = nullptr;
    // The buttons' actions; `right` as a right click.
    void master(bool right);
    void contact(bool right);
    QString master_text() const;
    // The contact selected in the list (its number as stored), empty when none is.
    QString selected_contact() const;
    // Selects `guest` in the list when `guestma` makes it a contact of this guest.
    bool select_contact(const QString& guest, const QString& guestma);

protected:
    // A guest number dragged from a guest list of this guest file onto the master field.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void card_left();
    void master_left();
    void fill_contacts();
    QString phrase() const;
    QString listed_;
    mutable QString phrase_;
    nelvtextbox* d_guestma = nullptr;
};

class bank_page : public guest_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_guest5";
    void enable() override;
    bank_page(s_guest& form, QWidget* host);
    void refresh_page() override;
    nelvcheckbox* i_termch = nullptr;
    bool terms_shown() const;

private:
    void show_terms(bool on);
    std::vector<QWidget*> terms_;
};

class user_page : public guest_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_guest6";
    void enable() override;
    user_page(s_guest& form, QWidget* host);
    void refresh_page() override;
};

class links_page : public guest_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_guest8";
    void enable() override;
    links_page(s_guest& form, QWidget* host);
    void start_page() override;
    void refresh_page() override;
    static constexpr const char* links_alias = "w_guest_a";
    nelvgridbase* links = nullptr;
    QPushButton *cmdDel = nullptr, *i_jcmddel = nullptr;
    forms::hooked<nelvtextbox>* i_subguest = nullptr;
    int link_rows() const;
    void remove_all();
    void remove_selected();
    void move_selected(const QString& target);

private:
    void fill();
    bool selected(QString& suborg, QString& subfirm, QString& subguest) const;
    nelvtextbox* d_subguest = nullptr;
};

}  // namespace guests
