// Caller identification: a telephone line beside the user's work. When a call comes in,
// the caller's number is looked up among the guests by the telephone fields phone and
// phone2 in the form the installation indexes them (an expression of the settings of
// x_callerid over the field, for instance with separators removed), and the guest form of
// each guest found, the stay nearest to today, or both are opened, up to a limit per call.
//
// The caller's number is bound as the value of the expression's field, never put into its
// text; numbers other than 1 to 32 digits, "+", "*" and "#" are ignored.
#pragma once

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/devices/telephone_line.h"
#include "platform/xbase/date.h"

namespace engines::guests {

struct caller_settings {
    QString idxphone, idxphone2;  // expressions over phone and phone2; empty: not looked up
    bool all_houses = false;      // idxorgfirm "Y"
    QChar showform = u'B';        // G guest form, R stay, B both
    int showmax = 3;
    bool showonring = false;
    int showtabgst = 2, showtabres = 2;
};
// From the rows of form "x_callerid" with a blank pool of c_code.
caller_settings read_caller_settings(db::session& s);

bool valid_caller_number(const QString& number);

// The key of a number in the form the expression gives (trimmed, in capitals, padded or cut
// to 20 characters); nullopt when the expression cannot be read or fails on it.
std::optional<QString> caller_key(const QString& expression, const QString& field, const QString& number);

// The tags `phone` and `phone2` of s_guest: tags the installation adds (db::installation::
// add_tag), so that every program writing guests keeps them. A guest's key there is the
// settings' expression over its field, trimmed, in capitals, padded or cut to 20
// characters, then its org and firm.
QString phone_tag_key(const QString& expression);
// The key expression of the tag `name` ("phone", "phone2") as the installation has it; empty
// without the tag.
QString phone_tag(const db::session& s, const QString& name);
// Builds the tag `name` over the expression (replacing one of that name) in place: the
// other workstations keep working. Only from security level "30": otherwise, for another
// name, an expression that cannot be read or a failed build, the words of the refusal (empty
// when built).
QString build_phone_tag(db::session& s, const QString& name, const QString& expression, const QString& seclevel);
// Security level "30" or above.
bool may_build_phone_tags(const QString& seclevel);
// Removes the tag; the same refusals.
QString remove_phone_tag(db::session& s, const QString& name, const QString& seclevel);

struct found_guest {
    QString org, firm, guest;
};
// Guests of the guest file `house` (of every guest file with `all_houses`) whose field, in
// the expression's form, is the number's key, in the order of org, firm and guest. Sought in
// the field's tag when the installation has it on this expression, else every guest with the
// field filled is read.
std::vector<found_guest> find_callers(db::session& s, const QString& expression, const QString& field,
                                      const QString& number, const framework::house_key& house, bool all_houses);

// A stay-history row as the choice of the stay reads it.
struct stay_row {
    QString house;  // orgc + firmc
    QString ident;
    int position = 0;
    xbase::date arrival;
};
// The stay to open for a guest: the first arriving today or later in the houses that
// count (empty list: every house), else (none, or a marketing action) the latest before
// today; nullopt when that is none or not a reservation's stay.
std::optional<stay_row> choose_stay(const std::vector<stay_row>& rows, const xbase::date& today,
                                    const QStringList& houses);

// The stay-history rows of a guest (s_guest_st), as stored.
std::vector<stay_row> stays_of(db::session& s, const found_guest& g);

// The device of the line stored as the default of the user `user`, else of the workstation
// `pos` (rows "deviceuser" and "devicepos" of form "x_callerid"): its number, empty when none.
QString stored_device(db::session& s, const QString& user, const QString& pos);
// Stores `device` as the default of the user (`for_user`) or of the workstation `code`: the
// row updated where it is, else added with its two descriptions. What failed, if anything.
enum class device_stored { stored, not_updated, not_added, descriptions_not_added };
device_stored store_default_device(db::session& s, bool for_user, const QString& code, const QString& device, const QString& user);

// What the window does with what it found.
class caller_actions {
public:
    virtual ~caller_actions();
    // Opens the guest form on the guest; false when the guest was not found there.
    virtual bool open_guest(const found_guest& g, int page, int shown) = 0;
    // Opens the guest's stay chosen from the stay history (beside its guest form when one
    // was opened); false when it has none.
    virtual bool open_stay(const found_guest& g, int page, bool beside_guest_form, int shown) = 0;
    // More guests carry the number than the limit allows (once per further guest).
    virtual void too_many(int showmax, const QString& number) = 0;
};

// The listening of the window: events of the line, the half-second poll while a call waits
// to be answered and the one-second timer that clears the number of a call gone quietly.
class caller_id {
public:
    using finder = std::function<std::vector<found_guest>(const QString& field, const QString& number)>;
    caller_id(devices::telephone_line& line, caller_settings s, finder find, caller_actions& act);

    void on_event(devices::telephone_line::event e, int call);
    void poll();   // every half second
    void tick();   // every second

    const QString& shown_number() const { return number_; }
    int shown() const { return shown_; }
    bool waiting() const { return waiting_; }

private:
    void look_up();
    void find(const QString& field);

    devices::telephone_line& line_;
    caller_settings set_;
    finder find_;
    caller_actions& act_;
    QString number_;
    int shown_ = 0;
    bool waiting_ = false;
};

}  // namespace engines::guests
