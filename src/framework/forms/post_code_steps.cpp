/*
 * Keeps the post code, city and state boxes of an address in step by running the lookup when a box
 * is entered or left. reset and the leaving steps remember the texts, and the next leaving
 * compares with them to see whether there is anything to do. Setting one box can set off the steps
 * of another, so the shared running_ flag is raised around lookups on leaving. The lookup, the
 * boxes and the flag are held by reference and must outlive the object.
 */
#include "framework/forms/post_code_steps.h"

#include "framework/forms/bound_combo.h"
#include "framework/forms/form_control.h"
#include "framework/forms/zip.h"
#include "platform/xbase/convert.h"

namespace forms {

post_code_steps::post_code_steps(zip& lookup, bound_combo& zip_box, bound_combo& city_box, form_control& state_box,
                                 std::function<QString()> nation, bool& running, options o)
    : lookup_(lookup), zip_(zip_box), city_(city_box), state_(state_box), nation_(std::move(nation)), running_(running), o_(o)
{
}

void post_code_steps::reset() { reset(zip_.currentText(), city_.currentText()); }

void post_code_steps::reset(const QString& zip_text, const QString& city_text)
{
    for (bound_combo* b : {&zip_, &city_}) {
        b->clear_list();
        b->set_red(false);
    }
    // Trailing blanks are cut here as in the leaving steps, so a padded "1010  " from a record and
    // "1010" in the box count as the same text.
    zip_shown_ = xbase::rtrim(zip_text);
    city_shown_ = xbase::rtrim(city_text);
    zip_row_at_entry_.clear();
}

void post_code_steps::zip_set(const QString& text) { zip_shown_ = xbase::rtrim(text); }

void post_code_steps::city_entered()
{
    // A list that already has rows is kept, so going in and out of the box does not repeat the
    // lookup.
    if (city_.count() == 0 && !zip_.currentText().trimmed().isEmpty()) {
        const QString shown = city_.currentText();
        if (lookup_.zip2city(nation_(), zip_.currentText(), o_.exact, false, false, true, &city_, &zip_, &state_) == 0)
            zip_.set_red(true);
        // The text from before the lookup is put back, so filling the list on entry leaves the
        // box's text as it was.
        city_.setEditText(shown);
    }
}

void post_code_steps::zip_entered()
{
    // Noted before the list may be refilled, for zip_left to compare with.
    zip_row_at_entry_ = zip_.chosen_row();
    if (zip_.count() == 0 && !city_.currentText().trimmed().isEmpty()) {
        const QString shown = zip_.currentText();
        if (lookup_.city2zip(nation_(), city_.currentText(), o_.exact, false, false, true, &zip_, &city_, &state_) == 0)
            city_.set_red(true);
        zip_.setEditText(shown);
    }
}

void post_code_steps::zip_left()
{
    const QString now = xbase::rtrim(zip_.currentText());
    const QStringList row = zip_.chosen_row();
    // One post code can belong to several cities. Picking another row of the same code leaves the
    // text alone, so the row is compared too.
    if (now != zip_shown_ || row != zip_row_at_entry_) {
        // now and row were read before this call, so the lookup below still uses the code as it
        // was on leaving, whatever the call does to the box.
        if (before_zip_lookup)
            before_zip_lookup();
        zip_.set_red(false);
        if (!running_) {
            running_ = true;
            if (row.isEmpty() && !now.isEmpty()) {
                // the other input keeps its text: only its list follows the post code
                const int n = lookup_.zip2city(nation_(), now, o_.exact, true, o_.clear, true, &city_, &zip_, &state_);
                // A negative count is kept apart from 0: the text does not turn red, and only the
                // option decides whether the city list is emptied.
                if (n < 0) {
                    if (o_.no_codes_clears)
                        city_.clear_list();
                } else if (n == 0) {
                    zip_.set_red(true);
                    zip_.clear_list();
                } else if (n == 1) {
                    zip_.clear_list();
                } else {
                    city_.setFocus();
                    city_.showPopup();
                }
            } else if (!row.isEmpty()) {
                // a row of the post-code list: post code, city, state
                input(city_, xbase::value(row.value(1)));
                city_.clear_list();
                // With the row's city already set, this lookup only refills the city list for the
                // picked code. The state is then taken from the row, not from the lookup.
                lookup_.zip2city(nation_(), row.value(0), o_.exact, false, false, true, &city_, &zip_, &state_);
                input(state_, xbase::value(row.value(2)));
            }
            running_ = false;
        }
        // Read again because the lookup may have rewritten the box. With the older text
        // remembered, the next leaving would take that for a change by the user.
        zip_shown_ = xbase::rtrim(zip_.currentText());
    } else if ((!running_ || o_.zip_row_fills_always) && !row.isEmpty()) {
        // Only blank boxes are filled, so a city or state already there is kept.
        if (city_.currentText().trimmed().isEmpty())
            input(city_, xbase::value(row.value(1)));
        if (state_.value().text().trimmed().isEmpty())
            input(state_, xbase::value(row.value(2)));
    }
}

// The counterpart of zip_left, but only the text decides whether something changed: picking
// another row with the same city name takes the unchanged branch below.
void post_code_steps::city_left()
{
    const QString now = xbase::rtrim(city_.currentText());
    const QStringList row = city_.chosen_row();
    if (now != city_shown_) {
        city_.set_red(false);
        if (!running_) {
            running_ = true;
            if (row.isEmpty() && !now.isEmpty()) {
                const int n = lookup_.city2zip(nation_(), now, o_.exact, true, o_.clear, true, &zip_, &city_, &state_);
                if (n < 0) {
                    if (o_.no_codes_clears)
                        zip_.clear_list();
                } else if (n == 0) {
                    city_.set_red(true);
                    city_.clear_list();
                } else if (n == 1) {
                    city_.clear_list();
                } else {
                    zip_.setFocus();
                    zip_.showPopup();
                }
            } else if (!row.isEmpty()) {
                // a row of the city list: city, post code, state
                const QString code = zip_from_row ? zip_from_row(nation_(), zip_.currentText(), row.value(1)) : row.value(1);
                set(zip_, xbase::value(code));
                // running_ is still raised here, so steps that this sets off in the post code box
                // start no lookup.
                confirm(zip_);
                zip_.clear_list();
                input(state_, xbase::value(row.value(2)));
            }
            running_ = false;
        }
        city_shown_ = xbase::rtrim(city_.currentText());
    } else if (!running_ && !row.isEmpty()) {
        if (zip_.currentText().trimmed().isEmpty())
            input(zip_, xbase::value(row.value(1)));
        if (state_.value().text().trimmed().isEmpty())
            input(state_, xbase::value(row.value(2)));
    }
}

}  // namespace forms
