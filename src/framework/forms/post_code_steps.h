// post_code_steps: what the post-code and city inputs of an address do, through the
// post-code lookup `zip` in the country the address's nation code names (the guest and
// supplier address pages, the guest import's candidate dialog).
//
// - Entering a box whose list is empty while the other box holds a text: the other box's
//   lookup fills this box's list (nothing is set); nothing found turns the other text red.
// - Leaving a box whose text changed (or, for the post code, whose picked row changed):
//   the text turns blue; a typed text is looked up and set: one match sets post code, city
//   and state, several move the focus to the other box and open its list, none turns the
//   text red; a row picked from the list sets the other boxes from its columns.
// - Leaving it unchanged with a row picked: the other boxes that are empty take the row's.
// While one lookup runs (`running`, the forms' No_Zip_City_Computation) the steps it sets
// off in the other boxes start no lookup of their own.
//
// The pages differ in a few settings (`options`): the supplier page and the import dialog
// look codes and cities up whole, the guest address page from their start, clearing the
// boxes a typed lookup does not set, with the post-code service asked before a changed post
// code is looked up and the inward part of a Dutch or British code kept (zip_from_row).
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "framework/forms/forms_fwd.h"

class zip;

namespace forms {

class post_code_steps {
public:
    struct options {
        bool exact = true;             // a code or city compared whole (false: from its start)
        bool clear = false;            // a typed lookup clears the boxes its one match does not set
        bool no_codes_clears = true;   // in a country without post codes the other box's list empties
        // an unchanged post code with a picked row fills the empty boxes while a lookup runs too
        bool zip_row_fills_always = false;
    };

    post_code_steps(zip& lookup, bound_combo& zip_box, bound_combo& city_box, form_control& state_box, std::function<QString()> nation,
                    bool& running, options o);
    post_code_steps(zip& lookup, bound_combo& zip_box, bound_combo& city_box, form_control& state_box, std::function<QString()> nation,
                    bool& running)
        : post_code_steps(lookup, zip_box, city_box, state_box, std::move(nation), running, options{})
    {
    }

    // The post code taken from a city's row: by default the row's; a form may keep a part
    // of the typed code (the inward part of a British one).
    std::function<QString(const QString& nation, const QString& typed, const QString& row_zip)> zip_from_row;

    // Asked when a changed post code is left, before it is looked up (the post-code service).
    std::function<void()> before_zip_lookup;

    // Both lists emptied, both texts in blue and remembered (a record shown anew): the
    // boxes' texts, or the record's when the page gives them.
    void reset();
    void reset(const QString& zip_text, const QString& city_text);
    // The post code as the page set it itself (not a change the next leaving looks up).
    void zip_set(const QString& text);
    void zip_entered();
    void city_entered();
    void zip_left();
    void city_left();

private:
    zip& lookup_;
    bound_combo& zip_;
    bound_combo& city_;
    form_control& state_;
    std::function<QString()> nation_;
    bool& running_;
    options o_;
    QString zip_shown_, city_shown_;
    QStringList zip_row_at_entry_;
};

}  // namespace forms
