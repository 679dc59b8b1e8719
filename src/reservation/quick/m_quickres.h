// m_quickres: the quick reservation, a small modal dialog the room plan opens on a room or
// a bed and a free run of days. It asks what the front desk needs at once (guest, match
// code, type, board, dates, guests and their group, room type, fill and mix, children,
// package, user codes, path info, memo, and the bill's guest code and nationality in a
// house that keeps its own invoices) and keeps it in the one-row work cursor w_quickres.
//
// The dialog writes nothing itself. Its create buttons hand the row to a hidden reservation
// form of the pool and fill that form's pages through their own controls (prepare, set,
// confirm), so that every default, derivation and check of the form applies as for typed
// input; "create and save" then presses the form's save button (create_reser, in
// quick_transfer.cpp).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>

#include <QColor>
#include <QPointer>
#include <QString>

#include "engines/reservation/reservation_fwd.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"
#include "reservation/form/quick_entry.h"

class QComboBox;
class QLabel;
class nelv_set_defaults;

namespace reservation {

class s_reser;
class s_reser_children;

class m_quickres : public nelvform {
    Q_OBJECT

public:
    // What the caller hands over (the ten opening parameters).
    struct opening {
        QString org, firm;
        QString room;
        int beds = 0;
        QString bedkey = QStringLiteral("++");   // "++" the room row, else the bed number
        QString rtype;                          // the room's own room type
        xbase::date arrival;
        xbase::date latest_departure;           // end of the free range
        int spare = 0;                          // spare beds (shown only)
        std::optional<int> nights;              // nights to propose
    };
    // The parameters from the registry's argument list (texts, numbers, dates in the
    // order above); what is missing or of another kind stays as in `opening`.
    static opening read_arguments(std::span<const xbase::value> args);

    explicit m_quickres(QWidget* parent = nullptr);
    ~m_quickres() override;

    // Made, started and opened on `o`, hidden (the registry's maker).
    static m_quickres* make(const opening& o);
    // The opening steps after start(): house, installation, defaults, proposals.
    void open_on(const opening& o);
    // Shows the dialog and waits until it is closed (unattended: nothing is shown).
    void run();

    // --- operations ------------------------------------------------------------------
    // The create buttons: with `save` the reservation is saved and its form stays hidden
    // when the save succeeds.
    void create_reser(bool save);
    // The dialog's checks; false shows the messages over the dialog.
    bool check_all();
    // The departure kept inside (arrival, latest departure], drawn red when moved.
    void test_latest_departure();
    // Why an arrival or a count of guests is not taken (empty: taken): an arrival outside
    // the free nights offered, no guest at all.
    QString arrival_refusal(const xbase::value& arrival);
    QString guests_refusal(const xbase::value& guests);
    // Lets go of the guest form and the text library opened from the dialog.
    void releaseforms();
    // Closes the dialog (create or cancel); true once it was released.
    void release();
    bool released() const { return released_; }

    // The bed positions the room grid books: beds below 10 as one digit, 10 to 99 as "/"
    // and two digits ("89/10/11"). `bedkey` 0 is the room row.
    static QString bed_list(int bedkey, int beds, int guests, bool fill);

    db::cursor& row() const;   // w_quickres

    // --- properties --------------------------------------------------------------------
    QString p_room, p_bedkey, p_rtype;
    int p_bed = 0, p_spare = 0;
    xbase::date p_arrival;            // the first night offered
    xbase::date p_latest_departure;
    bool is_hotel = false;               // the house books whole rooms
    bool is_hotelshare = false;          // ... and may share them
    bool p_hostel_bed_category = false;  // a path's beds are its rooms ("K")
    bool has_invoice = false;            // the house keeps its own invoices
    int cardreaderstart = 254, cardreaderstarta = 0;

    // The colour the departure and the nights are drawn in (red after a clamp).
    QColor departure_colour() const { return departure_colour_; }
    // The reservation form the last create used (nullptr when none, or released since).
    s_reser* last_form() const;

    // --- controls (named as the text table and callers name them) ----------------------
    nelvtextbox* i_guest = nullptr;
    nelvdescript* d_name2 = nullptr;
    nelvdescript* d_name3 = nullptr;
    nelvtextbox* i_match1 = nullptr;
    nelvtextbox* i_match2 = nullptr;
    nelvcombobox* i_regcode = nullptr;
    nelvcombobox* i_boardtype = nullptr;
    nelvcombobox* i_boardstart = nullptr;
    nelvtextbox* i_arrival = nullptr;
    nelvspinner* i_checkinh = nullptr;
    nelvspinner* i_checkinm = nullptr;
    nelvtextbox* i_departure = nullptr;
    nelvspinner* i_nights = nullptr;
    nelvspinner* i_number = nullptr;
    nelvspinner* i_number2 = nullptr;
    nelvoptiongroup* i_gender = nullptr;
    QLabel* i_room = nullptr;
    QLabel* rtype_display = nullptr;
    nelvcombobox* i_rtype = nullptr;
    nelvcheckbox* i_fill = nullptr;
    nelvcheckbox* i_mix = nullptr;
    s_reser_children* s_reser_children1 = nullptr;
    s_reser_children* s_reser_children2 = nullptr;
    QComboBox* i_inclusive = nullptr;
    nelvtextbox* i_incprice = nullptr;
    nelvtextbox* i_incpricec = nullptr;
    nelvcombobox* i_guestcode = nullptr;
    nelvcombobox* i_nation2 = nullptr;
    nelvtextbox* i_pathinfo = nullptr;
    nelveditbox* i_memo = nullptr;
    nelvcmdbutton* cmdcreasav = nullptr;
    nelvcmdbutton* cmdcrea = nullptr;
    nelvcmdbutton* cmdcancel = nullptr;
    nelvcmdbutton* setdefault = nullptr;
    nelvcmdbutton* i_button_g2 = nullptr;
    nelvcmdbutton* i_button_m = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The dialog's parts, each laid out by the builder.
    void build();
    forms::page_item guest_column(forms::form_builder& b);
    forms::page_item stay_panel(forms::form_builder& b);
    forms::page_item booking_column();
    forms::page_item notes_rows();
    forms::page_item button_row();
    void apply_defaults();
    void apply_visibility();
    void refresh_all();
    void show_room();
    void nights_confirmed();
    void departure_confirmed();
    void checkin_confirmed();
    void guest_confirmed(bool derive);
    void rtype_confirmed();
    void inclusive_confirmed();
    void fill_packages();
    void blacklist(const QString& key);
    void paint_departure(const QColor& c);
    void guest_button(bool right_click);
    void wire_drops();
    void card_read();
    QString house_text(const QString& field) const;
    forms::form_control* package() const;
    QString guest_house() const;
    // The number typed (without its blanks) as the guest file holds it: right-aligned.
    bool seek_guest(db::cursor& g, const QString& number) const;
    // The transfer's steps on the form of the pool (quick_transfer.cpp).
    quick_entry entry(int guests);
    void fill_rooms(s_reser& f, const quick_entry& e);

    std::unique_ptr<f_hq> hq_;
    std::unique_ptr<nelv_set_defaults> recorder_;
    QColor departure_colour_;
    QString last_guest_;      // the guest number confirmed last
    QString last_key_;        // the blacklist key searched last
    QPointer<nelvform> guest_form_;
    QPointer<nelvform> form_;  // the reservation form of the last create
    bool released_ = false;
    bool cardreader_ = false;
    QString cardreaderstring_;
};

}  // namespace reservation
