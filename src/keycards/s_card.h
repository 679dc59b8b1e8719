// s_card: the key-card form. The cards of one reservation of a house (or the house's cards
// without reservation, key "ID"), kept in step with the reservation's room bookings, marked,
// zoned, added, changed, copied, deleted, written onto physical cards through the
// workstation's lock system and read back.
//
// Issue mode (the workstation's key-card mode "I"): every card of the key is locked for
// the form's life (a second desk finds them locked and works read-only, and says so), the
// lock system is started (a system that cannot start keeps the form from opening), and the
// open cards are made again from the room bookings while the stay has not ended, under the
// counter table's lock. Otherwise the form shows the cards and counts only.
//
// Pages: 1 the list (46 columns) with the issue, mark and generate buttons and the counts,
// 2 the card, 3 its zones; cmd51 issues the current card from any page.
#pragma once

#include <memory>
#include <optional>

#include "engines/keycards/card_generation.h"
#include "engines/keycards/card_issue.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/list_form.h"

class QLabel;
class QPushButton;
class s_card_zonebox;

namespace engines::common {
class id_counter;
}

namespace keycards {

class s_card : public forms::list_form, public engines::keycards::card_issue_host {
    Q_OBJECT
    // read by the list's tick boxes (s_card_zonebox)
    Q_PROPERTY(bool allow_edit MEMBER allow_edit)
public:
    s_card(const QString& org, const QString& firm, const QString& key, QWidget* parent = nullptr);
    ~s_card() override;

    // --- properties -------------------------------------------------------------
    QString ident;                       // the key, 17 characters
    bool allow_edit = false;
    QString scannerpresent;
    QString card_sys = QStringLiteral("none");
    bool use_bed = false;
    QString Encoder_Address;
    int User_TimeOut = 12;
    QString Additional_Data;
    QString cardcontent;
    bool reservation_found = false;
    // Why the form is read-only, for the line under the list (empty in issue mode).
    QString read_only_reason;
    // The form did not open (the lock system did not start).
    bool opened() const { return opened_; }

    // --- operations ---------------------------------------------------------------
    void generate_cards(bool only_new_ones);
    void mark_all(bool selected);
    void delete_open_cards();
    int issue_cards(bool current_card);
    int read_card();
    engines::keycards::card_issue* issuer() const { return issue_.get(); }

    nelvcmdbutton *cmd4 = nullptr, *cmd5 = nullptr, *cmd6 = nullptr, *cmd7 = nullptr, *cmd8 = nullptr,
                  *cmd9 = nullptr, *cmd51 = nullptr;
    QLabel *cards_i = nullptr, *cards_o = nullptr, *d_mode = nullptr;
    nelvcombobox* i_room = nullptr;
    forms::form_control* i_bed = nullptr;
    // A tick in the list's column of `field` ("selected", "zone1" .. "zone40") on `row`:
    // taken and saved at once on an open card in issue mode, else refused.
    bool tick(int row, const QString& field, bool ticked);

    void load() override;
    void init() override;
    void refresh_form() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // card_issue_host
    void show_insert(const QString& caption, const QString& line1, const QString& line2) override;
    void close_insert() override;
    void show_error(const QString& caption, const QString& text) override;
    bool escape_pressed() override;

    void open_for_issuing();
    bool lock_key_cards();
    void lock_records(const std::vector<long long>& recnos);
    void buttonrefresh();
    void uniquekeybefore();
    void refresh_counts();
    bool current_open() const;
    QStringList zone_names();
    void offer_rooms();
    void bed_of_room();
    db::cursor& cards() const;
    void closing();

    QString org_, firm_;
    bool opened_ = true;
    bool escape_ = false;
    bool issuing_ = false;   // a batch is being written: Escape stops it
    std::vector<engines::keycards::card_generation::issued_card> w_card_;
    std::unique_ptr<engines::common::id_counter> counter_;
    QString counter_failure_;   // the store's error when the new card's number was not drawn
    std::unique_ptr<engines::keycards::card_issue> issue_;
    s_card_zonebox* tickbox_ = nullptr;   // the rule of the list's tick boxes
    bool rooms_offered_ = false;
    bool opening_ = false;   // the opening ran (or runs)
};

}  // namespace keycards
