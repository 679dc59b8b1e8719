// code_slots: the positional control texts of the code lists "ratecode", "guestcode",
// "guarantee", "posd", "cmdcash", "regcode_ar", "pos" and "rtype" (the board's lists in
// board_slots.h, the accounts' in account_slots.h), read and written by named slot. Each list has one type here and nothing else
// cuts those texts: a reader asks the type for the slot's text or number, the editors write
// a slot through it, and every other position of the text stays as it was.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include <QString>
#include <QStringList>

namespace engines::common {

// A slot of a control text: its first position (1-based) and its width.
struct control_slot {
    const char* name;
    int from;
    int width;
    bool number = false;  // read as a number (a blank slot reads as 0)
    int to() const { return from + width - 1; }
};

// A control text and its slots. Reading never fails: positions past the end read as blanks.
class control_text {
public:
    explicit control_text(QString text = {}) : text_(std::move(text)) {}

    const QString& str() const { return text_; }

    // The slot's text, padded with blanks to its width.
    QString text(const control_slot& s) const;
    QString trimmed(const control_slot& s) const { return text(s).trimmed(); }
    bool blank(const control_slot& s) const { return trimmed(s).isEmpty(); }
    // The whole number at the start of the slot's text (leading blanks skipped, an optional
    // minus sign, the digits up to the first other character); 0 when there is none.
    long long number(const control_slot& s) const;
    // The number of the slot's first `digits` positions (a percent followed by "%").
    long long number(const control_slot& s, int digits) const;
    // Writes the slot, padded with blanks or cut to its width; a short text grows with blanks.
    void set(const control_slot& s, const QString& value);

    // The leading whole number of a text as the slots read it; nullopt when the text holds
    // something else than blanks around one whole number.
    static std::optional<long long> whole_number(const QString& value);

private:
    QString text_;
};

// List "ratecode": a rate code's special-day letters.
class ratecode_control : public control_text {
public:
    using control_text::control_text;
    static constexpr control_slot sdays{"sdays", 101, 6};
    static std::span<const control_slot> all_slots();

    QString special_days() const { return text(sdays); }
    void set_special_days(const QString& letters) { set(sdays, letters); }
    // The place (0..5) of a marked-day letter among the special days; -1 when not listed.
    int special_day_place(const QString& type) const;
};

// List "guestcode": a guest category's colours, calendar order, meal-plan flag, defaults,
// templates and special-day letters.
class guestcode_control : public control_text {
public:
    using control_text::control_text;
    static constexpr control_slot summaryorder{"summaryorder", 1, 2};
    static constexpr control_slot color{"color", 3, 18};
    static constexpr control_slot color_plan{"color_plan", 22, 18};
    static constexpr control_slot sum{"sum", 40, 1};
    static constexpr control_slot regcode{"regcode", 50, 2};
    static constexpr control_slot template1{"template1", 61, 20};
    static constexpr control_slot template2{"template2", 81, 20};
    static constexpr control_slot sdays{"sdays", 101, 6};
    static constexpr control_slot guarantee{"guarantee", 107, 8};
    static constexpr control_slot boardtype{"boardtype", 115, 2};
    static std::span<const control_slot> all_slots();

    // A colour pair (background, foreground) as red + 256 * green + 65536 * blue, from the
    // 18 positions of `color` or `color_plan`; nullopt when they are all blank. Unreadable
    // digits read as 0.
    struct colours {
        long long back = 0, fore = 0;
    };
    std::optional<colours> colour_pair(const control_slot& s) const;
    // Writes one colour (background: first nine positions, else the last nine) of a pair.
    void set_colour(const control_slot& s, bool background, long long rgb);
    static QString colour_digits(long long rgb);  // nine digits: red, green, blue

    bool sums() const { return text(sum) == u"Y"; }
    // The room template for a stay: private-room stays take `template2`, others `template1`.
    QString room_template(bool private_room) const { return text(private_room ? template2 : template1); }
    int special_day_place(const QString& type) const;
};

// List "guarantee": prepayment stages, payment type, card flag, user-field defaults,
// cancellation slots, rate code, lead times and day restrictions.
class guarantee_control : public control_text {
public:
    using control_text::control_text;
    static constexpr control_slot tpinad1d{"tpinad1d", 1, 3, true};
    static constexpr control_slot termpinad1{"termpinad1", 4, 4, true};
    static constexpr control_slot tpinad2d{"tpinad2d", 8, 3, true};
    static constexpr control_slot termpinad2{"termpinad2", 11, 4, true};
    static constexpr control_slot tpinad3d{"tpinad3d", 15, 3, true};
    static constexpr control_slot termpinad3{"termpinad3", 18, 4, true};
    static constexpr control_slot jptype{"jptype", 22, 8};
    static constexpr control_slot ccinput{"ccinput", 30, 1};
    static constexpr control_slot ruser04{"ruser04", 31, 10};
    static constexpr control_slot canceld1{"canceld1", 41, 2, true};
    static constexpr control_slot cancelp1{"cancelp1", 43, 2, true};
    static constexpr control_slot ruser02{"ruser02", 45, 10};
    static constexpr control_slot ratecode{"ratecode", 55, 8};
    static constexpr control_slot minlead{"minlead", 63, 3, true};
    static constexpr control_slot maxlead{"maxlead", 66, 3, true};
    static constexpr control_slot minstay{"minstay", 69, 7};
    static constexpr control_slot minstayth{"minstayth", 76, 7};
    static constexpr control_slot maxstay{"maxstay", 83, 7};
    static constexpr control_slot maxstayth{"maxstayth", 90, 7};
    static constexpr control_slot cta{"cta", 97, 7};
    static constexpr control_slot ctd{"ctd", 104, 7};
    static constexpr control_slot closedout{"closedout", 111, 7};
    static constexpr control_slot maxpeople{"maxpeople", 118, 7};
    static constexpr control_slot minpeople{"minpeople", 125, 7};
    static constexpr control_slot termscxl{"termscxl", 132, 7};
    static constexpr control_slot canceld2{"canceld2", 139, 2, true};
    static constexpr control_slot cancelp2{"cancelp2", 141, 2, true};
    static constexpr control_slot canceld3{"canceld3", 143, 2, true};
    static constexpr control_slot cancelp3{"cancelp3", 145, 2, true};
    static constexpr control_slot canceld4{"canceld4", 147, 2, true};
    static constexpr control_slot cancelp4{"cancelp4", 149, 3, true};
    static std::span<const control_slot> all_slots();
    // The ten day restrictions, in their order in the text.
    static std::span<const control_slot> restrictions();
    static const control_slot* find(const QString& name);

    // Prepayment stage k (1..3): days (signed) and percent (the number of its first three
    // positions, so a "%" behind it never matters).
    static const control_slot& stage_days_slot(int k);
    static const control_slot& stage_percent_slot(int k);
    long long stage_days(int k) const { return number(stage_days_slot(k)); }
    long long stage_percent(int k) const { return number(stage_percent_slot(k), 3); }

    // Cancellation slot k (1..4).
    static const control_slot& cancel_days_slot(int k);
    static const control_slot& cancel_percent_slot(int k);
    bool cancel_filled(int k) const { return !(blank(cancel_days_slot(k)) && blank(cancel_percent_slot(k))); }
    long long cancel_days(int k) const { return number(cancel_days_slot(k)); }
    long long cancel_percent(int k) const { return number(cancel_percent_slot(k)); }
    // The cancellation terms are filled when slot 1 or any of slots 2 to 4 holds something.
    bool has_cancellation_terms() const;

    bool card_required() const { return text(ccinput) == u"Y"; }

    // The slots a save refuses: each number slot that is not blank must hold one whole number
    // in its range (prepayment days -99..999, percents 0..100, cancellation days 0..99,
    // percents of slots 1-3 0..99 and of slot 4 0..100, lead times 0..999). The names of
    // the refused slots, in text order.
    std::vector<const control_slot*> refused() const;
    // A number slot's text as typed (blank, or one whole number in the slot's range, a
    // prepayment percent with or without its "%"), before it is put into the slot's width.
    static bool takes(const control_slot& s, const QString& typed);
    // The number slots written in their stored form: a whole number right-aligned in its
    // width, a prepayment percent left-aligned and followed by "%"; blank slots stay blank.
    // Call on a text `refused()` found nothing in.
    void normalise();
    struct range {
        long long low, high;
    };
    static range range_of(const control_slot& s);
};

// List "posd": a cash desk's definition. Its safe desk, the further desks it may move money
// to, the drawer's printer and opening command, the card terminal's port and password, the
// goods count of total 0 and the pause-marker flag.
class posd_control : public control_text {
public:
    using control_text::control_text;
    static constexpr control_slot possafe{"possafe", 1, 3};
    // posw01 .. posw11: the further desks, three positions each (4-36)
    static constexpr control_slot posw01{"posw01", 4, 3};
    static constexpr control_slot posw02{"posw02", 7, 3};
    static constexpr control_slot posw03{"posw03", 10, 3};
    static constexpr control_slot posw04{"posw04", 13, 3};
    static constexpr control_slot posw05{"posw05", 16, 3};
    static constexpr control_slot posw06{"posw06", 19, 3};
    static constexpr control_slot posw07{"posw07", 22, 3};
    static constexpr control_slot posw08{"posw08", 25, 3};
    static constexpr control_slot posw09{"posw09", 28, 3};
    static constexpr control_slot posw10{"posw10", 31, 3};
    static constexpr control_slot posw11{"posw11", 34, 3};
    static constexpr control_slot drawer{"drawer", 37, 30};      // the drawer's printer
    static constexpr control_slot drawercmd{"drawercmd", 67, 46};  // the drawer's opening command
    static constexpr control_slot cardpay{"cardpay", 113, 1};      // the card terminal's port
    static constexpr control_slot password{"password", 114, 6};
    static constexpr control_slot stockwa{"stockwa", 120, 1};
    static constexpr control_slot nokovauto{"nokovauto", 121, 1};  // the pause marker
    static constexpr int further_count = 11;
    static std::span<const control_slot> all_slots();
    static const control_slot& further_slot(int k);  // k 1..11

    // The safe desk: empty, or the desk's own code when the desk is a safe.
    QString safe_desk() const { return trimmed(possafe); }
    // The further desks that are filled, in their order.
    QStringList further_desks() const;
    QString drawer_printer() const { return trimmed(drawer); }
    QString drawer_command() const { return trimmed(drawercmd); }
    // The terminal's port digit "1".."9"; empty when none is set (any other character).
    QString terminal_port() const;
    // The stored password positions as they stand (trimmed): "*" marks when the password
    // lies in the installation's device file (framework::card_desk reads it from there).
    QString stored_password() const { return trimmed(password); }
    // Any character at 120: a goods count of total 0 is booked without question.
    bool zero_count_without_question() const { return !blank(stockwa); }
    // The shift form writes the pause marker: "Y" at 121, and for desk "015" anything but "N".
    bool writes_pause_marker(const QString& desk) const;
};

// --- cash buttons
// List "cmdcash": one cash button of a set and desk (code: button number, set character,
// desk). The function at 1-8 is an article, "#" + a table, "*" + a set, "*drawer" or "$" +
// a payment type; numbers are written right-aligned by the editor.
class cmdcash_control : public control_text {
public:
    using control_text::control_text;
    static constexpr control_slot article{"article", 1, 8};
    static constexpr control_slot fileimg{"fileimg", 9, 80};  // the picture's file
    static constexpr control_slot quantity{"quantity", 91, 4, true};
    static constexpr control_slot tabprice{"tabprice", 95, 1};
    static constexpr control_slot invisible{"invisible", 96, 1};  // "Y": hidden
    // width and height, left and top
    static constexpr control_slot size1{"size1", 97, 3, true};
    static constexpr control_slot size2{"size2", 100, 3, true};
    static constexpr control_slot location1{"location1", 103, 4, true};
    static constexpr control_slot location2{"location2", 107, 4, true};
    static constexpr control_slot article2{"article2", 111, 8};
    static constexpr control_slot happyhour{"happyhour", 119, 8};
    static constexpr control_slot happyhourt{"happyhourt", 127, 8};
    static std::span<const control_slot> all_slots();
};
// --- end cash buttons


// List "regcode_ar": an article a reservation of a type gets as its first article row. The
// code: the reservation type at 1-2, the order key at 4-8. The multiplier is stored times 100,
// right-aligned in six positions.
class regcode_ar_control : public control_text {
public:
    using control_text::control_text;
    static constexpr control_slot article{"article", 1, 8};
    static constexpr control_slot info{"info", 9, 40};
    static constexpr control_slot billit{"billit", 49, 2};
    static constexpr control_slot billtimes{"billtimes", 51, 6, true};
    static std::span<const control_slot> all_slots();
    // The parts of the entry's code.
    static constexpr control_slot code_regcode{"regcode", 1, 2};
    static constexpr control_slot code_order{"order", 4, 5};
    // The multiplier (0 for none), and the stored form of one: hundredths right-aligned.
    double times() const { return double(number(billtimes)) / 100.0; }
    static QString times_text(double times);
};

// List "pos": the desk a workstation and a user work at. The code: the workstation's id at
// 1-3 and the user's POS code at 5-7.
class pos_control : public control_text {
public:
    using control_text::control_text;
    static constexpr control_slot pos2{"pos2", 1, 3};
    static constexpr control_slot info{"info", 9, 40};
    static std::span<const control_slot> all_slots();
    static constexpr control_slot code_pos1{"pos1", 1, 3};
    static constexpr control_slot code_userpos{"userpos", 5, 3};
    QString desk() const { return text(pos2); }
    QString tip() const { return trimmed(info); }
};

// List "rtype": a room type's article, standard beds, allocation templates, per-person
// article and fill rule. Position 9 ("B": counted by beds) belongs to no editor's input.
class rtype_control : public control_text {
public:
    using control_text::control_text;
    static constexpr control_slot article{"article", 1, 8};
    static constexpr control_slot by_beds{"by_beds", 9, 1};
    static constexpr control_slot bed{"bed", 11, 2, true};
    static constexpr control_slot template1{"template1", 13, 20};
    static constexpr control_slot template2{"template2", 33, 20};
    static constexpr control_slot article2{"article2", 53, 8};
    static constexpr control_slot template3{"template3", 63, 20};
    static constexpr control_slot fill{"fill", 85, 1};
    // The slots the editor writes (all but position 9).
    static std::span<const control_slot> edited_slots();
    QString type_article() const { return text(article); }
    bool counted_by_beds() const { return text(by_beds) == u"B"; }
    int standard_beds() const { return int(number(bed)); }
    // 0 as two blanks, 1 to 99 as two digits.
    static QString beds_text(int beds);
    QString person_article() const { return text(article2); }
    // The template for a stay: private, mixed (when set), else the standard one.
    QString room_template(bool private_room, bool mixed) const;
    QChar fill_rule() const { return text(fill).at(0); }
};

}  // namespace engines::common
