// m_scandoc: one scan of an identity document for a reservation. The dialogue reads the
// workstation's scanner settings, locks the guest and reservation that mapped fields would
// change, runs the scan (engines::travellers::scan_dialogue) and shows its progress in one line; an
// accepted scan files its result files as documents of the reservation and closes the
// dialogue after a second. OK (or Escape) closes it once an outcome is shown; Cancel ends a
// scan at any moment. The caller gets the text of the last answer.
#pragma once

#include <memory>

#include "engines/travellers/scan_fill.h"
#include "framework/forms/forms_fwd.h"
#include "travellers/guest_form.h"

class QLabel;

namespace engines::travellers {
class scan_dialogue;
struct scan_result;
}

namespace travellers {

class m_scandoc : public guest_form {
    Q_OBJECT

public:
    explicit m_scandoc(const guest_of_reservation& g, QWidget* parent = nullptr);
    ~m_scandoc() override;

    // Opens the dialogue, waits for it and gives the answer; empty when it did not open.
    static QString run(const guest_of_reservation& g);

    // The opening steps; false when the dialogue is not to open (no house, OFF).
    bool opening();
    void cmd_ok_click();
    void cmdcancel_click();
    QString readxml() const;
    bool done() const { return done_; }
    engines::travellers::scan_dialogue* dialogue() const { return dialogue_.get(); }

    QLabel* msg = nullptr;
    nelvcmdbutton *cmd_ok = nullptr, *cmdcancel = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void outmsg(const QString& code, const QString& text, const QString& v1, const QString& v2);
    bool locktables();
    bool process(const QString& answer);
    int saveupdates(const engines::travellers::scan_result& r);
    void scanner_row(const engines::travellers::scan_result& r);   // the work cursor "scanner" of the scanned values
    void finish();

    std::unique_ptr<engines::travellers::scan_dialogue> dialogue_;
    QString out_path_, prefix_, answer_;
    bool photo_ = false, fields_ = false, fullimg_ = false;
    engines::travellers::scan_fill::file_switches titles_;   // the title expressions of the result documents
    bool done_ = false, can_close_ = false;
};

}  // namespace travellers
