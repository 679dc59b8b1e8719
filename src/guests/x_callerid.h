// x_callerid: caller identification beside the user's work. The window listens on the
// workstation's telephone line; a call's number is looked up among the guests of the
// house's guest file by their telephone fields, and the guest form of each guest found, the
// reservation nearest to today, or both, are opened (up to a limit per call). It keeps
// listening minimised while the user works in other windows. The device choice and the
// user's or workstation's default device are part of the window.
#pragma once

#include <memory>
#include <vector>

#include <QPointer>

#include "engines/guests/caller_id.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace guests {

class x_callerid : public nelvform, public engines::guests::caller_actions {
    Q_OBJECT

public:
    explicit x_callerid(QWidget* parent = nullptr);
    ~x_callerid() override;

    QComboBox* i_org = nullptr;
    QComboBox* i_firm = nullptr;
    QLabel* d_org = nullptr;
    QLabel* d_firm = nullptr;
    QComboBox* i_device = nullptr;
    QLabel* d_device = nullptr;
    QLineEdit* i_cidnum = nullptr;
    nelvcmdbutton* cmdDefUser = nullptr;
    nelvcmdbutton* cmdDefPos = nullptr;

    const engines::guests::caller_settings& settings() const { return set_; }
    // The device choice is usable (a telephone field can be looked up and a line is there).
    bool choice_on() const { return choice_on_; }
    // The windows opened for calls, in order (guest forms and reservation forms).
    const std::vector<QPointer<nelvform>>& opened() const { return opened_; }

    // The selected device stored as the signed-on user's default, or the workstation's.
    bool store_default(bool for_user);
    // The device at `number` (1-based as the list shows it) chosen, as a click does.
    void choose_device(int number);

    // What the listening does with what it found.
    bool open_guest(const engines::guests::found_guest& g, int page, int shown) override;
    bool open_stay(const engines::guests::found_guest& g, int page, bool beside_guest_form, int shown) override;
    void too_many(int showmax, const QString& number) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void house_chosen(const QString& firm, bool first);
    void stop_listening(bool close_line);
    void start_listening(bool first);
    // The index check of a telephone field: the expression the field is looked up in (the
    // setting's, or the tag's own), empty when it is not looked up; asks to build the tag.
    QString index_check(const QString& field, const QString& setting);
    bool index_create(const QString& field, const QString& expression);
    void device_start();
    void device_valid();
    bool msgbox(const QString& key, const QString& s1 = QString(), const QString& s2 = QString());
    QString guest_house() const;
    QStringList stay_houses() const;

    engines::guests::caller_settings set_;
    std::unique_ptr<engines::guests::caller_id> listening_;
    QTimer* second_ = nullptr;
    QTimer* half_ = nullptr;
    std::vector<QPointer<nelvform>> opened_;
    QPointer<nelvform> last_guest_form_;
    bool choice_on_ = false;
    bool creating_ = true;
};

}  // namespace guests
