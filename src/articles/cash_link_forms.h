// The forms of the outside cash program's link: the link settings of its cash points
// (s_pos), the walk-in import (a_pos, a form that is never shown) and the article and price
// import (w_article).
#pragma once

namespace articles {

void register_cash_link_forms();

}  // namespace articles
