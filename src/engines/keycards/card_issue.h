// card_issue: writing key cards onto physical cards and reading them back, through the lock
// system of the workstation (devices::lock_system). One card at a time: the insert-card
// window asks for a card, the request goes out, and the engine waits for the final answer
// in an event loop of its own (the window stays live, nothing polls without pause), never
// longer than the system's longest exchange and only until the user stops it (the insert-card
// window's stop); a written card gets its issue time at once in the stored row, and a card
// the encoder wrote whose row could not take it is told as written and not recorded. Errors are shown from the
// texts of code list "card_error" in the encoding-failed frame ("msgbox52") or under the
// caption of "msgbox50".
//
// A card is written only while it is open in the store, so a card is never written twice;
// one whose arrival lies after the hotel day is refused when "card_error" code "0" has a text.
#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/devices/lock_system.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/date.h"

class QEventLoop;

namespace engines::keycards {

// What the engine needs of the form that runs it.
class card_issue_host {
public:
    virtual ~card_issue_host() = default;
    // The insert-card window: opened unless open (a caption only when it opens), lines set.
    virtual void show_insert(const QString& caption, const QString& line1, const QString& line2) = 0;
    virtual void close_insert() = 0;
    // The modeless error window m_errormsg (also the card information).
    virtual void show_error(const QString& caption, const QString& text) = 0;
    // An Escape the user pressed since the last question (a batch stops between cards).
    virtual bool escape_pressed() = 0;
};

// One card of `s_card` as the engine writes it.
struct card_row {
    QString counter;
    QString room;
    int bed = 0;
    xbase::datetime departure, arrival;
    QString zones;   // 40 characters
    bool selected = false;
    bool open = true;
};

class card_issue {
public:
    card_issue(nelv& config, card_issue_host& host, const framework::globals& state);
    ~card_issue();

    // The lock-system settings of the workstation (f_card).
    static devices::locks::settings read_settings(nelv& n);
    // The house, the key and what the requests carry of the reservation (its head, the
    // customer's names); `zone_names` the prompts of zone 1 .. 40.
    void set_key(const framework::house_key& house, const QString& ident, const QStringList& zone_names);

    // Starts the lock system (init_) and waits for it; false after the error was shown.
    // Without a system of that name, or timelox without an encoder object, false as well.
    bool start(const devices::locks::settings& s);
    // A system made by the caller (tests).
    bool start(std::unique_ptr<devices::lock_system> system);
    devices::lock_system* system() const { return system_.get(); }
    // Ends the lock system (after the wait that runs, if one does).
    void stop();
    // Ends the wait for the encoder that runs (the insert-card window's stop): the card stays
    // open, a batch ends, and no message is shown. Nothing when no wait runs.
    void stop_waiting();
    bool waiting() const { return loop_ != nullptr; }

    // 0 written, -1 not written.
    int issue_card(const card_row& c);
    // The current card (`current` set) or every marked open card of the key in `lkey` order;
    // the number of cards written (0 after a failure).
    int issue_cards(const std::optional<card_row>& current);
    int read_card();

    // The message of an error as the error window shows it (caption and text).
    struct shown {
        QString caption, text;
    };
    shown error_text(const devices::locks::answer& a, int default_errno, const QString& para1, const QString& para2,
                     const QString& para3, bool card_encoding);
    void generate_error(const devices::locks::answer& a, int default_errno, const QString& para1, const QString& para2,
                        const QString& para3, bool card_encoding);
    // A card the encoder wrote whose row could not take it: "msgbox53" with the room (#1), the
    // bed (#2) and the store's cause (#3), under its caption.
    shown not_recorded_text(const card_row& c, const QString& cause) const;

    // The room number for the lock: the card room of the house's room, else its first six
    // characters; with one lock number per bed the bed as two digits after it.
    QString lock_room(const QString& room, int bed) const;
    // "1"/"0" for zone1 .. zone40 of the cursor's current row.
    static QString zone_str(const db::cursor& c);
    static card_row row_of(const db::cursor& c);
    // The lines of the card-information window from the fields of a card's content.
    static QString card_information(const QString& content, bool german,
                                    const xbase::settings& shown = xbase::settings::defaults());

    // The wait's polls, for the benchmark's count.
    long long polls() const { return polls_; }
    // Beyond the system's longest exchange, how long a wait goes on before the engine gives
    // it up itself (milliseconds; tests shorten it).
    int wait_margin_ms = 2000;

private:
    devices::locks::answer wait(const std::function<devices::locks::answer()>& poll);
    devices::locks::card card_of(const card_row& c) const;
    QString card_error_text(const QString& code) const;
    void show_not_recorded(const card_row& c, const QString& cause);
    QString fc_text(const QString& row, QString* caption) const;
    int room_beds(const QString& room_number) const;

    nelv& n_;
    const framework::globals& state_;
    card_issue_host& host_;
    std::unique_ptr<devices::lock_system> system_;
    devices::locks::settings s_;
    framework::house_key house_;
    QString ident_;
    devices::locks::card context_;   // what every request carries of the reservation
    long long polls_ = 0;
    QEventLoop* loop_ = nullptr;   // the wait that runs
    bool stop_wanted_ = false;
    bool end_after_wait_ = false;        // stop() came during a wait
};

}  // namespace engines::keycards
