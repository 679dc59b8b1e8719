/*
 * Holds one process-wide set of hooks with the toolbar's last state, and calls those hooks that
 * are set whenever a modal window opens or closes.
 */
#include "framework/forms/modal_state.h"

namespace forms {

namespace {

struct state_t {
    modal_state::hooks h;
    bool toolbar = true;
};

state_t& state()
{
    static state_t s;
    return s;
}

}  // namespace

void modal_state::set_hooks(hooks h) { state().h = std::move(h); }

void modal_state::opening()
{
    state_t& s = state();
    s.toolbar = false;
    if (s.h.toolbar)
        s.h.toolbar(false);
    if (s.h.search_bar)
        s.h.search_bar(false);
    if (s.h.close_menus)
        s.h.close_menus();
}

void modal_state::closing(bool release_toolbar)
{
    state_t& s = state();
    if (s.h.clear_status)
        s.h.clear_status();
    // Openings are not counted: after two openings, closing(false) by the inner box leaves
    // everything off until the outer window's closing(true).
    if (!release_toolbar)
        return;
    s.toolbar = true;
    if (s.h.toolbar)
        s.h.toolbar(true);
    if (s.h.search_bar)
        s.h.search_bar(true);
}

bool modal_state::toolbar_on() { return state().toolbar; }

}  // namespace forms
